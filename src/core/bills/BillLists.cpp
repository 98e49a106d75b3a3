/*
 * Builds the SQL text and bound values for the stock-in and stock-out bill lists, their line grids
 * and their export, and deletes an unposted bill. NamesOf picks one side's table and column names,
 * and most statements are assembled from those names plus positional placeholders. Each value is
 * appended in the same order as its placeholder appears in the text. The list statement is the
 * base: the empty list, the export statement and the export count all embed a list statement's
 * text and reuse its values unchanged.
 */
#include "core/bills/BillLists.h"

#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "core/base/BillKinds.h"

namespace {

// The names of one side's tables and columns; only these reach the statements' text.
struct SideNames {
  const char* bill;       // ShipmentBill
  const char* lines;      // ShipmentDetail
  const char* key;        // ShipmentBillID
  const char* date;       // ShipmentDate
  const char* kind;       // ShipmentTypeID
  const char* kindTable;  // ShipmentType
  const char* kindName;   // ShipmentTypeName
  const char* code;       // ShipmentBillCode
};

// Any side other than StockOut gets the stock-in names; both tables are built once, on first call,
// and returned by reference.
const SideNames& NamesOf(TBillSide side) {
  static const SideNames out{"ShipmentBill", "ShipmentDetail", "ShipmentBillID", "ShipmentDate",
                             "ShipmentTypeID", "ShipmentType", "ShipmentTypeName", "ShipmentBillCode"};
  static const SideNames in{"StockBill", "StockDetail", "StockBillID", "StockDate",
                            "StockTypeID", "StockType", "StockTypeName", "StockBillCode"};
  return side == TBillSide::StockOut ? out : in;
}

// The kind's name as the user named it, or the built-in one for an empty name.
QString KindNameExpression(TBillSide side, QVariantList& values) {
  const SideNames& n = NamesOf(side);
  // A blank or empty renamed name, or no kind row at all (the kind table is LEFT JOINed as E),
  // gives NULL, so the CASE falls back to the built-in name of the bill's kind.
  QString text = QStringLiteral("COALESCE(NULLIF(TRIM(E.%1), ''), CASE A.%2").arg(QString::fromLatin1(n.kindName), QString::fromLatin1(n.kind));
  // Each WHEN gets its own placeholder and its value is appended here, so this must be called
  // where its text lands in the statement, before any WHERE values are appended.
  for (int kind = 1; kind <= LastBillKind(side); ++kind) {
    text += QStringLiteral(" WHEN %1 THEN ?").arg(kind);
    values << BillKindInfo(side, kind).builtInName;
  }
  return text + QStringLiteral(" END)");
}

// The counterpart of a listed stock-in bill: its department or its partner.
QString StockInCounterpart() {
  // The aliases A, P and B must match the stock-in joins in BillListStatement. The same expression
  // is the shown CName column and the partner LIKE, so the search matches what the list shows.
  return CounterpartNameSql(TBillSide::StockIn, QStringLiteral("A.StockTypeID"), QStringLiteral("P.DeptName"),
                            QStringLiteral("B.CustomerName"));
}

// Each LIKE carries the shared escape clause after its placeholder; every use needs one
// LikeContainsPattern value appended.
QString Like(const QString& column) { return column + QStringLiteral(" LIKE ?") + QString::fromLatin1(LikeEscape); }

}  // namespace

// ---- Periods ----

