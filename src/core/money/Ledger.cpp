#include "core/money/Ledger.h"

#include <QSet>
#include <QSqlQuery>
#include <QTime>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "core/money/MemberScore.h"
#include "core/base/BillKinds.h"
#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"

namespace {

// Amounts are summed as whole ten-thousandths, so a running balance is exact however long the
// journal is.
constexpr qint64 CurrencyScale = 10000;

qint64 ToUnits(const QVariant& amount) {
  return amount.isNull() ? 0 : std::llround(amount.toDouble() * CurrencyScale);
}

// n / d rounded to the nearest whole number, an exact half to the even neighbour (d > 0).
qint64 DivideHalfEven(qint64 n, qint64 d) {
  qint64 q = n / d;
  qint64 r = n % d;
  if (r < 0) {
    r += d;
    --q;
  }
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return q;
}

// A currency result as the fixed-point type of four decimals takes it: the nearest whole number
// of ten-thousandths, an exact half to the even neighbour (the default rounding mode of rintl).
qint64 ToCurrencyUnits(long double unitsValue) { return static_cast<qint64>(std::rintl(unitsValue)); }

// The date of a bill copied into another row: a date stays a date, a date-time keeps its time.
QVariant CopiedDate(const QVariant& stored) { return TLedger::BalanceDateBound(DbToDateTime(stored)); }

struct PostingBill {
  bool found = false;
  QVariant kind;
  QString code;
  QVariant date;
  QVariant partnerId;
  QVariant shouldAmount;
  QVariant realAmount;
  QVariant accountId;
  QVariant manager;
  QVariant remark;
};

// The columns that differ between the stock-in and the stock-out side of a posting.
struct PostingSide {
  TBillSide bills;
  const char* billSql;
  const char* insertSql;
  const char* registrationCountSql;
  const char* deleteSql;
  int balanceKind;
  const char* categoryName;
  const char* titlePrefix;
  int operType;
  const char* registrationRefusal;
};

const PostingSide StockInSide = {
    TBillSide::StockIn,
    "SELECT StockTypeID, StockBillCode, StockDate, ProviderID, ShouldPay, RealPay, AccountID, "
    "Manager, Remark FROM StockBill WHERE StockBillID = ?",
    "INSERT INTO AccountPayable (HappenDate, PayDate, ProviderID, ShouldPay, RealPay, BillNo, "
    "Balance, UserNum, ExamState, AccountID, StockBillID, Remark) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
    "SELECT COUNT(*) FROM PayReg WHERE PayableID IN "
    "(SELECT PayableID FROM AccountPayable WHERE StockBillID = ?)",
    "DELETE FROM AccountPayable WHERE StockBillID = ?",
    bkExpense,
    PurchasePaymentTypeName,
    StockBillPaymentTitlePrefix,
    botStockBill,
    "该单据已有付款登记,请先删除登记再取消过账。",
};

const PostingSide StockOutSide = {
    TBillSide::StockOut,
    "SELECT ShipmentTypeID, ShipmentBillCode, ShipmentDate, CustomerID, ShouldReceive, "
    "RealReceive, AccountID, Manager, Remark FROM ShipmentBill WHERE ShipmentBillID = ?",
    "INSERT INTO AccountReceivable (HappenDate, ReceiveDate, CustomerID, ShouldReceive, "
    "RealReceive, BillNo, Balance, UserNum, ExamState, AccountID, ShipmentBillID, Remark) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
    "SELECT COUNT(*) FROM ReceiveReg WHERE ReceivableID IN "
    "(SELECT ReceivableID FROM AccountReceivable WHERE ShipmentBillID = ?)",
    "DELETE FROM AccountReceivable WHERE ShipmentBillID = ?",
    bkIncome,
    SaleReceiptTypeName,
    ShipmentBillReceiptTitlePrefix,
    botShipmentBill,
    "该单据已有收款登记,请先删除登记再取消过账。",
};

PostingBill ReadPostingBill(const PostingSide& side, qint64 billId) {
  // Every posting reads its bill: the statement stays prepared for the connection's life.
  DirectQuery& q = DirectQuery::Cached(QString::fromUtf8(side.billSql));
  q.Bind(0, billId);
  PostingBill bill;
  if (!q.Next()) return bill;
  bill.found = true;
  bill.kind = q.Value(0);
  bill.code = q.Text(1);
  bill.date = q.Value(2);
  bill.partnerId = q.Value(3);
  bill.shouldAmount = q.Value(4);
  bill.realAmount = q.Value(5);
  bill.accountId = q.Value(6);
  bill.manager = q.Value(7);
  bill.remark = q.Value(8);
  q.Reset();
  return bill;
}

// Only purchases and sales and their returns carry money.
bool RecordsMoney(const PostingSide& side, const QVariant& kind) {
  return !kind.isNull() && KindRecordsMoney(side.bills, kind.toInt());
}

// Per account, the earliest moment from which its running balances must be recomputed.
using AccountStarts = std::map<qint64, QDateTime>;

}  // namespace

