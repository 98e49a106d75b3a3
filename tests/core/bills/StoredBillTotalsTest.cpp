// A stored bill whose lines change keeps its header totals with them: every line change of the
// editor writes the totals it shows in the same transaction, so a bill closed without saving and
// then posted from the list books what the editor showed.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>

#include "core/base/MessageService.h"
#include "core/bills/BarCodeEntry.h"
#include "core/bills/BillEditor.h"
#include "core/bills/BillImports.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/controls/ExcelImport.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/WorkbookFixtures.h"

namespace {

const QDateTime Now(QDate(2024, 3, 5), QTime(9, 30));

// 电缆 and 开关 with stock in 一号库, a customer, a provider and a cash account.
class StoredBillTotals : public ::testing::Test {
 protected:
  StoredBillTotals() : clock_(Now), fx_(db_) {
    TestDatabase::SignIn(1, 0);
    room_ = fx_.AddRoom("一号库");
    cable_ = fx_.AddGoods("电缆");
    switch_ = fx_.AddGoods("开关");
    db_.Exec("UPDATE GoodsInfo SET BarCode = 'B' || GoodsID, IsValid = 1");
    fx_.AddReceivedLot(cable_, room_, 50, 6, "2024-03-01");
    fx_.AddReceivedLot(switch_, room_, 50, 3, "2024-03-01");
    fx_.AddStockRow(cable_, room_, 50, 6);
    fx_.AddStockRow(switch_, room_, 50, 3);
    db_.Exec("DELETE FROM CustomerInfo");
    db_.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (7, '华联超市', 2, 1), "
             "(20, '供应商', 1, 1)");
    account_ = fx_.AddAccount("现金");
  }

  TBillEditLine Line(qint64 goods, double amount, double price) const {
    TBillEditLine line;
    line.goodsId = int(goods);
    line.storageId = int(room_);
    line.amount = amount;
    line.unitPrice = price;
    return line;
  }

  // The stored bill of the case: 电缆 1 x 15 and 开关 2 x 8 out (31), or 电缆 2 x 5 and 开关 1 x 10
  // in (20); 10 paid at once into the cash account; the discount per cent when given.
  qint64 StoredBill(TBillSide side, const QVariant& rebate) {
    const bool out = side == TBillSide::StockOut;
    TBillEditor bill(out ? ShipmentSide() : StockSide(), db_.Module()->Bills());
    bill.StartNew(out ? int(shkSale) : int(sbkPurchase));
    if (out) {
      bill.SetTypedCounterpartName("华联超市");
      bill.AppendEditLines({Line(cable_, 1, 15), Line(switch_, 2, 8)});
      bill.SetHeaderValue("RealReceive", 10);
      if (rebate.isValid()) bill.SetHeaderValue("Rebate", rebate);
    } else {
      bill.SetCounterpart(20, "供应商");
      bill.SetHeaderValue("StorageID", int(room_));
      bill.AppendEditLines({Line(cable_, 2, 5), Line(switch_, 1, 10)});
      bill.SetHeaderValue("RealPay", 10);
    }
    bill.SetHeaderValue("AccountID", account_);
    EXPECT_TRUE(bill.Save(false));
    return bill.BillID();
  }

  // The row of a goods in the editor.
  static int RowOf(const TBillEditor& bill, qint64 goods) {
    for (int row = 0; row < bill.LineCount(); ++row)
      if (bill.Lines()[row].goodsId == goods) return row;
    ADD_FAILURE() << "no line of " << goods;
    return -1;
  }

  TestDatabase db_;
  FixedClock clock_;
  MessageRecorder messages_;
  StockFixture fx_;
  qint64 room_ = 0, cable_ = 0, switch_ = 0, account_ = 0;
  int files_ = 0;
};

