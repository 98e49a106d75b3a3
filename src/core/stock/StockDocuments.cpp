/*
 * Describes each kind of stock document as a table-driven TStockDocumentKind (tables, columns,
 * refusals, and pointers to its post, take-back and delete members), builds the SQL for the lists,
 * line grids and pickers, and carries out the postings. TStockDocuments::Post, TakeBack and Delete
 * look up the kind and call the member it names. Each of those members runs inside Run, which
 * wraps one transaction and a change announcement, and checks the posted state again inside it.
 * Postings write lots and state flags, then hand the affected goods-and-room pairs to the
 * TStockEngine to rebuild the stock rows. Every lot-picker statement starts with LotPickerSelect,
 * whose column order LoadPickerLots relies on.
 */
#include "core/stock/StockDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/MemoryGridModel.h"
#include "core/stock/StockEngine.h"

namespace {

double ToDouble(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

// The columns must stay in the order of LotPickerFields, because LoadPickerLots copies them by
// position; the trailing space lets callers append WHERE directly.
const char* const LotPickerSelect =
    "SELECT 0 AS IsSel, A.DetailID, A.GoodsID, A.Amount, A.RetainAmount, A.Price, A.ProduceDate, A.PeriodOfValidity, "
    "A.StorageID, A.AddDate, A.StockBillID, B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsUnitName, "
    "E.StockTypeName, F.StorageName FROM GoodsStockDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
    "LEFT JOIN GoodsUnit C ON B.GoodsUnitID = C.GoodsUnitID LEFT JOIN StockBill D ON A.StockBillID = D.StockBillID "
    "LEFT JOIN StockType E ON D.StockTypeID = E.StockTypeID LEFT JOIN StorageInfo F ON A.StorageID = F.StorageID ";

SqlCondition Contains(const QString& column, const QString& text) {
  // The text is bound as a parameter and never spliced into the SQL; the pattern and the escape
  // clause come from LikeContainsPattern and LikeEscape.
  return {column + QStringLiteral(" LIKE ?") + QString::fromLatin1(LikeEscape), {LikeContainsPattern(text)}};
}

void RequireUserOne(const QString& refusal) {
  // It raises inside Run, so the surrounding transaction is never committed.
  if (!IsUserOne()) throw VarloError(refusal);
}

}  // namespace

// ---- Kinds ----

const TStockDocumentKind& StockCheckKind() {
  // Built once, on the first call, and kept for the program's lifetime, so documents may keep a
  // pointer to it.
  static const TStockDocumentKind kind{
      .type = TStockDocumentType::Count,
      .header = {QStringLiteral("StockCheck"), QStringLiteral("CheckID"),
                 QStringList{"CheckCode", "CheckDate", "AddDate", "UserID", "IsUpdate", "Title", "StorageID", "PaperCode",
                             "Manager", "Remark", "Balance"},
                 QStringList{"Balance"}, QStringLiteral("该盘点单已不存在!")},
      .stateColumn = QStringLiteral("IsUpdate"),
      .dateColumn = QStringLiteral("CheckDate"),
      .codeColumn = QStringLiteral("CheckCode"),
      .lineTable = QStringLiteral("StockCheckDetail"),
      .lineKey = QStringLiteral("CheckDetailID"),
      .lineColumns = {"CheckID", "DetailID", "GoodsID", "StorageID", "Amount", "CheckAmount", "Price", "ProduceDate",
                      "PeriodOfValidity", "AddDate", "Remark"},
      .quantityColumn = QStringLiteral("CheckAmount"),
      .balanceColumn = QStringLiteral("Balance"),
      .required = {{QStringLiteral("Title"), QStringLiteral("请输入盘点标题")}},
      .noLinesRefusal = QStringLiteral("请选择要盘点的商品"),
      .postedText = QStringLiteral("该盘点单已经更新库存,不能再修改!"),
      .unchangedSaveOfPosted = true,
      .post = &TStockDocuments::ApplyStockCheck,
      .remove = &TStockDocuments::DeleteStockCheck};
  return kind;
}

const TStockDocumentKind& GoodsMoveKind() {
  // The only kind with line origin: its lines also store the lot's stock-in bill, date and cost.
  static const TStockDocumentKind kind{
      .type = TStockDocumentType::Transfer,
      .header = {QStringLiteral("GoodsMove"), QStringLiteral("MoveID"),
                 QStringList{"MoveCode", "MoveDate", "AddDate", "UserID", "IsExec", "SourceStorageID", "DestStorageID",
                             "PaperCode", "Manager", "Remark"},
                 QStringList{}, QStringLiteral("该调拨单已不存在!")},
      .stateColumn = QStringLiteral("IsExec"),
      .dateColumn = QStringLiteral("MoveDate"),
      .codeColumn = QStringLiteral("MoveCode"),
      .lineTable = QStringLiteral("GoodsMoveDetail"),
      .lineKey = QStringLiteral("MoveDetailID"),
      .lineColumns = {"MoveID", "DetailID", "GoodsID", "StorageID", "Amount", "MoveAmount", "Price", "ProduceDate",
                      "PeriodOfValidity", "AddDate", "Remark", "StockBillID", "StockDate", "StockPrice"},
      .quantityColumn = QStringLiteral("MoveAmount"),
      .lineOrigin = true,
      .required = {{QStringLiteral("SourceStorageID"), QStringLiteral("请选择源仓库")},
                   {QStringLiteral("DestStorageID"), QStringLiteral("请选择目标仓库")}},
      .differentColumns = {"SourceStorageID", "DestStorageID"},
      .differentRefusal = QStringLiteral("目标仓库与源仓库不能相同!"),
      .noLinesRefusal = QStringLiteral("请选择要调拨的商品"),
      .postedText = QStringLiteral("该调拨单已经执行,不能再修改!"),
      .unchangedSaveOfPosted = true,
      .post = &TStockDocuments::ExecuteGoodsMove,
      .takeBack = &TStockDocuments::CancelGoodsMove,
      .remove = &TStockDocuments::DeleteGoodsMove};
  return kind;
}

const TStockDocumentKind& StockInitKind() {
  // There is no line table, so this kind's header carries the goods, room, quantity and price
  // itself; unchangedSaveOfPosted is left unset, so Save refuses any save of a posted record.
  static const TStockDocumentKind kind{
      .type = TStockDocumentType::InitialStock,
      .header = {QStringLiteral("StockInit"), QStringLiteral("InitID"),
                 QStringList{"InitDate", "UserID", "GoodsID", "StorageID", "Amount", "Price", "Remark", "IsImport"},
                 QStringList{"Amount", "Price"}, QStringLiteral("该记录已不存在!")},
      .stateColumn = QStringLiteral("IsImport"),
      .dateColumn = QStringLiteral("InitDate"),
      .required = {{QStringLiteral("GoodsID"), QStringLiteral("请选择商品!")},
                   {QStringLiteral("StorageID"), QStringLiteral("请选择库房!")}},
      // A posted record takes no save at all.
      .postedText = QStringLiteral("已更新记录,不能再修改!"),
      .post = &TStockDocuments::PostStockInit,
      .takeBack = &TStockDocuments::CancelStockInit,
      .remove = &TStockDocuments::DeleteStockInit};
  return kind;
}

const TStockDocumentKind& StockDocumentKindOf(TStockDocumentType type) {
  // A linear search over the three kinds; a type that matches none is a programming error and
  // raises std::logic_error rather than a user message.
  for (const TStockDocumentKind* kind : {&StockCheckKind(), &GoodsMoveKind(), &StockInitKind()})
    if (kind->type == type) return *kind;
  throw std::logic_error("an unknown kind of stock document");
}

bool StockDocumentPosted(const TStockDocumentKind& kind, qint64 id) {
  // ReadRowOrFail raises the kind's missing message when the row is gone, so a deleted document is
  // reported as an error, not read as unposted.
  const QSqlQuery row = ReadRowOrFail(QStringLiteral("SELECT ") + kind.stateColumn + QStringLiteral(" FROM ") +
                                          kind.header.table + QStringLiteral(" WHERE ") + kind.header.keyColumn +
                                          QStringLiteral(" = ?"),
                                      {id}, kind.header.missingMessage);
  return IsOne(row.value(0));
}

// ---- Lists ----

QString StockCheckListSql() {
  // Counts are listed oldest first (ascending CheckID); transfers, below, newest first.
  return QStringLiteral("SELECT A.*, B.StorageName FROM StockCheck A LEFT JOIN StorageInfo B ON A.StorageID = B.StorageID "
                        "ORDER BY A.CheckID");
}

SqlStatement StockCheckLinesStatement(qint64 checkId) {
  // Balance uses the same formula as TStockDocumentLine::Balance, with nulls as 0, but is not
  // rounded.
  return {QStringLiteral("SELECT A.*, (IFNULL(A.CheckAmount, 0) - IFNULL(A.Amount, 0)) * IFNULL(A.Price, 0) AS Balance, "
                         "B.GoodsName, B.GoodCode, B.Spec, B.Model, B.GoodsTypeID, C.GoodsTypeName, D.GoodsUnitName, "
                         "E.StorageName FROM StockCheckDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                         "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
                         "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
                         "LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID WHERE A.CheckID = ? ORDER BY A.CheckDetailID"),
          {checkId}};
}

QString GoodsMoveListSql() {
  return QStringLiteral("SELECT A.*, B.UserName, C.StorageName AS SourceStorageName, D.StorageName AS DestStorageName "
                        "FROM GoodsMove A LEFT JOIN UserInfo B ON A.UserID = B.UserID "
                        "LEFT JOIN StorageInfo C ON A.SourceStorageID = C.StorageID "
                        "LEFT JOIN StorageInfo D ON A.DestStorageID = D.StorageID ORDER BY A.MoveID DESC");
}

SqlStatement GoodsMoveLinesStatement(qint64 moveId) {
  // TotalPrice treats a null quantity or price as 0.
  return {QStringLiteral("SELECT A.*, IFNULL(A.MoveAmount, 0) * IFNULL(A.Price, 0) AS TotalPrice, B.GoodsName, "
                         "B.GoodCode, B.Spec, B.Model, B.GoodsTypeID, C.GoodsTypeName, D.GoodsUnitName "
                         "FROM GoodsMoveDetail A LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                         "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
                         "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID WHERE A.MoveID = ? ORDER BY A.MoveDetailID"),
          {moveId}};
}

SqlStatement StockInitListStatement(qint64 storageId, const QString& name, const QString& code) {
  SqlCondition where;
  // A storage id of 0 or less lists every room; name and code are trimmed and ignored when blank.
  if (storageId > 0) where = where.And({QStringLiteral("A.StorageID = ?"), {storageId}});
  if (!name.trimmed().isEmpty()) where = where.And(Contains(QStringLiteral("B.GoodsName"), name.trimmed()));
  if (!code.trimmed().isEmpty()) where = where.And(Contains(QStringLiteral("B.GoodCode"), code.trimmed()));
  // WHERE 1 = 1 lets every added condition start with AND, whichever conditions are present. Cost
  // is NULL when Amount or Price is NULL.
  return {QStringLiteral("SELECT A.InitID, A.IsImport, A.InitDate, A.StorageID, B.GoodsID, B.GoodsName, B.GoodCode, "
                         "B.Spec, B.Model, C.GoodsTypeName, A.Amount, A.Price, A.Remark, (A.Amount * A.Price) AS Cost, "
                         "D.GoodsUnitName, B.SalePrice, E.StorageName, A.UserID FROM StockInit A "
                         "LEFT JOIN GoodsInfo B ON A.GoodsID = B.GoodsID "
                         "LEFT JOIN GoodsType C ON B.GoodsTypeID = C.GoodsTypeID "
                         "LEFT JOIN GoodsUnit D ON B.GoodsUnitID = D.GoodsUnitID "
                         "LEFT JOIN StorageInfo E ON A.StorageID = E.StorageID WHERE 1 = 1") +
              where.AndSql() + QStringLiteral(" ORDER BY A.InitDate DESC, A.InitID DESC"),
          where.values};
}

// ---- Lot pickers ----

SqlStatement StockCheckLotStatement(qint64 storageId, const QString& name, const QString& code,
                                    const QVector<qint64>& excludedLots) {
  SqlCondition where;
  // Unlike the initial-stock list, name and code are used untrimmed here, and lots are not limited
  // to those with stock left.
  if (storageId > 0) where = where.And({QStringLiteral("A.StorageID = ?"), {storageId}});
  if (!name.isEmpty()) where = where.And(Contains(QStringLiteral("B.GoodsName"), name));
  if (!code.isEmpty()) where = where.And(Contains(QStringLiteral("B.GoodCode"), code));
  if (!excludedLots.isEmpty()) {
    // One bound list, however many lots the count names.
    QJsonArray ids;
    // For example, lots 5 and 9 are bound as the single string [5,9] and expanded by SQLite's
    // json_each, so the statement text does not grow with the list.
    for (const qint64 id : excludedLots) ids.append(id);
    where = where.And({QStringLiteral("A.DetailID NOT IN (SELECT value FROM json_each(?))"),
                       {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}});
  }
  return {QString::fromLatin1(LotPickerSelect) + QStringLiteral("WHERE 1 = 1") + where.AndSql() +
              QStringLiteral(" ORDER BY A.DetailID"),
          where.values};
}

SqlStatement GoodsMoveLotStatement(qint64 storageId, const QString& text) {
  // The room is always bound, and only lots whose RetainAmount is above 0 are offered.
  SqlCondition where = SqlCondition{QStringLiteral("A.StorageID = ?"), {storageId}}.And(
      {QStringLiteral("A.RetainAmount > 0"), {}});
  if (!text.isEmpty()) {
    SqlCondition words = Contains(QStringLiteral("B.GoodsName"), text);
    const SqlCondition code = Contains(QStringLiteral("B.GoodCode"), text);
    // Name and code are joined with OR into one condition, and their values are appended in the
    // same order as the two placeholders.
    words.sql += QStringLiteral(" OR ") + code.sql;
    words.values += code.values;
    where = where.And(words);
  }
  return {QString::fromLatin1(LotPickerSelect) + QStringLiteral("WHERE 1 = 1") + where.AndSql() +
              QStringLiteral(" ORDER BY A.DetailID"),
          where.values};
}

QStringList LotPickerFields() {
  return {"IsSel",      "DetailID",    "GoodsID",  "Amount", "RetainAmount", "Price",         "ProduceDate",
          "PeriodOfValidity", "StorageID", "AddDate", "StockBillID", "GoodsName", "GoodCode", "Spec",
          "Model",      "GoodsUnitName", "StockTypeName", "StorageName"};
}

void LoadPickerLots(const SqlStatement& statement, MemoryGridModel& lots) {
  QSqlQuery q = ExecSql(statement.sql, statement.values);
  const QStringList fields = LotPickerFields();
  QList<QVariantList> records;
  while (q.next()) {
    QVariantList record;
    record.reserve(fields.size());
    // Values are taken by column position, relying on LotPickerSelect listing exactly the fields
    // of LotPickerFields, in that order.
    for (int i = 0; i < fields.size(); ++i) record.append(q.value(i));
    records.append(record);
  }
  lots.SetRecords(records);
}

QList<int> PickedLotRows(const GridDataModel& lots) {
  QList<int> rows;
  const int tick = lots.FieldIndex(QStringLiteral("IsSel"));
  for (int row = 0; row < lots.rowCount(); ++row)
    if (lots.Value(row, tick).toInt() == 1) rows.append(row);
  return rows;
}

// ---- The single-goods picker ----

namespace {

const char* const SingleGoodsSelect =
    "SELECT A.*, B.GoodsUnitName FROM GoodsInfo A LEFT JOIN GoodsUnit B ON A.GoodsUnitID = B.GoodsUnitID "
    "WHERE A.IsValid = 1";

}  // namespace

SqlStatement SingleGoodsTypeStatement(int goodsTypeId) {
  return {QString::fromLatin1(SingleGoodsSelect) + QStringLiteral(" AND A.GoodsTypeID = ?"), {goodsTypeId}};
}

SqlStatement SingleGoodsSearchStatement(const QString& key) {
  const SqlCondition words =
      key.isEmpty() ? SqlCondition{}
                    : ContainsInAnyColumn({QStringLiteral("A.GoodsName"), QStringLiteral("A.Spec"), QStringLiteral("A.GoodCode")}, key);
  return {QString::fromLatin1(SingleGoodsSelect) + words.AndSql(), words.values};
}

// ---- Postings ----

void TStockDocuments::Run(const QString& title, const std::function<void()>& action) {
  // The action, the change announcement and the commit run in one transaction under the title; a
  // throw from the action skips the commit, so no part of the posting is kept.
  WithHeading(title, [&] {
    TransactionGuard guard;
    action();
    AnnounceChange(ChangeKind::Bills);
    guard.CommitOrThrow();
  });
}

namespace {

// Deletes a document not posted: its lines, then its header.
void DeleteDocument(const TStockDocumentKind& kind, qint64 id, const QString& refusal) {
  // Checked in the database, so a document posted since it was listed is refused.
  if (StockDocumentPosted(kind, id)) throw VarloError(refusal);
  // Lines go first, then the header; a kind without lines deletes only the header.
  if (kind.HasLines())
    ExecSql(QStringLiteral("DELETE FROM ") + kind.lineTable + QStringLiteral(" WHERE ") + kind.header.keyColumn +
                QStringLiteral(" = ?"),
            {id});
  ExecSql(QStringLiteral("DELETE FROM ") + kind.header.table + QStringLiteral(" WHERE ") + kind.header.keyColumn +
              QStringLiteral(" = ?"),
          {id});
}

// The goods and rooms to rebuild, with their stock rows made first: rows for these pairs only, so
// that the rebuild sets every row it adds and no other room of the goods gets an empty one.
void Rebuild(TStockEngine& engine, std::vector<TGoodsRoom> pairs) {
  engine.EnsureStockRowsOfPairs(pairs);
  engine.RecalcStockOfPairs(std::move(pairs));
}

}  // namespace

void TStockDocuments::ApplyStockCheck(qint64 checkId) {
  Run(QStringLiteral("更新库存失败!"), [&] {
    // Checked again inside the transaction, so applying the same count a second time is refused
    // even when the caller saw it unposted.
    if (StockDocumentPosted(StockCheckKind(), checkId))
      throw VarloError(QStringLiteral("该盘点单已经更新库存,不能重复更新!"));
    engine_.PostStockCheck(checkId);
    // The flag is set in the same transaction as the engine's posting, so both are kept or neither
    // is.
    ExecSql(QStringLiteral("UPDATE StockCheck SET IsUpdate = 1 WHERE CheckID = ?"), {checkId});
    // Only the goods and rooms named by the count's lines are rebuilt; unlike the transfer and
    // initial-stock postings, no stock rows are made first.
    engine_.RecalcStockOfPairs(TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM StockCheckDetail WHERE CheckID = ?"), {checkId}));
  });
}

void TStockDocuments::DeleteStockCheck(qint64 checkId) {
  Run(QStringLiteral("删除失败!"), [&] {
    DeleteDocument(StockCheckKind(), checkId, QStringLiteral("该盘点单已经更新库存,不能删除!"));
  });
}

void TStockDocuments::ExecuteGoodsMove(qint64 moveId) {
  Run(QStringLiteral("执行失败!"), [&] {
    if (StockDocumentPosted(GoodsMoveKind(), moveId)) throw VarloError(QStringLiteral("该调拨单已经执行,不能重复执行!"));
    engine_.PostGoodsMove(moveId);
    ExecSql(QStringLiteral("UPDATE GoodsMove SET IsExec = 1 WHERE MoveID = ?"), {moveId});
    // The lines' goods in the source and in the destination room.
    Rebuild(engine_, TStockEngine::GoodsRoomsOf(
                         QStringLiteral("SELECT DISTINCT L.GoodsID, M.SourceStorageID FROM GoodsMoveDetail L JOIN GoodsMove M "
                                        "ON M.MoveID = L.MoveID WHERE L.MoveID = ? UNION SELECT DISTINCT L.GoodsID, "
                                        "M.DestStorageID FROM GoodsMoveDetail L JOIN GoodsMove M ON M.MoveID = L.MoveID "
                                        "WHERE L.MoveID = ?"),
                         {moveId, moveId}));
  });
}

void TStockDocuments::CancelGoodsMove(qint64 moveId) {
  Run(QStringLiteral("取消执行失败!"), [&] {
    // Only user one may take a transfer back; the refusal raises inside the transaction.
    RequireUserOne(QStringLiteral("您没有取消执行的权限!"));
    if (!StockDocumentPosted(GoodsMoveKind(), moveId)) throw VarloError(QStringLiteral("该调拨单尚未执行,不能取消执行!"));
    // The rooms of the lots that go are rebuilt too, also a room left without any lot, so that a
    // sale from it keeps its shortage.
    std::vector<TGoodsRoom> pairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail WHERE MoveID = ?"), {moveId});
    ExecSql(QStringLiteral("UPDATE GoodsMove SET IsExec = 0 WHERE MoveID = ?"), {moveId});
    // The lots the transfer made are deleted by MoveID; the pairs above were read first, because
    // after this line those lots are gone.
    ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE MoveID = ?"), {moveId});
    // Every room in which the lines' goods has lots.
    const std::vector<TGoodsRoom> linePairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT L.GoodsID, L.StorageID FROM GoodsStockDetail L WHERE L.GoodsID IN "
                       "(SELECT GoodsID FROM GoodsMoveDetail WHERE MoveID = ?)"),
        {moveId});
    // The rooms of the removed lots and every room still holding the lines' goods are rebuilt
    // together, with their stock rows made first.
    pairs.insert(pairs.end(), linePairs.begin(), linePairs.end());
    Rebuild(engine_, std::move(pairs));
  });
}

