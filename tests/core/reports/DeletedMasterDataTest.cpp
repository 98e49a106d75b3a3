// A deleted goods and a voided partner across every report, list and picker: the catalogue, the
// pickers, the stock views and alerts and the slow-selling report leave them out; the reports of
// posted bills keep them, as those bills stay what they were. The stock-out picker's type listing
// and the stock-out bar-code lookup offer a deleted goods that holds stock, so it can be sold off.

#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>
#include <functional>

#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/bills/BarCodeEntry.h"
#include "core/bills/BillEditor.h"
#include "core/base/BillKinds.h"
#include "core/bills/FormulaLines.h"
#include "core/bills/GoodsPicker.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/Members.h"
#include "core/masterdata/Partners.h"
#include "core/money/ReceivablePayable.h"
#include "core/reports/GoodsTypeReports.h"
#include "core/reports/ProductionReports.h"
#include "core/reports/PurchaseReports.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/RequisitionReports.h"
#include "core/reports/SalesReports.h"
#include "core/stock/GoodsStockChange.h"
#include "core/stock/StockChangeSummary.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockForeWarn.h"
#include "core/stock/StockViews.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

const QDate From(2024, 3, 1);
const QDate To(2024, 3, 31);

QStringList Column(const QString& sql, const QVariantList& values, const char* field) {
  QSqlQuery q = ExecSql(sql, values);
  QStringList names;
  while (q.next()) names << q.value(QString::fromLatin1(field)).toString();
  return names;
}
QStringList Column(const SqlStatement& statement, const char* field) { return Column(statement.sql, statement.values, field); }
QStringList Column(const ReportTable& table, const char* field) {
  QStringList names;
  for (int row = 0; row < table.RowCount(); ++row) names << table.Value(row, QString::fromLatin1(field)).toString();
  return names;
}

class DeletedMasterData : public ::testing::Test {
 protected:
  DeletedMasterData() {
    type_ = db_.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES ('五金', 0)").lastInsertId().toLongLong();
    room_ = fx_.AddRoom("一号库");
    customer_ = Partner("在用客户", 2);
    voidedCustomer_ = Partner("注销客户", 2);
    provider_ = Partner("在用供应商", 1);
    voidedProvider_ = Partner("注销供应商", 1);

    // The same history for the goods in use and the one deleted later: bought, sold, drawn for
    // production, produced; both below their lower limit and in a formula.
    kept_ = Goods("在用商品", "KEEP-1");
    deleted_ = Goods("已删商品", "DEL-1");
    neverUsed_ = Goods("未用已删", "DEL-2");
    for (const qint64 goods : {kept_, deleted_}) {
      fx_.AddReceivedLot(goods, room_, 10, 5, "2024-03-02");
      Sale(goods, customer_, "在用客户");
      Sale(goods, voidedCustomer_, "注销客户");
      Purchase(goods, provider_);
      Purchase(goods, voidedProvider_);
      fx_.MarkShipmentBillPosted(fx_.AddShipmentBill(3, "2024-03-06", {{goods, room_, 1, 5}}));
      fx_.MarkStockBillPosted(fx_.AddStockBill(3, "2024-03-07", {{goods, room_, 2, 6}}));
    }
    formula_ = db_.Exec("INSERT INTO ProduceFormula (FormulaName, AddDate) VALUES ('配方', '2024-03-01')").lastInsertId().toInt();
    for (const qint64 goods : {kept_, deleted_})
      db_.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, IsPrint) VALUES (?, ?, 1, 1)", {formula_, goods});

