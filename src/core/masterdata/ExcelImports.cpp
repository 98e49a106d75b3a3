#include "core/masterdata/ExcelImports.h"

#include <QStringList>

#include "core/base/ChangeNotifier.h"
#include "core/base/Common.h"
#include "core/base/DirectQuery.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"

namespace {

using Kind = ImportFieldKind;

const TImportField* FieldByNumber(const QList<TImportField>& fields, int number) {
  for (const TImportField& field : fields)
    if (field.number == number) return &field;
  return nullptr;
}

}  // namespace

// ---- Partners ----

QList<TImportField> TPartnerImporter::Fields() const {
  // Widths are those of CustomerInfo's columns, in characters.
  return {
      {1, QStringLiteral("CustomerName"), QStringLiteral("名称"), Kind::Text, 120},
      {2, QStringLiteral("ContactMan"), QStringLiteral("联系人"), Kind::Text, 30},
      {3, QStringLiteral("ContactPhone"), QStringLiteral("联系电话"), Kind::Text, 30},
      {4, QStringLiteral("MobilePhone"), QStringLiteral("移动电话"), Kind::Text, 30},
      {5, QStringLiteral("FaxNum"), QStringLiteral("传真号码"), Kind::Text, 30},
      {6, QStringLiteral("Address"), QStringLiteral("地址"), Kind::Text, 200},
      {7, QStringLiteral("ZipCode"), QStringLiteral("邮编"), Kind::Text, 20},
      {8, QStringLiteral("Url"), QStringLiteral("主页"), Kind::Text, 120},
      {9, QStringLiteral("Email"), QStringLiteral("电子信箱"), Kind::Text, 120},
      {10, QStringLiteral("OICQ"), QStringLiteral("OICQ"), Kind::Text, 20},
      {11, QStringLiteral("MSN"), QStringLiteral("MSN"), Kind::Text, 120},
      {12, QStringLiteral("Remark"), QStringLiteral("备注"), Kind::Text, 255},
  };
}

