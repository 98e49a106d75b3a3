// Upgrade steps for the stock tables: the initial-stock table, the transfer links of stock
// receipts, the receipt kind, the repairs of missing rooms, empty receipts and missing costs, the
// widening of key columns, the rebuilding of transfer receipts and the flat stock history.
// The recalculations themselves belong to the stock engine and reach the steps through
// UpgradeServices.

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <utility>
#include <vector>

#include "core/shell/UpgradeSteps.h"

namespace {

const TableDef StockInitTable{"StockInit",
                              {{"InitID", ColType::AutoKey},
                               {"InitDate", ColType::Date},
                               {"GoodsID", ColType::Integer},
                               {"ProviderCode", ColType::Text},
                               {"CheckBillNo", ColType::Text},
                               {"UnitID", ColType::Integer},
                               {"Amount", ColType::Real},
                               {"Price", ColType::Real},
                               {"Cost", ColType::Real},
                               {"StorageID", ColType::Integer},
                               {"UserID", ColType::Integer},
                               {"IsImport", ColType::Integer},
                               {"Remark", ColType::Text}},
                              {{"IX_StockInit_GoodsID_StorageID", "GoodsID, StorageID"}}};

// Nothing reads the history, so it carries no index.
const TableDef StockHistoryTable{"StockHistory",
                                 {{"ID", ColType::AutoKey},
                                  {"OperDate", ColType::Date},
                                  {"OperTypeID", ColType::Integer},
                                  {"PrikeyID", ColType::Integer},
                                  {"DetailID", ColType::Integer},
                                  {"GoodsID", ColType::Integer},
                                  {"StorageID", ColType::Integer},
                                  {"Amount", ColType::Real},
                                  {"CostPrice", ColType::Real},
                                  {"UnitPrice", ColType::Real},
                                  {"BatchNo", ColType::Text},
                                  {"AddDate", ColType::Date},
                                  {"UserID", ColType::Integer},
                                  {"Flag", ColType::Integer}},
                                 {}};

const QString WideningTitle = QStringLiteral("整型字段改为长整型");

// Gives rows of a table without a storage room one: the room of the goods' first stock receipt
// that names a room, else the first storage room (0 when there is none). The rooms are chosen
// from the state before the first row is changed. `table` comes from the fixed list of callers.
void RepairStorage(UpgradeContext& ctx, const char* table) {
  struct Row {
    qlonglong rowId;
    QVariant goodsId;
    bool storageNull;
  };
  std::vector<Row> rows;
  {
    QSqlQuery query = ctx.Exec(QStringLiteral("SELECT rowid, GoodsID, StorageID FROM %1 "
                                              "WHERE StorageID IS NULL OR StorageID = 0")
                                   .arg(QLatin1String(table)));
    while (query.next()) rows.push_back({query.value(0).toLongLong(), query.value(1), query.value(2).isNull()});
  }
  if (rows.empty()) return;

  const int firstRoom =
      ctx.Scalar(QStringLiteral("SELECT StorageID FROM StorageInfo ORDER BY rowid LIMIT 1")).toInt();
  QSqlQuery receiptRoom = ctx.Prepare(QStringLiteral(
      "SELECT StorageID FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID IS NOT NULL ORDER BY rowid LIMIT 1"));
  std::vector<std::pair<qlonglong, int>> changes;
  for (const Row& row : rows) {
    receiptRoom.bindValue(0, row.goodsId);
    ctx.Run(receiptRoom);
    int room = receiptRoom.next() ? receiptRoom.value(0).toInt() : 0;
    receiptRoom.finish();
    if (room == 0) room = firstRoom;
    // A room of 0 on a row that has 0 already changes nothing; an empty room becomes 0.
    if (room != 0 || row.storageNull) changes.emplace_back(row.rowId, room);
  }
  QSqlQuery update =
      ctx.Prepare(QStringLiteral("UPDATE %1 SET StorageID = ? WHERE rowid = ?").arg(QLatin1String(table)));
  for (const auto& [rowId, room] : changes) {
    update.bindValue(0, room);
    update.bindValue(1, rowId);
    ctx.Run(update);
    ctx.Pump();
  }
}

// Recomputes the stock of every goods-and-room pair of the query through the stock engine.
void RecalcStockPairs(UpgradeContext& ctx, const QString& pairsSql) {
  const UpgradeServices& services = ctx.Services();
  if (!services.recalcStockPairs && (!services.recalcStock || !services.rebuildRetainAmount)) return;
  std::vector<std::pair<int, int>> pairs;
  {
    QSqlQuery query = ctx.Exec(pairsSql);
    while (query.next()) pairs.emplace_back(query.value(0).toInt(), query.value(1).toInt());
  }
  if (services.recalcStockPairs) {
    services.recalcStockPairs(pairs, [&ctx] { ctx.Pump(); });
    return;
  }
  for (const auto& [goodsId, storageId] : pairs) {
    services.recalcStock(goodsId, storageId);
    services.rebuildRetainAmount(goodsId, storageId);
    ctx.Pump();
  }
}

}  // namespace

