#pragma once
// The purchase report windows over posted stock-in bills of kind 1 (core/reports/PurchaseReports.h),
// each a TReportWindow: 采购汇总表 (with the posted stock-in lines of the current goods), 采购明细
// (three filters, prints with the template of (8, 2)) and 供应商供货排行. They read and never write.

#include "gui/controls/ReportWindow.h"

class QComboBox;

// "采购汇总表": purchases per goods in a period; the lower grid lists the posted stock-in lines of
// every kind of the current goods in the kept period.
class TFm_ReportStockCol : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportStockCol(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  void LoadLines(int row) override;

};

// "采购明细": posted purchase lines filtered by goods name, supplier and brand (drop-downs that also
// take typed text); opens on all time.
class TFm_ReportStockDetail : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportStockDetail(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }
  QComboBox* GoodsNameBox() const { return edtGoodsName_; }
  QComboBox* ProviderBox() const { return edtProvideName_; }
  QComboBox* BrandBox() const { return cbxBrand_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  void FirstShow() override;

 private:
  QComboBox* edtGoodsName_;
  QComboBox* edtProvideName_;
  QComboBox* cbxBrand_;
};

// "供应商供货排行": posted purchases per supplier, largest first, with the share of each; opens on
// all time.
class TFm_ReportProviderTop : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportProviderTop(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;

};