TBillListRange BillListPeriodRange(TBillListPeriod period, const QDate& today) {
  // Most periods end at tomorrow, one day past today; the calendar month and calendar year end at
  // their last day instead.
  const QDate tomorrow = today.addDays(1);
  switch (period) {
    case TBillListPeriod::All: return {};
    // Six days back, so together with today it spans seven days.
    case TBillListPeriod::OneWeek: return {today.addDays(-6), tomorrow};
    case TBillListPeriod::OneMonth: return {today.addMonths(-1), tomorrow};
    case TBillListPeriod::OneYear: return {today.addYears(-1), tomorrow};
    // QDate numbers Monday 1 to Sunday 7, so on a Wednesday (3) this steps back two days to
    // Monday.
    case TBillListPeriod::ThisWeek: return {today.addDays(1 - today.dayOfWeek()), tomorrow};
    case TBillListPeriod::ThisMonth: {
      const QDate first(today.year(), today.month(), 1);
      // The first of next month minus one day is the last day of this month, whether it has 28 or
      // 31 days.
      return {first, first.addMonths(1).addDays(-1)};
    }
    case TBillListPeriod::ThisYear: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
  }
  // Reached only for a value outside the enum, which then gets no bounds, like All.
  return {};
}

bool BillListPeriodOf(const QString& stored, TBillListPeriod* period) {
  bool ok = false;
  // Surrounding spaces are ignored, so " 6 " gives ThisMonth; "0", "8" or a non-number returns
  // false and leaves *period unchanged.
  const int value = stored.trimmed().toInt(&ok);
  if (!ok || value < FirstBillListPeriod || value > LastBillListPeriod) return false;
  *period = static_cast<TBillListPeriod>(value);
  return true;
}

// ---- Statements ----

SqlStatement EmptyBillListStatement(TBillSide side) {
  // With the default filter and no range only the kind-name values are bound. Wrapping the whole
  // list in WHERE 0 keeps its columns and placeholders and returns no rows.
  const SqlStatement all = BillListStatement(side, {}, nullptr);
  return {QStringLiteral("SELECT * FROM (") + all.sql + QStringLiteral(") WHERE 0"), all.values};
}

