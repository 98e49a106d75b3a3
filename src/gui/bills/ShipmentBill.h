#pragma once
// The stock-out bill editor, TFm_ShipmentBill ("出库登记"): one bill of one kind (1 to 5) entered,
// saved, posted and printed. A TBillEditorBase over a TBillEditor of the stock-out side: the
// counterpart name may be typed (looked up on save) or picked, the amount due follows the lines and
// the discount, and "…并新增" starts the next bill of the kind. The picker behind "添加(&A)" and the
// line dialog behind "修改(&A)" work on the editor as the open bill.

#include "gui/bills/BillEditorBase.h"

class QToolButton;
class TKtComboBox;
class TRebatePanel;
class TMyDBDateTimeEdit;
class TStyleEdit;

// A new bill of the kind, modal.
void ShowNewShipmentBill(int kind);
// A stored bill; a posted one opens read-only.
void ShowEditShipmentBill(int kind, int shipmentBillId);

class TFm_ShipmentBill : public TBillEditorBase {
  Q_OBJECT
 public:
  // billId 0: a new bill of the kind.
  TFm_ShipmentBill(int kind, int billId, QWidget* parent = nullptr);

  // The actions of the buttons, for the buttons and for tests.
  void AddLines();    // "添加(&A)"
  void EditLine();    // "修改(&A)"
  void SaveAndNew();  // "保存并新增(&A)"
  void PostAndNew();  // "出库并新增(&I)"
  void AddFormulaLines();   // "从配方中选择(&T)"
  void ShowRebatePanel();   // the drop-down of 应收
  TRebatePanel* RebatePanel() const { return pnlRebate_; }

 protected:
  const TBillKindInfo& KindInfo() const override;
  QString TitleText() const override;
  QVariantList LineRecord(const TBillEditLine& line) const override;
  void TakeCells(int modelRow, TBillEditLine& line) const override;
  void LoadLists() override;
  QString CounterpartText() const override;
  void TakeCounterpartText() override;
  void ApplyReadOnly(bool readOnly) override;
  bool PrintStored() override;
  bool CanPrint() const override;
  void HeaderShown() override;

 private:
  void BuildHeader(QWidget* box);
  void BuildLineGrid();
  void StartNext();

  TKtEdit* edtCode_ = nullptr;
  TKtEdit* edtPaperCode_ = nullptr;
  TMyDBDateTimeEdit* edtDate_ = nullptr;
  TKtEdit* edtReceiver_ = nullptr;
  TKtComboBox* cbxAccount_ = nullptr;
  TStyleEdit* edtShouldReceive_ = nullptr;
  TStyleEdit* edtRealReceive_ = nullptr;
  QToolButton* btnRebateDrop_ = nullptr;
  TRebatePanel* pnlRebate_ = nullptr;
};
