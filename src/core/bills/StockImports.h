#pragma once
// The initial-stock and formula imports of the column-mapping scheme (core/controls/ExcelImport.h):
// their system fields and what they write per sheet row. The goods, unit, type and room a row
// names are found or made (core/bills/ImportLookups.h) inside the row's transaction, so a row that
// fails leaves nothing.

#include <functional>

#include "core/bills/ImportLookups.h"
#include "core/controls/ExcelImport.h"

// Whether the signed-in user holds the right of the import's window; asked again when the
// import starts (the window's command was enabled by the same test).
using ImportRightTest = std::function<bool()>;

// What both imports share: the goods fields 1 to 5 (name, code, 规格, model, unit), the goods
// found or made from them under the duplicate criteria, the right checked when the import starts,
// and a goods change announced at the end when a row that stayed made one.
class TGoodsRowImporter : public TExcelImporter {
 public:
  enum GoodsField { GoodsName = 1, GoodCode, Spec, Model, UnitName };

  explicit TGoodsRowImporter(ImportRightTest mayImport) : mayImport_(std::move(mayImport)) {}

  // The duplicate criteria of goods ("商品判重条件"); the defaults until set.
  void SetGoodsCriteria(const TGoodsMatchCriteria& criteria) { criteria_ = criteria; }

  void RowEnded(bool committed) override;
  void EndImport(int imported) override;

  // The five goods fields, as every import that names goods offers them (the bill lines' too).
  static QList<TImportField> GoodsFields();

 protected:
  // The goods the row names (its unit found or made first); a new one placed as given.
  int RowGoodsID(const TImportRow& row, const TNewGoodsPlacement& placement);
  // Raises VarloError with the refusal unless the right test passes.
  void RequireRight(const QString& refusal) const;

  TImportLookups lookups_;

 private:
  ImportRightTest mayImport_;
  TGoodsMatchCriteria criteria_;
  bool rowAddedGoods_ = false;
  bool goodsAdded_ = false;
};

// Initial stock: one StockInit record per sheet row that names a goods, not posted (IsImport 0),
// dated today, by the signed-in user; UnitID, Cost, ProviderCode and CheckBillNo stay empty. A new
// goods goes under the top-level type named in "商品分类" (the empty-named type without one). The
// room is found by its code (a new code makes a room named after it), by its name only when the
// code cell is empty. Announces the records.
class TStockInitImporter : public TGoodsRowImporter {
 public:
  enum Field { Amount = UnitName + 1, Price, StorageCode, StorageName, GoodsTypeID, Remark };

  explicit TStockInitImporter(ImportRightTest mayImport) : TGoodsRowImporter(std::move(mayImport)) {}
  QList<TImportField> Fields() const override;
  void BeginImport(const QVector<int>& mappedFields) override;
  void ImportRow(const TImportRow& row) override;
  void EndImport(int imported) override;

  // The room of that code (ignoring case, the highest key), else a new room whose name and code
  // are the code.
  int FindOrAddStorageByCode(const QString& code);
};

// Formula lines: one ProduceFormulaDetail line per sheet row that names a material, on a formula
// that is stored; Percentage and IsPrint stay empty and "单价" is offered but not read. A new goods
// takes the row's remark and goes under the empty-named top-level type; an existing goods is left
// as it is.
class TFormulaImporter : public TGoodsRowImporter {
 public:
  enum Field { Amount = UnitName + 1, Price, Remark };

  TFormulaImporter(qint64 formulaId, ImportRightTest mayImport)
      : TGoodsRowImporter(std::move(mayImport)), formulaId_(formulaId) {}

  QList<TImportField> Fields() const override;
  void BeginImport(const QVector<int>& mappedFields) override;
  void ImportRow(const TImportRow& row) override;

  // Whether the formula is stored (the import refuses any other).
  static bool FormulaExists(qint64 formulaId);

 private:
  qint64 formulaId_;
};
