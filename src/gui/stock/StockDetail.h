#pragma once
// TFm_StockDetail "库存详细": everything known about the stock of one goods on five tabs (its
// master data with the stock over all rooms, initial stock, posted stock-in and stock-out lines,
// applied counts). Read once when opened; it changes nothing.

#include <QDialog>

class DataGrid;
class QLabel;
class QTabWidget;
class SqlGridModel;

class TFm_StockDetail : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_StockDetail(qint64 goodsId, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  // The value label of a caption of the first tab ("库存数量:"); null when none.
  QLabel* ValueLabel(const QString& caption) const;
  DataGrid* InitGrid() const { return grids_[0]; }
  DataGrid* StockInGrid() const { return grids_[1]; }
  DataGrid* StockOutGrid() const { return grids_[2]; }
  DataGrid* CountGrid() const { return grids_[3]; }

 private:
  DataGrid* MakeGrid(int index, const QString& name);

  qint64 goodsId_;
  QTabWidget* tabs_;
  DataGrid* grids_[4] = {};
  SqlGridModel* models_[4] = {};
};

// Shows the dialog modally for the goods.
void ShowStockDetail(qint64 goodsId);
