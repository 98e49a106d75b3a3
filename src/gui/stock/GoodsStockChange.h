#pragma once
// TFm_GoodsStockChange "出入库明细": the in/out history of one goods (core/stock/GoodsStockChange.h)
// with its running balance, over all rooms or one. "上一条(&P)"/"下一条(&N)" step through the stock
// summary's rows (its navigator) and rebuild for that row's goods, keeping the room.

#include <QDialog>

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QLabel;
class TStockSummaryNavigator;

class TFm_GoodsStockChange : public QDialog {
  Q_OBJECT
 public:
  TFm_GoodsStockChange(qint64 storageId, qint64 goodsId, const QString& goodsName,
                       TStockSummaryNavigator* navigator = nullptr, QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Rows() const { return rows_; }
  QString StatusText() const;
  qint64 GoodsID() const { return goodsId_; }

  void BuildChangeList();
  void Prior();
  void Next();
  void ExportList();

 private:
  void Follow();

  qint64 storageId_;
  qint64 goodsId_;
  QString goodsName_;
  TStockSummaryNavigator* navigator_;
  ListWindow* list_;
  MemoryGridModel* rows_;
  QLabel* status_;
};

void ShowGoodsStockChange(qint64 storageId, qint64 goodsId, const QString& goodsName,
                          TStockSummaryNavigator* navigator = nullptr);
