#pragma once
// Account-set files as users meet them after a crash, a failing disk or a mix-up: damaged pages,
// journals left by a crash. (ReadFileBytes in TestSupport.h compares their bytes before and after.)

#include <QString>

// Overwrites the first page of the table's b-tree with bytes no page holds, and counts a change in
// the file header so that open connections read the file again.
void CorruptTablePage(const QString& path, const QString& table);

// Changes the first page of a table's or an index's b-tree in place, as a failing disk or a network
// share does: the file keeps its size, its modification time and the change counter in its header,
// so a record of a clean close still matches it.
enum class PageDamage {
  Garbage,  // bytes no page holds
  Zeroed,   // all zeros
};
void DamagePageInPlace(const QString& path, const QString& btree, PageDamage damage);
// The same for the bytes of one key in an index page: `from` becomes `to` (as long), a change the
// quick check cannot see (only an index held against its table shows it).
void ChangeIndexKeyInPlace(const QString& path, const QString& index, const QByteArray& from, const QByteArray& to);

// Makes target (and target + "-journal") what a crash in the middle of a commit leaves behind:
// the file with pages of an unfinished transaction (rows added to DeptInfo) written into it, and
// the journal that undoes them. Source is not changed.
void CrashInTheMiddleOfACommit(const QString& source, const QString& target);
