/*
 * Builds the records of the quick-add goods dialog: a blank goods of a chosen type, or a copy of a
 * stored goods read column by column from GoodsInfo, plus the name check made before either is
 * saved. Both builders finish the same way, setting GoodsTypeID, IsValid 1 and AddDate from
 * Clock::Now().
 */
#include "core/masterdata/QuickAddGoods.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Clock.h"
#include "core/base/Storage.h"
#include "core/masterdata/GoodsEditorData.h"

const QStringList& QuickGoodsColumns() {
  static const QStringList columns{
      "GoodsID",      "GoodsName",  "GoodCode",   "GoodsTypeID", "ProviderID",   "GoodsUnitID",  "Spec",
      "Model",        "Color",      "ProduceDate", "KeepQualityTerm", "StockPrice", "SalePrice", "Manufacturer",
      "Remark",       "IsValid",    "SalePrice1", "SalePrice2",  "SalePrice3",   "SalePrice4",   "SalePrice5",
      "ProducingArea", "Brand",     "AddDate",    "BarCode",     "UnitPrice",    "LowerStorage", "TopStorage",
      "PY"};
  return columns;
}

TGoodsRecord NewQuickGoods(int goodsTypeId) {
  TGoodsRecord record;
  record.SetValue(QStringLiteral("GoodsTypeID"), goodsTypeId);
  record.SetValue(QStringLiteral("IsValid"), 1);
  record.SetValue(QStringLiteral("AddDate"), DateTimeToDb(Clock::Now()));
  return record;
}

TGoodsRecord QuickCopyOf(int goodsId) {
  // Every quick column but the first (GoodsID), so the copy gets no key of its own; the SELECT
  // lists them in this order, which makes query index i match copied[i].
  QStringList copied = QuickGoodsColumns().mid(1);
  QSqlQuery query = ExecSql(QStringLiteral("SELECT ") + copied.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM GoodsInfo WHERE GoodsID = ?"),
                            {goodsId});
  // Stays 0 when the source row is missing, and 0 then becomes the copy's type.
  int typeId = 0;
  TGoodsRecord record;
  if (query.next()) {
    for (int i = 0; i < copied.size(); ++i)
      if (!query.isNull(i)) record.SetValue(copied[i], query.value(i));
    typeId = query.value(copied.indexOf(QStringLiteral("GoodsTypeID"))).toInt();
  }
  record.SetValue(QStringLiteral("GoodsTypeID"), typeId);
  record.SetValue(QStringLiteral("IsValid"), 1);
  record.SetValue(QStringLiteral("AddDate"), DateTimeToDb(Clock::Now()));
  return record;
}

void CheckQuickGoods(const TGoodsRecord& record) {
  // Trimming first makes a name of blanks only count as missing.
  if (record.Value(QStringLiteral("GoodsName")).toString().trimmed().isEmpty())
    throw Refusal(QString::fromUtf8(GoodsNameRequiredMessage));
}
