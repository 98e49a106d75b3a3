// Report kinds and templates: the ReportType row of a kind, the template choice rule, what the
// template manager does to the rows, templates that cannot be used, and the built-in bill layouts
// printed to PDF.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <optional>

#include "core/base/BillKinds.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/reports/BillPrint.h"
#include "core/reports/ReportTemplates.h"
#include "support/core/ReportTestSupport.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

// A template row; its layout carries a label naming it, so a print shows which one it used.
qint64 AddTemplate(const TestDatabase& db, int family, int sub, const QString& name, int isDefault,
                   const QVariant& printRowCount = QVariant(), QByteArray content = {}) {
  // When no content is given, one is built: family 1 gets the stock bill layout and any other
  // family the shipment layout, renamed so a print shows which template it used.
  if (content.isEmpty()) {
    ReportTemplate layout = family == 1 ? StockBillLayout() : ShipmentBillLayout();
    layout.name = name;
    content = SaveReportTemplate(layout);
  }
  // The Remark is derived from the name so that the copy test can check that it is carried over.
  db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, AddDate, ReportContent, IsDefault, Remark, "
          "PrintRowCount) VALUES (?, ?, ?, '2024-01-01 08:00:00', ?, ?, ?, ?)",
          {family, sub, name, content, isDefault, name + "的备注", printRowCount});
  // last_insert_rowid returns the ReportID of the insert just made on this connection.
  return db.Scalar("SELECT last_insert_rowid()").toLongLong();
}

// Returns the IsDefault flags of one kind in ReportID order, reading NULL as 0, so a test can
// compare the whole list at once.
QList<int> Defaults(const TestDatabase& db, int family, int sub) {
  QList<int> flags;
  QSqlQuery q = db.Exec("SELECT IFNULL(IsDefault, 0) FROM ReportList WHERE ReportTypeID = ? AND TwoTypeID = ? "
                        "ORDER BY ReportID", {family, sub});
  while (q.next()) flags << q.value(0).toInt();
  return flags;
}

// The members are built in declaration order: db must exist before fx takes it, and goods and room
// are added through fx.
struct BillWorld {
  TestDatabase db;
  StockFixture fx{db};
  qint64 goods = fx.AddGoods(QStringLiteral("螺丝"));
  qint64 room = fx.AddRoom(QStringLiteral("一号库"));
};

}  // namespace

TEST(ReportTemplates, AKindGetsItsReportTypeRowOnce) {
  TestDatabase db;
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportType WHERE ReportTypeID = 9 AND TwoTypeID = 4").toInt(), 0);
  // The first call creates the row; the second must return the same RecordID instead of adding
  // another row.
  const qint64 first = EnsureReportType(9, 4);
  EXPECT_EQ(EnsureReportType(9, 4), first);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportType WHERE ReportTypeID = 9 AND TwoTypeID = 4").toInt(), 1);
  // The created row carries the kind's name, its order number, and the family as its parent id.
  QSqlQuery row = db.Exec("SELECT ReportTypeName, OrderNo, ParentReportTypeID FROM ReportType WHERE RecordID = ?", {first});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toString(), "销售明细表");
  EXPECT_EQ(row.value(1).toInt(), 52);
  EXPECT_EQ(row.value(2).toInt(), 9);
  // A kind that already has a row gets no second one, so the count stays at 1.
  EnsureReportType(2, 2);  // seeded by the upgrade
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportType WHERE ReportTypeID = 2 AND TwoTypeID = 2").toInt(), 1);

  struct Name {
    int family, sub;
    const char* name;
  };
  const Name names[] = {{1, 1, "采购收货入库报表"}, {1, 6, "借出还入报表"}, {2, 6, "送货单"}, {5, 1, "库存汇总"},
                        {6, 1, "库存明细"},         {8, 2, "采购明细表"},   {9, 8, "按分类汇总"}, {7, 1, ""}};
  // A kind without a name, here 7/1, gives an empty text.
  for (const Name& n : names) EXPECT_EQ(ReportTypeName(n.family, n.sub), QString::fromUtf8(n.name));
}

