#include "core/maintenance/DataInitialisation.h"

#include <QDate>
#include <QVariant>
#include <vector>

#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/base/WaitCursor.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"

const QStringList& DataInitStatements() {
  // Lines before headers, then the documents, lots and stock rows, then the money; the journal
  // keeps exactly its opening-balance rows (a row without title goes too).
  static const QStringList statements = {
      QStringLiteral("DELETE FROM StockInit"),
      QStringLiteral("DELETE FROM StockDetail"),
      QStringLiteral("DELETE FROM StockBill"),
      QStringLiteral("DELETE FROM ShipmentDetail"),
      QStringLiteral("DELETE FROM ShipmentBill"),
      QStringLiteral("DELETE FROM GoodsMoveDetail"),
      QStringLiteral("DELETE FROM GoodsMove"),
      QStringLiteral("DELETE FROM StockCheckDetail"),
      QStringLiteral("DELETE FROM StockCheck"),
      QStringLiteral("DELETE FROM GoodsStockDetail"),
      QStringLiteral("DELETE FROM GoodsStock"),
      QStringLiteral("DELETE FROM AccountPayable"),
      QStringLiteral("DELETE FROM PayReg"),
      QStringLiteral("DELETE FROM AccountReceivable"),
      QStringLiteral("DELETE FROM ReceiveReg"),
      QStringLiteral("DELETE FROM Balance WHERE Title IS NOT '初始余额'"),
  };
  return statements;
}

namespace {

DataInitStatementHook& StatementHook() {
  static DataInitStatementHook hook;
  return hook;
}

// Takes SQLite's write lock for the transaction open now: a deferred transaction takes it only at
// its first write, and the automatic copy must show the data the deletes then remove. A statement
// that writes nothing is enough.
void TakeWriteLock() { ExecSql(QStringLiteral("DELETE FROM StockInit WHERE 0")); }

// The running balances after the deletes: the journal's total from its first row, and each account
// from its start date or its first row, whichever is earlier (rows before the start date carry
// balances that counted deleted rows).
void RecalcBalances(TLedger& ledger) {
  const QDate first = DbToDate(ScalarSql(QStringLiteral("SELECT MIN(BalanceDate) FROM Balance WHERE BalanceDate <> ''")));
  if (first.isValid()) ledger.RecalcTotalBalance(first);

  std::vector<std::pair<qint64, QDate>> accounts;
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT A.AccountID, A.StartDate, (SELECT MIN(B.BalanceDate) FROM Balance B "
      "WHERE B.AccountID = A.AccountID AND B.BalanceDate <> '') FROM Account A ORDER BY A.AccountID"));
  while (query.next()) {
    const QDate start = DbToDate(query.value(1));
    const QDate firstRow = DbToDate(query.value(2));
    QDate from = start.isValid() && (!firstRow.isValid() || start <= firstRow) ? start : firstRow;
    // Without a date and without rows any day gives the balance 0.
    if (!from.isValid()) from = QDate(2000, 1, 1);
    accounts.emplace_back(query.value(0).toLongLong(), from);
  }
  for (const auto& [accountId, from] : accounts) ledger.RecalcAccountBalance(accountId, from);
}

}  // namespace

DataInitStatementHook SetDataInitStatementHook(DataInitStatementHook hook) {
  DataInitStatementHook previous = StatementHook();
  StatementHook() = std::move(hook);
  return previous;
}

bool InitialiseData(const std::function<bool()>& autoBackupCopy) {
  if (!DM_Main || !DM_Main->IsConnected()) {
    ShowError(QStringLiteral("数据初始化失败:数据库未连接!"));
    return false;
  }
  bool copied = false;
  bool committed = false;
  QString failure;
  {
    WaitCursor wait;
    try {
      TransactionGuard guard;
      TakeWriteLock();
      copied = autoBackupCopy && autoBackupCopy();
      if (copied) {
        const QStringList& statements = DataInitStatements();
        for (int i = 0; i < statements.size(); ++i) {
          if (StatementHook()) StatementHook()(i + 1, statements[i]);
          ExecSql(statements[i]);
        }
        RecalcBalances(*DM_Main->Ledger());
        AnnounceChange(ChangeKind::Bills);
        AnnounceChange(ChangeKind::Stock);
        AnnounceChange(ChangeKind::Money);
        committed = guard.Commit();
        if (!committed) failure = guard.LastError();
      }
    } catch (...) {
      failure = DescribeCurrentException();
    }
  }
  if (!copied && failure.isEmpty()) {
    // The copy's own message has been shown.
    ShowInfo(QStringLiteral("没有做成自动备份,数据初始化未执行。"));
    return false;
  }
  if (!committed) {
    ShowError(QStringLiteral("数据初始化失败:") +
              (failure.isEmpty() ? QStringLiteral("数据保存失败,操作已撤销。") : failure));
    return false;
  }
  ShowInfo(QStringLiteral("数据初始化操作完成！"));
  return true;
}
