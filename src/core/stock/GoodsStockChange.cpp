#include "core/stock/GoodsStockChange.h"

#include <QSqlQuery>
#include <QHash>
#include <QVariant>
#include <algorithm>

#include "core/base/BillKinds.h"
#include "core/base/Lookups.h"
#include "core/base/Storage.h"

namespace {

// Rank of a kind within one day.
enum Rank { InitRank = 0, StockInRank = 1, MoveInOrStockOutRank = 2, MoveOutRank = 3, CountRank = 4 };

struct Collected {
  TStockChangeEntry entry;
  int rank = 0;
  int order = 0;
};

// A bill of a department kind names a department; the others a partner.
QString Counterpart(TBillSide side) {
  const QString kind = side == TBillSide::StockIn ? QStringLiteral("A.StockTypeID") : QStringLiteral("A.ShipmentTypeID");
  return CounterpartNameSql(side, kind, QStringLiteral("D.DeptName"), QStringLiteral("C.CustomerName"));
}

QString Text(const QSqlQuery& q, int column) { return q.value(column).toString(); }

// Which way a source's rows move the stock.
enum class Direction { In, Out, Transfer };

// One kind of posted document the history reads. Every statement selects the same columns:
// 0 PaperCode, 1 quantity, 2 date, 3 remark, 4 room, 5 type name, 6 partner, 7 delivery address;
// a transfer's room is the sending one and its receiving room comes 8th.
struct ChangeSource {
  QString sql;            // for the goods (bound), over all rooms
  QString roomCondition;  // added for one room, each ? bound to the room
  Direction direction;
  int rank;               // within one day (a transfer's sending entry: MoveOutRank)
  QString typeName;       // the type shown when the statement names none
};

std::vector<ChangeSource> ChangeSources() {
  const QString oneRoom = QStringLiteral(" AND B.StorageID = ?");
  return {
      {QStringLiteral("SELECT NULL, Amount, InitDate, Remark, StorageID, NULL, NULL, NULL FROM StockInit "
                      "WHERE IsImport = 1 AND Amount <> 0 AND GoodsID = ?"),
       QStringLiteral(" AND StorageID = ?"), Direction::In, InitRank, QStringLiteral("初始化入库")},
      {QStringLiteral("SELECT A.PaperCode, B.Amount, A.StockDate, B.Remark, B.StorageID, T.StockTypeName, ") +
           Counterpart(TBillSide::StockIn) +
           QStringLiteral(", NULL FROM StockBill A INNER JOIN StockDetail B ON A.StockBillID = B.StockBillID "
                          "LEFT JOIN StockType T ON A.StockTypeID = T.StockTypeID "
                          "LEFT JOIN CustomerInfo C ON A.ProviderID = C.CustomerID "
                          "LEFT JOIN DeptInfo D ON A.ProviderID = D.DeptID "
                          "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = ?"),
       oneRoom, Direction::In, StockInRank, {}},
      // Executed transfers: the sending entry, then the receiving entry, each when it touches the room.
      {QStringLiteral("SELECT A.PaperCode, B.MoveAmount, A.MoveDate, B.Remark, A.SourceStorageID, NULL, NULL, NULL, "
                      "A.DestStorageID FROM GoodsMove A INNER JOIN GoodsMoveDetail B ON A.MoveID = B.MoveID "
                      "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID = ?"),
       QStringLiteral(" AND (A.SourceStorageID = ? OR A.DestStorageID = ?)"), Direction::Transfer, MoveInOrStockOutRank,
       {}},
      {QStringLiteral("SELECT A.PaperCode, B.Amount, A.ShipmentDate, B.Remark, B.StorageID, T.ShipmentTypeName, ") +
           Counterpart(TBillSide::StockOut) +
           QStringLiteral(", A.DeliverAddress FROM ShipmentBill A INNER JOIN ShipmentDetail B "
                          "ON A.ShipmentBillID = B.ShipmentBillID "
                          "LEFT JOIN ShipmentType T ON A.ShipmentTypeID = T.ShipmentTypeID "
                          "LEFT JOIN CustomerInfo C ON A.CustomerID = C.CustomerID "
                          "LEFT JOIN DeptInfo D ON A.CustomerID = D.DeptID "
                          "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = ?"),
       oneRoom, Direction::Out, MoveInOrStockOutRank, {}},
      // Applied counts: counted minus book quantity, negative for a loss.
      {QStringLiteral("SELECT A.PaperCode, B.CheckAmount - B.Amount, A.CheckDate, B.Remark, B.StorageID, NULL, NULL, "
                      "NULL FROM StockCheck A INNER JOIN StockCheckDetail B ON A.CheckID = B.CheckID "
                      "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 AND B.GoodsID = ?"),
       oneRoom, Direction::In, CountRank, QStringLiteral("仓库盘点")},
  };
}

}  // namespace