void TStockDocuments::DeleteGoodsMove(qint64 moveId) {
  Run(QStringLiteral("删除失败!"), [&] {
    DeleteDocument(GoodsMoveKind(), moveId, QStringLiteral("该调拨单已经执行,不能删除!"));
  });
}

void PostInitToStock(qint64 goodsId, qint64 storageId, qint64 initId, double amount, double price) {
  // Quantity and price are rounded before any arithmetic, so the lot and the stock row store the
  // same figures.
  amount = RoundCurrency(amount);
  price = RoundCurrency(price);
  // What the room received so far, with its average cost (nothing received reads as 0), and what
  // it holds.
  QSqlQuery received = ExecSql(QStringLiteral("SELECT IFNULL(SUM(iif(Amount <> 0, Amount, 0)), 0), "
                                              "IFNULL(SUM(iif(Amount <> 0, Amount * Price, 0)), 0), "
                                              "IFNULL(SUM(RetainAmount), 0) FROM GoodsStockDetail "
                                              "WHERE GoodsID = ? AND StorageID = ?"),
                               {goodsId, storageId});
  received.next();
  const double q0 = RoundCurrency(received.value(0).toDouble());
  const double value0 = received.value(1).toDouble();
  const double onHand = received.value(2).toDouble();
  // The result set is released before the statements that follow run.
  received.finish();
  // A room that received nothing, or whose received lines add up to 0, gets an average cost of 0
  // instead of a division by zero.
  const double p0 = IsZeroAmount(q0) ? 0.0 : value0 / q0;

  // The row holds the room's stock on hand after the lot, as after every posting, so that a later
  // posting that moves only its own rooms leaves every row right; the average weighs what was received.
  const double stock = RoundCurrency(onHand + amount);
  const QVariant row = ScalarSql(QStringLiteral("SELECT rowid FROM GoodsStock WHERE GoodsID = ? AND StorageID = ? LIMIT 1"),
                                 {goodsId, storageId});
  if (!row.isNull()) {
    // Example: the room received 10 at an average of 3 (value 30) and holds 4; posting 5 at 6
    // gives stock 9, total 15 and AvePrice (6 x 5 + 3 x 10) / 15 = 4.
    const double total = RoundCurrency(amount + q0);
    // When received plus posted is 0 (within 0.001), the average is left as it is and only the
    // quantity changes.
    if (std::fabs(total) > 0.001)
      ExecSql(QStringLiteral("UPDATE GoodsStock SET Amount = ?, AvePrice = ? WHERE rowid = ?"),
              {stock, RoundCurrency((price * amount + p0 * q0) / total), row});
    else
      ExecSql(QStringLiteral("UPDATE GoodsStock SET Amount = ? WHERE rowid = ?"), {stock, row});
  } else {
    // A room without a stock row starts with the lot's price as its average.
    ExecSql(QStringLiteral("INSERT INTO GoodsStock (GoodsID, StorageID, Amount, AvePrice, AddDate) VALUES (?, ?, ?, ?, ?)"),
            {goodsId, storageId, stock, price, DateToDb(Clock::Today())});
  }
  // The lot's StockBillID is the negated record key, so the record's lots can be found later by
  // -initId, as CancelStockInit does; Amount and RetainAmount both start at the posted quantity.
  ExecSql(QStringLiteral("INSERT INTO GoodsStockDetail (GoodsID, AddDate, StorageID, Amount, RetainAmount, Price, "
                         "StockBillID, StockType) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          {goodsId, DateToDb(Clock::Today()), storageId, amount, amount, price, -initId, int(lstInitialStock)});
  AnnounceChange(ChangeKind::Stock);
}

void TStockDocuments::PostStockInit(qint64 initId) {
  Run(QStringLiteral("更新失败!"), [&] {
    QSqlQuery record = ReadRowOrFail(
        QStringLiteral("SELECT IsImport, GoodsID, StorageID, Amount, Price FROM StockInit WHERE InitID = ?"), {initId},
        StockInitKind().header.missingMessage);
    // A record already posted is refused before anything is written.
    if (IsOne(record.value(0))) throw VarloError(QStringLiteral("该记录已经更新到库存,不能重复更新!"));
    // A record without goods or room is refused; a null quantity or price is taken as 0 below.
    if (record.value(1).isNull() || record.value(2).isNull())
      throw VarloError(QStringLiteral("该记录没有商品或库房,不能更新到库存!"));
    const qint64 goodsId = record.value(1).toLongLong();
    const qint64 storageId = record.value(2).toLongLong();
    const double amount = ToDouble(record.value(3));
    const double price = ToDouble(record.value(4));
    // The read is finished before the writes that follow.
    record.finish();
    // The stock row and the lot first; the record counts as posted only together with them.
    PostInitToStock(goodsId, storageId, initId, amount, price);
    ExecSql(QStringLiteral("UPDATE StockInit SET IsImport = 1 WHERE InitID = ?"), {initId});
  });
}

void TStockDocuments::CancelStockInit(qint64 initId) {
  Run(QStringLiteral("取消更新失败!"), [&] {
    // Only user one may take a record back; the refusal raises inside the transaction.
    RequireUserOne(QStringLiteral("您没有取消更新的权限!"));
    QSqlQuery record = ReadRowOrFail(QStringLiteral("SELECT GoodsID, StorageID FROM StockInit WHERE InitID = ?"),
                                     {initId}, StockInitKind().header.missingMessage);
    const QVariant goodsId = record.value(0);
    const QVariant storageId = record.value(1);
    record.finish();
    // A transfer lot made from the record's lot would vanish under a transfer still executed.
    if (ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM GoodsStockDetail WHERE StockBillID = ? AND MoveID IS NOT NULL)"),
                  {-initId})
            .toInt() != 0)
      throw VarloError(QStringLiteral("该记录的库存已被调拨,不能取消更新!"));
    // Pairs are read from the record's lots before those lots are deleted.
    std::vector<TGoodsRoom> pairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail WHERE StockBillID = ?"), {-initId});
    // The record's own goods and room are added, so its room is rebuilt even when no lot is left.
    if (!goodsId.isNull() && !storageId.isNull()) pairs.emplace_back(goodsId.toLongLong(), storageId.toLongLong());
    // Deleting the lots, clearing the flag and rebuilding all happen in the one transaction that
    // Run opened.
    ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE StockBillID = ?"), {-initId});
    ExecSql(QStringLiteral("UPDATE StockInit SET IsImport = 0 WHERE InitID = ?"), {initId});
    Rebuild(engine_, std::move(pairs));
  });
}

void TStockDocuments::DeleteStockInit(qint64 initId) {
  Run(QStringLiteral("删除失败!"), [&] { DeleteDocument(StockInitKind(), initId, QStringLiteral("已更新记录,不能删除!")); });
}

// Dispatches through the member pointer the kind names; all three kinds set post.
void TStockDocuments::Post(TStockDocumentType type, qint64 id) { (this->*StockDocumentKindOf(type).post)(id); }

void TStockDocuments::TakeBack(TStockDocumentType type, qint64 id) {
  const TStockDocumentKind& kind = StockDocumentKindOf(type);
  // The count sets no takeBack member, so taking one back raises std::logic_error instead of
  // calling through a null pointer.
  if (!kind.takeBack) throw std::logic_error("this document is not taken back");
  (this->*kind.takeBack)(id);
}

// Each kind's delete refuses a posted document itself, through DeleteDocument.
void TStockDocuments::Delete(TStockDocumentType type, qint64 id) { (this->*StockDocumentKindOf(type).remove)(id); }
