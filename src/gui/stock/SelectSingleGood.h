#pragma once
// The single-goods picker TFm_SelectSingelGood "选择商品": the goods-type tree, the valid goods of
// the chosen type or of a keyword, quick add under the chosen type; one goods handed back.

#include <QDialog>

#include "gui/stock/StockProcedures.h"

class DataGrid;
class KeyTree;
class ListWindow;
class QPushButton;
class TKtEdit;

// Shows the picker modally; GoodsID -1 when nothing was chosen.
TSelectedGoods ShowSelectSingleGood();

class TFm_SelectSingelGood : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_SelectSingelGood(QWidget* parent = nullptr);
  ~TFm_SelectSingelGood() override;

  void ListType(int goodsTypeId);  // a type chosen in the tree
  void Search();                   // "检索"
  void QuickAdd();                 // "添加新商品"
  void Choose();                   // "选择(&S)", double click

  const TSelectedGoods& Selected() const { return selected_; }
  KeyTree* TypeTree() const { return tree_; }
  ListWindow* Goods() const { return goods_; }
  TKtEdit* KeyEdit() const { return edtKey_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TSelectedGoods selected_;
  KeyTree* tree_;
  ListWindow* goods_;
  TKtEdit* edtKey_;
  QPushButton* btnQuickAdd_;
};
