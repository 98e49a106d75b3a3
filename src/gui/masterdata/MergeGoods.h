#pragma once
// TFm_MergeGoods "合并商品": two goods shown in the goods list's columns; the current row is kept,
// the other merged into it and voided (core/masterdata/GoodsMerge.h).

#include <QDialog>

class ListWindow;

// MergeGoodsProcedure of the goods list: the dialog on the two goods, run modally and freed.
// Opens only with right 28.
void ShowMergeGoods(int goodsId1, int goodsId2);

class TFm_MergeGoods : public QDialog {
  Q_OBJECT
 public:
  TFm_MergeGoods(int goodsId1, int goodsId2, QWidget* parent = nullptr);
  // Lists the two goods, the first one current.
  void LoadGoods();
  // "确定(&O)": merges the other goods into the current row's, in one transaction; the open goods
  // list then shows the kept goods as its current row. Needs right 28.
  void Ok();
  ListWindow* List() const { return list_; }

  int GoodsID1 = 0;
  int GoodsID2 = 0;

 private:
  ListWindow* list_;
};
