#pragma once
// The goods picker of stock-out bills, TFm_SaleSelGoods ("选择商品"): a type tree, a search box, the
// goods with stock (one row per goods and room) and the lines picked so far ("所选列表"). A double
// click picks a goods through the line dialog; "确定(&O)" hands every picked line to the open bill.

#include <QDialog>
#include <QVector>

#include "core/bills/GoodsPicker.h"
#include "core/bills/OpenBill.h"

class DataGrid;
class KeyTree;
class ListWindow;
class MemoryGridModel;
class TKtEdit;

// The editor's "添加(&A)": the picker on the open bill, modal.
void ShowSaleSelGoods(TOpenBill& bill);

class TFm_SaleSelGoods : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_SaleSelGoods(TOpenBill& bill, QWidget* parent = nullptr);
  ~TFm_SaleSelGoods() override;

  // The actions of the controls, for the buttons and for tests.
  void ListType(int goodsTypeId);  // a type chosen in the tree
  void Search();                   // "检索" and Enter in "关键字"
  void PickCurrent();              // double click on the goods list: the line dialog on a new line
  void EditPicked();               // "修改(&E)"
  void DeletePicked();             // "删除(&D)"
  void HandOver();                 // "确定(&O)"

  const QVector<TPickedLine>& Picked() const { return picked_; }
  KeyTree* TypeTree() const { return tree_; }
  DataGrid* GoodsGrid() const;
  DataGrid* PickedGrid() const { return pickedGrid_; }
  MemoryGridModel* PickedModel() const { return pickedModel_; }
  TKtEdit* KeyEdit() const { return edtKey_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The line dialog on a picked line; true when it was confirmed into *line.
  bool ConfirmLine(TPickedLine& line, bool inserting);
  void ShowPicked(int current);

  TOpenBill& bill_;
  QVector<TPickedLine> picked_;
  ListWindow* goods_ = nullptr;
  KeyTree* tree_ = nullptr;
  TKtEdit* edtKey_ = nullptr;
  DataGrid* pickedGrid_ = nullptr;
  MemoryGridModel* pickedModel_ = nullptr;
  bool shownOnce_ = false;
};
