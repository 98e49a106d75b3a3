/*
 * Tests saving the single company row and renaming stock-in kinds against a TestDatabase.
 * SaveCompanyRecord refuses a record whose ShortName is missing or blank, writes nothing, and
 * leaves the global CompanyShortName alone. A valid save creates the row and sets the global, and
 * a later CompanyRecord edits that same row. RenameStockType changes only StockType row 1's name,
 * and StockBillKindName shows a default text when that name is empty.
 */
#include <gtest/gtest.h>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/BillKinds.h"
#include "core/masterdata/CompanySettings.h"
#include "support/core/TestDatabase.h"

TEST(CompanySettings, TheFirstSaveCreatesTheCompanyRow) {
  TestDatabase db;
  db.Exec("DELETE FROM CompanyInfo");
  // CompanyShortName is global. It is cleared so the test can see the save set it, and cleared
  // again at the end so later tests start without it.
  CompanyShortName.clear();
  EditRecord company = CompanyRecord();
  EXPECT_TRUE(company.IsNew());
  company.SetValue("FullName", "华东贸易有限公司");
  EXPECT_THROW(SaveCompanyRecord(company), VarloError);
  // A ShortName of blanks counts as missing.
  company.SetValue("ShortName", "  ");
  EXPECT_THROW(SaveCompanyRecord(company), VarloError);
  EXPECT_EQ(db.Count("CompanyInfo"), 0);
  EXPECT_EQ(CompanyShortName, "");

  company.SetValue("ShortName", "华东");
  company.SetValue("ZipCode", "200000");
  SaveCompanyRecord(company);
  EXPECT_EQ(CompanyShortName, "华东");
  EXPECT_EQ(db.Count("CompanyInfo"), 1);

  // Opened again: the same row, changed in place.
  EditRecord again = CompanyRecord();
  EXPECT_EQ(again.Value("FullName").toString(), "华东贸易有限公司");
  again.SetValue("ShortName", "华东贸易");
  SaveCompanyRecord(again);
  EXPECT_EQ(db.Count("CompanyInfo"), 1);
  EXPECT_EQ(db.Scalar("SELECT ShortName || ',' || ZipCode FROM CompanyInfo").toString(), "华东贸易,200000");
  EXPECT_EQ(CompanyShortName, "华东贸易");
  CompanyShortName.clear();
}

TEST(CompanySettings, StockInKindNames) {
  TestDatabase db;
  struct Case { const char* name; const char* shown; };
  // A quote in the name is stored as it is. An empty name is stored as empty text, but
  // StockBillKindName then shows a fallback name.
  for (const Case c : {Case{"采购进货", "采购进货"}, Case{"", "采购收货入库"}, Case{"O'Brien", "O'Brien"}}) {
    RenameStockType(1, c.name);
    EXPECT_EQ(db.Scalar("SELECT StockTypeName FROM StockType WHERE StockTypeID = 1").toString(), c.name);
    EXPECT_EQ(StockBillKindName(1), c.shown) << c.name;
  }
  EXPECT_EQ(db.Scalar("SELECT StockTypeName IS NOT NULL FROM StockType WHERE StockTypeID = 1").toInt(), 1);
  RenameStockType(1, "");
  // Even the empty rename keeps StockTypeName non-NULL.
  EXPECT_EQ(db.Scalar("SELECT StockTypeName IS NOT NULL FROM StockType WHERE StockTypeID = 1").toInt(), 1);
  // Renames never add rows; the six seeded StockType rows remain.
  EXPECT_EQ(db.Count("StockType"), 6);
}