TLedger::TLedger(QObject* parent) : QObject(parent) {}

// ---- Journal ----

QVariant TLedger::BalanceDateBound(const QDateTime& fromDate) {
  if (!fromDate.isValid()) return QVariant();
  if (fromDate.time() == QTime(0, 0)) return DateToDb(fromDate.date());
  return DateTimeToDb(fromDate);
}

void TLedger::RecalcTotalBalance(const QDateTime& fromDate) { RecalcTotalFrom(BalanceDateBound(fromDate)); }

void TLedger::RecalcTotalBalance(const QDate& fromDate) { RecalcTotalFrom(DateToDb(fromDate)); }

void TLedger::RecalcAccountBalance(qint64 accountId, const QDateTime& fromDate) {
  RecalcAccountFrom(accountId, BalanceDateBound(fromDate));
}

void TLedger::RecalcAccountBalance(qint64 accountId, const QDate& fromDate) {
  RecalcAccountFrom(accountId, DateToDb(fromDate));
}

namespace {

// A run of running balances in whole ten-thousandths: read in one pass (a window sum over the rows
// from the bound in running order, on top of the start value) and written only where the stored
// value differs, row by row by key. A recalculation that changes nothing costs the read alone.
// `run` gives the key and the running value of each row whose stored value is not it; `write`
// stores a value (first placeholder, in units) on a key (second).
void RewriteRun(const QString& run, const QVariantList& values, const QString& write) {
  std::vector<std::pair<qint64, qint64>> changed;
  DirectQuery& read = DirectQuery::Cached(run);
  read.BindValues(values);
  while (read.Next()) changed.emplace_back(read.Int(0), read.Int(1));
  if (changed.empty()) return;
  TransactionGuard guard;
  DirectQuery& store = DirectQuery::Cached(write);
  for (const auto& [id, units] : changed) {
    store.Bind(0, units).Bind(1, id);
    store.Exec();
  }
  guard.CommitOrThrow();
}

}  // namespace

// Rows without a date take no part.
void TLedger::RecalcTotalFrom(const QVariant& bound) {
  if (bound.isNull()) return;
  const qint64 start = ToUnits(ScalarSql(QStringLiteral(
      "SELECT TotalBalance FROM Balance WHERE BalanceDate < ? AND BalanceDate <> '' "
      "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1"), {bound}));
  RewriteRun(QStringLiteral(
                 "SELECT BalanceID, Total FROM (SELECT BalanceID, TotalBalance, ? + SUM(iif(Type = 1, 1, -1) * "
                 "CAST(ROUND(IFNULL(Money, 0) * 10000) AS INTEGER)) OVER (ORDER BY BalanceDate, BalanceID "
                 "ROWS UNBOUNDED PRECEDING) AS Total FROM Balance WHERE BalanceDate >= ?) "
                 "WHERE TotalBalance IS NOT Total / 10000.0"),
             {start, bound}, QStringLiteral("UPDATE Balance SET TotalBalance = ? / 10000.0 WHERE BalanceID = ?"));
}

