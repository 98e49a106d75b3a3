// Upgrade steps for the goods, member and money tables: custom fields and captions of goods,
// brands, goods-type sort numbers, member scores with their history, the handler and odd-amount
// columns of receivables and payables, and two changes of column type.

#include <QSqlQuery>
#include <cmath>
#include <vector>

#include "core/base/SqlCondition.h"
#include "core/masterdata/GoodsTypes.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/shell/UpgradeSteps.h"

namespace {

// Creates an auto key and ten text columns. Step05CustomFieldCaptions creates the table only when
// it is missing, and in that same call it writes one row that fills FieldName1 to FieldName10.
const TableDef CustomFieldTable{"CustomField",
                                {{"CustomID", ColType::AutoKey},
                                 {"FieldName1", ColType::Text},
                                 {"FieldName2", ColType::Text},
                                 {"FieldName3", ColType::Text},
                                 {"FieldName4", ColType::Text},
                                 {"FieldName5", ColType::Text},
                                 {"FieldName6", ColType::Text},
                                 {"FieldName7", ColType::Text},
                                 {"FieldName8", ColType::Text},
                                 {"FieldName9", ColType::Text},
                                 {"FieldName10", ColType::Text}},
                                {}};

// These are the default captions, one for each FieldName column and in the same order.
// Step05CustomFieldCaptions binds them by position to its ten markers, so the count and order here
// must match that INSERT.
const char* const CustomFieldCaptions[] = {"自定义字段一", "自定义字段二", "自定义字段三", "自定义字段四",
                                           "自定义字段五", "自定义字段六", "自定义字段七", "自定义字段八",
                                           "自定义字段九", "自定义字段十"};

// One text column per captioned goods field, named and ordered as the captions' defaults.
const TableDef& GoodFieldCustomTable() {
  // The TableDef columns hold `const char*` pointers into these byte arrays. The vector is a
  // function static, built once and never changed, so those pointers stay valid for the life of
  // the program. Each column name must survive toLatin1.
  static const std::vector<QByteArray> names = [] {
    std::vector<QByteArray> list;
    for (const auto& [column, caption] : TGoodFieldCaptions::Defaults()) list.push_back(column.toLatin1());
    return list;
  }();
  // Built once, after `names`. The auto-key column "ID" comes first, then one text column for each
  // entry of TGoodFieldCaptions::Defaults(), in its iteration order.
  static const TableDef table = [] {
    TableDef t{"GoodFieldCustom", {{"ID", ColType::AutoKey}}, {}};
    for (const QByteArray& name : names) t.columns.push_back({name.constData(), ColType::Text});
    return t;
  }();
  return table;
}

// Step29Brands creates this table only when it is missing and writes no rows. BrandName carries
// the one index.
const TableDef BrandTable{"Brand",
                          {{"BrandID", ColType::AutoKey},
                           {"BrandName", ColType::Text},
                           {"ProducingArea", ColType::Text},
                           {"Manufacturer", ColType::Text},
                           {"ContactMan", ColType::Text},
                           {"ContactPhone", ColType::Text},
                           {"Email", ColType::Text},
                           {"Address", ColType::Text},
                           {"Remark", ColType::Text}},
                          {{"IX_Brand_BrandName", "BrandName"}}};

// Holds one row per score change. FillScoreHistory writes every column except ID. The three
// indexes serve lookups by member customer, by bill and by goods.
const TableDef ScoreHistoryTable{"ScoreHistory",
                                 {{"ID", ColType::AutoKey},
                                  {"AddDate", ColType::Date},
                                  {"ChangeDate", ColType::Date},
                                  {"Score", ColType::Integer},
                                  {"GoodsID", ColType::Integer},
                                  {"Source", ColType::Text},
                                  {"CustomerID", ColType::Integer},
                                  {"ChangeType", ColType::Integer},
                                  {"ShipmentBillID", ColType::Integer},
                                  {"DetailID", ColType::Integer},
                                  {"UserID", ColType::Integer},
                                  {"Remark", ColType::Text}},
                                 {{"IX_ScoreHistory_CustomerID", "CustomerID"},
                                  {"IX_ScoreHistory_ShipmentBillID", "ShipmentBillID"},
                                  {"IX_ScoreHistory_GoodsID", "GoodsID"}}};

// Score change kinds written by the rebuild.
constexpr int ScorePurchase = 2;
// These are written into ScoreHistory.ChangeType: purchases get 2 and consumptions get 4.
constexpr int ScoreConsumption = 4;

// Amount x price rounded to a whole score, an exact half to the even neighbour; empty when either
// is empty.
QVariant PurchaseScore(const QVariant& amount, const QVariant& unitPrice) {
  // When either input is null, a typed null qlonglong is returned, so the Score column gets an
  // integer-typed empty value. Worked examples: amount 3 at price 1.5 gives 4.5, stored as 4;
  // amount 5 at price 1.5 gives 7.5, stored as 8.
  if (amount.isNull() || unitPrice.isNull()) return QVariant(QMetaType::fromType<qlonglong>());
  return static_cast<qlonglong>(std::nearbyint(amount.toDouble() * unitPrice.toDouble()));
}

// A stored date or date-time as the day it names (the score history keeps days).
QVariant DayOf(const QVariant& stored) { return DateToDb(DbToDate(stored)); }

// Rebuilds the score history of every member from the past sales and consumptions.
void FillScoreHistory(UpgradeContext& ctx) {
  // memberId keys ScoreConsume and customerId keys ShipmentBill. Every history row stores
  // customerId. `since` is the member's AddDate, and it limits which bills count.
  struct Member {
    QVariant memberId;
    QVariant customerId;
    QDate since;
  };
  std::vector<Member> members;
  {
    // All members are read into memory, and the query is closed by its scope before the other
    // statements are prepared. Ordering by rowid writes the history members in stored order.
    QSqlQuery query = ctx.Exec(QStringLiteral("SELECT MemberID, CustomerID, AddDate FROM MemberInfo ORDER BY rowid"));
    while (query.next()) members.push_back({query.value(0), query.value(1), DbToDate(query.value(2))});
  }
  // With no members, nothing is prepared and nothing is written.
  if (members.empty()) return;

  // Only posted bills earned a score, and a requisition names a department, not a customer.
  QSqlQuery purchases = ctx.Prepare(QStringLiteral(
      "SELECT A.ShipmentBillID, A.UserID, A.ShipmentDate, B.DetailID, C.GoodsName, C.GoodsID, B.Amount, B.UnitPrice "
      "FROM ShipmentBill A INNER JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
      "INNER JOIN GoodsInfo C ON B.GoodsID = C.GoodsID "
      "WHERE A.CustomerID = ? AND (? IS NULL OR A.ShipmentDate >= ?) "
      "AND A.IsSent = 1 AND COALESCE(A.ShipmentTypeID, 0) <> 3 "
      "ORDER BY A.ShipmentBillID, B.DetailID"));
  // Consumptions come back in ConsumeID order, with six columns that are read by position below.
  QSqlQuery consumptions = ctx.Prepare(QStringLiteral(
      "SELECT ConsumeID, ConsumeDate, ConsumeScore, Source, UserNum, Remark FROM ScoreConsume "
      "WHERE MemberID = ? ORDER BY ConsumeID"));
  // Prepared once and rebound for each row. AddDate and ChangeDate both receive the same day.
  QSqlQuery insert = ctx.Prepare(QStringLiteral(
      "INSERT INTO ScoreHistory (AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, ChangeType, "
      "ShipmentBillID, DetailID, UserID, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

  // Binds the eleven values by position, in the column order of the INSERT. `day` fills both date
  // columns, so the list has eleven entries for ten parameters.
  auto append = [&](const QVariant& day, const QVariant& score, const QVariant& goodsId, const QVariant& source,
                    const QVariant& customerId, int changeType, const QVariant& billId, const QVariant& detailId,
                    const QVariant& userId, const QVariant& remark) {
    const QVariantList values{day, day, score, goodsId, source, customerId, changeType, billId, detailId, userId, remark};
    for (int i = 0; i < values.size(); ++i) insert.bindValue(i, values.at(i));
    ctx.Run(insert);
  };

  // A typed null string, used as the Remark of purchase rows.
  const QVariant noText(QMetaType::fromType<QString>());
  // `since` is bound to two markers because the filter `? IS NULL OR ShipmentDate >= ?` needs it
  // twice. When it is null, every posted bill of the customer counts.
  for (const Member& member : members) {
    const QVariant since = DateToDb(member.since);
    purchases.bindValue(0, member.customerId);
    purchases.bindValue(1, since);
    purchases.bindValue(2, since);
    ctx.Run(purchases);
    struct Row {
      QVariantList v;
    };
    // Each result is copied out and its query finished before any insert runs, so no read stays
    // open while ScoreHistory is written. The same vector is cleared and reused for the
    // consumptions.
    std::vector<Row> rows;
    while (purchases.next()) {
      QVariantList v;
      // The eight columns in select order are: 0 bill id, 1 bill user, 2 bill date, 3 line id, 4
      // goods name, 5 goods id, 6 amount, 7 unit price.
      for (int i = 0; i < 8; ++i) v << purchases.value(i);
      rows.push_back({v});
    }
    purchases.finish();
    for (const Row& row : rows) {
      const QVariantList& v = row.v;
      // A purchase row: the source is the fixed prefix plus the goods name, and the bill, line and
      // user come from the sale. Pump runs after every row to keep the UI responsive during long
      // rebuilds.
      append(DayOf(v[2]), PurchaseScore(v[6], v[7]), v[5], QStringLiteral("购买商品:") + v[4].toString(),
             member.customerId, ScorePurchase, v[0], v[3], v[1], noText);
      ctx.Pump();
    }

    consumptions.bindValue(0, member.memberId);
    ctx.Run(consumptions);
    rows.clear();
    while (consumptions.next()) {
      QVariantList v;
      // The six columns are: 0 ConsumeID, 1 date, 2 score, 3 source, 4 UserNum, 5 remark.
      for (int i = 0; i < 6; ++i) v << consumptions.value(i);
      rows.push_back({v});
    }
    consumptions.finish();
    for (const Row& row : rows) {
      const QVariantList& v = row.v;
      // Consumption lowers the score, so it is stored negated: a ConsumeScore of 30 becomes -30. A
      // null score stays a typed null.
      const QVariant score = v[2].isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(-v[2].toLongLong());
      // For consumptions, GoodsID and ShipmentBillID are 0, DetailID holds the ConsumeID, and
      // UserID holds UserNum.
      append(DayOf(v[1]), score, 0, v[3], member.customerId, ScoreConsumption, 0, v[0], v[4], v[5]);
      ctx.Pump();
    }

    // Called for each member, even one with no history rows. The customer id is passed as text, or
    // as an empty string when it is null.
    ctx.Services().recalcMemberScore(member.customerId.isNull() ? QString() : member.customerId.toString());
  }
}

}  // namespace

// Probed on CustomField1 alone: a table that already has it gets nothing from this step.
void Step04GoodsCustomFields(UpgradeContext& ctx) {
  const QString goods = QStringLiteral("GoodsInfo");
  if (ctx.ColumnExists(goods, QStringLiteral("CustomField1"))) return;
  ctx.AddMissingColumns(goods, {{"CustomField1", ColType::Text},
                                {"CustomField2", ColType::Text},
                                {"CustomField3", ColType::Text},
                                {"CustomField4", ColType::Text},
                                {"CustomField5", ColType::Text},
                                {"CustomField6", ColType::Text},
                                {"CustomField7", ColType::Text},
                                {"CustomField8", ColType::Text},
                                {"CustomField9", ColType::Text},
                                {"CustomField10", ColType::Text}});
}

// Only the call that creates the caption table writes its seed row. An existing table, even an
// empty one, is left as it is.
void Step05CustomFieldCaptions(UpgradeContext& ctx) {
  if (!ctx.CreateTableIfMissing(CustomFieldTable)) return;
  QVariantList captions;
  for (const char* caption : CustomFieldCaptions) captions << QString::fromUtf8(caption);
  ctx.Exec(QStringLiteral("INSERT INTO CustomField (FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                          "FieldName6, FieldName7, FieldName8, FieldName9, FieldName10) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           captions);
  // This backfill runs only in the same pass that creates the caption table. Later connects skip
  // it because of the early return above.
  ctx.Exec(QStringLiteral("UPDATE GoodsInfo SET HasSubUnit = 0 WHERE HasSubUnit IS NULL"));
}

// Seeds one row only when the table is created here. Columns and captions are collected in the
// same loop, so the caption at position i lands in the column at position i.
void Step06GoodFieldCaptions(UpgradeContext& ctx) {
  if (!ctx.CreateTableIfMissing(GoodFieldCustomTable())) return;
  QStringList columns;
  QVariantList captions;
  for (const auto& [column, caption] : TGoodFieldCaptions::Defaults()) {
    columns << column;
    captions << caption;
  }
  ctx.Exec(QStringLiteral("INSERT INTO GoodFieldCustom (%1) VALUES (%2)")
               .arg(columns.join(QStringLiteral(", ")), Placeholders(columns.size())),
           captions);
}

// Does nothing when no reopen service is set.
void Step07ReopenGoodFieldCaptions(UpgradeContext& ctx) {
  if (ctx.Services().reopenGoodFieldCustom) ctx.Services().reopenGoodFieldCustom();
}

// Probed on InitScore alone. ScoreSum starts as a copy of TotalScore, and the CardNo index is
// created with the columns.
void Step17MemberScoreColumns(UpgradeContext& ctx) {
  const QString members = QStringLiteral("MemberInfo");
  if (ctx.ColumnExists(members, QStringLiteral("InitScore"))) return;
  ctx.AddMissingColumns(members, {{"InitScore", ColType::Integer},
                                  {"ScoreSum", ColType::Integer},
                                  {"IncomeScore", ColType::Integer},
                                  {"PayoutScore", ColType::Integer},
                                  {"CardNo", ColType::Text}});
  ctx.CreateIndex(members, {"IX_MemberInfo_CardNo", "CardNo"});
  ctx.Exec(QStringLiteral("UPDATE MemberInfo SET ScoreSum = TotalScore"));
}

// The history is rebuilt only by the call that creates its table. An existing ScoreHistory is
// never refilled, even if it is empty.
void Step18ScoreHistory(UpgradeContext& ctx) {
  if (!ctx.CreateTableIfMissing(ScoreHistoryTable)) return;
  FillScoreHistory(ctx);
}

// Each switch is set to 1 for all goods only in the call that adds its column.
void Step19GoodsSwitches(UpgradeContext& ctx) {
  const QString goods = QStringLiteral("GoodsInfo");
  if (ctx.AddColumnIfMissing(goods, {"IsScoreGood", ColType::Integer}))
    ctx.Exec(QStringLiteral("UPDATE GoodsInfo SET IsScoreGood = 1"));
  if (ctx.AddColumnIfMissing(goods, {"IsWarn", ColType::Integer}))
    ctx.Exec(QStringLiteral("UPDATE GoodsInfo SET IsWarn = 1"));
  // Runs on every connect: goods written without the switches get them. The partial index keeps
  // the probe (here and when the goods window opens) from reading every goods.
  ctx.CreateIndex(goods, {"IX_GoodsInfo_Switches_Null", "GoodsID", GoodsSwitchesMissing});
  // GoodsSwitchesMissing is wrapped in parentheses, so an OR inside it cannot bind with the AND
  // that follows.
  const QString missing = QStringLiteral("(") + QLatin1String(GoodsSwitchesMissing) + QStringLiteral(") AND ");
  ctx.UpdateWhere(goods, QStringLiteral("IsWarn = 1"), missing + QStringLiteral("IsWarn IS NULL"));
  ctx.UpdateWhere(goods, QStringLiteral("IsScoreGood = 1"), missing + QStringLiteral("IsScoreGood IS NULL"));
}

void Step26ManagerAndOddment(UpgradeContext& ctx) {
  // Each table is probed by itself: a column present in one table only must not make the other
  // table's ALTER fail on every connect.
  if (ctx.AddColumnIfMissing(QStringLiteral("AccountReceivable"), {"Manager", ColType::Text}))
    ctx.Exec(QStringLiteral(
        "UPDATE AccountReceivable SET Manager = (SELECT B.Manager FROM ShipmentBill B "
        "WHERE B.ShipmentBillID = AccountReceivable.ShipmentBillID ORDER BY B.rowid LIMIT 1) "
        "WHERE EXISTS (SELECT 1 FROM ShipmentBill B WHERE B.ShipmentBillID = AccountReceivable.ShipmentBillID)"));
  // Same as for receivables, using StockBill. When several bills share an id, LIMIT 1 takes the
  // lowest rowid. EXISTS leaves rows without a bill untouched.
  if (ctx.AddColumnIfMissing(QStringLiteral("AccountPayable"), {"Manager", ColType::Text}))
    ctx.Exec(QStringLiteral(
        "UPDATE AccountPayable SET Manager = (SELECT B.Manager FROM StockBill B "
        "WHERE B.StockBillID = AccountPayable.StockBillID ORDER BY B.rowid LIMIT 1) "
        "WHERE EXISTS (SELECT 1 FROM StockBill B WHERE B.StockBillID = AccountPayable.StockBillID)"));
  // The Oddment columns are checked on each connect and added independently, with no backfill, so
  // existing rows keep an empty Oddment.
  ctx.AddColumnIfMissing(QStringLiteral("AccountReceivable"), {"Oddment", ColType::Real});
  ctx.AddColumnIfMissing(QStringLiteral("AccountPayable"), {"Oddment", ColType::Real});
}

void Step27GoodsValidity(UpgradeContext& ctx) {
  // Runs on every connect: the partial index keeps it from reading every goods each time.
  ctx.CreateIndex(QStringLiteral("GoodsInfo"), {"IX_GoodsInfo_IsValid_Null", "IsValid", "IsValid IS NULL"});
  // Treats an unset validity as valid. For example, a goods with a NULL IsValid gets 1.
  ctx.UpdateWhere(QStringLiteral("GoodsInfo"), QStringLiteral("IsValid = 1"), QStringLiteral("IsValid IS NULL"));
}

// Creates the brand table only when it is missing, with no seed rows.
void Step29Brands(UpgradeContext& ctx) { ctx.CreateTableIfMissing(BrandTable); }

// SQLite keeps any number in any column: the widening to floating point needs no statement.
void Step35SubUnitRate(UpgradeContext& ctx) {
  // The empty body only records the code, so the widening counts as done.
  ctx.RunOnce(QStringLiteral("2012050601"), QStringLiteral("更改子单位换算比例数据类型"), [] {});
}

// Runs on every connect. A type whose SortNum is NULL or 0 gets its own id, so type 7 with SortNum
// 0 becomes 7. A sort number set to 0 is therefore reset each time.
void Step37GoodsTypeSort(UpgradeContext& ctx) {
  ctx.AddColumnIfMissing(QStringLiteral("GoodsType"), {"SortNum", ColType::Integer});
  ctx.UpdateWhere(QStringLiteral("GoodsType"), QStringLiteral("SortNum = GoodsTypeID"),
                  QStringLiteral("SortNum IS NULL OR SortNum = 0"));
}

// The widening of the journal key needs no statement either.
void Step39BalanceKey(UpgradeContext& ctx) {
  // Records the code only: the body is empty.
  ctx.RunOnce(QStringLiteral("20140305"), QStringLiteral("整型字段改为长整型"), [] {});
}
