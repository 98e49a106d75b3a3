#pragma once
// The goods-type summaries over posted bills (core/reports/GoodsTypeReports.h), each with the lines
// of the current type in the kept period below it:
//  - TFm_ReportSaleTypeStat "销售分类汇总表": sales of kind 2, an MDI child opened once;
//  - TFm_ReportStockTypeStat "分类汇总统计": purchases of kind 1, a top-level window outside the
//    frame, one more per use of its command (ShowReportStockTypeStat); it closes when the user
//    signs out or the connection closes, so it never shows one user's figures to the next.

#include "gui/controls/ReportWindow.h"

class TGoodsTypeStatWindow : public TReportWindow {
  Q_OBJECT
 public:
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

 protected:
  TGoodsTypeStatWindow(bool purchases, const QString& name, const QString& caption, QWidget* parent);
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
  void LoadLines(int row) override;

 private:
  bool purchases_;
};

class TFm_ReportSaleTypeStat : public TGoodsTypeStatWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportSaleTypeStat(QWidget* parent = nullptr);
};

class TFm_ReportStockTypeStat : public TGoodsTypeStatWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportStockTypeStat(QWidget* parent = nullptr);
};

// Opens one more purchase goods-type window (the command "按分类汇总" under "采购报表") and returns it.
TFm_ReportStockTypeStat* ShowReportStockTypeStat();