SqlStatement BillListStatement(TBillSide side, const TBillListFilter& filter, const TBillListRange* range) {
  const SideNames& n = NamesOf(side);
  const bool out = side == TBillSide::StockOut;
  // The department kinds as a list inserted into the text for IN and NOT IN, not bound.
  const QString departments = DepartmentKindList(side);
  SqlStatement st;
  QString& sql = st.sql;
  QVariantList& values = st.values;
  const QString partner = filter.partner;
  // The counterpart shown is what the partner box searches: the name kept on a stock-out bill, the
  // department or partner of a stock-in bill. A partner's phone numbers count only where the
  // counterpart is a partner.
  if (out) {
    sql = QStringLiteral("SELECT A.*, C.UserName, ") + KindNameExpression(side, values) +
          QStringLiteral(" AS ShipmentTypeName FROM ShipmentBill A"
                         " LEFT JOIN UserInfo C ON A.UserID = C.UserID"
                         " LEFT JOIN ShipmentType E ON A.ShipmentTypeID = E.ShipmentTypeID");
    // F is joined only when the partner box has text, and only for non-department kinds, so a
    // department bill's ID never reaches partner phones.
    if (!partner.isEmpty())
      sql += QStringLiteral(" LEFT JOIN CustomerInfo F ON A.CustomerID = F.CustomerID AND A.ShipmentTypeID NOT IN (%1)")
                 .arg(departments);
  } else {
    // Both %1 take the same department list: P gives the department for those kinds and B the
    // partner for the rest, so at most one of them joins for any bill.
    sql = QStringLiteral("SELECT A.*, B.CustomerName, ") + StockInCounterpart() +
          QStringLiteral(" AS CName, C.UserName, D.StorageName, ") +
          KindNameExpression(side, values) +
          QStringLiteral(" AS StockTypeName FROM StockBill A"
                         " LEFT JOIN CustomerInfo B ON A.ProviderID = B.CustomerID AND A.StockTypeID NOT IN (%1)"
                         " LEFT JOIN DeptInfo P ON A.ProviderID = P.DeptID AND A.StockTypeID IN (%1)"
                         " LEFT JOIN UserInfo C ON A.UserID = C.UserID"
                         " LEFT JOIN StorageInfo D ON A.StorageID = D.StorageID"
                         " LEFT JOIN StockType E ON A.StockTypeID = E.StockTypeID")
              .arg(departments);
  }
  // An always-true start lets every optional condition below begin with AND.
  sql += QStringLiteral(" WHERE 1 = 1");
  // Values follow their placeholders' order in the text: the kind names from the select list, then
  // range, kind, paper code, partner, goods and receiver.
  if (range) PeriodFilter(QStringLiteral("A.") + QString::fromLatin1(n.date), range->from, range->to).AppendPositional(sql, values);
  // 0 or any negative kind means every kind.
  if (filter.kind > 0) {
    sql += QStringLiteral(" AND A.%1 = ?").arg(QString::fromLatin1(n.kind));
    values << filter.kind;
  }
  if (!filter.paperCode.isEmpty()) {
    sql += QStringLiteral(" AND ") + Like(QStringLiteral("A.PaperCode"));
    values << LikeContainsPattern(filter.paperCode);
  }
  if (!partner.isEmpty()) {
    const QString pattern = LikeContainsPattern(partner);
    if (out) {
      sql += QStringLiteral(" AND (") + Like(QStringLiteral("A.CustomerName")) + QStringLiteral(" OR ") +
             Like(QStringLiteral("F.ContactPhone")) + QStringLiteral(" OR ") + Like(QStringLiteral("F.MobilePhone")) +
             QStringLiteral(")");
      // One pattern per LIKE: the bill's kept name, then the partner's two phones; with no partner
      // row F is NULL, so only the name can match.
      values << pattern << pattern << pattern;
    } else {
      sql += QStringLiteral(" AND ") + Like(StockInCounterpart());
      values << pattern;
    }
  }
  // A bill passes when any of its lines has goods whose column contains the text; name and code
  // are separate tests, so different lines may meet them.
  const auto goodsFilter = [&](const char* column, const QString& text) {
    if (text.isEmpty()) return;
    sql += QStringLiteral(" AND A.%1 IN (SELECT X.%1 FROM %2 X JOIN GoodsInfo G ON X.GoodsID = G.GoodsID WHERE ")
               .arg(QString::fromLatin1(n.key), QString::fromLatin1(n.lines)) +
           Like(QStringLiteral("G.") + QString::fromLatin1(column)) + QStringLiteral(")");
    values << LikeContainsPattern(text);
  };
  goodsFilter("GoodsName", filter.goodsName);
  goodsFilter("GoodCode", filter.goodCode);
  // Posted needs IsSent exactly 1, while NotPosted counts NULL as 0.
  if (filter.state == TBillStateFilter::Posted) sql += QStringLiteral(" AND A.IsSent = 1");
  if (filter.state == TBillStateFilter::NotPosted) sql += QStringLiteral(" AND IFNULL(A.IsSent, 0) = 0");
  // Stock-out only and only with a range; the text is trimmed, so an all-space entry adds no
  // condition.
  if (out && range && !filter.receiver.trimmed().isEmpty()) {
    sql += QStringLiteral(" AND ") + Like(QStringLiteral("A.Receiver"));
    values << LikeContainsPattern(filter.receiver.trimmed());
  }
  return st;
}

