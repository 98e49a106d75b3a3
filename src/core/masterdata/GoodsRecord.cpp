#include "core/masterdata/GoodsRecord.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Clock.h"
#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"

namespace {

bool IsCurrencyColumn(const QString& column) {
  static const QSet<QString> currency{"stockprice", "saleprice",  "saleprice1", "saleprice2", "saleprice3",
                                      "saleprice4", "saleprice5", "unitprice"};
  return currency.contains(column.toLower());
}

// The value as stored: currency rounded, dates and date-times in their stored text.
QVariant ToDb(const QString& column, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QVariant();
  switch (value.typeId()) {
    case QMetaType::QDate: return DateToDb(value.toDate());
    case QMetaType::QDateTime: return DateTimeToDb(value.toDateTime());
    default: break;
  }
  if (IsCurrencyColumn(column)) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok) return RoundCurrency(number);
  }
  return value;
}

}  // namespace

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

int TGoodsRecord::ColumnIndex(const QString& column) {
  static const QHash<QString, int> index = [] {
    QHash<QString, int> map;
    for (int i = 0; i < Columns().size(); ++i) map.insert(Columns()[i].toLower(), i);
    return map;
  }();
  return index.value(column.toLower(), -1);
}

QVariant TGoodsRecord::Value(const QString& column) const {
  const int at = ColumnIndex(column);
  if (at == 0) return goodsId_ > 0 ? QVariant(goodsId_) : QVariant();
  return at < 0 ? QVariant() : values_.value(at);
}

bool TGoodsRecord::SetValue(const QString& column, const QVariant& value) {
  const int at = ColumnIndex(column);
  if (at <= 0) return false;
  values_.insert(at, value);
  return true;
}

TGoodsRecord TGoodsRecord::Load(int goodsId) {
  QSqlQuery query = ExecSql(QStringLiteral("SELECT * FROM GoodsInfo WHERE GoodsID = ?"), {goodsId});
  if (!query.next()) throw VarloError(QStringLiteral("该商品不存在!"));
  TGoodsRecord record;
  record.goodsId_ = goodsId;
  const QSqlRecord fields = query.record();
  for (int i = 0; i < fields.count(); ++i) {
    const int at = ColumnIndex(fields.fieldName(i));
    if (at > 0 && !query.isNull(i)) record.values_.insert(at, query.value(i));
  }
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
  TGoodsRecord copy = Load(goodsId);
  copy.goodsId_ = 0;
  return copy;
}

void TGoodsRecord::Save() {
  // Only the columns the table has are written.
  const QSqlRecord table = MainDatabase().record(QStringLiteral("GoodsInfo"));
  QStringList names;
  QVariantList values;
  for (int at = 1; at < Columns().size(); ++at) {
    const QString& column = Columns()[at];
    if (table.indexOf(column) < 0) continue;
    names.append(column);
    values.append(ToDb(column, values_.value(at)));
  }
  if (IsNew()) {
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks.append(QStringLiteral("?"));
    QSqlQuery insert = ExecSql(QStringLiteral("INSERT INTO GoodsInfo (") + names.join(QLatin1Char(',')) +
                                   QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                               values);
    goodsId_ = insert.lastInsertId().toInt();
  } else {
    QStringList sets;
    for (const QString& name : names) sets.append(name + QStringLiteral(" = ?"));
    values.append(goodsId_);
    ExecSql(QStringLiteral("UPDATE GoodsInfo SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE GoodsID = ?"),
            values);
  }
  AnnounceChange(ChangeKind::Goods);
}
