#pragma once
// The stock summary TFm_GoodsStock "库存汇总" (one row per goods) and the stock lots
// TFm_GoodsStockDetail "库存明细" (one row per lot): child windows over the lots, with a filter
// panel, their prints (default template of 5/1 and 6/1, else the built-in layout), exports, the goods
// text for the clipboard and, for user 1, the recalculation commands. Both reload on stock changes.

#include <QString>
#include <QWidget>

#include "core/stock/StockViews.h"
#include "gui/stock/StockProcedures.h"

class DataGrid;
class ListWindow;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class TKtEdit;


class TFm_GoodsStock : public QWidget, public TStockSummaryNavigator {
  Q_OBJECT
 public:
  explicit TFm_GoodsStock(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  QComboBox* StorageBox() const { return cbxStorage_; }
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }
  TKtEdit* GoodCodeEdit() const { return edtGoodCode_; }
  QAction* ShowZeroToggle() const { return showZero_; }

  // Lists the goods for the filter panel and the toggle.
  void QueryStock();
  // The chosen room; 0 for all rooms.
  qint64 SelectedStorageID() const;
  TStockViewFilter Filter() const;

  void ShowDetail();
  void ShowStockChange();
  void ExportStock();
  // "打印(&P)": the default template of 5/1, else the built-in layout.
  void PrintStock();
  void CopyGoodsText();
  void RecalcCurrentGoods();
  void RecalcEveryGoods();

  bool Prev() override;
  bool Next() override;
  qint64 CurrentGoodsID() const override;
  QString CurrentGoodsName() const override;

 private:
  void FillStorages();
  void ApplyUserOne();

  ListWindow* list_;
  QComboBox* cbxStorage_;
  TKtEdit* edtGoodsName_;
  TKtEdit* edtGoodCode_;
  QPushButton* btnQuery_;
  QAction* showZero_;
};

class TFm_GoodsStockDetail : public QWidget {
  Q_OBJECT
 public:
  // Deletes the lots without goods and quantity, as the window always has.
  explicit TFm_GoodsStockDetail(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  QComboBox* StorageBox() const { return cbxStorage_; }
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }
  TKtEdit* GoodCodeEdit() const { return edtGoodCode_; }
  TKtEdit* SpecEdit() const { return edtSpec_; }
  QAction* ShowZeroToggle() const { return showZero_; }

  void QueryLots();
  qint64 SelectedStorageID() const;
  TStockViewFilter Filter() const;
  void ExportLots();
  void PrintLots();
  void CopyGoodsText();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillStorages();

  ListWindow* list_;
  QComboBox* cbxStorage_;
  TKtEdit* edtGoodsName_;
  TKtEdit* edtGoodCode_;
  TKtEdit* edtSpec_;
  QPushButton* btnQuery_;
  QAction* showZero_;
  bool cleaned_ = false;
};
