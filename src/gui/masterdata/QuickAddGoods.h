#pragma once
// TFm_QuickAddGoods ("快速添加商品"): a goods created from a picker without leaving it, new under the
// picker's type or copied from a listed goods. Nothing is written before "确定(&O)".

#include <QDialog>

#include "core/masterdata/GoodsRecord.h"
#include "gui/controls/FieldBinder.h"

class TKtComboBox;
class TKtEdit;
class TTreeComboBox;

// The show procedures the pickers call (no result; the picker lists its goods again).
void QuickAddGoods(int goodsTypeId);
void QuickCopyGoods(int goodsId);

class TFm_QuickAddGoods : public QDialog {
  Q_OBJECT
 public:
  // The goods to enter: NewQuickGoods or QuickCopyOf (core/masterdata/QuickAddGoods.h).
  explicit TFm_QuickAddGoods(const TGoodsRecord& record, QWidget* parent = nullptr);

  // "确定(&O)": refuses an empty name, else saves and closes.
  void Ok();
  // The unit "…": the unit list, then the units again.
  void EditUnits();

  const TGoodsRecord& Record() const { return record_; }
  QWidget* FieldControl(const QString& column) const { return binder_.Control(column); }
  TTreeComboBox* TypeBox() const { return typeBox_; }

 private:
  void FillUnits();

  TGoodsRecord record_;
  FieldBinder binder_;
  TTreeComboBox* typeBox_ = nullptr;
  TKtEdit* edtName_ = nullptr;
  TKtComboBox* cbxUnit_ = nullptr;
};
