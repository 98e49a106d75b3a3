#pragma once
// TFm_StockPlan "生成采购计划": a suggested purchase quantity for each goods below its lower limit,
// by one of three rules; shown, printed and exported, never stored. And the start-up alert's window
// TFm_StockForeWarnAlert "库存预警提醒".

#include <QDialog>
#include <vector>

#include "core/stock/StockForeWarn.h"

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QPlainTextEdit;

class TFm_StockPlan : public QDialog {
  Q_OBJECT
 public:
  // The plan of the goods listed by the forewarning list, with the lower-limit rule.
  explicit TFm_StockPlan(const std::vector<TForeWarnGoods>& goods, QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Plan() const { return plan_; }
  TStockPlanRule Rule() const { return rule_; }

  // The three rule buttons: every line's suggestion rewritten.
  void ApplyRule(TStockPlanRule rule);
  // "打印(&P)": the built-in print "采购计划".
  void PrintPlan();
  // "导出": the export wizard over the plan.
  void ExportPlan();

 private:
  void ShowLines();

  ListWindow* list_;
  MemoryGridModel* plan_;
  std::vector<TStockPlanLine> lines_;
  TStockPlanRule rule_ = TStockPlanRule::ByLower;
};

// Creates the plan dialog, runs it modally and frees it.
void ShowStockPlan(const std::vector<TForeWarnGoods>& goods);

class TFm_StockForeWarnAlert : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_StockForeWarnAlert(QWidget* parent = nullptr);
  // Adds the text to the memo; its line breaks start new lines.
  void AddText(const QString& text);
  QPlainTextEdit* Memo() const { return memo_; }

 private:
  QPlainTextEdit* memo_;
};

// Creates the alert window with the text, shows it modally and frees it.
void ShowStockForeWarnAlert(const QString& text);
