/*
 * Checks SetupGrid on a grid of columns named by field. Number columns get thousands formats whose
 * decimals come from the global amount, price and money lengths, while a column with its own
 * format keeps it. Captions come from the CustomField and GoodFieldCustom tables, and the colours
 * come from the global scheme each time SetupGrid runs. Globals saves those four globals and
 * restores them after the test.
 */
#include <gtest/gtest.h>

#include "core/controls/GridColors.h"
#include "core/base/Common.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/SetupGrid.h"
#include "support/core/TestDatabase.h"

namespace {

// Captions as a user may have set them: the two caption rows of a fresh account set, changed.
void SetCaptions(const TestDatabase& db) {
  QString columns;
  // Ten caption columns, FieldName1 to FieldName10.
  for (int i = 1; i <= 10; ++i) columns += QStringLiteral(", FieldName%1 TEXT COLLATE NOCASE").arg(i);
  db.Exec("CREATE TABLE IF NOT EXISTS CustomField (CustomID INTEGER PRIMARY KEY AUTOINCREMENT" + columns + ")");
  db.Exec("DELETE FROM CustomField");
  // Only fields 1 and 3 get captions; field 2 stays null, which gives CustomField2 an empty
  // caption, and CustomField11, with no column of its own, keeps 字段11.
  db.Exec("INSERT INTO CustomField (FieldName1, FieldName3) VALUES ('自定义字段一', '产地证号')");
  QString goods;
  // One column for each default goods field caption.
  for (const auto& [name, caption] : TGoodFieldCaptions::Defaults()) goods += ", " + name + " TEXT COLLATE NOCASE";
  db.Exec("CREATE TABLE IF NOT EXISTS GoodFieldCustom (ID INTEGER PRIMARY KEY AUTOINCREMENT" + goods + ")");
  db.Exec("DELETE FROM GoodFieldCustom");
  // GoodCode is stored empty, which empties its caption, while GoodsName, SalePrice and
  // LowerStorage take the stored captions.
  db.Exec("INSERT INTO GoodFieldCustom (GoodsName, GoodCode, SalePrice, StockPrice, LowerStorage) "
          "VALUES ('品名', '', '零售价', '进价', '库存下限')");
  // Reopened so SetupGrid reads the captions just written.
  db.Module()->ReopenGoodFieldCustom();
}

class Globals {
 public:
  // Saves the four globals the test changes, in the order the destructor restores them.
  Globals() : amount_(AmountLength), price_(PriceLength), money_(MoneyLength), scheme_(GridColorScheme) {}
  ~Globals() {
    AmountLength = amount_;
    PriceLength = price_;
    MoneyLength = money_;
    GridColorScheme = scheme_;
  }

 private:
  int amount_, price_, money_, scheme_;
};

}  // namespace

TEST(SetupGrid, FormatsByFieldNameAndCaptionsFromTheDatabase) {
  TestDatabase db;
  SetCaptions(db);
  Globals restore;
  AmountLength = 0;
  PriceLength = 3;
  MoneyLength = 2;
  // Amounts get no decimals, prices 3 and money 2: Balance becomes ",0.00;-,0.00" and UnitPrice
  // ",0.000;-,0.000".
  GridColorScheme = 1;

  DataGrid grid;
  const auto number = GridColumnKind::Number;
  grid.AddColumn("Balance", "余额", 80, number);
  grid.AddColumn("BalanceDate", "日期", 80, number);
  grid.AddColumn("UnitPrice", "单价", 80, number);
  grid.AddColumn("ChargeType", "费用类别", 80, number);
  grid.AddColumn("Amount", "数量", 80, number);
  grid.AddColumn("LowerStorage", "最低", 80, number);
  grid.AddColumn("SalePrice", "售价", 80, number);
  // Tagged 99: it gets the price format but keeps its own caption, although GoodFieldCustom stores
  // 进价.
  grid.AddColumn("StockPrice", "参考进价(窗口)", 80, number).SetTag(99);
  grid.AddColumn("GoodsName", "名称", 80);
  grid.AddColumn("GoodCode", "编码", 80);
  grid.AddColumn("CustomField3", "字段3", 80);
  grid.AddColumn("CustomField2", "字段2", 80);
  grid.AddColumn("CustomField11", "字段11", 80);
  grid.AddColumn("TotalMoney", "金额(文本)", 80);  // not a number column: passed over
  // A column that already has the format "0" keeps it.
  grid.AddColumn("IncomeScore", "积分", 80, number).SetDisplayFormat("0");
  SetupGrid(&grid);

  struct Case { const char* field; const char* format; const char* caption; };
  // BalanceDate and ChargeType are number columns, yet they get no format.
  const Case cases[] = {
      {"Balance", ",0.00;-,0.00", "余额"},
      {"BalanceDate", "", "日期"},
      {"UnitPrice", ",0.000;-,0.000", "单价"},
      {"ChargeType", "", "费用类别"},
      {"Amount", ",0;-,0", "数量"},
      {"LowerStorage", ",0;-,0", "库存下限"},
      {"SalePrice", ",0.000;-,0.000", "零售价"},
      {"StockPrice", ",0.000;-,0.000", "参考进价(窗口)"},
      {"GoodsName", "", "品名"},
      {"GoodCode", "", ""},  // an empty stored caption gives an empty caption
      {"CustomField3", "", "产地证号"},
      {"CustomField2", "", ""},
      {"CustomField11", "", "字段11"},
      {"TotalMoney", "", "金额(文本)"},
      {"IncomeScore", "0", "积分"},
  };
  for (const Case& c : cases) {
    const GridColumn* column = grid.Column(c.field);
    ASSERT_NE(column, nullptr) << c.field;
    EXPECT_EQ(column->DisplayFormatText(), QString::fromUtf8(c.format)) << c.field;
    EXPECT_EQ(column->Caption(), QString::fromUtf8(c.caption)) << c.field;
  }
  // The footer takes the same format.
  EXPECT_EQ(grid.Column("Balance")->SummaryFormatText(), ",0.00;-,0.00");
  EXPECT_EQ(grid.Colors().groupPanel, GridColorsForScheme(1)->groupPanel);
  EXPECT_EQ(grid.Colors().header, GridColorsForScheme(1)->header);

  // The scheme the main window has not switched yet.
  GridColorScheme = 0;
  // SetupGrid reads the scheme on each call, so running it again gives scheme 0's colours.
  SetupGrid(&grid);
  EXPECT_EQ(grid.Colors().groupRow, GridColorsForScheme(0)->groupRow);
}
