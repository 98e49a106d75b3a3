#pragma once
// "财务分析" (TFm_ReportFinAnalyse): the goods value of the posted bills of a period per bill kind
// (core/money/FinAnalyse.h), stock-in kinds paid out, stock-out kinds taken in, with the
// difference and footer sums. An MDI child report window; the table is built in memory on every
// "汇总(&F)" and printed as the grid shows it.

#include "gui/controls/ReportWindow.h"

class TFm_ReportFinAnalyse : public TReportWindow {
  Q_OBJECT
 public:
  // The period from the first of this month to today, summed at once.
  explicit TFm_ReportFinAnalyse(QWidget* parent = nullptr);

  MemoryGridModel* Table() const { return Records(); }
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
};
