#pragma once
// The line dialog of stock-out bills, TFm_ConfirmSaleSelGoods ("商品出库"): quantity, unit, price
// and remark of one line, with the room's stock, the price menu of the sale rules, the last price
// to the bill's customer and the 1 % price steps, and for a line without a room the room box
// "Cbx_Storage"; and the question TFm_OverStockAmountAlert. The dialog works on a TSaleLineDraft:
// nothing reaches the line before "确定(&O)" succeeds.

#include <QDialog>
#include <functional>

#include "core/bills/OpenBill.h"
#include "core/bills/SaleLineDraft.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TKtEdit;
class TMemoEdit;
class TStyleEdit;

// The editor's "修改(&A)": the line dialog on the bill's current line (borrowed from the bill and
// given back by "确定(&O)"; in "Edit" mode its row is written then). Nothing happens when the bill
// has no line.
void ShowConfirmSaleSelGoods(TOpenBill& bill);

// "出库数量大于了库存数量,是否继续出库?": 1 after "是(&Y)" (which stores "以后不再提醒" in the ini key
// OverStockAmountAlert), -1 after "否(&N)", 0 when closed otherwise.
int ShowOverStockAmountAlert();

class TFm_ConfirmSaleSelGoods : public QDialog {
  Q_OBJECT
 public:
  // The accepted line (in the base unit) goes to commit; a commit that raises leaves the dialog
  // open and shows why. customerId serves the price menu.
  TFm_ConfirmSaleSelGoods(const TSaleLineDraft& draft, int customerId,
                          std::function<void(const TBillLine&)> commit, QWidget* parent = nullptr);

  const TSaleLineDraft& Draft() const { return draft_; }
  // What asks the over-stock question (ShowOverStockAmountAlert unless set; tests answer here).
  void SetAsk(std::function<int()> ask) { ask_ = std::move(ask); }

  // The actions of the controls, for the buttons and for tests.
  void Ok();                    // "确定(&O)"
  void ChooseUnit(int index);   // the unit box
  void ChooseRoom(int index);   // the room box of a line without a room
  void StepPrice(int steps);    // the up-down beside the price (1 up, -1 down)
  void ChooseRule(int rule);    // an item of the price menu
  void UseLastPrice();          // double-click on the tip
  void CheckAmount();           // leaving the amount box

  QMenu* PriceMenu() const { return priceMenu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPrice();

  TSaleLineDraft draft_;
  int customerId_;
  std::function<void(const TBillLine&)> commit_;
  std::function<int()> ask_ = [] { return ShowOverStockAmountAlert(); };
  int stepPosition_;
  bool focused_ = false;

  TStyleEdit* stock_ = nullptr;
  QComboBox* unit_ = nullptr;
  QComboBox* room_ = nullptr;
  TStyleEdit* price_ = nullptr;
  TStyleEdit* amount_ = nullptr;
  TMemoEdit* remark_ = nullptr;
  QToolButton* stepUp_ = nullptr;
  QToolButton* stepDown_ = nullptr;
  QToolButton* priceButton_ = nullptr;
  QMenu* priceMenu_ = nullptr;
  QLabel* tip_ = nullptr;
  QLabel* warning_ = nullptr;
};

class TFm_OverStockAmountAlert : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_OverStockAmountAlert(QWidget* parent = nullptr);
  int AlertResult() const { return alertResult_; }

 private:
  QCheckBox* noMore_ = nullptr;
  int alertResult_ = 0;
};
