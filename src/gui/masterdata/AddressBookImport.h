#pragma once
// "导入vCard文件(*.vcf)" of the partner list: asks for an address-book file and appends one partner
// per contact in the list's kind and group (core/masterdata/AddressBook.h does the work).

// Raises VarloError when the file cannot be read (nothing inserted) and DbError when an insert
// fails (the partners before it stay); the command guard shows either. The wait cursor is
// restored on every exit.
void ImportWabFile(int kind, int groupId);

// The filter of the open dialog: what the import reads.
inline constexpr const char* VCardFileFilter = "vCard文件(*.vcf)";
