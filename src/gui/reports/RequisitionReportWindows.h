#pragma once
// The seven requisition report windows over posted stock-out bills of kind 3
// (core/reports/RequisitionReports.h), each a TReportWindow that prints its built-in layout only:
// 领用日报, 领用月报表, 生产领用汇总表 (with the lines of the current goods), 生产领用明细表,
// 部门领用汇总表, 领用排行榜(按商品) and 领用排行榜(按部门). They read and never write.

#include "gui/controls/ReportWindow.h"

// "领用日报": one day's requisitions per goods.
class TFm_ReportClaimingDaily : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportClaimingDaily(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
};

// "领用月报表": a month's requisitions per goods.
class TFm_ReportClaimingMonth : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportClaimingMonth(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
};

// "生产领用汇总表": requisitions per goods in a period; the lower grid lists the posted stock-out
// lines of every kind of the current goods.
class TFm_ReportClaimingCol : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportClaimingCol(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
  void LoadLines(int row) override;
};

// "生产领用明细表": requisition lines with the department, filtered by goods name; all time at first.
class TFm_ReportClaimingDetail : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportClaimingDetail(QWidget* parent = nullptr);
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;

 private:
  TKtEdit* edtGoodsName_;
};

// "部门领用汇总表": requisitions per department, filtered by the department's name.
class TFm_ReportClaimingDeptCol : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportClaimingDeptCol(QWidget* parent = nullptr);
  TKtEdit* DeptEdit() const { return edtDept_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;

 private:
  TKtEdit* edtDept_;
};

// "领用排行榜(按商品)": goods by the money drawn, largest first.
class TFm_ReportClaimingTop : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportClaimingTop(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
};

// "领用排行榜(按部门)": departments by the bills' money with their share of the total.
class TFM_ReportClaimingTopByDept : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFM_ReportClaimingTopByDept(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
};