    // Deleted through the goods window (no lot: allowed); the other as a bill saved before its goods
    // was deleted and posted after leaves it: deleted, with stock and posted bills.
    EXPECT_TRUE(DeleteGoods({{int(neverUsed_), QStringLiteral("未用已删")}}).isEmpty());
    db_.Exec("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?", {deleted_});
    EXPECT_TRUE(SetPartnerValid(int(voidedCustomer_), false));
    EXPECT_TRUE(SetPartnerValid(int(voidedProvider_), false));
  }

  qint64 Partner(const char* name, int kind) {
    return db_.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES (?, ?, 1)",
                    {QString::fromUtf8(name), kind})
        .lastInsertId()
        .toLongLong();
  }
  qint64 Goods(const char* name, const char* barCode) {
    const qint64 id = fx_.AddGoods(QString::fromUtf8(name));
    db_.Exec("UPDATE GoodsInfo SET GoodsTypeID = ?, BarCode = ?, IsWarn = 1, LowerStorage = 1000, Brand = '牌' "
             "WHERE GoodsID = ?",
             {type_, QString::fromLatin1(barCode), id});
    return id;
  }
  void Sale(qint64 goods, qint64 customer, const char* name) {
    const qint64 bill = fx_.AddShipmentBill(2, "2024-03-05", {{goods, room_, 1, 9}});
    db_.Exec("UPDATE ShipmentBill SET CustomerID = ?, CustomerName = ?, Rebate = 100 WHERE ShipmentBillID = ?",
             {customer, QString::fromUtf8(name), bill});
    fx_.MarkShipmentBillPosted(bill);
  }
  void Purchase(qint64 goods, qint64 provider) {
    const qint64 bill = fx_.AddStockBill(1, "2024-03-04", {{goods, room_, 1, 5}});
    db_.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {provider, bill});
    fx_.MarkStockBillPosted(bill);
  }

  TestDatabase db_;
  StockFixture fx_{db_};
  qint64 type_ = 0, room_ = 0;
  qint64 customer_ = 0, voidedCustomer_ = 0, provider_ = 0, voidedProvider_ = 0;
  qint64 kept_ = 0, deleted_ = 0, neverUsed_ = 0;
  int formula_ = 0;
};

}  // namespace

