#pragma once
// The partner import "映射输入字段" and the goods import "导入商品": the column-mapping dialog over
// the partner and goods importers (core/masterdata/ExcelImports.h).

#include <QString>

#include "core/masterdata/ExcelImports.h"
#include "gui/controls/MapFieldDialog.h"

class TFm_MapField : public TMapFieldDialog {
  Q_OBJECT
 public:
  TFm_MapField(int kind, int groupId, QWidget* parent = nullptr);
};

class TFm_GoodMapField : public TMapFieldDialog {
  Q_OBJECT
 public:
  TFm_GoodMapField(int goodsTypeId, QWidget* parent = nullptr);
  bool TypeAdded() const { return goods_->TypeAdded(); }

 private:
  TFm_GoodMapField(TGoodsImporter* importer, QWidget* parent);
  TGoodsImporter* goods_;
};

// Reads the workbook, shows the mapping and imports partners of the kind into the group.
void ShowMapField(const QString& fileName, int kind, int groupId);
// The same for goods under the type; true when the import made a goods type.
bool ShowGoodMapField(const QString& fileName, int goodsTypeId);
