#include "core/bills/StockImports.h"

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/bills/BillImports.h"

namespace {

using Kind = ImportFieldKind;

// An empty cell binds NULL, so the column stays empty.
QVariant OrNullText(const QVariant& value) { return value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : value; }
QVariant OrNullNumber(const QVariant& value) { return value.isNull() ? QVariant(QMetaType(QMetaType::Double)) : value; }

}  // namespace

// ---- Goods named by a row ----

QList<TImportField> TGoodsRowImporter::GoodsFields() {
  // Widths are those of the goods editor's boxes, in characters.
  return {
      {GoodsName, QStringLiteral("GoodsName"), QStringLiteral("商品名称"), Kind::Text, 120},
      {GoodCode, QStringLiteral("GoodCode"), QStringLiteral("商品编码"), Kind::Text, 50},
      {Spec, QStringLiteral("Spec"), QStringLiteral("商品规格"), Kind::Text, 120},
      {Model, QStringLiteral("Model"), QStringLiteral("商品型号"), Kind::Text, 120},
      {UnitName, QStringLiteral("UnitName"), QStringLiteral("单位"), Kind::Text, 50},
  };
}

int TGoodsRowImporter::RowGoodsID(const TImportRow& row, const TNewGoodsPlacement& placement) {
  const TImportGoodsText goods{row.Text(GoodsName), row.Text(GoodCode), row.Text(Spec), row.Text(Model), row.Text(UnitName)};
  bool created = false;
  const int id = lookups_.GetGoodsID(goods, criteria_, placement, &created);
  if (created) rowAddedGoods_ = true;
  return id;
}

void TGoodsRowImporter::RequireRight(const QString& refusal) const {
  if (!mayImport_ || !mayImport_()) throw VarloError(refusal);
}

void TGoodsRowImporter::RowEnded(bool committed) {
  // The keys the lookups remember may be of rows just rolled back.
  if (!committed) lookups_ = TImportLookups();
  if (committed && rowAddedGoods_) goodsAdded_ = true;
  rowAddedGoods_ = false;
}

void TGoodsRowImporter::EndImport(int imported) {
  (void)imported;
  if (goodsAdded_) AnnounceChange(ChangeKind::Goods);
}

// ---- Initial stock ----

QList<TImportField> TStockInitImporter::Fields() const {
  // Widths are those of the editors of the columns, in characters.
  return GoodsFields() << QList<TImportField>{
             {Amount, QStringLiteral("Amount"), QStringLiteral("数量"), Kind::Money, 0},
             {Price, QStringLiteral("Price"), QStringLiteral("单价"), Kind::Money, 0},
             {StorageCode, QStringLiteral("StorageCode"), QStringLiteral("库房编码"), Kind::Text, 30},
             {StorageName, QStringLiteral("StorageName"), QStringLiteral("库房名称"), Kind::Text, 120},
             {GoodsTypeID, QStringLiteral("GoodsTypeID"), QStringLiteral("商品分类"), Kind::Text, 120},
             {Remark, QStringLiteral("Remark"), QStringLiteral("备注"), Kind::Text, 250},
         };
}

void TStockInitImporter::BeginImport(const QVector<int>& mappedFields) {
  (void)mappedFields;
  RequireRight(QStringLiteral("您没有库存初始化的权限!"));
  insert_ = PrepareQuery(QStringLiteral(
      "INSERT INTO StockInit (UserID, GoodsID, Amount, Price, Remark, StorageID, IsImport, InitDate) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
}

int TStockInitImporter::FindOrAddStorageByCode(const QString& code) {
  if (findRoomByCode_.lastQuery().isEmpty()) {
    findRoomByCode_ = PrepareQuery(QStringLiteral("SELECT StorageID FROM StorageInfo WHERE StorageCode = ? ORDER BY StorageID DESC LIMIT 1"));
    addRoom_ = PrepareQuery(QStringLiteral("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES (?, ?)"));
  }
  findRoomByCode_.bindValue(0, code);
  ExecQuery(findRoomByCode_);
  const bool found = findRoomByCode_.next();
  const int id = found ? findRoomByCode_.value(0).toInt() : 0;
  findRoomByCode_.finish();
  if (found) return id;
  addRoom_.bindValue(0, code);
  addRoom_.bindValue(1, code);
  ExecQuery(addRoom_);
  return addRoom_.lastInsertId().toInt();
}

void TStockInitImporter::ImportRow(const TImportRow& row) {
  if (IsBlankImportText(row.Text(GoodsName))) return;
  TNewGoodsPlacement placement;
  placement.goodsTypeName = row.Text(GoodsTypeID);  // the empty-named type without the column
  const int goodsId = RowGoodsID(row, placement);
  // By code first; by name only without a code, an empty name included.
  const QString code = row.Text(StorageCode);
  const int storageId = code.isEmpty() ? lookups_.GetStorageID(row.Text(StorageName)) : FindOrAddStorageByCode(code);
  insert_.bindValue(0, UserID);
  insert_.bindValue(1, goodsId);
  insert_.bindValue(2, OrNullNumber(row.Value(Amount)));
  insert_.bindValue(3, OrNullNumber(row.Value(Price)));
  insert_.bindValue(4, OrNullText(row.Value(Remark)));
  insert_.bindValue(5, storageId);
  insert_.bindValue(6, DateToDb(Clock::Today()));
  ExecQuery(insert_);
}

void TStockInitImporter::EndImport(int imported) {
  TGoodsRowImporter::EndImport(imported);
  if (imported > 0) AnnounceChange(ChangeKind::Bills);
}

// ---- Formula lines ----

QList<TImportField> TFormulaImporter::Fields() const {
  return GoodsFields() << QList<TImportField>{
             {Amount, QStringLiteral("Amount"), QStringLiteral("数量"), Kind::Money, 0},
             // Offered for mapping; nothing reads it.
             {Price, QStringLiteral("Price"), QStringLiteral("单价"), Kind::Custom, 0},
             {Remark, QStringLiteral("Remark"), QStringLiteral("备注"), Kind::Text, 250},
         };
}

bool TFormulaImporter::FormulaExists(qint64 formulaId) {
  return formulaId > 0 && ScalarSql(QStringLiteral("SELECT 1 FROM ProduceFormula WHERE FormulaID = ?"), {formulaId}).isValid();
}

void TFormulaImporter::BeginImport(const QVector<int>& mappedFields) {
  (void)mappedFields;
  RequireRight(QStringLiteral("您没有生产配方管理的权限!"));
  // Lines of a formula that is not stored would belong to nothing.
  if (!FormulaExists(formulaId_)) throw VarloError(QStringLiteral("请先选择配方!"));
  insert_ = PrepareQuery(QStringLiteral("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Remark) VALUES (?, ?, ?, ?)"));
}

void TFormulaImporter::ImportRow(const TImportRow& row) {
  if (IsBlankImportText(row.Text(GoodsName))) return;
  TNewGoodsPlacement placement;
  placement.goodsTypeName = QStringLiteral("");  // always the empty-named type
  placement.remark = row.Text(Remark);
  const int goodsId = RowGoodsID(row, placement);
  insert_.bindValue(0, formulaId_);
  insert_.bindValue(1, goodsId);
  insert_.bindValue(2, OrNullNumber(row.Value(Amount)));
  insert_.bindValue(3, OrNullText(row.Value(Remark)));
  ExecQuery(insert_);
}
