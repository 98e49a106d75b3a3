#pragma once
// Small reads that many windows and engines share, each in one place: the storage rooms, the
// departments, the partners of a kind, the stored kind names of bills, a user's name and the texts of a goods.
// Each is one bound statement and raises DbError on failure.

#include <QList>
#include <QString>
#include <QVariant>

#include "core/base/BillKinds.h"

// A row's key with its name, as a box or a pick list offers it.
struct KeyName {
  qint64 key = 0;
  QString name;
};

// Every storage room (StorageInfo), ordered by key.
QList<KeyName> StorageRooms();

// Every department (DeptInfo), ordered by key.
QList<KeyName> Departments();

// Every partner (CustomerInfo) of a CustomerKind (1 providers, 2 customers, 3 related companies),
// ordered by key.
QList<KeyName> PartnersOfKind(int customerKind);

// The kind names stored for the bills of a side (StockType, ShipmentType), ordered by key.
QList<KeyName> BillKindRows(TBillSide side);

// The header room "多个仓库" of a stock-in bill or a count whose lines each name their own room.
inline constexpr int SeveralRoomsKey = -99;
inline constexpr const char* SeveralRoomsName = "多个仓库";

// The user's name (UserInfo); empty for an empty key and for a user that is gone.
QString UserNameOf(const QVariant& userId);

// The texts of one goods (GoodsInfo) that the goods boxes of the editors show.
struct GoodsTexts {
  bool found = false;  // false: no goods with the key
  QString name;        // GoodsName
  QString code;        // GoodCode
  QString spec;        // Spec
  QString model;       // Model
};
GoodsTexts GoodsTextsOf(qint64 goodsId);