void TPartnerImporter::BeginImport(const QVector<int>& mappedFields) {
  const QList<TImportField> fields = Fields();
  QStringList columns{QStringLiteral("CustomerKind"), QStringLiteral("GroupID")};
  mapped_.clear();
  for (int number : mappedFields) {
    if (const TImportField* field = FieldByNumber(fields, number)) {
      columns.append(field->name);  // from the fixed list above
      mapped_.append(number);
    }
  }
  insertSql_ = QStringLiteral("INSERT INTO CustomerInfo (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), Placeholders(columns.size()));
}

void TPartnerImporter::ImportRow(const TImportRow& row) {
  DirectQuery& insert = DirectQuery::Cached(insertSql_);
  int at = 0;
  insert.Bind(at++, kind_);
  insert.Bind(at++, groupId_);
  for (int number : mapped_) insert.Bind(at++, row.Value(number));  // an empty cell binds NULL
  insert.Exec();
}

void TPartnerImporter::EndImport(int imported) {
  if (imported > 0) AnnounceChange(ChangeKind::Partners);
}

// ---- Goods ----

QList<TImportField> TGoodsImporter::Fields() const {
  // Widths are those of GoodsInfo's columns (of GoodsUnit's and GoodsType's names for the two
  // looked-up fields), in characters.
  return {
      {GoodsName, QStringLiteral("GoodsName"), QStringLiteral("商品名称"), Kind::Text, 120},
      {GoodCode, QStringLiteral("GoodCode"), QStringLiteral("商品编码"), Kind::Text, 50},
      {Spec, QStringLiteral("Spec"), QStringLiteral("商品规格"), Kind::Text, 120},
      {Model, QStringLiteral("Model"), QStringLiteral("商品型号"), Kind::Text, 120},
      {ProducingArea, QStringLiteral("ProducingArea"), QStringLiteral("产地"), Kind::Text, 50},
      {Manufacturer, QStringLiteral("Manufacturer"), QStringLiteral("厂商"), Kind::Text, 120},
      {Brand, QStringLiteral("Brand"), QStringLiteral("品牌"), Kind::Text, 50},
      {UnitName, QStringLiteral("UnitName"), QStringLiteral("单位"), Kind::Custom, 50},
      {Color, QStringLiteral("Color"), QStringLiteral("颜色"), Kind::Text, 50},
      {UnitPrice, QStringLiteral("UnitPrice"), QStringLiteral("单价"), Kind::Custom, 0},
      {StockPrice, QStringLiteral("StockPrice"), QStringLiteral("参考进价"), Kind::Money, 0},
      {SalePrice, QStringLiteral("SalePrice"), QStringLiteral("预设售价"), Kind::Money, 0},
      {LowerStorage, QStringLiteral("LowerStorage"), QStringLiteral("最低库存"), Kind::Number, 0},
      {TopStorage, QStringLiteral("TopStorage"), QStringLiteral("最高库存"), Kind::Number, 0},
      {BarCode, QStringLiteral("BarCode"), QStringLiteral("条形码"), Kind::Text, 50},
      {GoodsTypeID, QStringLiteral("GoodsTypeID"), QStringLiteral("商品分类"), Kind::Custom, 120},
      {Remark, QStringLiteral("Remark"), QStringLiteral("备注"), Kind::Text, 255},
  };
}

namespace {

// The key the lookup finds for the name, else the key of the row the insert adds. An empty cell
// names the row of the empty name, not a missing one.
int FindOrInsert(const QString& findSql, const QString& insertSql, const QString& key, bool* inserted) {
  DirectQuery& find = DirectQuery::Cached(findSql);
  find.Bind(0, key);
  const bool found = find.Next();
  const int id = found ? static_cast<int>(find.Int(0)) : 0;
  find.Reset();
  *inserted = !found;
  if (found) return id;
  DirectQuery& insert = DirectQuery::Cached(insertSql);
  insert.Bind(0, key);
  insert.Exec();
  return static_cast<int>(insert.LastInsertId());
}

QString KeyOf(const QString& name) { return name.isNull() ? QStringLiteral("") : name; }

}  // namespace

void TGoodsImporter::BeginImport(const QVector<int>& mappedFields) {
  units_.clear();
  types_.clear();
  const QList<TImportField> fields = Fields();
  QStringList columns{QStringLiteral("GoodsTypeID"), QStringLiteral("IsValid")};
  mapped_.clear();
  for (int number : mappedFields) {
    const TImportField* field = FieldByNumber(fields, number);
    if (!field || number == GoodsTypeID) continue;
    columns.append(number == UnitName ? QStringLiteral("GoodsUnitID") : field->name);  // from the fixed list above
    mapped_.append(number);
  }
  insertSql_ = QStringLiteral("INSERT INTO GoodsInfo (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), Placeholders(columns.size()));
}

int TGoodsImporter::FindOrAddUnit(const QString& name) {
  const QString key = KeyOf(name);
  const auto known = units_.constFind(key);
  if (known != units_.constEnd()) return *known;
  bool inserted = false;
  const int id = FindOrInsert(QStringLiteral("SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = ? ORDER BY GoodsUnitID DESC LIMIT 1"),
                              QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"), key, &inserted);
  units_.insert(key, id);
  return id;
}

int TGoodsImporter::FindOrAddGoodsType(const QString& name) {
  // A blank cell names no type: the goods goes where one added in the goods window would, under
  // the type chosen there; a nameless type would be a blank node of the tree.
  if (name.trimmed().isEmpty()) return goodsTypeId_;
  const auto known = types_.constFind(name);
  if (known != types_.constEnd()) return *known;
  bool inserted = false;
  const int id = FindOrInsert(QStringLiteral("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ? ORDER BY GoodsTypeID LIMIT 1"),
                              QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES (?, 0)"), name, &inserted);
  if (inserted) {
    // As the tree's own add: a new type sorts by its key.
    DirectQuery::Cached(QStringLiteral("UPDATE GoodsType SET SortNum = ? WHERE GoodsTypeID = ?")).Bind(0, id).Bind(1, id).Exec();
    rowAddedType_ = true;
  }
  types_.insert(name, id);
  return id;
}

void TGoodsImporter::ImportRow(const TImportRow& row) {
  rowAddedType_ = false;
  const int typeId = row.Has(GoodsTypeID) ? FindOrAddGoodsType(row.Text(GoodsTypeID)) : goodsTypeId_;
  // The unit and type are found or made before the goods' statement is bound: they run statements
  // of their own.
  const int unitId = row.Has(UnitName) ? FindOrAddUnit(row.Text(UnitName)) : 0;
  DirectQuery& insert = DirectQuery::Cached(insertSql_);
  int at = 0;
  insert.Bind(at++, typeId);
  insert.Bind(at++, 1);
  for (int number : mapped_) {
    if (number == UnitName) {
      insert.Bind(at++, unitId);
    } else if (number == UnitPrice) {
      // A plain number, anything else 0.
      const QString text = row.Text(UnitPrice);
      insert.Bind(at++, RoundCurrency(SafeStrToFloat(text)));
    } else {
      insert.Bind(at++, row.Value(number));  // an empty cell binds NULL
    }
  }
  insert.Exec();
}

void TGoodsImporter::RowEnded(bool committed) {
  if (committed && rowAddedType_) typeAdded_ = true;
  rowAddedType_ = false;
  // The keys may be of rows just rolled back.
  if (!committed) {
    units_.clear();
    types_.clear();
  }
}

void TGoodsImporter::EndImport(int imported) {
  if (imported > 0) AnnounceChange(ChangeKind::Goods);
}