TEST(ReportTemplates, ChoiceRule) {
  TestDatabase db;
  // plain stores a PrintRowCount of 10; the defaults leave it NULL, which the chooser reports as
  // 0.
  const qint64 plain = AddTemplate(db, 2, 2, "普通", 0, 10);
  const qint64 saleDefault = AddTemplate(db, 2, 2, "默认", 1);
  const qint64 deliveryDefault = AddTemplate(db, 2, 6, "送货", 1);
  const qint64 stockIn = AddTemplate(db, 1, 2, "退货入库", 0);
  const qint64 twinLow = AddTemplate(db, 2, 4, "甲", 1);
  AddTemplate(db, 2, 4, "乙", 1);  // a second default by an outside edit
  struct Case {
    int family, sub;
    qint64 reportId, chosen;
  };
  // A nonzero id is taken only if it exists within the family; an id that is not found does not
  // fall back to the default, so 999 in 2/2 yields the built-in layout even though 2/2 has a
  // default.
  const Case cases[] = {
      {2, 2, plain, plain},                  // by id even when not the default
      {2, 5, plain, plain},                  // by id within the family, whatever the sub-kind
      {2, 2, 0, saleDefault},
      {2, 6, 0, deliveryDefault},            // the delivery note is a kind of its own
      {2, 3, 0, 0},                          // no default: built-in
      {1, 2, plain, 0},                      // another family's id is not taken
      {1, 2, 0, 0},
      {1, 2, stockIn, stockIn},
      {2, 4, 0, twinLow},                    // two defaults: the lowest id
      {2, 2, 999, 0},
  };
  for (const Case& c : cases) {
    const auto row = ChooseReportTemplate(c.family, c.sub, c.reportId);
    // An empty result stands for the built-in layout and is compared as id 0.
    EXPECT_EQ(row ? row->reportId : 0, c.chosen) << c.family << "/" << c.sub << " id " << c.reportId;
  }
  EXPECT_EQ(ChooseReportTemplate(2, 2, plain)->printRowCount, 10);
  EXPECT_EQ(ChooseReportTemplate(2, 2, 0)->printRowCount, 0);
}

TEST(ReportTemplates, SetDefaultLeavesExactlyOneDefaultOfTheKind) {
  TestDatabase db;
  AddTemplate(db, 2, 2, "一", 1);
  AddTemplate(db, 2, 2, "二", 0);
  const qint64 third = AddTemplate(db, 2, 2, "三", 0);
  AddTemplate(db, 2, 3, "别的", 1);
  // A NULL flag checks that SetDefaultReport also writes an explicit 0 over NULL, as confirmed
  // below.
  db.Exec("UPDATE ReportList SET IsDefault = NULL WHERE ReportName = '二'");
  // Only the 2/2 rows change: the chosen row becomes the sole default, and the default of 2/3 is
  // kept.
  SetDefaultReport(third);
  EXPECT_EQ(Defaults(db, 2, 2), (QList<int>{0, 0, 1}));
  EXPECT_EQ(Defaults(db, 2, 3), (QList<int>{1}));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportList WHERE ReportName = '二' AND IsDefault = 0").toInt(), 1);
}

