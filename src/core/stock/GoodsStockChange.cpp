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

}  // namespace

std::vector<TStockChangeEntry> BuildChangeList(qint64 storageId, qint64 goodsId) {
  std::vector<Collected> rows;
  rows.reserve(1024);  // a busy goods has thousands: growing from empty moves every entry a dozen times
  int order = 0;
  const bool oneRoom = storageId > 0;
  auto add = [&](TStockChangeEntry entry, int rank) { rows.push_back({std::move(entry), rank, order++}); };
  auto run = [&](QString sql, const QString& roomCondition, QVariantList values) {
    if (oneRoom) {
      sql += roomCondition;
      values << storageId;
      if (roomCondition.count(QLatin1Char('?')) > 1) values << storageId;
    }
    return ExecSql(sql, values);
  };

  // 1. Imported initial stock.
  {
    QSqlQuery q = run(QStringLiteral("SELECT StorageID, Amount, InitDate, Remark FROM StockInit "
                                     "WHERE IsImport = 1 AND Amount <> 0 AND GoodsID = ?"),
                      QStringLiteral(" AND StorageID = ?"), {goodsId});
    while (q.next()) {
      TStockChangeEntry e;
      e.changeDate = DbToDate(q.value(2));
      e.typeName = QStringLiteral("初始化入库");
      e.changeType = 1;
      e.stockIn = q.value(1).toDouble();
      e.storageId = q.value(0).toLongLong();
      e.remark = Text(q, 3);
      add(std::move(e), InitRank);
    }
  }
  // 2. Lines of posted stock-in bills.
  {
    QSqlQuery q = run(QStringLiteral("SELECT A.PaperCode, B.Amount, A.StockDate, B.Remark, B.StorageID, T.StockTypeName, ") +
                          Counterpart(TBillSide::StockIn) +
                          QStringLiteral(" FROM StockBill A INNER JOIN StockDetail B ON A.StockBillID = B.StockBillID "
                                         "LEFT JOIN StockType T ON A.StockTypeID = T.StockTypeID "
                                         "LEFT JOIN CustomerInfo C ON A.ProviderID = C.CustomerID "
                                         "LEFT JOIN DeptInfo D ON A.ProviderID = D.DeptID "
                                         "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = ?"),
                      QStringLiteral(" AND B.StorageID = ?"), {goodsId});
    while (q.next()) {
      TStockChangeEntry e;
      e.paperCode = Text(q, 0);
      e.stockIn = q.value(1).toDouble();
      e.changeDate = DbToDate(q.value(2));
      e.remark = Text(q, 3);
      e.storageId = q.value(4).toLongLong();
      e.typeName = Text(q, 5);
      e.customerName = Text(q, 6);
      e.changeType = 1;
      add(std::move(e), StockInRank);
    }
  }
  // 3. Executed transfers: the sending entry, then the receiving entry, each when it touches the room.
  {
    QSqlQuery q = run(QStringLiteral("SELECT A.PaperCode, B.MoveAmount, A.MoveDate, B.Remark, A.SourceStorageID, "
                                     "A.DestStorageID FROM GoodsMove A INNER JOIN GoodsMoveDetail B ON A.MoveID = B.MoveID "
                                     "WHERE A.IsExec = 1 AND B.MoveAmount <> 0 AND B.GoodsID = ?"),
                      QStringLiteral(" AND (A.SourceStorageID = ? OR A.DestStorageID = ?)"), {goodsId});
    while (q.next()) {
      TStockChangeEntry e;
      e.paperCode = Text(q, 0);
      e.changeDate = DbToDate(q.value(2));
      e.remark = Text(q, 3);
      const qint64 source = q.value(4).toLongLong();
      const qint64 dest = q.value(5).toLongLong();
      const double amount = q.value(1).toDouble();
      if (!oneRoom || storageId == source) {
        TStockChangeEntry out = e;
        out.typeName = QStringLiteral("调拨出库");
        out.changeType = 2;
        out.stockOut = amount;
        out.storageId = source;
        add(std::move(out), MoveOutRank);
      }
      if (!oneRoom || storageId == dest) {
        e.typeName = QStringLiteral("调拨入库");
        e.changeType = 1;
        e.stockIn = amount;
        e.storageId = dest;
        add(std::move(e), MoveInOrStockOutRank);
      }
    }
  }
  // 4. Lines of posted stock-out bills.
  {
    QSqlQuery q = run(QStringLiteral("SELECT A.PaperCode, B.Amount, A.ShipmentDate, A.DeliverAddress, B.Remark, "
                                     "B.StorageID, T.ShipmentTypeName, ") +
                          Counterpart(TBillSide::StockOut) +
                          QStringLiteral(" FROM ShipmentBill A INNER JOIN ShipmentDetail B ON A.ShipmentBillID = B.ShipmentBillID "
                                         "LEFT JOIN ShipmentType T ON A.ShipmentTypeID = T.ShipmentTypeID "
                                         "LEFT JOIN CustomerInfo C ON A.CustomerID = C.CustomerID "
                                         "LEFT JOIN DeptInfo D ON A.CustomerID = D.DeptID "
                                         "WHERE A.IsSent = 1 AND B.Amount <> 0 AND B.GoodsID = ?"),
                      QStringLiteral(" AND B.StorageID = ?"), {goodsId});
    while (q.next()) {
      TStockChangeEntry e;
      e.paperCode = Text(q, 0);
      e.stockOut = q.value(1).toDouble();
      e.changeDate = DbToDate(q.value(2));
      e.deliverAddress = Text(q, 3);
      e.remark = Text(q, 4);
      e.storageId = q.value(5).toLongLong();
      e.typeName = Text(q, 6);
      e.customerName = Text(q, 7);
      e.changeType = 2;
      add(std::move(e), MoveInOrStockOutRank);
    }
  }
  // 5. Lines of applied counts: counted minus book quantity, negative for a loss.
  {
    QSqlQuery q = run(QStringLiteral("SELECT A.PaperCode, B.CheckAmount - B.Amount, A.CheckDate, B.Remark, B.StorageID "
                                     "FROM StockCheck A INNER JOIN StockCheckDetail B ON A.CheckID = B.CheckID "
                                     "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0 AND B.GoodsID = ?"),
                      QStringLiteral(" AND B.StorageID = ?"), {goodsId});
    while (q.next()) {
      TStockChangeEntry e;
      e.paperCode = Text(q, 0);
      e.stockIn = q.value(1).toDouble();
      e.changeDate = DbToDate(q.value(2));
      e.remark = Text(q, 3);
      e.storageId = q.value(4).toLongLong();
      e.typeName = QStringLiteral("仓库盘点");
      e.changeType = 1;
      add(std::move(e), CountRank);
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
