/*
 * Starts and saves goods rows on top of EditRecord: a fixed column list for GoodsInfo, one table
 * description shared by every record, and three ways to begin a record (the stored row, the
 * presets for adding, a copy of a stored row). Save hands the work to EditRecord::Save and
 * announces a goods change only when that reports a write.
 */
#include "core/masterdata/GoodsRecord.h"

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Storage.h"

// Built once by the static lambda on first use: 32 named columns, then CustomField1 to
// CustomField10, then IsScoreGood and IsWarn, 44 in all, with GoodsID at position 0.
const QStringList& TGoodsRecord::Columns() {
  static const QStringList columns = [] {
    QStringList list{"GoodsID",      "GoodsName",     "GoodCode",        "GoodsTypeID", "ProviderID",  "GoodsUnitID",
                     "Spec",         "Model",         "Color",           "ProducingArea", "ProduceDate", "KeepQualityTerm",
                     "StockPrice",   "Brand",         "SalePrice",       "Manufacturer", "Remark",      "IsValid",
                     "SalePrice1",   "SalePrice2",    "SalePrice3",      "SalePrice4",  "SalePrice5",  "AddDate",
                     "BarCode",      "UnitPrice",     "LowerStorage",    "TopStorage",  "PY",          "HasSubUnit",
                     "SubUnitID",    "SubUnitRate"};
    for (int i = 1; i <= 10; ++i) list.append(QStringLiteral("CustomField%1").arg(i));
    list << QStringLiteral("IsScoreGood") << QStringLiteral("IsWarn");
    return list;
  }();
  return columns;
}

const EditTable& TGoodsRecord::Table() {
  // Columns().mid(1) leaves out GoodsID, which is passed separately as the key, so the column list
  // holds the other 43. The eight price columns form the fourth argument.
  static const EditTable table{QStringLiteral("GoodsInfo"), QStringLiteral("GoodsID"), Columns().mid(1),
                               {QStringLiteral("StockPrice"), QStringLiteral("SalePrice"), QStringLiteral("SalePrice1"),
                                QStringLiteral("SalePrice2"), QStringLiteral("SalePrice3"), QStringLiteral("SalePrice4"),
                                QStringLiteral("SalePrice5"), QStringLiteral("UnitPrice")},
                               QStringLiteral("该商品不存在!")};
  return table;
}

TGoodsRecord::TGoodsRecord() : EditRecord(Table()) {}

TGoodsRecord TGoodsRecord::Load(int goodsId) {
  TGoodsRecord record;
  // The call is qualified because the static TGoodsRecord::Load(int) hides the base member. An
  // unqualified record.Load(goodsId) would call this static function again and recurse without
  // end.
  record.EditRecord::Load(goodsId);
  return record;
}

TGoodsRecord TGoodsRecord::ForAdd(int goodsTypeId) {
  TGoodsRecord record;
  record.SetValue(QStringLiteral("GoodsTypeID"), goodsTypeId);
  record.SetValue(QStringLiteral("IsValid"), 1);
  record.SetValue(QStringLiteral("AddDate"), DateTimeToDb(Clock::Now()));
  record.SetValue(QStringLiteral("HasSubUnit"), 0);
  record.SetValue(QStringLiteral("IsScoreGood"), 1);
  record.SetValue(QStringLiteral("IsWarn"), 1);
  return record;
}

TGoodsRecord TGoodsRecord::CopyOf(int goodsId) {
  // Load raises when the goods is missing, so MakeNew is only reached with a stored row. AddDate
  // comes from the original and is not reset to now.
  TGoodsRecord copy = Load(goodsId);
  copy.MakeNew();
  return copy;
}

bool TGoodsRecord::Save() {
  const bool written = EditRecord::Save();
  // A save that wrote nothing sends no notice.
  if (written) AnnounceChange(ChangeKind::Goods);
  return written;
}
