#pragma once
// TFm_TermStockChangeCol "出入库汇总表": for every valid goods with lots (in the chosen room) its
// opening quantity, what came in and went out within a period, the closing quantity and an average
// cost (core/stock/StockChangeSummary.h). Exported and printed; nothing is stored.

#include <QWidget>

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QComboBox;
class QPushButton;
class TKtEdit;
class TMyDBDateTimeEdit;

class TFm_TermStockChangeCol : public QWidget {
  Q_OBJECT
 public:
  // The period from the first of this month to today, all rooms, no records.
  explicit TFm_TermStockChangeCol(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Summary() const { return summary_; }
  TMyDBDateTimeEdit* BeginDate() const { return beginDate_; }
  TMyDBDateTimeEdit* EndDate() const { return endDate_; }
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }
  QComboBox* StorageBox() const { return cbxStorage_; }

  // "查询(&F)": rebuilds the summary under the progress window.
  void BuildSummary();
  // "导出": the export wizard over the summary ("出入库汇总").
  void ExportSummary();
  // "打印(&P)": the built-in landscape print with the period as its sub-title.
  void PrintSummary();

 private:
  void FillStorages();
  qint64 ChosenStorage() const;

  ListWindow* list_;
  MemoryGridModel* summary_;
  TMyDBDateTimeEdit* beginDate_;
  TMyDBDateTimeEdit* endDate_;
  TKtEdit* edtGoodsName_;
  QComboBox* cbxStorage_;
  QPushButton* btnQuery_;
};
