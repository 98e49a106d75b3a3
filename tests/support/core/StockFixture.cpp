/*
 * Writes test rows straight into the stock and bill tables with SQL, without running any posting,
 * and reads back what postings left. One counter, serial_, numbers goods codes and the codes of
 * stock bills, shipment bills, counts and moves, so each code is unique within one fixture. Most
 * add methods return the new row's id through last_insert_rowid on the same database.
 * AddReceivedLot and AddMoveLine build on rows made earlier: a bill with its line, or a source
 * lot. Dump and PostingTables help compare whole tables before and after an action.
 */
#include "support/core/StockFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

StockFixture::StockFixture(const TestDatabase& db) : db_(db) {}

qint64 StockFixture::AddGoods(const QString& name) {
  // Because serial_ is shared with bill, count and move codes, goods codes are unique but not
  // consecutive (G1, then G3 after one bill).
  db_.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, IsValid) VALUES (?, ?, 1)",
           {name, QStringLiteral("G%1").arg(++serial_)});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

qint64 StockFixture::AddRoom(const QString& name) {
  // The room's code and its name are the same text.
  db_.Exec("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES (?, ?)", {name, name});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

qint64 StockFixture::AddAccount(const QString& name) {
  // Takes the id from the query's lastInsertId rather than from a second query.
  return db_.Exec("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES (?, '2024-01-01', 0, 0, 0)",
                  {name})
      .lastInsertId()
      .toLongLong();
}

void StockFixture::SetLimits(qint64 goods, const QVariant& lower, const QVariant& top, int isWarn) {
  db_.Exec("UPDATE GoodsInfo SET LowerStorage = ?, TopStorage = ?, IsWarn = ? WHERE GoodsID = ?",
           {lower, top, isWarn, goods});
}

qint64 StockFixture::AddInitialStock(qint64 goods, qint64 room, double amount, double price, const QString& initDate,
                                     int isImport) {
  // Always recorded as entered by user 1.
  db_.Exec("INSERT INTO StockInit (InitDate, GoodsID, Amount, Price, StorageID, UserID, IsImport) "
           "VALUES (?, ?, ?, ?, ?, 1, ?)",
           {initDate, goods, amount, price, room, isImport});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

qint64 StockFixture::AddLot(qint64 goods, qint64 room, double amount, double retain, double price,
                            const QString& addDate, qint64 stockBillId) {
  db_.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)",
           {goods, room, amount, retain, price, addDate, stockBillId});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

void StockFixture::AddStockRow(qint64 goods, qint64 room, double amount, double avePrice) {
  db_.Exec("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) VALUES (?, ?, ?, ?, '2024-01-01')",
           {goods, room, amount, avePrice});
}

qint64 StockFixture::AddStockBill(int kind, const QString& billDate, const std::vector<TestLine>& lines,
                                  double realPay) {
  // The total is the sum of amount x price. For 10 x 20 and 100 x 0.5 it is 250, which goes to
  // ShouldPay.
  double total = 0;
  for (const TestLine& l : lines) total += l.amount * l.price;
  // Kind 1 with serial 7 gives "RK-01-", the date without dashes, "-000007". A date with a time
  // part keeps its space and colons.
  const QString code = QStringLiteral("RK-0%1-%2-%3").arg(kind).arg(QString(billDate).remove('-')).arg(++serial_, 6, 10, QChar('0'));
  db_.Exec("INSERT INTO StockBill (StockBillCode, ProviderID, StockDate, UserID, RealPay, StorageID, ShouldPay, "
           "StockTypeID, AddDate, IsSent, AccountID, IsCancelImport) VALUES (?, 1, ?, 1, ?, ?, ?, ?, ?, 0, NULL, 0)",
           {code, billDate, realPay, lines.empty() ? 1 : lines.front().room, total, kind, billDate});
  const qint64 bill = db_.Scalar("SELECT last_insert_rowid()").toLongLong();
  for (const TestLine& l : lines)
    db_.Exec("INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) VALUES (?, ?, ?, ?, ?)",
             {bill, l.goods, l.amount, l.price, l.room});
  return bill;
}

qint64 StockFixture::AddShipmentBill(int kind, const QString& billDate, const std::vector<TestLine>& lines,
                                     double realReceive) {
  double total = 0;
  for (const TestLine& l : lines) total += l.amount * l.price;
  const QString code = QStringLiteral("CK-0%1-%2-%3").arg(kind).arg(QString(billDate).remove('-')).arg(++serial_, 6, 10, QChar('0'));
  // ShouldReceive and OriginalPrice both start at the line total. CustomerID 1 and a fixed
  // CustomerName are placeholders that callers may overwrite.
  db_.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, UserID, CustomerID, ShouldReceive, RealReceive, "
           "ShipmentTypeID, CustomerName, IsSent, OriginalPrice, IsCancelUpdate) "
           "VALUES (?, ?, 1, 1, ?, ?, ?, '客户', 0, ?, 0)",
           {code, billDate, total, realReceive, kind, total});
  const qint64 bill = db_.Scalar("SELECT last_insert_rowid()").toLongLong();
  for (const TestLine& l : lines)
    db_.Exec("INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, UnitPrice, StorageID, Amount) VALUES (?, ?, ?, ?, ?)",
             {bill, l.goods, l.price, l.room, l.amount});
  return bill;
}

