#pragma once
// The goods picker of stock-in bills, TFm_SelectGoods ("选择商品"): a type tree, a search box, the
// valid goods (one row per goods, stock or not), "添加新商品" and "复制添加新商品", and the lines
// picked so far ("所选列表"). A double click picks a goods through the line dialog
// TFm_ConfirmSelGoods; "确定(&O)" hands every picked line to the open bill. The lines carry no room:
// the stock-in editor gives them theirs when it saves.

#include "gui/bills/GoodsPickerBase.h"

class QPushButton;

// The stock-in editor's "选择(&T)": the picker on the open bill, modal.
void ShowSelectGoods(TOpenBill& bill);

class TFm_SelectGoods : public TGoodsPickerBase {
  Q_OBJECT
 public:
  explicit TFm_SelectGoods(TOpenBill& bill, QWidget* parent = nullptr);

  void AddNewGoods();   // "添加新商品": a goods of the chosen type, listed again, not picked
  void CopyNewGoods();  // "复制添加新商品": a copy of the current goods, the chosen type listed again

 protected:
  SqlStatement TypeStatement(int goodsTypeId) const override;
  SqlStatement SearchStatement(const QStringList& words) const override;
  TPickedLine NewLine(const GridDataModel& list, int row) const override;
  bool ConfirmLine(TPickedLine& line, bool inserting) override;
  QVariantList PickedRecord(const TPickedLine& line) const override;

 private:
  // The chosen type listed again; without one, the list as it stands.
  void ListAgain();

  QPushButton* addGoods_ = nullptr;
  QPushButton* copyGoods_ = nullptr;
};