SqlStatement BillLinesStatement(TBillSide side, int billId) {
  // The total is empty when the quantity or the price is 0, as the list shows it.
  const QString total = QStringLiteral(
      "IIF(IFNULL(A.Amount, 0) <> 0 AND IFNULL(A.UnitPrice, 0) <> 0, A.Amount * A.UnitPrice, NULL) AS TotalPrice");
  // Stock-out lines add the sub-unit quantity and the gain, for example price 12, StockPrice2 10
  // and amount 3 give (12 - 10) * 3 = 6.
  if (side == TBillSide::StockOut)
    return {QStringLiteral("SELECT B.GoodsID, A.StorageID, B.GoodsName, B.GoodCode, B.Spec, B.Model, B.SubUnitID,"
                           " B.SubUnitRate, C.GoodsTypeName, A.Amount, A.UnitPrice AS Price, A.StockPrice2,"
                           " A.DeliverPrice, A.OtherCharge, A.Title, A.DetailID, A.Remark, D.GoodsUnitName,"
                           " E.StorageName, F.GoodsUnitName AS SubUnitName, ") +
                total +
                QStringLiteral(", B.SubUnitRate * A.Amount AS SubUnitAmount,"
                               " (A.UnitPrice - A.StockPrice2) * A.Amount AS Gain"
                               " FROM ShipmentDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID"
                               " LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID"
                               " LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID"
                               " LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID"
                               " LEFT JOIN GoodsUnit F ON B.SubUnitID = F.GoodsUnitID"
                               " WHERE A.ShipmentBillID = ? ORDER BY A.DetailID"),
            {billId}};
  return {QStringLiteral("SELECT B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsTypeName, A.Amount,"
                         " A.UnitPrice AS Price, A.DetailID, A.GoodsID, A.StorageID, A.ProduceDate,"
                         " A.PeriodOfValidity, A.Remark, D.GoodsUnitName, E.StorageName, ") +
              total +
              QStringLiteral(" FROM StockDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID"
                             " LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID"
                             " LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID"
                             " LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID"
                             " WHERE A.StockBillID = ? ORDER BY A.DetailID"),
          {billId}};
}

// ---- Export ----

QString BillListKeyField(TBillSide side) { return QString::fromLatin1(NamesOf(side).key); }

// RecId comes first and is numbered by the export, not selected; every other name matches a column
// name BillExportStatement gives.
QStringList BillExportFields(TBillSide side) {
  const SideNames& n = NamesOf(side);
  return {QStringLiteral("RecId"), QString::fromLatin1(n.code), QString::fromLatin1(n.kindName), QStringLiteral("StorageName"),
          QStringLiteral("CustomerName"), QString::fromLatin1(n.date), QStringLiteral("MakeBillMan"), QStringLiteral("PaperCode"),
          QStringLiteral("GoodsName"), QStringLiteral("GoodCode"), QStringLiteral("Spec"), QStringLiteral("Model"),
          QStringLiteral("Brand"), QStringLiteral("UnitName"), QStringLiteral("Amount"), QStringLiteral("Price"),
          QStringLiteral("TotalPrice")};
}

// Seventeen captions in the same order as BillExportFields; only the code, kind, room and date
// captions differ by side.
QStringList BillExportCaptions(TBillSide side) {
  const bool out = side == TBillSide::StockOut;
  return {QStringLiteral("序号"), out ? QStringLiteral("出库单号") : QStringLiteral("入库单号"),
          out ? QStringLiteral("出库方式") : QStringLiteral("入库方式"),
          out ? QStringLiteral("出货仓库") : QStringLiteral("收入仓库"), QStringLiteral("单位或部门名称"),
          out ? QStringLiteral("出库日期") : QStringLiteral("入库日期"), QStringLiteral("制单人"),
          QStringLiteral("原始单号"), QStringLiteral("商品名称"), QStringLiteral("商品编码"),
          QStringLiteral("商品规格"), QStringLiteral("商品型号"), QStringLiteral("品牌"), QStringLiteral("单位"),
          QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("总价")};
}