void TLedger::RecalcAccountFrom(const QVariant& accountId, const QVariant& bound) {
  if (bound.isNull()) return;
  TransactionGuard guard;
  const qint64 start = ToUnits(ScalarSql(QStringLiteral(
      "SELECT AccountBalance FROM Balance WHERE AccountID = ? AND BalanceDate < ? "
      "AND BalanceDate <> '' ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1"),
      {accountId, bound}));
  RewriteRun(QStringLiteral(
                 "SELECT BalanceID, Total FROM (SELECT BalanceID, AccountBalance, ? + SUM(iif(Type = 1, 1, -1) * "
                 "CAST(ROUND(IFNULL(Money, 0) * 10000) AS INTEGER)) OVER (ORDER BY BalanceDate, BalanceID "
                 "ROWS UNBOUNDED PRECEDING) AS Total FROM Balance WHERE AccountID = ? AND BalanceDate >= ?) "
                 "WHERE AccountBalance IS NOT Total / 10000.0"),
             {start, accountId, bound}, QStringLiteral("UPDATE Balance SET AccountBalance = ? / 10000.0 WHERE BalanceID = ?"));
  // The account's balance is the running value of its last row (the start value when no row
  // lies after the bound, 0 without rows).
  ExecSql(QStringLiteral(
      "UPDATE Account SET Balance = IFNULL((SELECT AccountBalance FROM Balance "
      "WHERE AccountID = ? AND BalanceDate <> '' ORDER BY BalanceDate DESC, BalanceID DESC "
      "LIMIT 1), 0) WHERE AccountID = ?"),
      {accountId, accountId});
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
}

QString TLedger::GetChildTypeNames(qint64 parentId) const {
  // The category tree is small: read it once and walk it in memory.
  std::map<qint64, std::vector<std::pair<qint64, QString>>> children;
  QSqlQuery q = ExecSql(QStringLiteral(
      "SELECT BalanceTypeID, BalanceTypeName, ParentBalanceTypeID FROM BalanceType "
      "WHERE ParentBalanceTypeID IS NOT NULL ORDER BY BalanceTypeID"));
  while (q.next())
    children[q.value(2).toLongLong()].emplace_back(q.value(0).toLongLong(), q.value(1).toString());

  QSet<qint64> visited{parentId};
  std::function<QString(qint64)> walk = [&](qint64 parent) {
    QString names;
    const auto it = children.find(parent);
    if (it == children.end()) return names;
    for (const auto& [id, name] : it->second) {
      if (visited.contains(id)) continue;  // a parent cycle: each category once
      visited.insert(id);
      names += QLatin1Char(',') + name + QLatin1Char(',') + walk(id);
    }
    return names.replace(QStringLiteral(",,"), QStringLiteral(","));
  };
  return walk(parentId);
}

qint64 TLedger::GetBalanceTypeID(const QString& name) const {
  const QVariant id = ScalarSql(QStringLiteral(
      "SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = ? "
      "ORDER BY iif(IsSystem = 1, 0, 1), BalanceTypeID LIMIT 1"), {name});
  return id.isNull() ? 0 : id.toLongLong();
}

// ---- Postings of bills ----

namespace {

void CreateFromBill(TLedger& ledger, const PostingSide& side, qint64 billId) {
  TransactionGuard guard;
  const PostingBill bill = ReadPostingBill(side, billId);
  if (!bill.found) throw VarloError(QStringLiteral("找不到要记帐的单据。"));
  if (!RecordsMoney(side, bill.kind)) {
    guard.CommitOrThrow();
    return;
  }
  const double should = RoundCurrency(bill.shouldAmount.toDouble());
  const double paid = RoundCurrency(bill.realAmount.toDouble());  // empty is stored as 0
  const QDate postingDay = Clock::Today();

  DirectQuery::Cached(QString::fromUtf8(side.insertSql))
      .BindValues({CopiedDate(bill.date), DateToDb(postingDay), bill.partnerId,
                   bill.shouldAmount.isNull() ? QVariant() : QVariant(should), paid, bill.code,
                   RoundCurrency(should - paid), UserID, bill.accountId, billId, bill.remark})
      .Exec();

  if (paid > 0 && !IsZeroAmount(paid)) {
    ExecSql(QStringLiteral(
        "INSERT INTO Balance (Type, BalanceDate, BalanceTypeID, Title, Money, Owner, OperType, "
        "PriKey, AccountID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {side.balanceKind, DateToDb(postingDay),
         ledger.GetBalanceTypeID(QString::fromUtf8(side.categoryName)),
         QString::fromUtf8(side.titlePrefix) + bill.code, paid, bill.manager, side.operType, billId,
         bill.accountId});
    ledger.RecalcTotalBalance(postingDay);
    if (!bill.accountId.isNull()) ledger.RecalcAccountBalance(bill.accountId.toLongLong(), postingDay);
  }
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
}

void CancelBill(TLedger& ledger, const PostingSide& side, qint64 billId) {
  TransactionGuard guard;
  // Registrations point at the receivable or payable by key; deleting it would leave them
  // orphaned and invisible, so they must go first.
  if (ScalarSql(QString::fromUtf8(side.registrationCountSql), {billId}).toLongLong() > 0)
    throw VarloError(QString::fromUtf8(side.registrationRefusal));
  ExecSql(QString::fromUtf8(side.deleteSql), {billId});

  // The posting's own journal rows are found by their origin only: a row without origin may be
  // one the user wrote by hand under the same title, and a take-back never deletes it.
  struct Row {
    qint64 id;
    QVariant accountId;
    QDateTime date;
  };
  std::vector<Row> rows;
  QSqlQuery q = ExecSql(QStringLiteral(
      "SELECT BalanceID, AccountID, BalanceDate FROM Balance WHERE OperType = ? AND PriKey = ?"),
      {side.operType, billId});
  while (q.next()) rows.push_back({q.value(0).toLongLong(), q.value(1), DbToDateTime(q.value(2))});
  q.finish();

  QDateTime totalFrom;
  AccountStarts accountFrom;
  for (const Row& row : rows) {
    ExecSql(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {row.id});
    if (!row.date.isValid()) continue;  // an undated row was in no running balance
    if (!totalFrom.isValid() || row.date < totalFrom) totalFrom = row.date;
    if (row.accountId.isNull()) continue;
    QDateTime& from = accountFrom[row.accountId.toLongLong()];
    if (!from.isValid() || row.date < from) from = row.date;
  }
  if (totalFrom.isValid()) ledger.RecalcTotalBalance(totalFrom);
  for (const auto& [accountId, from] : accountFrom) ledger.RecalcAccountBalance(accountId, from);
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
}

}  // namespace

