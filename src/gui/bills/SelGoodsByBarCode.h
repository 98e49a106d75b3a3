#pragma once
// The twin dialogs "确认商品" of the bar-code entry: TFm_SelGoodsByBarCode on stock-out bills and
// TFm_SelGoodsByBarCode2 on stock-in bills. They show the line the editor's lookup proposes
// (core/bills/BarCodeEntry.h: goods texts, a room, a price, quantity 1) and "确定(&O)" merges it
// into the open bill. One implementation; what differs between the twins is a TBarCodeDialogSide:
// the room caption, the stock beside the room and the price menu (stock-out only), the price rule
// and the focus setting.

#include <QDialog>
#include <QVector>

#include "core/bills/BarCodeEntry.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;
class TMemoEdit;
class TStyleEdit;

// The editors' bar-code box: after the lookup found rows, the side's dialog on the bill, modal.
void ShowSelGoodsByBarCode(TOpenBill& bill, const QVector<TBarCodeRow>& rows);
void ShowSelGoodsByBarCode2(TOpenBill& bill, const QVector<TBarCodeRow>& rows);

struct TBarCodeDialogSide {
  TBillSide side;
  const char* objectName;      // "Fm_SelGoodsByBarCode" / "Fm_SelGoodsByBarCode2"
  const char* roomCaption;     // "出货仓库" / "收入仓库"
  const char* priceRuleParam;  // SysParam "SalePriceType" / "StockPriceType"
  const char* focusParam;      // SysParam "ShipmentBillFocusIndex" / "StockBillFocusIndex"
  bool showsStockAndMenu;      // "当前库存" beside the room and the price menu "…"
};

class TSelGoodsByBarCodeBase : public QDialog {
  Q_OBJECT
 public:
  // Fills the dialog from the lookup's rows: the proposed line and the rooms offered.
  void LoadFromBarCodeQuery(const QVector<TBarCodeRow>& rows);

  const TBarCodeProposal& Proposal() const { return proposal_; }
  // The line as the boxes hold it now.
  TBillLine ShownLine() const;

  // The actions of the controls, for the controls and for tests.
  void ChooseRoom(int index);  // the room box
  void ChooseRule(int rule);   // an item of the price menu (stock-out)
  void Ok();                   // "确定(&O)", also Enter in the quantity box

  QMenu* PriceMenu() const { return priceMenu_; }

 protected:
  TSelGoodsByBarCodeBase(const TBarCodeDialogSide& side, TOpenBill& bill, QWidget* parent);
  void showEvent(QShowEvent* event) override;

 private:
  void ShowStock();

  const TBarCodeDialogSide& side_;
  TOpenBill& bill_;
  TBarCodeProposal proposal_;
  bool focused_ = false;

  QComboBox* room_ = nullptr;
  TStyleEdit* stock_ = nullptr;
  TStyleEdit* price_ = nullptr;
  QToolButton* priceButton_ = nullptr;
  QMenu* priceMenu_ = nullptr;
  TStyleEdit* amount_ = nullptr;
  TMemoEdit* remark_ = nullptr;
};

class TFm_SelGoodsByBarCode : public TSelGoodsByBarCodeBase {
  Q_OBJECT
 public:
  explicit TFm_SelGoodsByBarCode(TOpenBill& bill, QWidget* parent = nullptr);
};

class TFm_SelGoodsByBarCode2 : public TSelGoodsByBarCodeBase {
  Q_OBJECT
 public:
  explicit TFm_SelGoodsByBarCode2(TOpenBill& bill, QWidget* parent = nullptr);
};
