/*
 * Inserts fixed-key customers, a department, goods, stock-out bills and their lines for the member
 * and score tests. Member rows are added one at a time, each returning the key the database
 * assigned.
 */
#include "support/core/MemberFixture.h"

#include <QSqlQuery>

#include "support/core/TestDatabase.h"

void FillMemberFixture(const TestDatabase& db) {
  // Customer 2 has an empty mobile and customer 3 a NULL one, so both absent forms occur. Customer
  // 4 has IsValid 0, and customer 5 has CustomerKind 1 where the others have 2. The doubled quote
  // stores O'Neil.
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, ContactPhone, MobilePhone, Address, CustomerKind, IsValid) VALUES "
          "(1, '上海百货', '021-1111', '13900000001', '南京路1号', 2, 1), "
          "(2, 'O''Neil 商行', '021-2222', '', '淮海路2号', 2, 1), "
          "(3, '浦东超市', '021-3333', NULL, '世纪大道3号', 2, 1), "
          "(4, '北京商场', '010-4444', '', '长安街4号', 2, 0), "
          "(5, '本地供货', '0571-5555', '', '西湖路5号', 1, 1)");
  db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (1, '车间')");
  db.Exec("INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, IsScoreGood) VALUES "
          "(1, '毛巾', 'G001', '大号', 1), (2, '肥皂', 'G002', '块', 0)");
  // Bill 2's date carries a time of day. Bill 3 has ShipmentTypeID 3 and a NULL Rebate.
  db.Exec("INSERT INTO ShipmentBill (ShipmentBillID, ShipmentBillCode, ShipmentDate, CustomerID, ShipmentTypeID, Rebate, IsSent) VALUES "
          "(1, 'XS-1', '2026-03-01', 1, 2, 0, 1), (2, 'XS-2', '2026-03-05 10:30:00', 1, 2, 85, 0), "
          "(3, 'LY-3', '2026-03-06', 1, 3, NULL, 1)");
  db.Exec("INSERT INTO ShipmentDetail (DetailID, ShipmentBillID, GoodsID, Amount, UnitPrice) VALUES "
          "(11, 1, 1, 3, 9.99), (12, 2, 1, 3, 9.99), (13, 2, 2, 100, 0.57), (14, 3, 2, 1, 5)");
}

int AddMemberRow(const TestDatabase& db, int customerId, const QVariant& scoreSum) {
  // ScoreSum is bound as given, so a null variant stores NULL.
  QSqlQuery insert = db.Exec("INSERT INTO MemberInfo (CustomerID, AddDate, ScoreSum) VALUES (?, '2026-01-01', ?)",
                             {customerId, scoreSum});
  return insert.lastInsertId().toInt();
}
