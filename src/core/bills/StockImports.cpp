#include "core/bills/StockImports.h"

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"

namespace {

using Kind = ImportFieldKind;

// The statements of the imports' own rows.
QString StockInitInsertSql() {
  return QStringLiteral(
      "INSERT INTO StockInit (UserID, GoodsID, Amount, Price, Remark, StorageID, IsImport, InitDate) VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
}
QString FormulaLineInsertSql() {
  return QStringLiteral("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount, Remark) VALUES (?, ?, ?, ?)");
}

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
  DirectQuery::Cached(StockInitInsertSql());  // a statement that does not prepare stops before the first row
}

int TStockInitImporter::FindOrAddStorageByCode(const QString& code) {
  DirectQuery& find =
      DirectQuery::Cached(QStringLiteral("SELECT StorageID FROM StorageInfo WHERE StorageCode = ? ORDER BY StorageID DESC LIMIT 1"));
  find.Bind(0, code);
  const bool found = find.Next();
  const int id = found ? static_cast<int>(find.Int(0)) : 0;
  find.Reset();
  if (found) return id;
  DirectQuery& add = DirectQuery::Cached(QStringLiteral("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES (?, ?)"));
  add.Bind(0, code).Bind(1, code).Exec();
  return static_cast<int>(add.LastInsertId());
}

void TStockInitImporter::ImportRow(const TImportRow& row) {
  if (IsBlankImportText(row.Text(GoodsName))) return;
  TNewGoodsPlacement placement;
  placement.goodsTypeName = row.Text(GoodsTypeID);  // the empty-named type without the column
  const int goodsId = RowGoodsID(row, placement);
  // By code first; by name only without a code, an empty name included.
  const QString code = row.Text(StorageCode);
  const int storageId = code.isEmpty() ? lookups_.GetStorageID(row.Text(StorageName)) : FindOrAddStorageByCode(code);
  // An empty cell binds NULL, so the column stays empty.
  DirectQuery::Cached(StockInitInsertSql())
      .Bind(0, UserID)
      .Bind(1, goodsId)
      .Bind(2, row.Value(Amount))
      .Bind(3, row.Value(Price))
      .Bind(4, row.Value(Remark))
      .Bind(5, storageId)
      .Bind(6, DateToDb(Clock::Today()))
      .Exec();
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
  DirectQuery::Cached(FormulaLineInsertSql());
}

void TFormulaImporter::ImportRow(const TImportRow& row) {
  if (IsBlankImportText(row.Text(GoodsName))) return;
  TNewGoodsPlacement placement;
  placement.goodsTypeName = QStringLiteral("");  // always the empty-named type
  placement.remark = row.Text(Remark);
  const int goodsId = RowGoodsID(row, placement);
  DirectQuery::Cached(FormulaLineInsertSql())
      .Bind(0, formulaId_)
      .Bind(1, goodsId)
      .Bind(2, row.Value(Amount))
      .Bind(3, row.Value(Remark))
      .Exec();
}