TEST(ReportTemplates, CopyAddsAFreshNonDefaultCopy) {
  TestDatabase db;
  // The fixed clock supplies the AddDate for both the copy and the added template.
  const FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 15)));
  const qint64 original = AddTemplate(db, 2, 2, "发货单", 1, 12);
  const qint64 copy = CopyReportTemplate(original);
  EXPECT_GT(copy, original);
  // The join matches only when every copied column is equal, so a count of 1 shows that the name,
  // content, remark and row count were all carried over.
  const char* same = "SELECT COUNT(*) FROM ReportList A JOIN ReportList B ON A.ReportTypeID = B.ReportTypeID AND "
                     "A.TwoTypeID = B.TwoTypeID AND A.ReportName = B.ReportName AND A.ReportContent = B.ReportContent "
                     "AND A.Remark = B.Remark AND A.PrintRowCount = B.PrintRowCount WHERE A.ReportID = ? AND B.ReportID = ?";
  EXPECT_EQ(db.Scalar(same, {original, copy}).toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT AddDate FROM ReportList WHERE ReportID = ?", {copy}).toString(), "2024-05-06 14:30:15");
  EXPECT_EQ(db.Scalar("SELECT IsDefault FROM ReportList WHERE ReportID = ?", {copy}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT IsDefault FROM ReportList WHERE ReportID = ?", {original}).toInt(), 1);

  // A newly added template gets an empty name, is not the default, takes the clock's date and
  // stores its content byte for byte.
  const qint64 added = AddReportTemplate(2, 2, SaveReportTemplate(ShipmentBillLayout()));
  QSqlQuery row = db.Exec("SELECT ReportName, IsDefault, AddDate, ReportContent FROM ReportList WHERE ReportID = ?", {added});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toString(), "");
  EXPECT_EQ(row.value(1).toInt(), 0);
  EXPECT_EQ(row.value(2).toString(), "2024-05-06 14:30:15");
  EXPECT_EQ(row.value(3).toByteArray(), SaveReportTemplate(ShipmentBillLayout()));
  DeleteReportTemplate(added);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ReportList WHERE ReportID = ?", {added}).toInt(), 0);
}

TEST(BillReport, UsesTheChosenTemplateOrTheBuiltInLayoutWithTheBillsOwnLabels) {
  BillWorld w;
  const qint64 sale = w.fx.AddShipmentBill(2, "2024-03-01", {{w.goods, w.room, 3, 10}});
  // The template is not a default and asks for 10 printed rows.
  const qint64 chosen = AddTemplate(w.db, 2, 2, "按编号", 0, 10);
  // By id, not the default, padded to its line count.
  Report byId = ShipmentBillReport(sale, 2, chosen);
  EXPECT_EQ(byId.Layout().name, "按编号");
  // The bill has one line, so the detail pipeline is padded with rows up to the template's count
  // of 10.
  EXPECT_EQ(byId.Data().Find("DBPipeline2")->RowCount(), 10);
  EXPECT_TRUE(byId.Options().restartFlaggedSums);

  // The delivery note without a template of its own: the built-in layout, labelled as a sale.
  Report delivery = ShipmentBillReport(sale, 6, 0);
  EXPECT_EQ(delivery.Layout().FindItem("ppLblStockTypeName")->text, "销售提货出库");
  EXPECT_EQ(delivery.Layout().FindItem("ppLblCustomerName")->text, "客户名称:");
  EXPECT_EQ(delivery.Data().Find("DBPipeline2")->RowCount(), 1);

  const qint64 production = w.fx.AddStockBill(3, "2024-03-01", {{w.goods, w.room, 1, 1}});
  Report stock = StockBillReport(production, 0);
  EXPECT_EQ(stock.Layout().FindItem("ppLblCustomerName")->text, "生产部门:");
  // Flagged sums restart on the shipment print but not on the stock print.
  EXPECT_FALSE(stock.Options().restartFlaggedSums);
  AddTemplate(w.db, 1, 3, "生产默认", 1);
  // Once 1/3 has a default, the same call with id 0 picks that default.
  EXPECT_EQ(StockBillReport(production, 0).Layout().name, "生产默认");

  struct Label {
    bool stockIn;
    int kind;
    const char* text;
  };
  // The two sides differ only at kind 4, and only the stock-in side lists a kind 6.
  const Label labels[] = {{false, 1, "供货商:"}, {false, 2, "客户名称:"}, {false, 3, "生产部门:"}, {false, 4, "对方单位:"},
                          {false, 5, "对方单位:"}, {true, 1, "供货商:"},   {true, 2, "客户名称:"},   {true, 3, "生产部门:"},
                          {true, 4, "领用部门:"},  {true, 5, "对方单位:"}, {true, 6, "对方单位:"}};
  for (const Label& l : labels)
    EXPECT_EQ(CounterpartPrintLabel(l.stockIn ? TBillSide::StockIn : TBillSide::StockOut, l.kind), QString::fromUtf8(l.text));
}

TEST(BillReport, ATemplateThatCannotBeUsedStopsThePrintWithAMessage) {
  BillWorld w;
  const qint64 sale = w.fx.AddShipmentBill(2, "2024-03-01", {{w.goods, w.room, 3, 10}});
  QJsonObject json = QJsonDocument::fromJson(SaveReportTemplate(ShipmentBillLayout())).object();
  // Only the version is changed, so the JSON is valid apart from that.
  json["version"] = 99;
  ReportTemplate unknownField = ShipmentBillLayout();
  unknownField.Band(BandKind::Detail).AddField(QRectF(0, 0, 10, 5), "DBPipeline2", "CostPrice");
  ReportTemplate unknownPipeline = ShipmentBillLayout();
  unknownPipeline.Band(BandKind::Summary).AddSum(QRectF(0, 0, 10, 5), "DBPipeline3", "Amount");
  struct Case {
    const char* what;
    QByteArray content;
    const char* message;
  };
  const Case cases[] = {
      {"corrupt", QByteArray("{\"format\": 12"), ""},
      {"unknown version", QJsonDocument(json).toJson(), ""},
      {"unknown field", SaveReportTemplate(unknownField), "DBPipeline2.CostPrice"},
      {"unknown pipeline", SaveReportTemplate(unknownPipeline), "DBPipeline3"},
  };
  // The print raises the reason as an error for the command to show; core shows nothing itself.
  MessageRecorder messages;
  // Returns the thrown VarloError, or nothing if the print succeeds; any other exception escapes
  // and fails the test.
  const auto failureOf = [](const std::function<void()>& print) -> std::optional<VarloError> {
    try {
      print();
    } catch (const VarloError& error) {
      return error;
    }
    return std::nullopt;
  };
  for (const Case& c : cases) {
    // Each case gets its own non-default row and is chosen by its id.
    const qint64 id = AddTemplate(w.db, 2, 2, QString::fromUtf8(c.what), 0, QVariant(), c.content);
    const std::optional<VarloError> failure = failureOf([&] { ShipmentBillReport(sale, 2, id); });
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(failure->Kind(), MsgKind::Error) << c.what;
    EXPECT_FALSE(failure->Message().isEmpty()) << c.what;
    // Every string contains the empty string, so the first two cases only check that some message
    // is present.
    EXPECT_TRUE(failure->Message().contains(QString::fromUtf8(c.message))) << c.what;
  }
  // A stock-in template is not a stock-out one: the stock-in pipelines lack stock-out fields.
  ReportTemplate stockOutOnly = StockBillLayout();
  stockOutOnly.Band(BandKind::Detail).AddField(QRectF(0, 0, 10, 5), "DBPipeline2", "RebatePrice");
  const qint64 purchase = w.fx.AddStockBill(1, "2024-03-01", {{w.goods, w.room, 1, 1}});
  // The row is passed by id, so the failure comes from the stock-out field and not from the choice
  // of template.
  const qint64 wrong = AddTemplate(w.db, 1, 1, "错", 1, QVariant(), SaveReportTemplate(stockOutOnly));
  EXPECT_TRUE(failureOf([&] { StockBillReport(purchase, wrong); }));
  // Nothing is shown, because the errors are only thrown.
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST(BillReport, BuiltInLayoutsPrintTheirLabelsAndSums) {
  BillWorld w;
  TempFolder folder;
  // CompanyShortName is a global, so the test saves it here and puts it back at the end.
  const QString saved = CompanyShortName;
  CompanyShortName = QStringLiteral("O'Brien's 五金商行");
  w.db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (1, '装配车间')");
  // The two lines total 3×10.5 + 2×4 = 39.50, with a quantity of 5, as the page text checks.
  const qint64 sale = w.fx.AddShipmentBill(2, "2024-03-01", {{w.goods, w.room, 3, 10.5}, {w.goods, w.room, 2, 4}});
  // One line of 5×2.5 gives the 12.50 expected on the production page.
  const qint64 production = w.fx.AddStockBill(3, "2024-03-02", {{w.goods, w.room, 5, 2.5}});
  struct Case {
    Report report;
    const char* file;
    QStringList texts;
  };
  Case cases[] = {
      {ShipmentBillReport(sale, 2, 0), "sale.pdf",
       {"O'Brien's 五金商行", "销售提货出库", "客户名称:", "客户", "出库单号:", "合计:", "5.00", "39.50", "螺丝"}},
      {StockBillReport(production, 0), "production.pdf",
       {"生产产品入库", "生产部门:", "装配车间", "收货仓库:", "一号库", "入库单号:", "12.50", "5.00"}},
  };
  for (Case& c : cases) {
    const QString pdf = folder.File(c.file);
    ASSERT_TRUE(c.report.PrintToPdf(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QString text = PdfPageText(pdf, 1);
    for (const QString& expected : c.texts) EXPECT_TRUE(text.contains(expected)) << c.file << ": " << expected.toStdString();
    // The page as a picture, kept to be looked at when a folder for screenshots is named.
    const QString keep = qEnvironmentVariable("VARLO_SCREENSHOT_DIR");
    // The picture is rendered only when the variable is set, and the PNG takes the PDF's name.
    if (!keep.isEmpty()) c.report.Run().RenderPage(0, 100).save(keep + "/BillPrint_" + QString(c.file).replace(".pdf", ".png"));
  }
  CompanyShortName = saved;
}