class StoredBillTotalsCases : public StoredBillTotals {
 public:
  void Quantity(TBillEditor& bill) {
    TBillEditLine line = bill.Lines()[RowOf(bill, cable_)];
    line.amount = 10;
    bill.UpdateLine(RowOf(bill, cable_), line);
  }
  void Price(TBillEditor& bill) {
    TBillEditLine line = bill.Lines()[RowOf(bill, switch_)];
    line.unitPrice = 9;
    bill.UpdateLine(RowOf(bill, switch_), line);
  }
  void Delete(TBillEditor& bill) { bill.DeleteLine(RowOf(bill, cable_)); }
  // What a picker hands over: 电缆 2 x 20.
  void Picker(TBillEditor& bill) {
    TOpenBill& open = bill;
    open.AppendLines({Line(cable_, 2, 20)});
  }
  // The bar-code dialog's line of 开关, 1 at the line's price: merged into the line of the same room.
  void BarCode(TBillEditor& bill) {
    const TBarCodeProposal proposal = ProposeBarCodeLine(bill, BarCodeLookup(bill.Side(), QStringLiteral("B%1").arg(switch_)), 1);
    TBillLine line = proposal.line;
    line.storageId = int(room_);
    line.amount = 1;
    line.unitPrice = bill.Lines()[RowOf(bill, switch_)].unitPrice;
    ASSERT_TRUE(ConfirmBarCodeLine(bill, line));
  }
  // The line import: one row of 开关, 1 x 5.
  void Import(TBillEditor& bill) {
    TBillLineImporter importer(bill);
    const QString file = db_.Folder().File(QStringLiteral("lines%1.xlsx").arg(++files_));
    const QString amountCaption = bill.Side() == TBillSide::StockOut ? QStringLiteral("出库数量") : QStringLiteral("数量");
    const QString roomCaption = bill.Side() == TBillSide::StockOut ? QStringLiteral("出货仓库") : QStringLiteral("收入仓库");
    ASSERT_TRUE(WriteSheetFile(file, {{"商品名称", amountCaption, "单价", roomCaption}, {"开关", "1", "5", "一号库"}}));
    TImportScheme scheme(importer);
    ASSERT_TRUE(scheme.ReadHeader(file));
    const TImportResult result = scheme.Import();
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    ASSERT_EQ(importer.LinesAdded(), 1);
  }
};

struct ChangeCase {
  const char* name;
  std::function<void(StoredBillTotalsCases&, TBillEditor&)> change;
  double outTotal;  // the stock-out lines' total afterwards
  double inTotal;   // the stock-in lines' total afterwards
};

}  // namespace

TEST_F(StoredBillTotalsCases, EveryLineChangeStoresTheShownTotalsAndTheListPostsThem) {
  using S = StoredBillTotalsCases;
  const std::vector<ChangeCase> cases = {
      {"quantity", [](S& t, TBillEditor& b) { t.Quantity(b); }, 166, 60},
      {"price", [](S& t, TBillEditor& b) { t.Price(b); }, 33, 19},
      {"deleted line", [](S& t, TBillEditor& b) { t.Delete(b); }, 16, 10},
      {"picker line", [](S& t, TBillEditor& b) { t.Picker(b); }, 71, 60},
      {"bar-code line", [](S& t, TBillEditor& b) { t.BarCode(b); }, 39, 30},
      {"imported line", [](S& t, TBillEditor& b) { t.Import(b); }, 36, 25},
  };
  struct Variant {
    const char* name;
    TBillSide side;
    QVariant rebate;
  };
  const Variant variants[] = {{"stock-out", TBillSide::StockOut, QVariant()},
                              {"stock-out, discount 90", TBillSide::StockOut, 90},
                              {"stock-in", TBillSide::StockIn, QVariant()}};
  for (const Variant& v : variants) {
    for (const ChangeCase& c : cases) {
      SCOPED_TRACE(std::string(v.name) + ", " + c.name);
      const bool out = v.side == TBillSide::StockOut;
      const qint64 id = StoredBill(v.side, v.rebate);
      const double total = out ? c.outTotal : c.inTotal;
      const double due = v.rebate.isValid() ? total * 0.9 : total;

      // Reopened from the list, changed, closed without saving.
      QVariant shownDue;
      QVariant shownOriginal;
      {
        TBillEditor bill(out ? ShipmentSide() : StockSide(), db_.Module()->Bills());
        bill.Open(out ? int(shkSale) : int(sbkPurchase), id);
        c.change(*this, bill);
        EXPECT_NEAR(bill.LinesTotal(), total, 1e-9);
        shownDue = bill.Header().Value(out ? "ShouldReceive" : "ShouldPay");
        shownOriginal = bill.Header().Value("OriginalPrice");
      }
      EXPECT_NEAR(shownDue.toDouble(), due, 1e-9);
      const QString bills = out ? "ShipmentBill" : "StockBill";
      const QString key = out ? "ShipmentBillID" : "StockBillID";
      const QString lines = out ? "ShipmentDetail" : "StockDetail";
      EXPECT_NEAR(db_.Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(out ? "ShouldReceive" : "ShouldPay", bills, key), {id})
                      .toDouble(),
                  shownDue.toDouble(), 1e-9);
      EXPECT_NEAR(db_.Scalar(QStringLiteral("SELECT SUM(Amount * UnitPrice) FROM %1 WHERE %2 = ?").arg(lines, key), {id})
                      .toDouble(),
                  total, 1e-9);
      if (out) {
        EXPECT_NEAR(db_.Scalar("SELECT OriginalPrice FROM ShipmentBill WHERE ShipmentBillID = ?", {id}).toDouble(),
                    shownOriginal.toDouble(), 1e-9);
        EXPECT_NEAR(shownOriginal.toDouble(), total, 1e-9);
      }

      // Posted as the list posts it: the receivable or payable is the stored amount due, the
      // journal has the 10 paid at once.
      messages_.Clear();
      ASSERT_NO_THROW(out ? db_.Module()->Bills()->PostStockOut(id) : db_.Module()->Bills()->PostStockIn(id))
          << messages_.Texts().join('\n').toStdString();
      const QString dues = out ? "SELECT ShouldReceive, Balance FROM AccountReceivable WHERE ShipmentBillID = ?"
                               : "SELECT ShouldPay, Balance FROM AccountPayable WHERE StockBillID = ?";
      QSqlQuery dueRow = db_.Exec(dues, {id});
      ASSERT_TRUE(dueRow.next());
      EXPECT_NEAR(dueRow.value(0).toDouble(), due, 1e-9);
      EXPECT_NEAR(dueRow.value(1).toDouble(), due - 10, 1e-9);
      EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(Money || '@' || AccountID) FROM Balance WHERE OperType = ? AND PriKey = ?",
                           {out ? 2 : 1, id})
                    .toString(),
                QStringLiteral("10.0@%1").arg(account_));
    }
  }
}

