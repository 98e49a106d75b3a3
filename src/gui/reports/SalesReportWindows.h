#pragma once
// The six sales report windows over posted stock-out bills (core/reports/SalesReports.h), each a
// TReportWindow: 销售日报, 销售月报, 销售汇总表 (with the lines of the current goods), 销售明细,
// 商品销售排行榜 and 滞销商品排行. They read and never write.

#include "gui/controls/ReportWindow.h"

class QComboBox;
class TKtComboBox;
class TKtEdit;
class TStyleEdit;

// "销售日报": one day's sales per goods; prints with the default template of (9, 1).
class TFm_ReportSaleDaily : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportSaleDaily(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
};

// "销售月报": a month's sales per goods; years from 2006.
class TFm_ReportSaleMonth : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportSaleMonth(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
};

// "销售汇总表": sales per goods in a period and room, with cost, gain and sub-units; the lower grid
// lists the posted stock-out lines of the current goods. Prints with the template of (9, 3).
class TFm_ReportSaleCol : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportSaleCol(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }
  QComboBox* StorageBox() const { return cbxStorage_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;
  void LoadLines(int row) override;

 private:
  QComboBox* cbxStorage_;
};

// "销售明细": posted stock-out lines with seven text filters; follows postings made elsewhere.
// Prints with the template of (9, 4).
class TFm_ReportSaleDetail : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportSaleDetail(QWidget* parent = nullptr);
  // Runs the search again with the current filters and period.
  void QueryData();

  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }
  TKtEdit* CodeEdit() const { return edtCode_; }
  QComboBox* CustomerBox() const { return edtCustomerName_; }
  TKtEdit* ShipmentCodeEdit() const { return edtShipmentCode_; }
  TKtEdit* PaperCodeEdit() const { return edtPaperCode_; }
  TKtEdit* ManagerEdit() const { return edtManager_; }
  QComboBox* BrandBox() const { return cbxBrand_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  void FirstShow() override;

 private:
  TKtEdit* edtGoodsName_;
  TKtEdit* edtCode_;
  QComboBox* edtCustomerName_;
  TKtEdit* edtShipmentCode_;
  TKtEdit* edtPaperCode_;
  TKtEdit* edtManager_;
  QComboBox* cbxBrand_;
};

// "商品销售排行榜": sales per goods in a period, largest money first.
class TFm_ReportSaleTop : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportSaleTop(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
};

// "滞销商品排行": the goods that sold less than a quantity in the period, those that sold nothing
// included. No search until asked.
class TFm_ReportUnSalableGoods : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportUnSalableGoods(QWidget* parent = nullptr);
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }
  TStyleEdit* AmountEdit() const { return edtAmount_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;

 private:
  TStyleEdit* edtAmount_;
};
