#pragma once
// TReportWindow: the shape every report window shares. A report window derives from it and gives
//  - its filters: date boxes (AddDateBox; an empty box sets no bound), other controls (AddFilter),
//    all in one row above the grid with the search button "汇总(&F)" (Btn_Search) at its end;
//  - its columns on Grid() ("dxDBGrid1"), then UseRecords(fields, footer sums) once: the records
//    are computed rows (core/reports/ReportQuery.h) in a memory model numbered in "序号" (RecID),
//    the footer shows "合计：" under the goods name, and the layout is kept in
//    Cfg/<window>MainCfg.Ini;
//  - optionally a second grid (UseLinesGrid, "dxDBGrid2", DetailCfg.Ini) whose lines are loaded by
//    LoadLines for the current summary row, always with the kept dates (KeepDates);
//  - Search(): reads the filters and shows a ReportTable (ShowRecords);
//  - for print and export: PrintLayout (the built-in layout and its sub-title), the template kind
//    when it has one (the kind's default template then prints; an unreadable one stops the print
//    with its message), and the export's fields, captions and title where they differ from the
//    defaults: the grid's columns as the window declared them, and the window's caption.
// Commands: "打印(&P)" ToolButton6, "导出(&E)" ToolButton2, "报表设计(&D)" ToolButton1 (template
// kinds only), "退出(&X)" ToolButton5 (inside a dialog it closes the dialog). See
// docs/ARCHITECTURE.md, "Report windows".

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/report/ListReport.h"

class DataGrid;
class ListWindow;
class MemoryGridModel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QAction;
class QComboBox;
class QToolBar;
class TKtEdit;
class TMyDBDateTimeEdit;
struct ReportTable;

// A template kind (ReportTypeID, TwoTypeID).
struct ReportKind {
  int reportTypeId = 0;
  int twoTypeId = 0;
};

class TReportWindow : public QWidget {
  Q_OBJECT
 public:
  // name is the objectName ("Fm_ReportSaleDaily"), caption the window title.
  TReportWindow(const QString& name, const QString& caption, std::optional<ReportKind> templateKind,
                QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Records() const { return records_; }
  DataGrid* LinesGrid() const { return linesGrid_; }
  MemoryGridModel* Lines() const { return lines_; }
  QPushButton* SearchButton() const { return searchButton_; }
  // The filters the window's base made (null when the window has none).
  TMyDBDateTimeEdit* PeriodBegin() const { return periodBegin_; }
  TMyDBDateTimeEdit* PeriodEnd() const { return periodEnd_; }
  QComboBox* YearBox() const { return cbxYear_; }
  QComboBox* MonthBox() const { return cbxMonth_; }
  // The period the lines grid reads: 1900-01-01 and 2200-01-01 until a search keeps a date.
  QDate KeptBegin() const { return keptBegin_; }
  QDate KeptEnd() const { return keptEnd_; }

  // "汇总(&F)" (inside RunGuarded when pressed).
  void RunSearch();
  // "打印(&P)", "导出(&E)", "报表设计(&D)".
  void PrintReport();
  void ExportReport();
  void DesignReport();

 protected:
  // ---- Built by the window's constructor ----
  TMyDBDateTimeEdit* AddDateBox(const QString& objectName, const QString& label);
  void AddFilter(const QString& label, QWidget* control);
  // Filters added after this go to a new row under the others.
  void NewFilterRow();
  // After the columns: the records' fields (the computed ones included), the fields summed in the
  // footer, and whether "合计：" stands under the goods name.
  // keepLayout false: the grid keeps no layout file.
  void UseRecords(const QStringList& fields, const QStringList& footerSums, bool totalLabel = true,
                  bool keepLayout = true);
  // A second grid of the lines behind the current record, under a caption when one is given; add
  // its columns to the returned grid, then call FinishLinesGrid with its fields.
  DataGrid* UseLinesGrid(const QString& caption = QString());
  void FinishLinesGrid(const QStringList& fields);
  // Recomputes the records when bills change (postings elsewhere), keeping the filters.
  void FollowBills();
  // The two date boxes of a period, "起始日期" BeginDate and "终止日期" EndDate (empty: no bound).
  void AddPeriodBoxes();
  // The month boxes "年份" CbxReportYear and "月份" CbxReportMonth ("01" to "12").
  void AddMonthBoxes();
  // A text filter box (at most MaxSearchLength characters).
  TKtEdit* AddTextFilter(const QString& objectName, const QString& label);
  // A command of the window's own on the tool bar, before "退出(&X)" (runs inside RunGuarded).
  QAction* AddToolCommand(const QString& name, const QString& caption, std::function<void()> run);
  // The grid's own menu "PopupMenu2" with "打印", which prints as "打印(&P)" does.
  void UsePrintPopupMenu();
  // What the window does when first shown: nothing (the default), a search, or a search after
  // setting the period boxes to this month up to today or the month boxes to this month.
  enum class Opening { NoSearch, Search, MonthToDate, CurrentMonth };
  void OpenWith(Opening opening) { opening_ = opening; }

  // ---- What the window supplies ----
  virtual void Search() = 0;
  // The built-in print layout with its sub-title.
  virtual ListReportSpec PrintLayout() const = 0;
  // By default the grid's columns (field, caption) as they stood at UseRecords, before the user's
  // layout and captions; override only where the export lists other columns or captions.
  virtual QVector<QPair<QString, QString>> ExportColumns() const { return declaredColumns_; }
  // By default the window's caption.
  virtual QString ExportTitle() const { return caption_; }
  // The lines of the current record into Lines(); called after a search that listed records and
  // whenever the current record changes.
  virtual void LoadLines(int /*row*/) {}
  // Runs once when the window is first shown (after SetupGrid): the default period, the first search.
  // By default it does what OpenWith chose.
  virtual void FirstShow();

  // ---- Helpers ----
  void ShowRecords(const ReportTable& table);
  void ShowLines(const ReportTable& table);
  // Keeps each non-empty period box's date for the lines grid.
  void KeepDates();
  // begin + "至" + end, as the boxes show them.
  static QString PeriodText(const TMyDBDateTimeEdit* begin, const TMyDBDateTimeEdit* end);
  // The period boxes of AddPeriodBoxes (null without them), their text, and the default period
  // from the first day of the current month to today.
  QString PeriodText() const { return PeriodText(periodBegin_, periodEnd_); }
  void SetMonthToDate();
  // The month boxes: the years 2006 to the current one with the current year and month chosen; the
  // chosen year and month (0 when none); year + "年" + month + "月".
  void SetCurrentMonth();
  int ReportYear() const;
  int ReportMonth() const;
  QString MonthText() const;

 private:
  void ReloadLines();

  ListWindow* list_;
  QToolBar* toolBar_;
  QString caption_;
  QVector<QPair<QString, QString>> declaredColumns_;
  TMyDBDateTimeEdit* periodBegin_ = nullptr;
  TMyDBDateTimeEdit* periodEnd_ = nullptr;
  QComboBox* cbxYear_ = nullptr;
  QComboBox* cbxMonth_ = nullptr;
  MemoryGridModel* records_ = nullptr;
  std::optional<ReportKind> templateKind_;
  QVBoxLayout* layout_;
  QVBoxLayout* rows_;
  QHBoxLayout* filters_ = nullptr;
  QPushButton* searchButton_;
  DataGrid* linesGrid_ = nullptr;
  MemoryGridModel* lines_ = nullptr;
  QDate keptBegin_{1900, 1, 1};
  QDate keptEnd_{2200, 1, 1};
  bool searchPending_ = false;
  Opening opening_ = Opening::NoSearch;
};
