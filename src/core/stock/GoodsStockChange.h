#pragma once
// The in/out history of one goods: every posted movement read from the documents themselves
// (imported initial stock, posted stock-in and stock-out bills, executed transfers, applied counts),
// in date order with a running balance. Over all rooms (storageId 0) or one room.

#include <QDate>
#include <QString>
#include <vector>

struct TStockChangeEntry {
  QDate changeDate;
  QString typeName;
  double stockIn = 0;   // set when changeType is 1
  double stockOut = 0;  // set when changeType is 2
  int changeType = 1;   // 1 into stock, 2 out of stock
  QString remark;
  qint64 storageId = 0;
  QString storageName;
  QString deliverAddress;
  QString customerName;  // the partner, or the department of department bills
  QString paperCode;
  double retainAmount = 0;  // the balance after the row
};

// The rows ordered by (day, the kind's rank within a day, order read): initial stock, stock-in
// bills, transfers in and stock-out bills, transfers out, counts. Five bound statements.
std::vector<TStockChangeEntry> BuildChangeList(qint64 storageId, qint64 goodsId);

// The status bar: "查看仓库:" + room + ",商品名称:" + name, or "商品名称:" + name over all rooms.
QString StockChangeStatusText(qint64 storageId, const QString& goodsName);
