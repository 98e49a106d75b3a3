// The data initialisation without its dialog: what goes and what stays, the balances recomputed,
// the automatic copy before the first delete, all or nothing, and the write lock held throughout.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <map>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/maintenance/DataInitialisation.h"
#include "core/shell/DataModule.h"
#include "support/core/OtherProgram.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Fifteen tables whose rows must all be gone afterwards; Fill asserts each starts non-empty, so a
// zero count later proves a delete. The statement test expects the first and ninth deletes to hit
// StockInit and StockCheck, the first and ninth names here, and sixteen statements in all: these
// fifteen plus the Balance delete.
const QStringList EmptiedTables{"StockInit",        "StockDetail",    "StockBill",        "ShipmentDetail",
                                "ShipmentBill",     "GoodsMoveDetail", "GoodsMove",       "StockCheckDetail",
                                "StockCheck",       "GoodsStockDetail", "GoodsStock",     "AccountPayable",
                                "PayReg",           "AccountReceivable", "ReceiveReg"};
// Tables that must come through unchanged; their dumps before and after are compared whole.
// Several of them get rows in Fill, so an over-eager delete would show.
const QStringList KeptTables{"GoodsInfo",    "GoodsType",  "CustomerInfo", "MemberInfo",  "ScoreHistory",
                             "ScoreConsume", "ProduceFormula", "ProduceFormulaDetail", "ReportList", "ReportType",
                             "UserInfo",     "SysParam",   "StorageInfo",  "BalanceType", "PrintHistory",
                             "StockHistory", "AccountTransfer"};

// Each test gets its own database, a temporary AppPath and a recorder of shown messages; the
// automatic copy lands in Backup/ under that path.
class DataInitialisation : public ::testing::Test {
 protected:
  DataInitialisation() : savedAppPath_(AppPath) {
    AppPath = app_.Path();
    copy_ = AppPath + "Backup/auto.MDB";
    Fill();
  }
  // Clears the statement hook so a hook that throws cannot reach the next test, then puts AppPath
  // back.
  ~DataInitialisation() override {
    SetDataInitStatementHook({});
    AppPath = savedAppPath_;
  }

  // Rows in every table the initialisation empties, members with scores, templates, and a journal
  // of three accounts whose stored balances are stale.
  void Fill() {
    const qint64 goods = fx.AddGoods("螺丝");
    const qint64 room = fx.AddRoom("一号库");
    const qint64 other = fx.AddRoom("二号库");
    const qint64 lot = fx.AddReceivedLot(goods, room, 10, 2.5, "2024-03-01");
    fx.AddStockRow(goods, room, 10, 2.5);
    fx.AddShipmentBill(2, "2024-03-02", {{goods, room, 3, 4}});
    fx.AddCountLine(fx.AddCount("2024-03-03", room, 1), lot, goods, room, 10, 9);
    fx.AddMoveLine(fx.AddMove("2024-03-04", room, other, 1), lot, 1);
    // Tables the stock fixture does not fill get one default row each, so every emptied table and
    // several kept ones hold data.
    for (const char* table : {"StockInit", "AccountPayable", "PayReg", "AccountReceivable", "ReceiveReg",
                              "ScoreConsume", "ProduceFormula", "ProduceFormulaDetail", "PrintHistory", "AccountTransfer"})
      db.Exec(QString("INSERT INTO %1 DEFAULT VALUES").arg(table));
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind) VALUES ('会员甲', 2)");
    db.Exec("INSERT INTO MemberInfo (CustomerID, TotalScore, Score) VALUES (1, 120, 80)");
    db.Exec("INSERT INTO ScoreHistory (CustomerID, Score, ChangeType) VALUES (1, 120, 2), (1, -40, 4)");
    db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportContent) VALUES (2, 2, '模板', x'7b7d')");

    // Stored account balances (9999, 8888, 42) are deliberately wrong; afterwards they must be
    // 1000, 500 and 0, recomputed from the kept rows alone.
    db.Exec("INSERT INTO Account (AccountID, AccountName, StartDate, Balance, IsDel) VALUES "
            "(1, '现金', '2024-01-10', 9999, 0), (2, '银行', NULL, 8888, 0), (3, '空户', NULL, 42, 0)");
    // (date, type, money, account, title, stale account balance, stale total)
    db.Exec("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, Title, AccountBalance, TotalBalance) VALUES "
            "('2023-12-20', 2, 50, 1, '早期支出', -50, -50), "
            "('2024-01-01', 1, 1000, 1, '初始余额', 777, 777), "
            "('2024-01-05 10:30:00', 1, 200, 1, '销售提货产生收入,出库单号:CK-02-1', 977, 977), "
            "('2024-02-01', 1, 500, 2, '初始余额', 500, 1477), "
            "('2024-02-03', 2, 30, 2, NULL, 470, 1447), "
            "('2024-02-04', 2, 20, 2, '', 450, 1427)");
    for (const QString& table : EmptiedTables) ASSERT_GT(db.Count(table), 0) << table.toStdString();
  }

  // The automatic copy: a snapshot of the database, as the main window makes it.
  std::function<bool()> AutoCopy() {
    // Counts each call so tests can check the copy happened exactly once, or never; the error text
    // from the snapshot is discarded.
    return [this] {
      ++copies;
      QDir().mkpath(QFileInfo(copy_).absolutePath());
      QString error;
      return SnapshotDatabase(DBPath, copy_, &error);
    };
  }

  // Snapshot of every table the initialisation touches, used to prove a failed run left all of
  // them as they were.
  QString AllTables() const { return fx.Dump(EmptiedTables + KeptTables + QStringList{"Balance", "Account"}); }

  TempFolder app_;
  QString savedAppPath_;
  QString copy_;
  int copies = 0;
  TestDatabase db;
  StockFixture fx{db};
  MessageRecorder messages;
};

}  // namespace

