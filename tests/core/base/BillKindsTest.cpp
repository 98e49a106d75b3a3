// The facts that follow from the kind table, and the counterpart name they give a statement.

#include <gtest/gtest.h>

#include "core/base/BillKinds.h"
#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"

// StockIn's department kinds are production and requisition return, StockOut's only requisition;
// DepartmentKindList joins the StockIn ones with ", " into "3, 4".
TEST(BillKinds, DepartmentAndMoneyKindsOfEachSide) {
  EXPECT_EQ(DepartmentKinds(TBillSide::StockIn), (QVector<int>{sbkProduction, sbkRequisitionReturn}));
  EXPECT_EQ(DepartmentKinds(TBillSide::StockOut), (QVector<int>{shkRequisition}));
  EXPECT_EQ(DepartmentKindList(TBillSide::StockIn), "3, 4");
  struct Case {
    TBillSide side;
    int kind;
    bool money;
  };
  // On both sides kinds 1 and 2 record money, while department kinds and kinds outside the table
  // (0, 7, -1) give false rather than failing.
  const Case cases[] = {{TBillSide::StockIn, 1, true},   {TBillSide::StockIn, 2, true},   {TBillSide::StockIn, 3, false},
                        {TBillSide::StockIn, 6, false},  {TBillSide::StockIn, 0, false},  {TBillSide::StockIn, 7, false},
                        {TBillSide::StockOut, 1, true},  {TBillSide::StockOut, 2, true},  {TBillSide::StockOut, 3, false},
                        {TBillSide::StockOut, 5, false}, {TBillSide::StockOut, 6, false}, {TBillSide::StockOut, -1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(KindRecordsMoney(c.side, c.kind), c.money) << static_cast<int>(c.side) << " " << c.kind;
  // The delivery note and kinds no bill carries print the general caption.
  EXPECT_EQ(CounterpartPrintLabel(TBillSide::StockOut, shkDeliveryNote), "对方单位:");
  EXPECT_EQ(CounterpartPrintLabel(TBillSide::StockOut, 0), "对方单位:");
  EXPECT_EQ(CounterpartPrintLabel(TBillSide::StockIn, 7), "对方单位:");
}

TEST(BillKinds, TheCounterpartNameIsTheDepartmentOnlyForDepartmentKinds) {
  TestDatabase db;
  db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (5, '一车间')");
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName) VALUES (5, '五金商行')");
  // Every bill has ProviderID 5, which matches both the department and the customer row, so only
  // the kind decides which joined name comes back.
  for (int kind = 1; kind <= LastStockBillKind; ++kind)
    db.Exec("INSERT INTO StockBill (StockBillID, ProviderID, StockTypeID) VALUES (?, 5, ?)", {kind, kind});
  QSqlQuery q = ExecSql("SELECT A.StockTypeID, " +
                        CounterpartNameSql(TBillSide::StockIn, "A.StockTypeID", "D.DeptName", "C.CustomerName") +
                        " FROM StockBill A LEFT JOIN DeptInfo D ON A.ProviderID = D.DeptID "
                        "LEFT JOIN CustomerInfo C ON A.ProviderID = C.CustomerID ORDER BY A.StockTypeID");
  QStringList names;
  while (q.next()) names << q.value(1).toString();
  // Ordered by kind 1 to 6: only kinds 3 and 4, the StockIn department kinds, take the
  // department's name; every other kind takes the customer's.
  EXPECT_EQ(names, (QStringList{"五金商行", "五金商行", "一车间", "一车间", "五金商行", "五金商行"}));
}
