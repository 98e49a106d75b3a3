#pragma once
// The production report windows over posted production receipts (stock-in kind 3) and the
// handler reports over posted sales (core/reports/ProductionReports.h): 生产汇总表 (with the
// stock-in lines of the current goods), 生产明细表, 按经办人汇总 with its two dialogs, the
// handler's goods types and 经办人销售明细. They read and never write.

#include <QDate>
#include <QDialog>

#include "gui/controls/ReportWindow.h"
#include "gui/reports/ReportProcedures.h"

class ListWindow;

// "生产汇总表": what production brought in per goods in a period, with the posted stock-in lines of
// the current goods.
class TFm_ReportProduceCol : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportProduceCol(QWidget* parent = nullptr);

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  void LoadLines(int row) override;
};

// "生产明细表": production receipt lines, filtered by goods name; all time at first; A4 landscape.
class TFm_ReportProduceDetail : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_ReportProduceDetail(QWidget* parent = nullptr);
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override;

 private:
  TKtEdit* edtGoodsName_;
};

// "按经办人汇总": posted sales per handler with their share; "详细(&D)" (and a double click) and
// "分类汇总" open the current handler's lines and goods types for the period searched.
class TFm_RptManagerCol : public TReportWindow {
  Q_OBJECT
 public:
  explicit TFm_RptManagerCol(QWidget* parent = nullptr);
  // "详细(&D)" and "分类汇总": nothing when the last search listed no handler.
  void ShowDetail();
  void ShowTypeCol();

 protected:
  void Search() override;
  ListReportSpec PrintLayout() const override;

 private:
  // The current handler and the period of the last search; false when there is none.
  bool CurrentHandler(QString& manager) const;

  QDate searchedFrom_;
  QDate searchedTo_;
};

// "经办人销售明细": the lines of one handler's posted sales in the period; export only.
class TFm_RptManagerDetail : public QDialog {
  Q_OBJECT
 public:
  TFm_RptManagerDetail(const QString& manager, const QDate& from, const QDate& to, QWidget* parent = nullptr);
  ListWindow* List() const { return list_; }

 private:
  ListWindow* list_;
  // The grid's columns as declared, before the user's captions.
};

void ShowRptManagerDetail(const QString& manager, const QDate& from, const QDate& to);