TEST_F(DeletedMasterData, GoodsLeaveTheCatalogueAndPickersButStayInTheHistoryOfPostedBills) {
  struct Case {
    const char* what;
    std::function<QStringList()> names;
    bool kept;  // the deleted goods with stock stays: history of posted bills, or stock to sell off
  };
  TStockViewFilter stock;
  TStockChangeFilter change;
  change.beginDate = From;
  change.endDate = To;
  const Case cases[] = {
      // The catalogue, pickers, stock views and alerts.
      {"goods window", [] { return Column(GoodsListStatement(), "GoodsName"); }, false},
      // Selling off the stock left of a deleted goods, from its type (not by search).
      {"stock-out picker by type", [&] { return Column(SalePickerTypeStatement(int(type_)), "GoodsName"); }, true},
      {"stock-out picker search", [] { return Column(SalePickerSearchStatement({}), "GoodsName"); }, false},
      {"stock-in picker by type", [&] { return Column(StockPickerTypeStatement(int(type_)), "GoodsName"); }, false},
      {"stock-in picker search", [] { return Column(StockPickerSearchStatement({}), "GoodsName"); }, false},
      {"single-goods picker by type", [&] { return Column(SingleGoodsTypeStatement(int(type_)), "GoodsName"); }, false},
      {"single-goods picker search", [] { return Column(SingleGoodsSearchStatement(QString()), "GoodsName"); }, false},
      {"formula lines of a bill",
       [&] {
         QStringList names;
         for (const TBillLine& line : FormulaBillLines(formula_, 1)) names << line.goodsName;
         return names;
       },
       false},
      {"stock summary", [&] { return Column(GoodsStockStatement(stock).sql, GoodsStockStatement(stock).values, "GoodsName"); }, false},
      {"stock lots", [&] { return Column(StockLotsStatement(stock).sql, StockLotsStatement(stock).values, "GoodsName"); }, false},
      {"period in/out summary",
       [&] {
         QStringList names;
         for (const TStockChangeRow& row : BuildStockChangeSummary(change)) names << row.goodsName;
         return names;
       },
       false},
      {"stock alert", [] { return Column(ForeWarnSql(), {}, "GoodsName"); }, false},
      {"slow sellers", [] { return Column(UnSalableRows(From, To, 1000), "GoodsName"); }, false},
      // Posted bills.
      {"sales daily", [] { return Column(SaleDailyRows(QDate(2024, 3, 5)), "GoodsName"); }, true},
      {"sales month", [] { return Column(SaleMonthRows(2024, 3), "GoodsName"); }, true},
      {"sales summary", [] { return Column(SaleColRows(From, To, std::nullopt), "GoodsName"); }, true},
      {"sales detail", [] { return Column(SaleDetailRows({From, To, {}, {}, {}, {}, {}, {}, {}}), "GoodsName"); }, true},
      {"sales ranking", [] { return Column(SaleTopRows(From, To), "GoodsName"); }, true},
      {"sales of a goods type", [&] { return Column(SaleTypeLines(int(type_), From, To), "GoodsName"); }, true},
      {"purchase summary", [] { return Column(StockColRows(From, To), "GoodsName"); }, true},
      {"purchase detail", [] { return Column(StockDetailRows({From, To, {}, {}, {}}), "GoodsName"); }, true},
      {"purchase detail's goods list", [] { return StockedGoodsNames(); }, true},
      {"requisition summary", [] { return Column(ClaimingColRows(From, To), "GoodsName"); }, true},
      {"production detail", [] { return Column(ProduceDetailRows(From, To, QString()), "GoodsName"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList names = c.names();
    EXPECT_TRUE(names.contains("在用商品")) << names.join('|').toStdString();
    EXPECT_EQ(names.contains("已删商品"), c.kept) << names.join('|').toStdString();
    EXPECT_FALSE(names.contains("未用已删")) << names.join('|').toStdString();
  }

  // Bar codes find goods in use on both sides; a deleted goods only where it has lots to sell off.
  for (const TBillSide side : {TBillSide::StockOut, TBillSide::StockIn}) {
    EXPECT_EQ(BarCodeLookup(side, "KEEP-1").size(), 1);
    EXPECT_EQ(BarCodeLookup(side, "DEL-1").size(), side == TBillSide::StockOut ? 1 : 0);
    EXPECT_TRUE(BarCodeLookup(side, "DEL-2").isEmpty());
  }
  EXPECT_FALSE(BuildChangeList(0, deleted_).empty());
}

TEST_F(DeletedMasterData, VoidedPartnersAreNoCounterpartOfANewBillButStayInTheirHistory) {
  struct Case {
    const char* what;
    std::function<QStringList()> names;
    const char* inUse;
    const char* voided;
    bool listed;
  };
  const auto choices = [](const auto& list) {
    QStringList names;
    for (const auto& choice : list) names << choice.name;
    return names;
  };
  const Case cases[] = {
      // The counterpart panel of the bill editors, listed and searched.
      {"customers of a sale",
       [] { return Column(CounterpartListStatement(ShipmentBillKindInfo(shkSale), QString()), "CustomerName"); }, "在用客户",
       "注销客户", false},
      {"customers of a sale, searched",
       [] { return Column(CounterpartListStatement(ShipmentBillKindInfo(shkSale), "客户"), "CustomerName"); }, "在用客户",
       "注销客户", false},
      {"providers of a purchase",
       [] { return Column(CounterpartListStatement(StockBillKindInfo(sbkPurchase), "供应商"), "CustomerName"); },
       "在用供应商", "注销供应商", false},
      // The partner list shows voided partners (to take the voiding back); the due editors and the
      // member editor offer them, as designed; the reports of posted bills keep them.
      {"partner list", [] { return Column(PartnersOfKindStatement(2), "CustomerName"); }, "在用客户", "注销客户", true},
      {"receivable editor", [&] { return choices(DuePartnerChoices(DueSide::Receivable)); }, "在用客户", "注销客户", true},
      {"member editor", [&] { return choices(MemberCustomerChoices()); }, "在用客户", "注销客户", true},
      {"customer ranking", [] { return Column(CustomerTopRows(From, To), "CustomerName"); }, "在用客户", "注销客户", true},
      {"supplier ranking", [] { return Column(ProviderTopRows(From, To), "CustomerName"); }, "在用供应商", "注销供应商",
       true},
      {"purchase detail's supplier list", [] { return StockInProviderNames(); }, "在用供应商", "注销供应商", true},
      {"sales detail", [] { return Column(SaleDetailRows({From, To, {}, {}, {}, {}, {}, {}, {}}), "CustomerName"); },
       "在用客户", "注销客户", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList names = c.names();
    EXPECT_TRUE(names.contains(QString::fromUtf8(c.inUse))) << names.join('|').toStdString();
    EXPECT_EQ(names.contains(QString::fromUtf8(c.voided)), c.listed) << names.join('|').toStdString();
  }
}
