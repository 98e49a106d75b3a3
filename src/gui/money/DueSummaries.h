#pragma once
// "应收款统计(按客户)" (TFm_ReportShouldReceiveByCustomer) and "应付款统计(按供应商)"
// (TFm_ReportShouldPayByProvider): the outstanding items summed per partner over a period, with
// the partner's items in a modal detail ("应收款统计详细" / "应付款统计详细") that writes its own
// workbook. One implementation per kind of window, told apart by the side (core/money/DueSummary.h).

#include <QDate>
#include <QDialog>
#include <QVariant>
#include <QWidget>

#include "core/money/ReceivablePayable.h"
#include "gui/controls/ReportWindow.h"
#include "gui/money/MoneyProcedures.h"

class DataGrid;
class ListWindow;
class MemoryGridModel;
class TKtEdit;

void ShowDueSummaryDetail(const DueDetailRequest& request);

class TDueSummaryWindow : public TReportWindow {
  Q_OBJECT
 public:
  // Empty boxes; every empty Oddment of the side set to 0, then summed.
  TDueSummaryWindow(DueSide side, const QString& name, QWidget* parent);

  DueSide Side() const { return side_; }
  MemoryGridModel* Table() const { return Records(); }
  TKtEdit* NameEdit() const { return edtName_; }
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

  // "详细(&D)": the current row's items in the modal detail.
  void ShowDetail();

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  void Reopened() override;

 private:
  DueSide side_;
  TKtEdit* edtName_;
};

class TFm_ReportShouldReceiveByCustomer : public TDueSummaryWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportShouldReceiveByCustomer(QWidget* parent = nullptr);
};

class TFm_ReportShouldPayByProvider : public TDueSummaryWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportShouldPayByProvider(QWidget* parent = nullptr);
};

// The partner's items in the period, settled ones included; "导出(&E)" writes the workbook.
class TDueSummaryDetail : public QDialog {
  Q_OBJECT
 public:
  TDueSummaryDetail(const DueDetailRequest& request, QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Table() const { return table_; }

  // "导出(&E)".
  void ExportWorkbook();

 private:
  DueDetailRequest request_;
  ListWindow* list_;
  MemoryGridModel* table_;
};