void Step01StockInit(UpgradeContext& ctx) { ctx.CreateTableIfMissing(StockInitTable); }

void Step03TransferLinks(UpgradeContext& ctx) {
  const QString lots = QStringLiteral("GoodsStockDetail");
  if (ctx.AddColumnIfMissing(lots, {"SubDetailID", ColType::Integer}))
    ctx.CreateIndex(lots, {"IX_GoodsStockDetail_SubDetailID", "SubDetailID"});
  if (ctx.AddColumnIfMissing(lots, {"MoveDetailID", ColType::Integer}))
    ctx.CreateIndex(lots, {"IX_GoodsStockDetail_MoveDetailID", "MoveDetailID"});
  if (ctx.AddColumnIfMissing(lots, {"MoveID", ColType::Integer}))
    ctx.CreateIndex(lots, {"IX_GoodsStockDetail_MoveID", "MoveID"});

  const QString moveLines = QStringLiteral("GoodsMoveDetail");
  if (ctx.ColumnExists(moveLines, QStringLiteral("StockBillID"))) return;
  ctx.AddMissingColumns(moveLines, {{"StockBillID", ColType::Integer},
                                    {"StockDate", ColType::Date},
                                    {"StockPrice", ColType::Real}});
  ctx.CreateIndex(moveLines, {"IX_GoodsMoveDetail_StockBillID", "StockBillID"});
}

void Step09ShipmentLineRooms(UpgradeContext& ctx) { RepairStorage(ctx, "ShipmentDetail"); }

