#pragma once
// The partner and goods importers of the column-mapping import (core/controls/ExcelImport.h).

#include <QHash>

#include "core/controls/ExcelImport.h"

// Partners: one CustomerInfo row per sheet row, with the list's kind and group; IsValid stays
// empty (the partner list repairs it when it opens). Announces a partner change.
class TPartnerImporter : public TExcelImporter {
 public:
  TPartnerImporter(int kind, int groupId) : kind_(kind), groupId_(groupId) {}
  QList<TImportField> Fields() const override;
  void BeginImport(const QVector<int>& mappedFields) override;
  void ImportRow(const TImportRow& row) override;
  void EndImport(int imported) override;

 private:
  int kind_;
  int groupId_;
  QVector<int> mapped_;
  QString insertSql_;
};

// Goods: one GoodsInfo row per sheet row under the type passed in (a mapped "商品分类" overrides it),
// IsValid 1, only the mapped columns; units and types named in the sheet are found or created in
// the row's transaction and their keys kept for the rows after it (dropped with a rolled-back
// row). Announces a goods change.
class TGoodsImporter : public TExcelImporter {
 public:
  enum Field {
    GoodsName = 1, GoodCode, Spec, Model, ProducingArea, Manufacturer, Brand, UnitName, Color, UnitPrice,
    StockPrice, SalePrice, LowerStorage, TopStorage, BarCode, GoodsTypeID, Remark
  };
  explicit TGoodsImporter(int goodsTypeId) : goodsTypeId_(goodsTypeId) {}
  QList<TImportField> Fields() const override;
  void BeginImport(const QVector<int>& mappedFields) override;
  void ImportRow(const TImportRow& row) override;
  void RowEnded(bool committed) override;
  void EndImport(int imported) override;

  // The unit of that name (the last match, ignoring case), appended when there is none.
  int FindOrAddUnit(const QString& name);
  // The type of that name (the first match, ignoring case), appended as a top-level type when
  // there is none; a blank name gives the type passed in (a type is never nameless). Raises when it
  // can be neither found nor made.
  int FindOrAddGoodsType(const QString& name);
  // Whether a committed row created a goods type.
  bool TypeAdded() const { return typeAdded_; }

 private:
  int goodsTypeId_;
  bool typeAdded_ = false;
  bool rowAddedType_ = false;
  QVector<int> mapped_;
  QString insertSql_;
  QHash<QString, int> units_;  // by the exact text
  QHash<QString, int> types_;
};
