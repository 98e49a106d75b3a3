#pragma once
// TFm_StockDetail "库存详细": everything known about the stock of one goods on five tabs (its
// master data with the stock over all rooms, initial stock, posted stock-in and stock-out lines,
// applied counts). Read once when opened; it changes nothing.

#include <QDialog>

class DataGrid;
class ListWindow;
class QLabel;
class QTabWidget;

class TFm_StockDetail : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_StockDetail(qint64 goodsId, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  // The value label of a caption of the first tab ("库存数量:"); null when none.
  QLabel* ValueLabel(const QString& caption) const;
  DataGrid* InitGrid() const;
  DataGrid* StockInGrid() const;
  DataGrid* StockOutGrid() const;
  DataGrid* CountGrid() const;

 private:
  DataGrid* MakeGrid(int index, const QString& name);

  qint64 goodsId_;
  QTabWidget* tabs_;
  // The goods' lines of each kind, one list per tab.
  ListWindow* lists_[4] = {};
};

// Shows the dialog modally for the goods.
void ShowStockDetail(qint64 goodsId);