void Step10EmptyReceipts(UpgradeContext& ctx) {
  // Of the empty lots without an origin only the idle ones go, those the rebuild deletes without
  // walking them: one that a count or transfer uses, or that a shortage or return ran through,
  // stays for the rebuild, since without it the costs of posted lines would come out otherwise.
  // Nothing is rebuilt here: a start changes no posted figure.
  const UpgradeServices& services = ctx.Services();
  if (services.idleLots) {
    std::vector<qint64> lots;
    {
      QSqlQuery query = ctx.Exec(QStringLiteral(
          "SELECT DetailID FROM GoodsStockDetail WHERE StockBillID = 0 AND Amount = 0 AND RetainAmount = 0"));
      while (query.next()) lots.push_back(query.value(0).toLongLong());
    }
    const std::vector<qint64> idle = lots.empty() ? std::vector<qint64>{} : services.idleLots(lots);
    if (!idle.empty()) {
      QJsonArray list;
      for (qint64 id : idle) list.append(id);
      ctx.Exec(QStringLiteral("DELETE FROM GoodsStockDetail WHERE DetailID IN (SELECT value FROM json_each(?))"),
               {QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    }
  }
  ctx.DeleteWhere(QStringLiteral("GoodsStockDetail"), QStringLiteral("GoodsID IS NULL"));
}

void Step11ReceiptKind(UpgradeContext& ctx) {
  const QString lots = QStringLiteral("GoodsStockDetail");
  if (ctx.ColumnExists(lots, QStringLiteral("StockType"))) return;
  // Every goods and room that holds receipts gets its stock row.
  ctx.Exec(QStringLiteral(
      "INSERT INTO GoodsStock (GoodsID, StorageID) "
      "SELECT P.GoodsID, P.StorageID FROM (SELECT GoodsID, StorageID FROM GoodsStockDetail "
      "GROUP BY GoodsID, StorageID) P WHERE NOT EXISTS (SELECT 1 FROM GoodsStock S "
      "WHERE S.GoodsID IS P.GoodsID AND S.StorageID IS P.StorageID)"));
  ctx.AddColumnIfMissing(lots, {"StockType", ColType::Integer});
  ctx.Exec(QStringLiteral("UPDATE GoodsStockDetail SET StockType = 1 WHERE StockBillID >= 0"));
  ctx.Exec(QStringLiteral("UPDATE GoodsStockDetail SET StockType = 2 WHERE StockBillID < 0"));
  RepairStorage(ctx, "GoodsStock");
  RepairStorage(ctx, "StockDetail");
  RepairStorage(ctx, "GoodsStockDetail");
  // Of a pair with several stock rows only the one with the lowest key stays (however many).
  ctx.Exec(QStringLiteral(
      "DELETE FROM GoodsStock WHERE GoodsStockID NOT IN (SELECT MIN(GoodsStockID) FROM GoodsStock "
      "GROUP BY GoodsID, StorageID)"));
  RecalcStockPairs(ctx, QStringLiteral("SELECT GoodsID, StorageID FROM GoodsStock GROUP BY GoodsID, StorageID"));
}

void Step13ShipmentLineCosts(UpgradeContext& ctx) {
  // The lines still without a cost, with the average receipt price of their goods and room
  // (NULL when the goods has no receipt there: such lines are visited again next time).
  std::vector<std::pair<qlonglong, double>> costs;
  {
    QSqlQuery query = ctx.Exec(QStringLiteral(
        "SELECT D.DetailID, (SELECT iif(SUM(G.Amount) = 0, 0, SUM(G.Amount * G.Price) / SUM(G.Amount)) "
        "FROM GoodsStockDetail G WHERE G.Amount <> 0 AND G.GoodsID = D.GoodsID AND G.StorageID = D.StorageID) "
        "FROM ShipmentDetail D WHERE D.StockPrice IS NULL"));
    while (query.next())
      if (!query.value(1).isNull()) costs.emplace_back(query.value(0).toLongLong(), query.value(1).toDouble());
  }
  QSqlQuery update = ctx.Prepare(QStringLiteral("UPDATE ShipmentDetail SET StockPrice = ? WHERE DetailID = ?"));
  for (const auto& [detailId, price] : costs) {
    update.bindValue(0, RoundCurrency(price));
    update.bindValue(1, detailId);
    ctx.Run(update);
    ctx.Pump();
  }
}

void Step20RoomsFromBills(UpgradeContext& ctx) {
  // A bill without a room lends none (and an unchanged room is not written again).
  ctx.UpdateWhere(QStringLiteral("GoodsStockDetail"),
                  QStringLiteral("StorageID = (SELECT B.StorageID FROM StockBill B "
                                 "WHERE B.StockBillID = GoodsStockDetail.StockBillID)"),
                  QStringLiteral("StorageID = 0 AND EXISTS (SELECT 1 FROM StockBill B "
                                 "WHERE B.StockBillID = GoodsStockDetail.StockBillID "
                                 "AND B.StorageID IS NOT NULL AND B.StorageID <> 0)"));
  ctx.UpdateWhere(QStringLiteral("StockDetail"),
                  QStringLiteral("StorageID = (SELECT B.StorageID FROM StockBill B "
                                 "WHERE B.StockBillID = StockDetail.StockBillID)"),
                  QStringLiteral("(StorageID = 0 OR StorageID IS NULL) AND EXISTS (SELECT 1 FROM StockBill B "
                                 "WHERE B.StockBillID = StockDetail.StockBillID AND B.StorageID IS NOT NULL "
                                 "AND B.StorageID IS NOT StockDetail.StorageID)"));
}

void Step21CostColumns(UpgradeContext& ctx) {
  const QString lines = QStringLiteral("ShipmentDetail");
  if (ctx.ColumnExists(lines, QStringLiteral("StockPrice2"))) return;
  ctx.AddMissingColumns(lines, {{"StockPrice2", ColType::Real},
                                {"StockPrice3", ColType::Real},
                                {"StockPrice4", ColType::Real},
                                {"StockPrice5", ColType::Real}});
  RecalcStockPairs(ctx,
                   QStringLiteral("SELECT GoodsID, StorageID FROM GoodsStockDetail GROUP BY GoodsID, StorageID"));
}

// SQLite keeps any integer in any integer column: the widenings need no statement, their codes
// are still logged.
void Step23WiderKeys(UpgradeContext& ctx) {
  ctx.RunOnce(QStringLiteral("2009091601"), WideningTitle, [] {});
  ctx.RunOnce(QStringLiteral("2009091105"), WideningTitle, [] {});
  ctx.RunOnce(QStringLiteral("20140515"), WideningTitle, [] {});
}

void Step25TransferReceipts(UpgradeContext& ctx) {
  const UpgradeServices& services = ctx.Services();
  // Without the stock engine the code stays unlogged, so the rebuild runs once it exists.
  if (!services.rebuildMoveInLots || !services.addMissingMoveInLots) return;
  ctx.RunOnce(QStringLiteral("2012121601"), WideningTitle, [&services] {
    services.rebuildMoveInLots();
    services.addMissingMoveInLots();
  });
}

void Step38StockHistory(UpgradeContext& ctx) {
  // Created and filled in the step's one transaction: a failure leaves no half-filled table.
  if (!ctx.CreateTableIfMissing(StockHistoryTable)) return;
  const QString insert = QStringLiteral(
      "INSERT INTO StockHistory (OperDate, OperTypeID, PrikeyID, DetailID, GoodsID, StorageID, Amount, UnitPrice, "
      "BatchNo, AddDate, UserID) ");
  // Posted initial stock, with the maker of the record (nobody is signed in while upgrading).
  ctx.Exec(insert + QStringLiteral(
      "SELECT InitDate, 1, InitID, 0, GoodsID, StorageID, Amount, Price, '', InitDate, UserID FROM StockInit "
      "WHERE IsImport = 1 ORDER BY InitID"));
  ctx.Exec(insert + QStringLiteral(
      "SELECT A.StockDate, 10 + A.StockTypeID, B.StockBillID, B.DetailID, B.GoodsID, B.StorageID, B.Amount, "
      "B.UnitPrice, B.BatchNo, A.AddDate, A.UserID FROM StockBill A INNER JOIN StockDetail B "
      "ON A.StockBillID = B.StockBillID WHERE A.IsSent = 1 ORDER BY B.DetailID"));
  const QString lineBatch = ctx.ColumnExists(QStringLiteral("ShipmentDetail"), QStringLiteral("BatchNo"))
                                ? QStringLiteral("B.BatchNo")
                                : QStringLiteral("''");
  ctx.Exec(insert + QStringLiteral(
      "SELECT A.ShipmentDate, 20 + A.ShipmentTypeID, B.ShipmentBillID, B.DetailID, B.GoodsID, B.StorageID, B.Amount, "
      "B.UnitPrice, %1, A.AddDate, A.UserID FROM ShipmentBill A INNER JOIN ShipmentDetail B "
      "ON A.ShipmentBillID = B.ShipmentBillID WHERE A.IsSent = 1 ORDER BY B.DetailID").arg(lineBatch));
  ctx.Exec(insert + QStringLiteral(
      "SELECT A.CheckDate, 51, A.CheckID, B.DetailID, B.GoodsID, B.StorageID, B.CheckAmount - B.Amount, B.Price, '', "
      "A.CheckDate, A.UserID FROM StockCheck A INNER JOIN StockCheckDetail B ON A.CheckID = B.CheckID "
      "WHERE A.IsUpdate = 1 ORDER BY B.CheckDetailID"));
  // Each transfer line twice: into the destination room, then out of the source room.
  ctx.Exec(insert + QStringLiteral(
      "SELECT A.MoveDate, T.OperType, A.MoveID, B.MoveDetailID, B.GoodsID, "
      "iif(T.OperType = 61, A.DestStorageID, A.SourceStorageID), B.MoveAmount, B.Price, '', A.MoveDate, A.UserID "
      "FROM GoodsMove A INNER JOIN GoodsMoveDetail B ON A.MoveID = B.MoveID "
      "CROSS JOIN (SELECT 61 AS OperType UNION ALL SELECT 62) T WHERE A.IsExec = 1 ORDER BY B.MoveDetailID, T.OperType"));
}

void Step43LookupIndexes(UpgradeContext& ctx) {
  // Account sets made before these indexes existed get them; IF NOT EXISTS makes this free on
  // every later connect. The open lots serve every stock-out line's walk; the makers fill the
  // goods editor's list.
  ctx.CreateIndex(QStringLiteral("GoodsStockDetail"),
                  {"IX_GoodsStockDetail_Open", "GoodsID, StorageID, AddDate", "RetainAmount <> 0"});
  ctx.CreateIndex(QStringLiteral("GoodsInfo"), {"IX_GoodsInfo_Manufacturer", "Manufacturer"});
  // Whether a unit is in use before it may be deleted.
  ctx.CreateIndex(QStringLiteral("GoodsInfo"), {"IX_GoodsInfo_GoodsUnitID", "GoodsUnitID"});
  ctx.CreateIndex(QStringLiteral("GoodsInfo"), {"IX_GoodsInfo_SubUnitID", "SubUnitID"});
}

void Step44RoundStockQuantities(UpgradeContext& ctx) {
  // Quantities were once stored unrounded, so binary dust (-2.8e-17) kept used-up lots open.
  ctx.RunOnce(QStringLiteral("StockQuantities4"), QStringLiteral("库存数量保留四位小数"), [&ctx] {
    ctx.Exec(QStringLiteral("UPDATE GoodsStockDetail SET RetainAmount = ROUND(RetainAmount, 4) "
                            "WHERE RetainAmount <> ROUND(RetainAmount, 4)"));
    ctx.Exec(QStringLiteral("UPDATE GoodsStock SET Amount = ROUND(Amount, 4) WHERE Amount <> ROUND(Amount, 4)"));
  });
}
