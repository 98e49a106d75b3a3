#pragma once
// The data initialisation without a window: every bill, stock movement, stock row and money
// movement of the account set goes, master data and opening balances stay. One transaction, after
// the automatic backup copy: all of it or nothing.

#include <QString>
#include <QStringList>
#include <functional>

// The statements of the initialisation, in the order they run.
const QStringList& DataInitStatements();

// Runs the initialisation (the confirmation was asked before):
//  - the write lock of the set is taken first, so no other program writes between the copy and
//    the deletes; while another program holds the set the initialisation is refused;
//  - autoBackupCopy makes the automatic copy and shows its own message when it cannot; then nothing
//    is deleted;
//  - the statements run, then the total running balance of the journal from its first row and each
//    account's running balance from its StartDate (from its first row when that is earlier or the
//    date is empty);
//  - bills, stock and money are announced as changed after the commit.
// Shows "数据初始化操作完成！" on success, "数据初始化失败:" with the reason on a failure, which
// changes nothing. True on success.
bool InitialiseData(const std::function<bool()>& autoBackupCopy);

// Called before each statement with its number (from 1) and text; a hook that throws makes the
// initialisation fail there (tests). Returns the hook it replaces.
using DataInitStatementHook = std::function<void(int number, const QString& statement)>;
DataInitStatementHook SetDataInitStatementHook(DataInitStatementHook hook);