void TLedger::CreatePayableFromStockBill(qint64 stockBillId) {
  CreateFromBill(*this, StockInSide, stockBillId);
}

void TLedger::CreateReceivableFromShipmentBill(qint64 shipmentBillId) {
  CreateFromBill(*this, StockOutSide, shipmentBillId);
}

void TLedger::CancelStockBillMoney(qint64 stockBillId) {
  CancelBill(*this, StockInSide, stockBillId);
}

void TLedger::CancelShipmentBillMoney(qint64 shipmentBillId) {
  CancelBill(*this, StockOutSide, shipmentBillId);
}

// ---- Member scores ----

qint64 TLedger::CustomerIdOfName(const QString& customerName) {
  // Of partners sharing a name, the oldest, the same every time.
  return ScalarSql(QStringLiteral("SELECT CustomerID FROM CustomerInfo WHERE CustomerName = ? ORDER BY CustomerID LIMIT 1"),
                   {customerName})
      .toLongLong();
}

qint64 TLedger::LineScore(double unitPrice, double rate, double amount) {
  // Each step is a currency result of four decimals, kept as whole ten-thousandths.
  const qint64 price = std::llround(static_cast<long double>(unitPrice) * CurrencyScale);
  const qint64 discounted = ToCurrencyUnits(static_cast<long double>(price) * rate);
  const qint64 perUnit = ToCurrencyUnits(static_cast<long double>(discounted) / 100.0L);
  const qint64 lineValue = ToCurrencyUnits(static_cast<long double>(perUnit) * amount);
  return DivideHalfEven(lineValue, CurrencyScale);
}

namespace {

// Customers whose purchase score rows of a bill are about to be deleted: their totals change.
QSet<qint64> PurchaseScoreCustomers(qint64 shipmentBillId) {
  QSet<qint64> customers;
  DirectQuery& q = DirectQuery::Cached(QStringLiteral(
      "SELECT DISTINCT CustomerID FROM ScoreHistory WHERE ShipmentBillID = ? AND ChangeType = ? "
      "AND CustomerID IS NOT NULL"));
  q.Bind(0, shipmentBillId).Bind(1, int(sctPurchase));
  while (q.Next()) customers.insert(q.Int(0));
  return customers;
}

void DeletePurchaseScores(qint64 shipmentBillId) {
  DirectQuery::Cached(QStringLiteral("DELETE FROM ScoreHistory WHERE ShipmentBillID = ? AND ChangeType = ?"))
      .Bind(0, shipmentBillId)
      .Bind(1, int(sctPurchase))
      .Exec();
}

}  // namespace

