/*
 * Tests the grid helpers that turn field names and display formats into number formatting, pick
 * colour schemes, name, save and load column layouts, and write grids to xlsx or html files. Tests
 * that change global settings (the decimal lengths, CfgPath) put the old values back before they
 * end, so later tests see what they started with.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/controls/GridColors.h"
#include "core/controls/GridExport.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/NumberFormatRules.h"
#include "core/base/Common.h"
#include "platform/XlsxWriter.h"
#include "support/core/TestSupport.h"
#include "support/core/XlsxReadBack.h"

namespace {

// Scoped guard for the three global decimal lengths. The member initializers copy the current
// values before the constructor body overwrites them. The destructor writes them back, so the
// change lasts only for one test, even when an ASSERT returns early.
class DecimalSettings {
 public:
  DecimalSettings(int amount, int price, int money)
      : amount_(AmountLength), price_(PriceLength), money_(MoneyLength) {
    // Nothing is lost here: the initializer list has already kept the old values in amount_,
    // price_ and money_.
    AmountLength = amount;
    PriceLength = price;
    MoneyLength = money;
  }
  ~DecimalSettings() {
    AmountLength = amount_;
    PriceLength = price_;
    MoneyLength = money_;
  }

 private:
  // The global values as they stood before construction, restored by the destructor.
  int amount_, price_, money_;
};

}  // namespace

// The table shows the choice is not a plain suffix lookup. "TotalPrice" is Money, while
// "UnitPrice", "SalePrice" and "StockPriceTotal" are Price. "BalanceDate" and "balancetypename"
// contain "balance" yet give None.
TEST(GridSetupFormatRules, FieldNamesChooseMoneyPriceQuantityOrNothing) {
  struct Case { const char* field; FieldNumberKind kind; };
  const Case cases[] = {
      {"Balance", FieldNumberKind::Money},       {"BalanceDate", FieldNumberKind::None},
      {"balancetypename", FieldNumberKind::None}, {"IncomeScore", FieldNumberKind::None},
      {"PayoutScore", FieldNumberKind::None},    {"TotalMoney", FieldNumberKind::Money},
      {"ShouldReceive", FieldNumberKind::Money}, {"RealPay", FieldNumberKind::Money},
      {"GainMoney", FieldNumberKind::Money},     {"StockPriceTotal", FieldNumberKind::Price},
      {"TotalPrice", FieldNumberKind::Money},    {"UnitPrice", FieldNumberKind::Price},
      {"SalePrice", FieldNumberKind::Price},     {"ChargeType", FieldNumberKind::None},
      {"OtherCharge", FieldNumberKind::Price},   {"Amount", FieldNumberKind::Quantity},
      {"SubUnitAmount", FieldNumberKind::Quantity}, {"LowerStorage", FieldNumberKind::Quantity},
      {"TopStorage", FieldNumberKind::Quantity}, {"GoodsName", FieldNumberKind::None},
      // "cost" inside a word counts, as the substring test goes.
      {"CostAmount", FieldNumberKind::Money},
  };
  // Streaming c.field names the failing entry, because the loop otherwise reports only the shared
  // line.
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyFieldName(GridSetupFormatRules(), QString::fromLatin1(c.field)), c.kind) << c.field;
}

// With the guard set to (0, 3, 2), Quantity reads AmountLength, Price reads PriceLength and Money
// reads MoneyLength. None has no setting and gives -1.
TEST(GridSetupFormatRules, DecimalsFollowTheSettings) {
  DecimalSettings settings(0, 3, 2);
  EXPECT_EQ(DecimalsOfKind(FieldNumberKind::Quantity), 0);
  EXPECT_EQ(DecimalsOfKind(FieldNumberKind::Price), 3);
  EXPECT_EQ(DecimalsOfKind(FieldNumberKind::Money), 2);
  EXPECT_EQ(DecimalsOfKind(FieldNumberKind::None), -1);
}

TEST(DisplayFormat, FormatsAsTheDisplayFormatReads) {
  struct Case { const char* format; double value; const char* text; const char* excel; };
  const Case cases[] = {
      {",0.00;-,0.00", 1234.5, "1,234.50", "#,##0.00;-#,##0.00"},
      {",0.00;-,0.00", -1234567.125, "-1,234,567.13", "#,##0.00;-#,##0.00"},
      {",0;-,0", 2.5, "3", "#,##0;-#,##0"},
      {"0", 12345, "12345", "0"},
      {",0.000;-,0.000", 0.1, "0.100", "#,##0.000;-#,##0.000"},
      // A label before the number shows with the first section only.
      {"入库合计：,0.00;-,0.00", 1234.5, "入库合计：1,234.50", "#,##0.00;-#,##0.00"},
      {"入库合计：,0.00;-,0.00", 0, "入库合计：0.00", "#,##0.00;-#,##0.00"},
      {"入库合计：,0.00;-,0.00", -3, "-3.00", "#,##0.00;-#,##0.00"},
      {"共0", -3, "共-3", "0"},
  };
  for (const Case& c : cases) {
    const DisplayFormat format{QString::fromUtf8(c.format)};
    EXPECT_EQ(format.Format(c.value), QString::fromUtf8(c.text)) << c.format;
    EXPECT_EQ(format.ExcelFormat(), QString::fromLatin1(c.excel)) << c.format;
  }
  // A null value gives empty text. Text that is not a number passes through unchanged, numeric
  // text is formatted as a number ("12.5" becomes "12.50"), and a date with an empty format comes
  // out as year-month-day.
  EXPECT_EQ(FormatCellValue(QVariant(), DisplayFormat(",0.00")), "");
  EXPECT_EQ(FormatCellValue("abc", DisplayFormat(",0.00")), "abc");
  EXPECT_EQ(FormatCellValue("12.5", DisplayFormat(",0.00")), "12.50");
  EXPECT_EQ(FormatCellValue(QDate(2024, 3, 5), DisplayFormat()), "2024-03-05");
}

// GridColorsForScheme returns something testable as empty. Schemes 0 and 1 exist, scheme 2 does
// not, so callers must check before dereferencing, as the ASSERT_TRUE lines do.
TEST(GridColors, SchemesGiveTheDesignedColours) {
  const auto zero = GridColorsForScheme(0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->groupPanel, QColor(0x6B, 0x85, 0xDC));
  EXPECT_EQ(zero->groupRow, QColor(0xD5, 0xDE, 0xF2));
  EXPECT_EQ(zero->header, QColor(0xD5, 0xDE, 0xF2));
  const auto one = GridColorsForScheme(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->groupPanel, QColor(0x91, 0xBB, 0xFF));
  EXPECT_EQ(one->groupRow, QColor(0xE8, 0xE8, 0xE8));
  EXPECT_FALSE(GridColorsForScheme(2));
}

// The name is CfgPath + window name + slot + "Cfg.Ini", and the slot defaults to Main. CfgPath is
// global, so it is saved first and restored at the end.
TEST(GridLayoutFile, NamesFollowTheWindowAndSlot) {
  const QString saved = CfgPath;
  CfgPath = "/x/Cfg/";
  EXPECT_EQ(GridLayoutFileName("Fm_GoodsManage"), "/x/Cfg/Fm_GoodsManageMainCfg.Ini");
  EXPECT_EQ(GridLayoutFileName("Fm_ShipmentBill", GridLayoutSlot::Detail), "/x/Cfg/Fm_ShipmentBillDetailCfg.Ini");
  EXPECT_EQ(GridLayoutFileName("Fm_ShipmentBill", GridLayoutSlot::Detail2), "/x/Cfg/Fm_ShipmentBillDetail2Cfg.Ini");
  CfgPath = saved;
}

// A missing file loads as an empty layout rather than an error. The column initializers are, in
// order, field name, width, visible, alignment, frozen. Group entries are field name and
// descending.
TEST(GridLayoutFile, RoundTripsAndIgnoresWhatItCannotRead) {
  TempFolder folder;
  const QString file = folder.File("WMainCfg.Ini");
  EXPECT_TRUE(LoadGridLayout(file).columns.isEmpty());

  GridLayout layout;
  layout.hasOrder = true;
  layout.columns = {{"B", 120, true, GridAlignment::Right, true}, {"A", 60, false, GridAlignment::Center, false}};
  layout.sortField = QString("B");
  layout.sortDescending = true;
  layout.groups = QList<GridGroupLayout>{{"C", true}, {"D", false}};
  layout.groupPanelVisible = true;
  ASSERT_TRUE(SaveGridLayout(file, layout));

  const GridLayout read = LoadGridLayout(file);
  ASSERT_EQ(read.columns.size(), 2);
  EXPECT_EQ(read.columns[0].fieldName, "B");
  EXPECT_EQ(read.columns[0].width, 120);
  EXPECT_EQ(read.columns[0].alignment, GridAlignment::Right);
  EXPECT_EQ(read.columns[0].frozen, true);
  EXPECT_EQ(read.columns[1].visible, false);
  EXPECT_EQ(read.sortField, QString("B"));
  EXPECT_TRUE(read.sortDescending);
  // groups is optional: ASSERT_TRUE checks it is present before it is dereferenced with ->.
  ASSERT_TRUE(read.groups);
  ASSERT_EQ(read.groups->size(), 2);
  EXPECT_TRUE(read.groups->at(0).descending);
  EXPECT_EQ(read.groups->at(1).fieldName, "D");
  EXPECT_EQ(read.groupPanelVisible, true);

  // Damaged entries are skipped one by one.
  QFile damaged(folder.File("Bad.Ini"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // "Columns=A,,B" has an empty name that is dropped, leaving two columns. "abc", "maybe" and "Up"
  // cannot be read, and a width of -5 is refused. The file has no sort or group entries at all.
  damaged.write("[Grid]\nColumns=A,,B\n[Column A]\nWidth=abc\nVisible=maybe\nAlignment=Up\n[Column B]\nWidth=-5\n");
  damaged.close();
  const GridLayout bad = LoadGridLayout(folder.File("Bad.Ini"));
  ASSERT_EQ(bad.columns.size(), 2);
  // Each unreadable entry comes back unset, which EXPECT_FALSE tests, rather than as a made-up
  // default. The column itself is kept.
  EXPECT_FALSE(bad.columns[0].width);
  EXPECT_FALSE(bad.columns[0].visible);
  EXPECT_FALSE(bad.columns[0].alignment);
  EXPECT_FALSE(bad.columns[1].width);
  // With no entries in the file, sortField and groups stay unset rather than empty.
  EXPECT_FALSE(bad.sortField);
  EXPECT_FALSE(bad.groups);
}

TEST(XlsxWriter, AFailedWriteLeavesTheOldFileAlone) {
  TempFolder folder;
  XlsxWriter writer;
  // If Open fails, the && skips Close. Either way the failure must leave a non-empty Error().
  EXPECT_FALSE(writer.Open(folder.File("no/such/folder/x.xlsx")) && writer.Close());
  EXPECT_FALSE(writer.Error().isEmpty());

  // A write that fails half-way (a row beyond the sheet) leaves the file there as it was.
  const QString file = folder.File("old.xlsx");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  XlsxWriter second;
  ASSERT_TRUE(second.Open(file));
  second.WriteText(0, 0, "x");
  // Row MaxRow + 1 is past the sheet. The test does not check this call; the failure surfaces when
  // Close returns false.
  second.WriteNumber(XlsxWriter::MaxRow + 1, 0, 1);
  EXPECT_FALSE(second.Close());
  EXPECT_FALSE(second.Error().isEmpty());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  // Hidden is included so that a leftover temporary file would also be counted. Exactly one file
  // means only the untouched old.xlsx remains.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The model has four fields but only three columns are exported, and Date is left out. The second
// initializer is the source field index. The workbook holds one caption row plus the two records,
// which makes 3 rows.
TEST(GridExport, WorkbookHoldsCaptionsNumbersWithFormatsAndTexts) {
  TempFolder folder;
  MemoryGridModel model({"Name", "Price", "Code", "Date"});
  model.SetRecords({{"螺丝 <M3>", 1234.5, "007", "2024-01-02"}, {QVariant(), QVariant(), "8", QVariant()}});
  QList<GridExportColumn> columns;
  columns.append({"名称", 0, DisplayFormat(), GridAlignment::Left, false, 100});
  columns.append({"单价", 1, DisplayFormat(",0.00;-,0.00"), GridAlignment::Right, true, 70});
  columns.append({"编码", 2, DisplayFormat(), GridAlignment::Left, false, 70});
  const QString file = folder.File("Data.xlsx");
  QString error;
  ASSERT_TRUE(ExportGridRecords(file, GridExportKind::Xlsx, columns, model, &error)) << error.toStdString();

  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  ASSERT_EQ(book.rows.size(), 3);
  EXPECT_EQ(book.Text(0, 0), "名称");
  // The Price column is set to Right, yet its caption cell is centred.
  EXPECT_EQ(book.rows[0][1].horizontal, "center");
  EXPECT_EQ(book.Text(1, 0), "螺丝 <M3>");
  // The price is written as a real number cell carrying the Excel form of its DisplayFormat, not
  // as formatted text.
  EXPECT_EQ(book.rows[1][1].value.typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(book.rows[1][1].value.toDouble(), 1234.5);
  EXPECT_EQ(book.rows[1][1].numberFormat, "#,##0.00;-#,##0.00");
  // "007" is written as text, so its leading zeros survive.
  EXPECT_EQ(book.Text(1, 2), "007");  // a code stays text
  EXPECT_EQ(book.Text(2, 0), "");
  // Null values in the second record give empty cells.
  EXPECT_EQ(book.Text(2, 1), "");

  const QString html = folder.File("Data.htm");
  ASSERT_TRUE(ExportGridRecords(html, GridExportKind::Html, columns, model, &error));
  QFile page(html);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(page.readAll());
  // The html page escapes "<" and ">", shows numbers through the display format, and has one <tr>
  // per row, caption row included.
  EXPECT_TRUE(text.contains("<th>名称</th>"));
  EXPECT_TRUE(text.contains("螺丝 &lt;M3&gt;"));
  EXPECT_TRUE(text.contains(">1,234.50<"));
  EXPECT_EQ(text.count("<tr>"), 3);
}

// The extension is matched without regard to case. An unknown extension such as ".txt" falls back
// to the kind passed in.
TEST(GridExport, KindFollowsTheExtension) {
  EXPECT_EQ(ExportKindOfFile("a.HTM", GridExportKind::Xlsx), GridExportKind::Html);
  EXPECT_EQ(ExportKindOfFile("a.html", GridExportKind::Xlsx), GridExportKind::Html);
  EXPECT_EQ(ExportKindOfFile("a.XLSX", GridExportKind::Html), GridExportKind::Xlsx);
  EXPECT_EQ(ExportKindOfFile("a.txt", GridExportKind::Html), GridExportKind::Html);
}
