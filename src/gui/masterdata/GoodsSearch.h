#pragma once
// The goods list's dialogs that give a condition or settings: the goods search TFm_GoodsSearch
// "商品检索", the duplicate finder TFm_CheckRepeat "商品查重" and the goods settings TFm_GoodsSet "设置".

#include <QDialog>

#include "core/base/SqlCondition.h"
#include "core/masterdata/GoodsRepeat.h"

class QCheckBox;
class TKtEdit;

// The show procedures of the goods list (SearchGoodsProcedure, CheckRepeatProcedure,
// GoodsSettingsProcedure): each dialog opens empty or as stored, runs modally and is freed.
// The search's condition after "确定(&O)"; an empty one when cancelled or nothing was typed.
SqlCondition ShowGoodsSearch();
// The finder's condition after "确定(&O)"; an empty one when cancelled.
SqlCondition ShowCheckRepeat();
void ShowGoodsSet();

class TFm_GoodsSearch : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_GoodsSearch(QWidget* parent = nullptr);
  // "确定(&O)": every filled box must match, its text as typed.
  void Ok();
  SqlCondition SearchCondition() const { return searchCondition_; }

 private:
  TKtEdit* edtGoodsName_;
  TKtEdit* edtGoodsCode_;
  TKtEdit* edtGoodsSpec_;
  TKtEdit* edtGoodsModal_;
  TKtEdit* edtProductArea_;
  SqlCondition searchCondition_;
};

class TFm_CheckRepeat : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_CheckRepeat(QWidget* parent = nullptr);
  // "确定(&O)": the valid goods that share their name and the ticked columns with another.
  void Ok();
  SqlCondition RepeatCondition() const { return repeatCondition_; }

 private:
  QCheckBox* cbxGoodsCode_;
  QCheckBox* cbxSpec_;
  QCheckBox* cbxModel_;
  SqlCondition repeatCondition_;
};

class TFm_GoodsSet : public QDialog {
  Q_OBJECT
 public:
  // The boxes show the settings in force (ReadGoodsSettings).
  explicit TFm_GoodsSet(QWidget* parent = nullptr);
  // "确定(&C)": writes every key as "1" or "0" and closes.
  void Ok();

 private:
  QCheckBox* cbxNotAllowRepeat_;
  QCheckBox* cbxGoodsCode_;
  QCheckBox* cbxSpec_;
  QCheckBox* cbxModel_;
  QCheckBox* cbxDisplaySubType_;
};
