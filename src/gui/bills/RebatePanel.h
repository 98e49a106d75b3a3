#pragma once
// Pnl_Rebate, the drop-down of the stock-out editor's 应收: 原金额 (read-only), 折扣 with its +1
// and −1 buttons, 折后金额 and "关闭(&C)". It works on the editor's bill (core/bills/Discount.h);
// the editor takes its header before the panel opens and shows it again after each change.

#include <QFrame>
#include <functional>

class QToolButton;
class TBillEditor;
class TStyleEdit;
class QPushButton;

class TRebatePanel : public QFrame {
  Q_OBJECT
 public:
  // changed: the editor shows the header again.
  TRebatePanel(TBillEditor& bill, std::function<void()> changed, QWidget* parent);

  // Opens the panel below the anchor (the 应收 box): an empty discount becomes 100.
  void Open(QWidget* anchor);

  TStyleEdit* OriginalEdit() const { return se1_; }
  TStyleEdit* RebateEdit() const { return seRebate_; }
  TStyleEdit* ReceiveEdit() const { return seReceive_; }
  // What leaving the boxes and the buttons do, for the controls and for tests.
  void RebateLeft();
  void Step(int delta);  // +1 / −1
  void ReceiveLeft();

 private:
  void ShowAmounts();

  TBillEditor& bill_;
  std::function<void()> changed_;
  TStyleEdit* se1_;
  TStyleEdit* seRebate_;
  TStyleEdit* seReceive_;
  QToolButton* btnUp_;
  QToolButton* btnDown_;
  QPushButton* btnCancel_;
};
