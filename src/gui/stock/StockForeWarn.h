#pragma once
// TFm_StockForeWarn "库存预警": the goods outside their stock limits, red above the upper limit and
// olive below the lower one; the purchase plan of the goods below their lower limit; a print.

#include <QColor>
#include <QWidget>
#include <vector>

#include "core/stock/StockForeWarn.h"
#include "gui/stock/StockProcedures.h"

class DataGrid;
class ListWindow;
class QLabel;

// The text colours of the list's rows: red above the upper limit, olive below the lower one.
QColor ForeWarnTextColor(TForeWarnState state);

class TFm_StockForeWarn : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_StockForeWarn(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  QLabel* StatusText() const { return status_; }

  // "刷新(&R)": runs the forewarning query again.
  void QueryStock();
  // "生成采购计划(&G)": the plan over the goods listed; nothing when the list is empty.
  void MakePlan();
  // "打印(&P)": the built-in print "库存预警".
  void PrintList();
  // The goods listed, in the list's order.
  std::vector<TForeWarnGoods> ListedGoods() const;

 private:
  void FirstShown();

  ListWindow* list_;
  QLabel* status_;
};