void TLedger::PostShipmentScore(qint64 shipmentBillId) {
  TransactionGuard guard;
  DirectQuery& bill = DirectQuery::Cached(QStringLiteral(
      "SELECT ShipmentTypeID, CustomerID, CustomerName, ShouldReceive, OriginalPrice, UserID, "
      "ShipmentDate FROM ShipmentBill WHERE ShipmentBillID = ?"));
  bill.Bind(0, shipmentBillId);
  if (!bill.Next()) throw VarloError(QStringLiteral("找不到要记帐的单据。"));
  // A requisition carries a department key in CustomerID: it never earns score.
  if (DepartmentKinds(TBillSide::StockOut).contains(bill.Int(0))) {
    bill.Reset();
    guard.CommitOrThrow();
    return;
  }
  QVariant customer = bill.Value(1);
  const QString customerName = bill.Text(2);
  const double shouldReceive = bill.Double(3);
  const double originalPrice = bill.Double(4);
  const QVariant maker = bill.Value(5);
  const QVariant saleDay = CopiedDate(bill.Value(6));
  bill.Reset();

  // Only an empty key is looked up; 0 means the bill was unlinked from its partner on purpose.
  if (customer.isNull()) {
    const qint64 found = CustomerIdOfName(customerName);
    if (found > 0) {
      ExecSql(QStringLiteral("UPDATE ShipmentBill SET CustomerID = ? WHERE ShipmentBillID = ?"),
              {found, shipmentBillId});
      customer = found;
    }
  }
  if (customer.isNull()) {
    guard.CommitOrThrow();
    AnnounceChange(ChangeKind::Partners);
    return;
  }
  const qint64 customerId = customer.toLongLong();

  QSet<qint64> touched = PurchaseScoreCustomers(shipmentBillId);
  DeletePurchaseScores(shipmentBillId);

  DirectQuery& member = DirectQuery::Cached(QStringLiteral("SELECT 1 FROM MemberInfo WHERE CustomerID = ? LIMIT 1"));
  member.Bind(0, customerId);
  const bool isMember = member.Next();
  member.Reset();
  if (isMember) {
    touched.insert(customerId);
    QSqlQuery lines = ExecSql(QStringLiteral(
        "SELECT B.DetailID, C.GoodsID, C.GoodsName, C.IsScoreGood, B.Amount, B.UnitPrice "
        "FROM ShipmentDetail B INNER JOIN GoodsInfo C ON B.GoodsID = C.GoodsID "
        "WHERE B.ShipmentBillID = ? ORDER BY B.DetailID"), {shipmentBillId});
    QSqlQuery insert = PrepareQuery(QStringLiteral(
        "INSERT INTO ScoreHistory (AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, "
        "ChangeType, ShipmentBillID, DetailID, UserID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    double rate = 0;
    bool rateComputed = false;
    while (lines.next()) {
      if (lines.value(3).isNull() || lines.value(3).toInt() != 1) continue;
      if (!IsZeroAmount(originalPrice)) {
        rate = static_cast<double>(static_cast<long double>(shouldReceive) * 100.0L /
                                   static_cast<long double>(originalPrice));
        rateComputed = true;
      }
      const qint64 score = LineScore(lines.value(5).toDouble(), rate, lines.value(4).toDouble());
      const QVariantList values{saleDay, saleDay, score, lines.value(1),
                                QStringLiteral("购买商品:") + lines.value(2).toString(), customerId,
                                int(sctPurchase), shipmentBillId, lines.value(0), maker};
      for (int i = 0; i < values.size(); ++i) insert.bindValue(i, values[i]);
      ExecQuery(insert);
    }
    // The rate is written back only when it was computed from the bill's totals: a bill without
    // score lines or without a total before discount keeps its discount.
    if (rateComputed)
      ExecSql(QStringLiteral("UPDATE ShipmentBill SET Rebate = ? WHERE ShipmentBillID = ?"),
              {QString::number(rate, 'g', 15).toDouble(), shipmentBillId});
  }
  for (qint64 id : touched) ::RecalcMemberScore(QString::number(id));
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Partners);
}

void TLedger::CancelShipmentScore(qint64 shipmentBillId) {
  TransactionGuard guard;
  const QSet<qint64> touched = PurchaseScoreCustomers(shipmentBillId);
  DeletePurchaseScores(shipmentBillId);
  for (qint64 id : touched) ::RecalcMemberScore(QString::number(id));
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Partners);
}
