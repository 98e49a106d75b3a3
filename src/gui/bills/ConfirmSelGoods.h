#pragma once
// The line dialogs of stock-in bills: TFm_ConfirmSelGoods ("商品进货--选择商品"), quantity, unit,
// price, production date, end of validity and remark of one picked line with the goods' stock over
// all rooms, working on a TStockLineDraft; and TFm_EditDepostingBillGoods ("进货单编辑"), the line
// editor of the stock-in editor's "修改(&E)" on a line already on the bill (no unit box, no
// automatic end of validity).

#include <QDialog>
#include <functional>

#include "core/bills/OpenBill.h"
#include "core/bills/StockLineDraft.h"

class QComboBox;
class TMemoEdit;
class TMyDBDateTimeEdit;
class TStyleEdit;

// The stock-in editor's "修改(&E)": the line editor on the bill's current line (borrowed from the
// bill and given back by "确定(&O)"; in "Edit" mode its row is written then). Nothing happens when
// the bill has no line.
void ShowEditDepostingBillGoods(TOpenBill& bill);

class TFm_ConfirmSelGoods : public QDialog {
  Q_OBJECT
 public:
  // The accepted line (in the base unit) goes to commit; a commit that raises leaves the dialog
  // open and shows why.
  TFm_ConfirmSelGoods(const TStockLineDraft& draft, std::function<void(const TBillLine&)> commit,
                      QWidget* parent = nullptr);

  const TStockLineDraft& Draft() const { return draft_; }

  // The actions of the controls, for the buttons and for tests.
  void Ok();                   // "确定(&O)"
  void ChooseUnit(int index);  // the unit box

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TStockLineDraft draft_;
  std::function<void(const TBillLine&)> commit_;
  bool focused_ = false;

  QComboBox* unit_ = nullptr;
  TStyleEdit* price_ = nullptr;
  TStyleEdit* amount_ = nullptr;
  TMyDBDateTimeEdit* produceDate_ = nullptr;
  TMyDBDateTimeEdit* validity_ = nullptr;
  TMemoEdit* remark_ = nullptr;
};

class TFm_EditDepostingBillGoods : public QDialog {
  Q_OBJECT
 public:
  // The line (in the base unit) and the goods' stock over all rooms; the changed line goes to
  // commit, as above.
  TFm_EditDepostingBillGoods(const TBillLine& line, double stock, std::function<void(const TBillLine&)> commit,
                             QWidget* parent = nullptr);

  void Ok();  // "确定(&O)"

 private:
  TBillLine line_;
  std::function<void(const TBillLine&)> commit_;

  TStyleEdit* price_ = nullptr;
  TStyleEdit* amount_ = nullptr;
  TMyDBDateTimeEdit* produceDate_ = nullptr;
  TMyDBDateTimeEdit* validity_ = nullptr;
  TMemoEdit* remark_ = nullptr;
};
