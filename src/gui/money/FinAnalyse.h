#pragma once
// "财务分析" (TFm_ReportFinAnalyse): the goods value of the posted bills of a period per bill kind
// (core/money/FinAnalyse.h), stock-in kinds paid out, stock-out kinds taken in, with the
// difference and footer sums. An MDI child; the table is built in memory on every "汇总(&F)".

#include <QWidget>

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QPushButton;
class TMyDBDateTimeEdit;

class TFm_ReportFinAnalyse : public QWidget {
  Q_OBJECT
 public:
  // The period from the first of this month to today, summed at once.
  explicit TFm_ReportFinAnalyse(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Table() const { return table_; }
  TMyDBDateTimeEdit* BeginDate() const { return beginDate_; }
  TMyDBDateTimeEdit* EndDate() const { return endDate_; }

  // "汇总(&F)".
  void Summarize();
  // "打印(&P)": the built-in list print with the period as sub-title.
  void PrintTable();

 private:
  void ApplyFormats();

  ListWindow* list_;
  MemoryGridModel* table_;
  TMyDBDateTimeEdit* beginDate_;
  TMyDBDateTimeEdit* endDate_;
  QPushButton* btnSum_;
};
