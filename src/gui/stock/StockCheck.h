#pragma once
// Stock counts: the list TFm_StockCheck "库存盘点" (counts above, the current count's lines below,
// applied counts in dark green), the editor TFm_StockCheckBill "库存盘点单" and its lot picker
// TFm_SelectStockRecord "选择库存记录". The document without widgets is core/stock/StockDocument.h.

#include <QDialog>

#include "gui/stock/StockDocumentBill.h"
#include "gui/stock/StockProcedures.h"

class DataGrid;
class MemoryGridModel;
class QComboBox;
class TKtComboBox;
class TKtEdit;
class TStyleEdit;

class TFm_StockCheck : public TStockDocumentList {
  Q_OBJECT
 public:
  explicit TFm_StockCheck(QWidget* parent = nullptr);

 protected:
  void UpdateCommands() override;
};

class TFm_StockCheckBill : public TStockDocumentBill {
  Q_OBJECT
 public:
  // checkId 0: a new count.
  explicit TFm_StockCheckBill(int checkId, QWidget* parent = nullptr);

  // "更新到库存(&U)": save, apply, read-only, "更新成功!".
  void ApplyToStock() { PostBill(); }

  TKtEdit* TitleEdit() const { return edtTitle_; }
  TKtComboBox* StorageBox() const { return cbxStorage_; }

 protected:
  void ShowLotPicker(int room) override;
  void LinesChanged() override;

 private:
  TKtEdit* edtTitle_ = nullptr;
  TKtComboBox* cbxStorage_ = nullptr;
  TStyleEdit* edtBalance_ = nullptr;
};

// The lot picker of a count: every lot of the room (all rooms for "多个仓库"), searched by name and
// code; the ticked lots become lines of the editor.
class TFm_SelectStockRecord : public TLotPicker {
  Q_OBJECT
 public:
  TFm_SelectStockRecord(TFm_StockCheckBill& bill, int storageId, QWidget* parent = nullptr);

  void Query() override;  // "查询(&F)"

  QComboBox* StorageBox() const { return cbxStorage_; }
  TKtEdit* NameEdit() const { return edtName_; }
  TKtEdit* CodeEdit() const { return edtCode_; }

 private:
  QComboBox* cbxStorage_;
  TKtEdit* edtName_;
  TKtEdit* edtCode_;
};

