#pragma once
// Transfers between storage rooms: the list TFm_GoodsMove "库存调拨" (transfers newest first, the
// current transfer's lines below, executed ones in dark green; "取消执行" for user 1), the editor
// TFm_GoodsMoveBill "仓库调拨", its lot picker TFm_SelectMoveRecord and the line dialog
// TFm_GoodMoveDetailEdit. The document without widgets is core/stock/StockDocument.h.

#include <QDialog>

#include "gui/stock/StockDocumentBill.h"
#include "gui/stock/StockProcedures.h"

class DataGrid;
class MemoryGridModel;
class TKtComboBox;
class TKtEdit;
class TMemoEdit;
class TStyleEdit;

class TFm_GoodsMove : public TStockDocumentList {
  Q_OBJECT
 public:
  explicit TFm_GoodsMove(QWidget* parent = nullptr);

 protected:
  void UpdateCommands() override;
};

class TFm_GoodsMoveBill : public TStockDocumentBill {
  Q_OBJECT
 public:
  // moveId 0: a new transfer.
  explicit TFm_GoodsMoveBill(int moveId, QWidget* parent = nullptr);

  // "执行(&S)": save, execute, read-only; no question, no message.
  void Execute() { PostBill(); }
  // "修改(&E)", double click on a line: the line dialog.
  void EditLine();

  TKtComboBox* SourceBox() const { return cbxSource_; }
  TKtComboBox* DestBox() const { return cbxDest_; }

 protected:
  void ShowLotPicker(int room) override;

 private:
  // A transfer with lines keeps its source room.
  void SourceChanged();

  TKtComboBox* cbxSource_ = nullptr;
  TKtComboBox* cbxDest_ = nullptr;
  QVariant shownSource_;
};

// The lot picker of a transfer: the lots of the source room with something left, by name or code.
class TFm_SelectMoveRecord : public TLotPicker {
  Q_OBJECT
 public:
  TFm_SelectMoveRecord(TFm_GoodsMoveBill& bill, int storageId, QWidget* parent = nullptr);

  void Query() override;  // "查询(&F)", Enter in the search box

  TKtEdit* SearchEdit() const { return edtSearch_; }

 private:
  int storageId_;
  TKtEdit* edtSearch_;
};

// The line dialog "调拨明细修改": 调拨数量 and 备注 of one line.
class TFm_GoodMoveDetailEdit : public QDialog {
  Q_OBJECT
 public:
  // The line shown in the editor's grid row.
  TFm_GoodMoveDetailEdit(TFm_GoodsMoveBill& bill, int row, QWidget* parent = nullptr);

  void Confirm();  // "确定(&O)"

  TStyleEdit* AmountEdit() const { return edtMoveAmount_; }
  TMemoEdit* RemarkEdit() const { return edtRemark_; }

 private:
  TFm_GoodsMoveBill& bill_;
  int row_;
  TStyleEdit* edtMoveAmount_;
  TMemoEdit* edtRemark_;
};

