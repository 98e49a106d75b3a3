// The preview's preparation of a report, stored templates, and the previewer seam.

#include <gtest/gtest.h>

#include "core/base/CommandGuard.h"
#include "core/controls/NumberFormatRules.h"
#include "core/reports/ReportPrint.h"
#include "core/base/Common.h"
#include "support/core/TestDatabase.h"

namespace {

// Sets the decimal settings for a test and puts them back.
struct Decimals {
  // Each field copies its global setting before the constructor body runs, so it holds the value
  // in force before the test, and the destructor writes those back even when an expectation fails
  // partway.
  int amount = AmountLength, price = PriceLength, money = MoneyLength;
  Decimals(int a, int p, int m) { AmountLength = a, PriceLength = p, MoneyLength = m; }
  ~Decimals() { AmountLength = amount, PriceLength = price, MoneyLength = money; }
};

}  // namespace

TEST(PreviewFormats, DataFieldsTakeTheFormatOfTheirFieldName) {
  // With amounts at 0 places, prices at 3 and money at 2, the expected formats follow: money-like
  // names get ",0.00;-,0.00", UnitPrice gets ",0.000;-,0.000", and amount-like names get ",0;-,0".
  Decimals decimals(0, 3, 2);
  struct Case {
    const char* field;
    const char* format;  // expected; "design" keeps the designed one
  };
  const Case cases[] = {
      {"TotalMoney", ",0.00;-,0.00"},     {"Balance", ",0.00;-,0.00"},       {"RealReceive", ",0.00;-,0.00"},
      {"IncomeScore", ",0.00;-,0.00"},    // the grid excepts it, the preview does not
      {"BalanceDate", "design"},          {"BalanceTypeName", "design"},     {"UnitPrice", ",0.000;-,0.000"},
      {"DeliverTotalPrice", ",0.00;-,0.00"},  {"OtherCharge", "design"},  // no charge rule in the preview
      {"SubUnitAmount", ",0;-,0"},        {"TopStorage", ",0;-,0"},          {"GoodsName", "design"},
  };
  ReportTemplate layout;
  ReportBand& detail = layout.AddBand(BandKind::Detail, 5);
  // Every field starts with "design" as its format, so a name that matches no rule is seen keeping
  // it.
  for (const Case& c : cases) detail.AddField(QRectF(0, 0, 10, 5), "P", QString::fromLatin1(c.field), "design");
  // The sum is added after all the cases, so it is items.back(); it shares TotalMoney's field name
  // yet must keep its "0".
  detail.AddSum(QRectF(0, 0, 10, 5), "P", "TotalMoney", "0");  // sums keep their design
  ApplyPreviewFieldFormats(layout);
  // Items are compared by index, which relies on AddField appending in the order of the cases
  // array.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(detail.items[i].displayFormat, QString::fromLatin1(cases[i].format)) << cases[i].field;
  EXPECT_EQ(detail.items.back().displayFormat, "0");
}

TEST(PreviewCaptions, TaggedLabelsTakeTheCurrentGoodsFieldCaptions) {
  TestDatabase db;
  ReportTemplate layout;
  ReportBand& header = layout.AddBand(BandKind::ColumnHeader, 5);
  header.AddLabel(QRectF(0, 0, 10, 5), "颜色").SetTag(1005);
  header.AddLabel(QRectF(0, 0, 10, 5), "品名").SetTag(1001);
  header.AddLabel(QRectF(0, 0, 10, 5), "保质期").SetTag(1010);
  header.AddLabel(QRectF(0, 0, 10, 5), "其他").SetTag(999);
  // The field carries the same tag as the colour label but is expected to stay blank, because only
  // labels are renamed.
  header.AddField(QRectF(0, 0, 10, 5), "P", "Color").SetTag(1005);  // only labels
  // The expectations below tie tag 1005 to Color, 1001 to GoodsName and 1010 to KeepQualityTerm,
  // whose NULL empties its label.
  db.Exec("UPDATE GoodFieldCustom SET Color = '花色', GoodsName = '货品', KeepQualityTerm = NULL");
  // The caption row is reopened after each update so that ApplyGoodsFieldCaptions reads the new
  // values instead of the ones loaded earlier.
  db.Module()->ReopenGoodFieldCustom();
  ApplyGoodsFieldCaptions(layout, *db.Module()->GoodFieldCustom());
  EXPECT_EQ(header.items[0].text, "花色");
  EXPECT_EQ(header.items[1].text, "货品");
  EXPECT_EQ(header.items[2].text, "") << "an empty stored caption gives an empty label";
  // A tag with no matching caption leaves the label's text unchanged.
  EXPECT_EQ(header.items[3].text, "其他");
  EXPECT_EQ(header.items[4].text, "");

  db.Exec("UPDATE GoodFieldCustom SET Color = '色号'");
  db.Module()->ReopenGoodFieldCustom();
  ApplyGoodsFieldCaptions(layout, *db.Module()->GoodFieldCustom());
  EXPECT_EQ(header.items[0].text, "色号") << "the next preview shows the renamed caption";
}

TEST(StoredTemplates, ADamagedTemplateRaisesItsReasonAndKeepsTheLayout) {
  MessageRecorder messages;
  ReportTemplate builtIn;
  builtIn.AddBand(BandKind::Title, 10).AddLabel(QRectF(0, 0, 50, 10), "built-in").SetName("ppLblTitle");
  Report report(builtIn);
  try {
    // The JSON names a version that the loader does not support, so the load must throw a
    // VarloError instead of returning.
    LoadStoredTemplate(report, QByteArray("{\"format\": \"VarloReport\", \"version\": 9}"));
    ADD_FAILURE() << "a damaged template loaded";
  } catch (const VarloError& error) {
    EXPECT_EQ(error.Kind(), MsgKind::Error);
    EXPECT_TRUE(error.Message().contains("不受支持"));
  }
  // The failed load leaves the report's built-in layout in place.
  EXPECT_EQ(report.Layout().FindItem("ppLblTitle")->text, "built-in");

  ReportTemplate stored = builtIn;
  stored.SetLabelText("ppLblTitle", "stored");
  // A template written by SaveReportTemplate loads back and replaces the built-in label text.
  LoadStoredTemplate(report, SaveReportTemplate(stored));
  EXPECT_EQ(report.Layout().FindItem("ppLblTitle")->text, "stored");
  EXPECT_TRUE(messages.Texts().isEmpty());  // the command that prints shows the reason
}

TEST(ReportPreviewer, PrintsToTheScreenThroughTheRegisteredPreviewer) {
  // Registering an empty previewer returns the one it replaces, which is restored at the end so
  // later tests keep it.
  const ReportPreviewer saved = SetReportPreviewer({});
  Report report;
  EXPECT_FALSE(PrintReportToScreen(report)) << "nothing registered";
  std::vector<std::optional<PrintCountTarget>> seen;
  // The lambda captures seen and report by reference, so it must be replaced before they go out of
  // scope.
  SetReportPreviewer([&](Report& shown, const std::optional<PrintCountTarget>& target) {
    EXPECT_EQ(&shown, &report);
    seen.push_back(target);
  });
  EXPECT_TRUE(PrintReportToScreen(report, PrintCountTarget{PrintCountTable::StockBill, 12}));
  EXPECT_TRUE(PrintReportToScreen(report));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]->table, PrintCountTable::StockBill);
  EXPECT_EQ(seen[0]->key, 12);
  // A call without a target hands the previewer an empty optional.
  EXPECT_FALSE(seen[1].has_value());
  SetReportPreviewer(saved);
}
