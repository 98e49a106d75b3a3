#pragma once
// The export wizard "导出到Excel": page 1 asks for the workbook's file, page 2 for the columns;
// finishing writes the ticked columns of every record of a list to a new .xlsx workbook.

#include <QDialog>
#include <QStringList>
#include <optional>

#include "core/controls/ExcelExport.h"

class GridDataModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The entry every list window calls: offers the fields (captions shown, in this order) of the
// model's records, proposes `title` + ".xlsx" as the file name (when the title is not empty) and
// runs the wizard modally. The model's records, order and the views on it stay as they were.
void ExportToExcel(const QStringList& fieldNames, const QStringList& captions, GridDataModel& dataSet,
                   const QString& title);
// The same over records read once from a statement as they are written (a long list's lines).
void ExportToExcel(const QStringList& fieldNames, const QStringList& captions, const ExcelExportStatement& records,
                   const QString& title);

class TFm_ExportToExcel : public QDialog {
  Q_OBJECT
 public:
  // A missing caption shows the field name.
  TFm_ExportToExcel(const QStringList& fieldNames, const QStringList& captions, GridDataModel& dataSet,
                    const QString& title, QWidget* parent = nullptr);
  TFm_ExportToExcel(const QStringList& fieldNames, const QStringList& captions, const ExcelExportStatement& records,
                    const QString& title, QWidget* parent = nullptr);

  int CurrentPage() const;  // 0 or 1
  QString FileName() const;
  void SetFileName(const QString& fileName);
  // The name the save dialog proposes.
  QString ProposedFileName() const { return proposed_; }
  void SetChecked(int item, bool checked);
  // Every data cell written as a text (phone numbers and codes keep their leading zeros).
  void SetTextCells(bool on) { textCells_ = on; }
  bool IsChecked(int item) const;

  // The buttons' commands.
  void BrowseFile();
  void Next();
  void Prior();
  void SelectAll();
  void ClearAll();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowPage(int page);
  void RunExport();
  void ShowProgressControls(bool on);
  void Build(const QStringList& fieldNames, const QStringList& captions, const QString& title);

  GridDataModel* dataSet_ = nullptr;  // the records: a model's, or else a statement's
  std::optional<ExcelExportStatement> statement_;
  QString proposed_;
  QString confirmedFile_;  // the file whose replacing the save dialog has confirmed
  bool exporting_ = false;
  bool textCells_ = false;

  QStackedWidget* pages_;
  QLineEdit* edtFileName_;
  QListWidget* lvFields_;
  QLabel* lblProgress_;
  QProgressBar* pbProgress_;
  QPushButton* btnPrior_;
  QPushButton* btnNext_;
  QPushButton* btnCancel_;
};
