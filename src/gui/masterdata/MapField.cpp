/*
 * Builds the two column-mapping dialogs on TMapFieldDialog, one over a partner importer and one
 * over a goods importer. The Show functions create a dialog on the stack and run ReadAndRun on the
 * workbook. The goods version then reports whether its importer created a goods type.
 */
#include "gui/masterdata/MapField.h"

namespace {

const TMapFieldCaptions PartnerCaptions{QStringLiteral("映射输入字段"), QString(), QStringLiteral("文本字段"),
                                        QStringLiteral("通讯录字段(可重新选择)")};

}  // namespace

TFm_MapField::TFm_MapField(int kind, int groupId, QWidget* parent)
    : TMapFieldDialog(std::make_unique<TPartnerImporter>(kind, groupId), PartnerCaptions, parent) {
  setObjectName(QStringLiteral("Fm_MapField"));
}

// The importer is allocated here so the private constructor can both give it to the base class and
// keep a typed pointer to it.
TFm_GoodMapField::TFm_GoodMapField(int goodsTypeId, QWidget* parent)
    : TFm_GoodMapField(new TGoodsImporter(goodsTypeId), parent) {}

// The dialog owns the importer at once; the window keeps its typed address for the flag.
TFm_GoodMapField::TFm_GoodMapField(TGoodsImporter* importer, QWidget* parent)
    : TMapFieldDialog(std::unique_ptr<TExcelImporter>(importer), ExcelMapFieldCaptions(QStringLiteral("导入商品")), parent), goods_(importer) {
  setObjectName(QStringLiteral("Fm_GoodMapField"));
}

void ShowMapField(const QString& fileName, int kind, int groupId) {
  TFm_MapField dialog(kind, groupId);
  dialog.ReadAndRun(fileName);
}

// TypeAdded is read while the dialog, and so the importer it owns, still exists.
bool ShowGoodMapField(const QString& fileName, int goodsTypeId) {
  TFm_GoodMapField dialog(goodsTypeId);
  dialog.ReadAndRun(fileName);
  return dialog.TypeAdded();
}