TEST_F(StoredBillTotals, AFailedLineWriteLeavesLinesAndTotalsAsTheyWere) {
  const qint64 id = StoredBill(TBillSide::StockOut, QVariant());
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  bill.Open(shkSale, id);
  // Another program deleted the line meanwhile: the change is refused and nothing is written.
  const int row = RowOf(bill, cable_);
  db_.Exec("DELETE FROM ShipmentDetail WHERE DetailID = ?", {bill.Lines()[row].lineKey});
  TBillEditLine line = bill.Lines()[row];
  line.amount = 10;
  EXPECT_THROW(bill.UpdateLine(row, line), VarloError);
  EXPECT_DOUBLE_EQ(bill.Lines()[row].amount, 1);
  EXPECT_DOUBLE_EQ(bill.Header().Value("ShouldReceive").toDouble(), 31);
  EXPECT_DOUBLE_EQ(db_.Scalar("SELECT ShouldReceive FROM ShipmentBill WHERE ShipmentBillID = ?", {id}).toDouble(), 31);
}

TEST_F(StoredBillTotals, OnlyTheTotalsAreWrittenWithALineTheOtherHeaderEditsWaitForTheSave) {
  const qint64 id = StoredBill(TBillSide::StockOut, QVariant());
  TBillEditor bill(ShipmentSide(), db_.Module()->Bills());
  bill.Open(shkSale, id);
  bill.Header().SetValue("Remark", "未保存");
  TBillEditLine line = bill.Lines()[RowOf(bill, switch_)];
  line.amount = 3;
  bill.UpdateLine(RowOf(bill, switch_), line);
  EXPECT_EQ(db_.Scalar("SELECT IFNULL(Remark, '') || '|' || ShouldReceive FROM ShipmentBill WHERE ShipmentBillID = ?", {id})
                .toString(),
            "|39.0");
  EXPECT_TRUE(bill.Header().IsChanged("Remark"));
  EXPECT_FALSE(bill.Header().IsChanged("ShouldReceive"));
  ASSERT_TRUE(bill.Save(false));
  EXPECT_EQ(db_.Scalar("SELECT Remark FROM ShipmentBill WHERE ShipmentBillID = ?", {id}).toString(), "未保存");
}