TEST_F(DataInitialisation, EverythingButMasterDataAndOpeningBalancesGoesAndTheBalancesAreRecomputed) {
  const QString kept = fx.Dump(KeptTables);
  SignalCounter bills(db.Module()->Changes(), &TChangeNotifier::BillsChanged);
  SignalCounter stock(db.Module()->Changes(), &TChangeNotifier::StockChanged);
  SignalCounter money(db.Module()->Changes(), &TChangeNotifier::MoneyChanged);

  ASSERT_TRUE(InitialiseData(AutoCopy())) << messages.Texts().join("|").toStdString();
  EXPECT_EQ(messages.Texts(), QStringList{"数据初始化操作完成！"});
  for (const QString& table : EmptiedTables) EXPECT_EQ(db.Count(table), 0) << table.toStdString();
  EXPECT_EQ(fx.Dump(KeptTables), kept);
  EXPECT_EQ(db.Scalar("SELECT group_concat(Title, ',') FROM Balance").toString(), "初始余额,初始余额");

  // Each kept row's running balances and each account's balance, computed here from the rows.
  std::map<qint64, double> perAccount;
  double total = 0;
  // Rows are walked in the same order the running balances are built: by date, then by id for
  // equal dates.
  QSqlQuery rows = db.Exec("SELECT AccountID, Type, Money, AccountBalance, TotalBalance FROM Balance "
                           "ORDER BY BalanceDate, BalanceID");
  while (rows.next()) {
    // Type 1 adds, any other type subtracts. Traced: account 1's 1000 gives AccountBalance 1000
    // and total 1000, then account 2's 500 gives 500 and total 1500.
    const double signedMoney = (rows.value(1).toInt() == 1 ? 1 : -1) * rows.value(2).toDouble();
    perAccount[rows.value(0).toLongLong()] += signedMoney;
    total += signedMoney;
    EXPECT_DOUBLE_EQ(rows.value(3).toDouble(), perAccount[rows.value(0).toLongLong()]);
    EXPECT_DOUBLE_EQ(rows.value(4).toDouble(), total);
  }
  EXPECT_DOUBLE_EQ(total, 1500);
  const struct {
    int account;
    double balance;
  } accounts[] = {{1, 1000}, {2, 500}, {3, 0}};
  for (const auto& a : accounts)
    EXPECT_DOUBLE_EQ(db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {a.account}).toDouble(), a.balance)
        << a.account;

  // Bills and stock must be announced exactly once; money may be announced more than once.
  EXPECT_EQ(bills.count(), 1);
  EXPECT_EQ(stock.count(), 1);
  EXPECT_GE(money.count(), 1);
}