SqlStatement BillExportStatement(TBillSide side, const SqlStatement& list) {
  // Unlike the line grid, the total treats a missing quantity or price as 0, so amount 5 with no
  // price exports 0. The inner join drops listed bills without lines.
  const SideNames& n = NamesOf(side);
  // The counterpart is the stock-out bill's kept name or the stock-in list's CName, both as
  // CustomerName. The date keeps its first ten characters, and NULL stays NULL.
  const bool out = side == TBillSide::StockOut;
  // The listed bills are the list's own statement; their lines are joined to it once, so the
  // export reads every line in one pass, whatever the number of bills.
  return {
      QStringLiteral("SELECT L.%1, L.%2, L.%3 AS CustomerName, IIF(L.%4 IS NULL, NULL, SUBSTR(L.%4, 1, 10)) AS %4,"
                     " L.UserName AS MakeBillMan, L.PaperCode, G.GoodsName, G.GoodCode, G.Spec, G.Model, G.Brand,"
                     " U.GoodsUnitName AS UnitName, D.Amount, D.UnitPrice AS Price,"
                     " IFNULL(D.Amount, 0) * IFNULL(D.UnitPrice, 0) AS TotalPrice, S.StorageName"
                     " FROM (%5) L JOIN %6 D ON D.%7 = L.%7"
                     " LEFT JOIN GoodsInfo G ON D.GoodsID = G.GoodsID"
                     " LEFT JOIN GoodsUnit U ON G.GoodsUnitID = U.GoodsUnitID"
                     " LEFT JOIN StorageInfo S ON D.StorageID = S.StorageID"
                     " ORDER BY L.%7 DESC, D.DetailID")
          .arg(QString::fromLatin1(n.code), QString::fromLatin1(n.kindName), out ? QStringLiteral("CustomerName") : QStringLiteral("CName"), QString::fromLatin1(n.date),
               list.sql, QString::fromLatin1(n.lines), QString::fromLatin1(n.key)),
          list.values};
}

ExcelExportStatement BillExportRecords(TBillSide side, const SqlStatement& list) {
  const SideNames& n = NamesOf(side);
  // The lines of the listed bills counted through the lines' bill index alone.
  const QString count = QStringLiteral("SELECT COUNT(*) FROM (%1) L JOIN %2 D ON D.%3 = L.%3")
                            .arg(list.sql, QString::fromLatin1(n.lines), QString::fromLatin1(n.key));
  ExcelExportStatement records;
  records.records = BillExportStatement(side, list);
  // The first export field, RecId.
  records.rowNumberField = BillExportFields(side).first();
  records.recordCount = ScalarSql(count, list.values).toInt();
  return records;
}

QList<QVariantList> BillExportRows(TBillSide side, const SqlStatement& list) {
  const SqlStatement st = BillExportStatement(side, list);
  QSqlQuery query = ExecSql(st.sql, st.values);
  QList<QVariantList> rows;
  // StorageName is the statement's last column (15) but the third field, so it is moved up;
  // columns 0 to 14 keep their order around it.
  while (query.next()) {
    // Fields in BillExportFields order after RecId: code, kind, room, counterpart, date, ...
    rows.append({query.value(0), query.value(1), query.value(15), query.value(2), query.value(3), query.value(4),
                 query.value(5), query.value(6), query.value(7), query.value(8), query.value(9), query.value(10),
                 query.value(11), query.value(12), query.value(13), query.value(14)});
  }
  return rows;
}

// ---- Delete ----

void DeleteListedBill(TBillSide side, int billId) {
  const SideNames& n = NamesOf(side);
  const bool out = side == TBillSide::StockOut;
  TransactionGuard guard;
  // The state is read again here: the buttons may show an older one.
  QSqlQuery state = ExecSql(QStringLiteral("SELECT IsSent FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(n.bill), QString::fromLatin1(n.key)), {billId});
  // A bill that no longer exists returns without deleting or announcing anything.
  if (!state.next()) return;
  // Only an IsSent of exactly 1 refuses; NULL or 0 lets the delete go on.
  if (state.value(0).toInt() == 1)
    throw VarloError(out ? QStringLiteral("该出库单已出库,不能删除!") : QStringLiteral("该入库单已入库,不能删除!"));
  // Lines go first, then the bill, both inside the guard's transaction; the change is announced
  // only after the commit succeeds.
  ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(n.lines), QString::fromLatin1(n.key)), {billId});
  ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(n.bill), QString::fromLatin1(n.key)), {billId});
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Bills);
}