// A line import into a stored bill whose middle row is refused at its commit: the rows before it
// stay, the refused row leaves no line in the editor and no trace in the stored totals, and a later
// line change still stores the totals the editor shows.
TEST_F(StoredBillTotals, ALineImportWithARefusedRowLeavesTheEditorAndTheHeaderWithWhatWasStored) {
  // The refused row's line breaks a deferred constraint: it is written, then its commit is refused.
  db_.Exec("CREATE TABLE Parent (ID INTEGER PRIMARY KEY)");
  db_.Exec("CREATE TABLE Child (ID INTEGER PRIMARY KEY, ParentID INTEGER REFERENCES Parent(ID) DEFERRABLE INITIALLY DEFERRED)");
  for (const char* lines : {"ShipmentDetail", "StockDetail"})
    db_.Exec(QStringLiteral("CREATE TRIGGER Refuse%1 AFTER INSERT ON %1 WHEN NEW.Remark = '拒收' "
                            "BEGIN INSERT INTO Child (ParentID) VALUES (42); END")
                 .arg(lines));
  db_.Exec("PRAGMA foreign_keys = ON");

  struct Variant {
    const char* name;
    TBillSide side;
    QVariant rebate;
    double imported;  // the lines' total after the import: the stored bill's and 开关 1 x 5
    double changed;   // after 电缆's quantity became 10
  };
  const Variant variants[] = {{"stock-out", TBillSide::StockOut, QVariant(), 36, 171},
                              {"stock-out, discount 90", TBillSide::StockOut, 90, 36, 171},
                              {"stock-in", TBillSide::StockIn, QVariant(), 25, 65}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const bool out = v.side == TBillSide::StockOut;
    const qint64 id = StoredBill(v.side, v.rebate);
    const QString dueColumn = out ? "ShouldReceive" : "ShouldPay";
    const QString headerSql = out ? "SELECT ShouldReceive, OriginalPrice FROM ShipmentBill WHERE ShipmentBillID = ?"
                                  : "SELECT ShouldPay, 0 FROM StockBill WHERE StockBillID = ?";
    const QString linesSql =
        QStringLiteral("SELECT DetailID, GoodsID, Amount, UnitPrice, IFNULL(Remark, '') FROM %1 WHERE %2 = ? ORDER BY DetailID")
            .arg(out ? "ShipmentDetail" : "StockDetail", out ? "ShipmentBillID" : "StockBillID");
    const auto stored = [&] {
      QStringList rows;
      QSqlQuery q = db_.Exec(linesSql, {id});
      while (q.next())
        rows << QStringLiteral("%1:%2:%3x%4:%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                      q.value(3).toString(), q.value(4).toString());
      return rows;
    };
    const auto shown = [](const TBillEditor& bill) {
      QStringList rows;
      for (const TBillEditLine& line : bill.Lines())
        rows << QStringLiteral("%1:%2:%3x%4:%5").arg(line.lineKey).arg(line.goodsId).arg(line.amount).arg(line.unitPrice).arg(line.remark);
      return rows;
    };
    // The editor's totals, the stored header's and the rule's on the stored lines are one figure.
    const auto expectAgree = [&](const TBillEditor& bill, double linesTotal) {
      EXPECT_EQ(shown(bill), stored());
      const double due = v.rebate.isValid() ? linesTotal * 0.9 : linesTotal;
      QSqlQuery header = db_.Exec(headerSql, {id});
      ASSERT_TRUE(header.next());
      EXPECT_NEAR(bill.LinesTotal(), linesTotal, 1e-9);
      EXPECT_NEAR(bill.Header().Value(dueColumn).toDouble(), due, 1e-9);
      EXPECT_NEAR(header.value(0).toDouble(), due, 1e-9);
      if (out) {
        EXPECT_NEAR(bill.Header().Value("OriginalPrice").toDouble(), linesTotal, 1e-9);
        EXPECT_NEAR(header.value(1).toDouble(), linesTotal, 1e-9);
      }
    };

    TBillEditor bill(out ? ShipmentSide() : StockSide(), db_.Module()->Bills());
    bill.Open(out ? int(shkSale) : int(sbkPurchase), id);
    TBillLineImporter importer(bill);
    const QString file = db_.Folder().File(QStringLiteral("refused%1.xlsx").arg(++files_));
    ASSERT_TRUE(WriteSheetFile(file, {{"商品名称", out ? "出库数量" : "数量", "单价", out ? "出货仓库" : "收入仓库", "备注"},
                                      {"开关", "1", "5", "一号库", "先"},
                                      {"电缆", "1", "7", "一号库", "拒收"},
                                      {"开关", "2", "4", "一号库", "后"}}));
    TImportScheme scheme(importer);
    ASSERT_TRUE(scheme.ReadHeader(file));
    const TImportResult result = scheme.Import();
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(importer.LinesAdded(), 1);
    EXPECT_EQ(stored().size(), 3);
    expectAgree(bill, v.imported);

    // A later change of a line writes totals of the stored lines only.
    TBillEditLine cable = bill.Lines()[RowOf(bill, cable_)];
    cable.amount = 10;
    bill.UpdateLine(RowOf(bill, cable_), cable);
    expectAgree(bill, v.changed);
  }
  db_.Exec("PRAGMA foreign_keys = OFF");
  EXPECT_EQ(db_.Count("Child"), 0);
}