TEST_F(DataInitialisation, TheAutomaticCopyIsMadeBeforeTheFirstDeleteAndHoldsTheData) {
  QStringList seen;
  // The hook sees each statement with its number, starting at 1. At the first one the copy must
  // already exist and still hold the untouched data: one shipment bill and all six balance rows.
  SetDataInitStatementHook([&](int number, const QString& statement) {
    if (number == 1) {
      EXPECT_TRUE(QFileInfo(copy_).isFile());
      OtherProgram copy(copy_);
      EXPECT_EQ(copy.Scalar("SELECT count(*) FROM ShipmentBill").toInt(), 1);
      EXPECT_EQ(copy.Scalar("SELECT count(*) FROM Balance").toInt(), 6);
    }
    seen << QString::number(number) + ":" + statement;
  });
  ASSERT_TRUE(InitialiseData(AutoCopy()));
  EXPECT_EQ(copies, 1);
  ASSERT_EQ(seen.size(), 16);
  EXPECT_EQ(seen.first(), "1:DELETE FROM StockInit");
  // Index 8 is statement number 9.
  EXPECT_EQ(seen[8], "9:DELETE FROM StockCheck");
  EXPECT_EQ(seen.last(), "16:DELETE FROM Balance WHERE Title IS NOT '初始余额'");
}

TEST_F(DataInitialisation, AFailureOrARefusedCopyChangesNothing) {
  const QString before = AllTables();
  const struct {
    const char* name;
    bool copyMade;
    int failAt;
    QStringList messages;
  } cases[] = {
      {"failure at the ninth delete", true, 9, {"数据初始化失败:injected"}},
      {"failure in the last delete", true, 16, {"数据初始化失败:injected"}},
      {"automatic copy refused", false, 0, {"文件自动备份目录有误,请在选项窗口修改!", "没有做成自动备份,数据初始化未执行。"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    int statements = 0;
    // The hook counts before it throws, so a failure at statement n leaves the count at n. For the
    // refused copy, failAt is 0, which no statement number matches; a count of 0 there shows no
    // statement ran at all.
    SetDataInitStatementHook([&](int number, const QString&) {
      ++statements;
      if (number == c.failAt) throw DbError("injected");
    });
    SignalCounter bills(db.Module()->Changes(), &TChangeNotifier::BillsChanged);
    const bool done = InitialiseData([&] {
      if (c.copyMade) return true;
      ShowInfo("文件自动备份目录有误,请在选项窗口修改!");
      return false;
    });
    EXPECT_FALSE(done);
    // A refused copy shows the copier's own message followed by the initialisation's refusal; a
    // failed statement shows a single failure line carrying the thrown text.
    EXPECT_EQ(messages.Texts(), c.messages);
    EXPECT_EQ(statements, c.failAt);
    EXPECT_EQ(AllTables(), before);
    EXPECT_EQ(bills.count(), 0);
  }
}

TEST_F(DataInitialisation, TheWriteLockIsHeldFromBeforeTheCopyAndAnotherWriterRefusesIt) {
  // A 50 ms busy wait keeps the refused case quick; Connect comes after it so the connection uses
  // that wait.
  BusyTimeoutScope shortWait(50);
  ASSERT_TRUE(db.Module()->Connect());  // with the short wait

  // Another program saving: refused before the copy, nothing changed.
  const QString before = AllTables();
  {
    OtherProgram other(db.Path());
    // BEGIN IMMEDIATE makes the other program hold the write lock. The initialisation must fail
    // without ever calling the copier (copies stays 0), which shows the lock is taken before the
    // copy.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
    EXPECT_FALSE(InitialiseData(AutoCopy()));
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(copies, 0);
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts()[0].startsWith("数据初始化失败:")) << messages.Texts()[0].toStdString();
  EXPECT_EQ(AllTables(), before);

  // While the copy is made no other program can save; it can still read.
  messages.Clear();
  OtherProgram other(db.Path());
  QString writeError;
  QVariant read;
  // The copier runs while the initialisation holds the write lock, so the other program's update
  // must fail while its read still succeeds and sees the one shipment bill not yet deleted.
  ASSERT_TRUE(InitialiseData([&] {
    writeError = other.Exec("UPDATE GoodsInfo SET GoodsName = '改名'");
    read = other.Scalar("SELECT count(*) FROM ShipmentBill");
    return AutoCopy()();
  }));
  EXPECT_NE(writeError, "");
  EXPECT_EQ(read.toInt(), 1);
  // The refused update left the goods name as the fixture set it.
  EXPECT_EQ(db.Scalar("SELECT GoodsName FROM GoodsInfo").toString(), "螺丝");
}