// Makes a posted kind 1 bill and then the lot its posting would leave: full RetainAmount, linked
// to both the bill and its only line.
qint64 StockFixture::AddReceivedLot(qint64 goods, qint64 room, double amount, double price, const QString& addDate) {
  const qint64 bill = AddStockBill(1, addDate, {{goods, room, amount, price}});
  MarkStockBillPosted(bill);
  const qint64 line = db_.Scalar("SELECT DetailID FROM StockDetail WHERE StockBillID = ?", {bill}).toLongLong();
  db_.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
           "StockDetailID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {goods, room, amount, amount, price, addDate, bill, line});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

void StockFixture::MarkStockBillPosted(qint64 stockBillId) {
  db_.Exec("UPDATE StockBill SET IsSent = 1 WHERE StockBillID = ?", {stockBillId});
}

void StockFixture::MarkShipmentBillPosted(qint64 shipmentBillId) {
  db_.Exec("UPDATE ShipmentBill SET IsSent = 1 WHERE ShipmentBillID = ?", {shipmentBillId});
}

qint64 StockFixture::AddCount(const QString& checkDate, qint64 room, int isUpdate) {
  // The count code is "PD-", the date without dashes and the six-digit serial; the user is 1.
  db_.Exec("INSERT INTO StockCheck (CheckCode, CheckDate, StorageID, IsUpdate, UserID) VALUES (?, ?, ?, ?, 1)",
           {QStringLiteral("PD-%1-%2").arg(QString(checkDate).remove('-')).arg(++serial_, 6, 10, QChar('0')), checkDate,
            room, isUpdate});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

void StockFixture::AddCountLine(qint64 check, qint64 lot, qint64 goods, qint64 room, double book, double counted,
                                double price) {
  db_.Exec("INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)",
           {check, lot, goods, room, book, counted, price});
}

qint64 StockFixture::AddMove(const QString& moveDate, qint64 sourceRoom, qint64 destRoom, int isExec) {
  // The move code follows the same pattern with "DB-"; the user is 1.
  db_.Exec("INSERT INTO GoodsMove (MoveCode, MoveDate, SourceStorageID, DestStorageID, IsExec, UserID) "
           "VALUES (?, ?, ?, ?, ?, 1)",
           {QStringLiteral("DB-%1-%2").arg(QString(moveDate).remove('-')).arg(++serial_, 6, 10, QChar('0')), moveDate,
            sourceRoom, destRoom, isExec});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

qint64 StockFixture::AddMoveLine(qint64 move, qint64 lot, double moveAmount) {
  // Copies from the source lot: Amount takes its current RetainAmount, Price fills both Price and
  // StockPrice, and AddDate becomes StockDate.
  db_.Exec("INSERT INTO GoodsMoveDetail (MoveID, DetailID, GoodsID, StorageID, Amount, MoveAmount, Price, StockBillID, "
           "StockDate, StockPrice) SELECT ?, DetailID, GoodsID, StorageID, RetainAmount, ?, Price, StockBillID, AddDate, "
           "Price FROM GoodsStockDetail WHERE DetailID = ?",
           {move, moveAmount, lot});
  return db_.Scalar("SELECT last_insert_rowid()").toLongLong();
}

std::vector<TestLot> StockFixture::Lots(qint64 goods, qint64 room) const {
  std::vector<TestLot> lots;
  // AddDate first and DetailID second gives first-in, first-out order; lots of the same date keep
  // their insert order.
  QSqlQuery q = db_.Exec("SELECT DetailID, Amount, RetainAmount, Price, AddDate, StockBillID FROM GoodsStockDetail "
                         "WHERE GoodsID = ? AND StorageID = ? ORDER BY AddDate, DetailID",
                         {goods, room});
  while (q.next())
    lots.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                    q.value(4).toString(), q.value(5).toLongLong()});
  return lots;
}

std::vector<double> StockFixture::Retains(qint64 goods, qint64 room) const {
  std::vector<double> retains;
  for (const TestLot& lot : Lots(goods, room)) retains.push_back(lot.retain);
  return retains;
}

double StockFixture::OnHand(qint64 goods, qint64 room) const {
  // IFNULL turns "no lots" into 0 rather than NULL.
  return db_.Scalar("SELECT IFNULL(SUM(RetainAmount), 0) FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ?",
                    {goods, room})
      .toDouble();
}

QVariant StockFixture::StockRowAmount(qint64 goods, qint64 room) const {
  return db_.Scalar("SELECT Amount FROM GoodsStock WHERE GoodsID = ? AND StorageID = ?", {goods, room});
}

QVariant StockFixture::StockRowPrice(qint64 goods, qint64 room) const {
  return db_.Scalar("SELECT AvePrice FROM GoodsStock WHERE GoodsID = ? AND StorageID = ?", {goods, room});
}

qint64 StockFixture::StockRowCount(qint64 goods) const {
  return db_.Scalar("SELECT count(*) FROM GoodsStock WHERE GoodsID = ?", {goods}).toLongLong();
}

std::vector<QVariant> StockFixture::LineCosts(qint64 shipmentBillId) const {
  std::vector<QVariant> costs;
  // NULL costs stay null variants, so tests can tell "not set" apart from 0.
  QSqlQuery q = db_.Exec("SELECT StockPrice2 FROM ShipmentDetail WHERE ShipmentBillID = ? ORDER BY DetailID",
                         {shipmentBillId});
  while (q.next()) costs.push_back(q.value(0));
  return costs;
}

QString StockFixture::Dump(const QStringList& tables) const {
  QStringList out;
  for (const QString& table : tables) {
    out << QStringLiteral("[%1]").arg(table);
    // The table name is spliced into the SQL, so only known table names belong here. ORDER BY
    // rowid keeps the output stable between dumps.
    QSqlQuery q = db_.Exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    while (q.next()) {
      QStringList cells;
      const QSqlRecord record = q.record();
      for (int i = 0; i < record.count(); ++i)
        cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
      out << cells.join(QLatin1Char('|'));
    }
  }
  // The AUTOINCREMENT counters are dumped too, so a rolled-back action that still consumed ids
  // shows up in a comparison.
  out << QStringLiteral("[sqlite_sequence]");
  QSqlQuery seq = db_.Exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"));
  while (seq.next()) out << seq.value(0).toString() + QLatin1Char('=') + seq.value(1).toString();
  return out.join(QLatin1Char('\n'));
}

QStringList StockFixture::PostingTables() {
  return {QStringLiteral("StockBill"),        QStringLiteral("StockDetail"),       QStringLiteral("ShipmentBill"),
          QStringLiteral("ShipmentDetail"),   QStringLiteral("GoodsStockDetail"),  QStringLiteral("GoodsStock"),
          QStringLiteral("AccountReceivable"), QStringLiteral("AccountPayable"),   QStringLiteral("Balance"),
          QStringLiteral("Account"),           QStringLiteral("ScoreHistory"),     QStringLiteral("MemberInfo")};
}
