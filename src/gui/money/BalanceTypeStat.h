#pragma once
// "分类汇总" (TFm_BalanceTypeStat): one month's income or expense per category name with each
// one's share (core/money/BalanceStat.h), as a table and as a pie or bars each in its own colour.
// Modal; the table lives while the window is open.

#include <QDialog>

class DataGrid;
class MemoryGridModel;
class TChartTable;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TChartTools;
class TKtChart;

// kind: 1 income, 2 expense.
void ShowBalanceTypeStat(int kind);

class TFm_BalanceTypeStat : public QDialog {
  Q_OBJECT
 public:
  TFm_BalanceTypeStat(int kind, QWidget* parent = nullptr);

  QSpinBox* YearBox() const { return seYear_; }
  QSpinBox* MonthBox() const { return seMonth_; }
  QComboBox* KindBox() const { return cbKind_; }
  MemoryGridModel* Table() const;
  DataGrid* Grid() const;
  TKtChart* Chart() const { return chart_; }
  TChartTools* Tools() const { return tools_; }
  QTabWidget* Pages() const { return pages_; }
  QRadioButton* BarsButton() const { return rbBars_; }

  // "统计(&S)".
  void Stat();
  // "导出(&E)".
  void Export();
  void DrawChart();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TChartTable* table_;
  QTabWidget* pages_;
  QSpinBox* seYear_;
  QSpinBox* seMonth_;
  QComboBox* cbKind_;
  TKtChart* chart_;
  TChartTools* tools_;
  QRadioButton* rbPie_;
  QRadioButton* rbBars_;
  bool shown_ = false;
};
