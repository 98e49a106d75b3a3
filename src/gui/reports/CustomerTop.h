#pragma once
// TFm_CustomerTop "客户排行榜": posted sales per customer name as written on the bills, largest
// first, with the partner's contacts and each name's share (core/reports/PurchaseReports.h). Opens
// on all time. "详细(&D)" and a double click open the partner's purchase lines (TFm_CustomerDetail,
// CustomerDetailProcedure); "分类汇总" opens the name's goods types (SaleTypeColProc) over the
// same period. Both do nothing after a search that found nothing.

#include "gui/controls/ReportWindow.h"

class TFm_CustomerTop : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_CustomerTop(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

  // "详细(&D)" and "分类汇总".
  void ShowDetail();
  void ShowTypeCol();

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;

};