std::vector<TStockChangeEntry> BuildChangeList(qint64 storageId, qint64 goodsId) {
  std::vector<Collected> rows;
  rows.reserve(1024);  // a busy goods has thousands: growing from empty moves every entry a dozen times
  int order = 0;
  const bool oneRoom = storageId > 0;
  auto add = [&](TStockChangeEntry entry, qint64 room, Direction direction, double amount, int rank) {
    entry.storageId = room;
    entry.changeType = direction == Direction::Out ? 2 : 1;
    (direction == Direction::Out ? entry.stockOut : entry.stockIn) = amount;
    rows.push_back({std::move(entry), rank, order++});
  };

  for (const ChangeSource& source : ChangeSources()) {
    QString sql = source.sql;
    QVariantList values{goodsId};
    if (oneRoom) {
      sql += source.roomCondition;
      for (qsizetype i = source.roomCondition.count(QLatin1Char('?')); i > 0; --i) values << storageId;
    }
    QSqlQuery q = ExecSql(sql, values);
    while (q.next()) {
      TStockChangeEntry e;
      e.paperCode = Text(q, 0);
      e.changeDate = DbToDate(q.value(2));
      e.remark = Text(q, 3);
      e.typeName = source.typeName.isEmpty() ? Text(q, 5) : source.typeName;
      e.customerName = Text(q, 6);
      e.deliverAddress = Text(q, 7);
      const double amount = q.value(1).toDouble();
      const qint64 room = q.value(4).toLongLong();
      if (source.direction != Direction::Transfer) {
        add(std::move(e), room, source.direction, amount, source.rank);
        continue;
      }
      const qint64 dest = q.value(8).toLongLong();
      if (!oneRoom || storageId == room) {
        TStockChangeEntry out = e;
        out.typeName = QStringLiteral("调拨出库");
        add(std::move(out), room, Direction::Out, amount, MoveOutRank);
      }
      if (!oneRoom || storageId == dest) {
        e.typeName = QStringLiteral("调拨入库");
        add(std::move(e), dest, Direction::In, amount, source.rank);
      }
    }
  }

  std::stable_sort(rows.begin(), rows.end(), [](const Collected& a, const Collected& b) {
    if (a.entry.changeDate != b.entry.changeDate) return a.entry.changeDate < b.entry.changeDate;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.order < b.order;
  });

  // Room names in one read.
  QHash<qint64, QString> rooms;
  for (const KeyName& room : StorageRooms()) rooms.insert(room.key, room.name);
  std::vector<TStockChangeEntry> result;
  result.reserve(rows.size());
  double balance = 0;
  for (Collected& row : rows) {
    TStockChangeEntry& e = row.entry;
    balance += e.changeType == 1 ? e.stockIn : -e.stockOut;
    e.retainAmount = balance;
    e.storageName = rooms.value(e.storageId);
    result.push_back(std::move(e));
  }
  return result;
}

QString StockChangeStatusText(qint64 storageId, const QString& goodsName) {
  if (storageId > 0) {
    const QString room = ScalarSql(QStringLiteral("SELECT StorageName FROM StorageInfo WHERE StorageID = ?"), {storageId})
                             .toString();
    return QStringLiteral("查看仓库:") + room + QStringLiteral(",商品名称:") + goodsName;
  }
  return QStringLiteral("商品名称:") + goodsName;
}
