#include "core/masterdata/ExcelImports.h"

#include <QStringList>

#include "core/base/ChangeNotifier.h"
#include "core/base/Common.h"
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
  insert_ = PrepareQuery(QStringLiteral("INSERT INTO CustomerInfo (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), Placeholders(columns.size())));
}

void TPartnerImporter::ImportRow(const TImportRow& row) {
  int at = 0;
  insert_.bindValue(at++, kind_);
  insert_.bindValue(at++, groupId_);
  for (int number : mapped_) insert_.bindValue(at++, row.Value(number).isNull() ? QVariant(QMetaType(QMetaType::QString)) : row.Value(number));
  ExecQuery(insert_);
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

void TGoodsImporter::Prepare() {
  findUnit_ = PrepareQuery(QStringLiteral("SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = ? ORDER BY GoodsUnitID DESC LIMIT 1"));
  addUnit_ = PrepareQuery(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"));
  findType_ = PrepareQuery(QStringLiteral("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ? ORDER BY GoodsTypeID LIMIT 1"));
  addType_ = PrepareQuery(QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES (?, 0)"));
  sortType_ = PrepareQuery(QStringLiteral("UPDATE GoodsType SET SortNum = ? WHERE GoodsTypeID = ?"));
}

void TGoodsImporter::BeginImport(const QVector<int>& mappedFields) {
  Prepare();
  const QList<TImportField> fields = Fields();
  QStringList columns{QStringLiteral("GoodsTypeID"), QStringLiteral("IsValid")};
  mapped_.clear();
  for (int number : mappedFields) {
    const TImportField* field = FieldByNumber(fields, number);
    if (!field || number == GoodsTypeID) continue;
    columns.append(number == UnitName ? QStringLiteral("GoodsUnitID") : field->name);  // from the fixed list above
    mapped_.append(number);
  }
  insert_ = PrepareQuery(QStringLiteral("INSERT INTO GoodsInfo (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), Placeholders(columns.size())));
}

namespace {

// The key the lookup finds for the name, else the key of the row the insert adds. An empty cell
// names the row of the empty name, not a missing one.
int FindOrInsert(QSqlQuery& find, QSqlQuery& insert, const QString& name, bool* inserted) {
  const QString key = name.isNull() ? QStringLiteral("") : name;
  find.bindValue(0, key);
  ExecQuery(find);
  const bool found = find.next();
  const int id = found ? find.value(0).toInt() : 0;
  find.finish();
  *inserted = !found;
  if (found) return id;
  insert.bindValue(0, key);
  ExecQuery(insert);
  return insert.lastInsertId().toInt();
}

}  // namespace

int TGoodsImporter::FindOrAddUnit(const QString& name) {
  if (findUnit_.lastQuery().isEmpty()) Prepare();
  bool inserted = false;
  return FindOrInsert(findUnit_, addUnit_, name, &inserted);
}

int TGoodsImporter::FindOrAddGoodsType(const QString& name) {
  // A blank cell names no type: the goods goes where one added in the goods window would, under
  // the type chosen there; a nameless type would be a blank node of the tree.
  if (name.trimmed().isEmpty()) return goodsTypeId_;
  if (findType_.lastQuery().isEmpty()) Prepare();
  bool inserted = false;
  const int id = FindOrInsert(findType_, addType_, name, &inserted);
  if (inserted) {
    // As the tree's own add: a new type sorts by its key.
    sortType_.bindValue(0, id);
    sortType_.bindValue(1, id);
    ExecQuery(sortType_);
    rowAddedType_ = true;
  }
  return id;
}

void TGoodsImporter::ImportRow(const TImportRow& row) {
  rowAddedType_ = false;
  const int typeId = row.Has(GoodsTypeID) ? FindOrAddGoodsType(row.Text(GoodsTypeID)) : goodsTypeId_;
  int at = 0;
  insert_.bindValue(at++, typeId);
  insert_.bindValue(at++, 1);
  for (int number : mapped_) {
    QVariant value;
    if (number == UnitName) {
      value = FindOrAddUnit(row.Text(UnitName));
    } else if (number == UnitPrice) {
      // A plain number, anything else 0.
      const QString text = row.Text(UnitPrice);
      value = IsNumberText(text) ? RoundCurrency(text.toDouble()) : 0.0;
    } else {
      value = row.Value(number);
      if (value.isNull()) value = QVariant(QMetaType(QMetaType::QString));
    }
    insert_.bindValue(at++, value);
  }
  ExecQuery(insert_);
}

void TGoodsImporter::RowEnded(bool committed) {
  if (committed && rowAddedType_) typeAdded_ = true;
  rowAddedType_ = false;
}

void TGoodsImporter::EndImport(int imported) {
  if (imported > 0) AnnounceChange(ChangeKind::Goods);
}
