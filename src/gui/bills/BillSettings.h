#pragma once
// The small dialogs of the bill lists: the date range "选择时间" (TFm_SelectDate), the bill
// settings "出库单设置" / "入库单设置" (TFm_ShipmentBillSet, TFm_StockBillSet: the database's
// default price rule of new lines and the field the cursor goes to after a pick) and the stock-out
// kind names "出库类别名称维护" (TFm_ShipmentTypeEdit). Each show procedure creates its dialog,
// shows it modally and frees it.

#include <QDate>
#include <QDialog>

#include "gui/shell/KindNameEdit.h"

class QComboBox;
class TMyDBDateTimeEdit;

// Asks for a period: true with both dates when accepted; the caller's dates keep their values
// otherwise. The start may lie after the end (such a period simply finds nothing).
bool SelectDateRange(QDate& start, QDate& end);
void ShowShipmentBillSet();
void ShowStockBillSet();
// Only for user 1, as the main window offers it.
void ShowShipmentTypeEdit();

class TFm_SelectDate : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_SelectDate(QWidget* parent = nullptr);

  TMyDBDateTimeEdit* StartEdit() const { return start_; }
  TMyDBDateTimeEdit* EndEdit() const { return end_; }
  // "确定(&O)": refuses an empty date with its message and stays open.
  void BitBtn1Click();
  bool Accepted() const { return accepted_; }
  QDate Start() const { return startDate_; }
  QDate End() const { return endDate_; }

 private:
  TMyDBDateTimeEdit* start_;
  TMyDBDateTimeEdit* end_;
  bool accepted_ = false;
  QDate startDate_;
  QDate endDate_;
};

// One side's settings: the price rule (SysParam SalePriceType / StockPriceType) and the focus
// (ShipmentBillFocusIndex / StockBillFocusIndex); a combo's item is the value - 1.
class TBillSetDialog : public QDialog {
  Q_OBJECT
 public:
  QComboBox* PriceBox() const { return price_; }
  QComboBox* CursorBox() const { return cursor_; }
  // "确定(&O)": stores both settings; a combo with nothing chosen stores nothing.
  void BitBtn1Click();

 protected:
  TBillSetDialog(bool stockOut, QWidget* parent);

 private:
  const char* priceParam_;
  const char* focusParam_;
  QComboBox* price_;
  QComboBox* cursor_;
};

class TFm_ShipmentBillSet : public TBillSetDialog {
  Q_OBJECT
 public:
  explicit TFm_ShipmentBillSet(QWidget* parent = nullptr);
};

class TFm_StockBillSet : public TBillSetDialog {
  Q_OBJECT
 public:
  explicit TFm_StockBillSet(QWidget* parent = nullptr);
};

class TFm_ShipmentTypeEdit : public TKindNameEdit {
  Q_OBJECT
 public:
  explicit TFm_ShipmentTypeEdit(QWidget* parent = nullptr);
};
