#pragma once
// TFm_TermStockChangeCol "出入库汇总表": for every valid goods with lots (in the chosen room) its
// opening quantity, what came in and went out within a period, the closing quantity and an average
// cost (core/stock/StockChangeSummary.h). A report window: exported, and printed as the grid shows
// it without the prices; nothing is stored.

#include "gui/controls/ReportWindow.h"

class QComboBox;

class TFm_TermStockChangeCol : public TReportWindow {
  Q_OBJECT
 public:
  // The period from the first of this month to today, all rooms, no records.
  explicit TFm_TermStockChangeCol(QWidget* parent = nullptr);

  MemoryGridModel* Summary() const { return Records(); }
  TMyDBDateTimeEdit* BeginDate() const { return PeriodBegin(); }
  TMyDBDateTimeEdit* EndDate() const { return PeriodEnd(); }
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }
  QComboBox* StorageBox() const { return cbxStorage_; }

 protected:
  // "查询(&F)": rebuilds the summary under the progress window.
  void Search() override;
  ListReportSpec PrintLayout() const override;
  QString ExportTitle() const override { return QStringLiteral("出入库汇总"); }
  // Another account set: its rooms, and no figures of the one before.
  void Reopened() override;

 private:
  void FillStorages();
  qint64 ChosenStorage() const;

  TKtEdit* edtGoodsName_;
  QComboBox* cbxStorage_;
};
