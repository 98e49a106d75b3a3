#pragma once
// TFm_MergeGoodsType "商品分类合并": a goods type and the type it is merged into, each chosen in a
// drop-down tree (parents too); the work is MergeGoodsType (core/masterdata/GoodsMerge.h).

#include <QDialog>

class TTreeComboBox;

// MergeGoodsTypeProcedure of the goods list: the dialog, run modally and freed. Opens only with
// right 28.
void ShowMergeGoodsType();

class TFm_MergeGoodsType : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_MergeGoodsType(QWidget* parent = nullptr);
  // "确定(&O)": refuses a missing or equal choice and a target below the source, asks, merges in
  // one transaction and has the open goods list read its tree again. Needs right 28.
  void Ok();
  TTreeComboBox* SourceBox() const { return source_; }
  TTreeComboBox* TargetBox() const { return target_; }

 private:
  TTreeComboBox* source_;
  TTreeComboBox* target_;
};
