#pragma once
// The stock-in bill editor, TFm_DepostingBill ("入库单"): one bill of one kind (1 to 6) entered,
// saved, posted and printed. A TBillEditorBase over a TBillEditor of the stock-in side: the
// counterpart is always picked (ProviderID; a department for kinds 3 and 4), the header room
// 收货仓库 may be -99 "多个仓库", and then the lines show their own room 收入仓库. The picker
// behind "选择(&T)" and the line editor behind "修改(&E)" work on the editor as the open bill.

#include "gui/bills/BillEditorBase.h"

class TKtComboBox;
class TMyDBDateTimeEdit;
class TStyleEdit;

// A new bill of the kind, modal.
void ShowNewStockBill(int kind);
// A stored bill; a posted one opens read-only.
void ShowEditStockBill(int kind, int stockBillId);

class TFm_DepostingBill : public TBillEditorBase {
  Q_OBJECT
 public:
  // billId 0: a new bill of the kind.
  TFm_DepostingBill(int kind, int billId, QWidget* parent = nullptr);

  // The actions of the buttons, for the buttons and for tests.
  void SelectLines();  // "选择(&T)"
  void EditLine();     // "修改(&E)"

 protected:
  const TBillKindInfo& KindInfo() const override;
  QString TitleText() const override;
  QVariantList LineRecord(const TBillEditLine& line) const override;
  void TakeCells(int modelRow, TBillEditLine& line) const override;
  void CellEdited(int modelRow, int column) override;
  void LoadLists() override;
  QString CounterpartText() const override;
  void ApplyReadOnly(bool readOnly) override;
  bool PrintStored() override;
  bool CanPrint() const override;
  void HeaderShown() override;

 private:
  void BuildHeader(QWidget* box);
  void BuildLineGrid();
  // 收入仓库 is shown only while the header room is -99.
  void ShowRoomColumn();

  TKtEdit* edtCode_ = nullptr;
  TKtEdit* edtPaperCode_ = nullptr;
  TMyDBDateTimeEdit* edtDate_ = nullptr;
  TKtComboBox* cbxStorage_ = nullptr;
  TKtComboBox* cbxAccount_ = nullptr;
  TStyleEdit* edtShouldPay_ = nullptr;
  TStyleEdit* edtRealPay_ = nullptr;
};
