#pragma once
// Account-set files as users meet them after a crash, a failing disk or a mix-up: damaged pages,
// journals left by a crash. (ReadFileBytes in TestSupport.h compares their bytes before and after.)

#include <QString>

// Overwrites the first page of the table's b-tree with bytes no page holds, and counts a change in
// the file header so that open connections read the file again.
void CorruptTablePage(const QString& path, const QString& table);

// Makes target (and target + "-journal") what a crash in the middle of a commit leaves behind:
// the file with pages of an unfinished transaction (rows added to DeptInfo) written into it, and
// the journal that undoes them. Source is not changed.
void CrashInTheMiddleOfACommit(const QString& source, const QString& target);
