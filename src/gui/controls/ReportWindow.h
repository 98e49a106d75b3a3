#pragma once
// TReportWindow: the shape every report window shares. A report window derives from it and gives
//  - its filters: date boxes (AddDateBox; an empty box sets no bound), other controls (AddFilter),
//    all in one row above the grid with the search button "汇总(&F)" (Btn_Search) at its end;
//  - its columns, one table in core/reports (a ReportColumns, core/controls/ReportColumns.h), given
//    once with UseColumns: the grid's columns and footer sums, the records' fields and the export's columns
//    come from it (the print's from the same table in core); the records are computed rows
//    (core/reports/ReportQuery.h) in a memory model numbered in "序号" (RecID), the footer shows
//    "合计：" under the goods name, and the layout is kept in Cfg/<window>MainCfg.Ini;
//  - optionally a second grid of its own table (UseLinesGrid, "dxDBGrid2", DetailCfg.Ini) whose
//    lines are loaded by LoadLines for the current summary row, always with the kept dates
//    (KeepDates);
//  - Search(): reads the filters and shows a ReportTable (ShowRecords);
//  - for print and export: PrintLayout (the built-in layout and its sub-title), the template kind
//    when it has one (the kind's default template then prints; an unreadable one stops the print
//    with its message), and the export's title where it is not the window's caption.
// Commands: "打印(&P)" ToolButton6, "导出(&E)" ToolButton2, "报表设计(&D)" ToolButton1 (template
// kinds only), "退出(&X)" ToolButton5 (inside a dialog it closes the dialog); a window named its
// commands otherwise gives ReportTools. See docs/ARCHITECTURE.md, "How to add a report".

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/controls/ReportColumns.h"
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

// The component names of the standard commands; an empty name leaves the command out. The tool
// bar holds them in this order, the exit after a separator, unless the window arranges it.
struct ReportTools {
  QString print = QStringLiteral("ToolButton6");
  QString exportTo = QStringLiteral("ToolButton2");
  QString design = QStringLiteral("ToolButton1");
  QString exit = QStringLiteral("ToolButton5");
};

class TReportWindow : public QWidget {
  Q_OBJECT
 public:
  // name is the objectName ("Fm_ReportSaleDaily"), caption the window title.
  TReportWindow(const QString& name, const QString& caption, std::optional<ReportKind> templateKind,
                QWidget* parent = nullptr, const ReportTools& tools = ReportTools());

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  MemoryGridModel* Records() const { return records_; }
  DataGrid* LinesGrid() const { return linesGrid_; }
  MemoryGridModel* Lines() const { return lines_; }
  QPushButton* SearchButton() const { return searchButton_; }
  QToolBar* ToolBar() const { return toolBar_; }
  // The table the window was made from.
  const ReportColumns& Columns() const { return columns_; }
  const ReportColumns& LineColumns() const { return lineColumns_; }
  // The filters the window's base made (null when the window has none).
  TMyDBDateTimeEdit* PeriodBegin() const { return periodBegin_; }
  TMyDBDateTimeEdit* PeriodEnd() const { return periodEnd_; }
  TMyDBDateTimeEdit* ReportDate() const { return reportDate_; }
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

  // What the window prints and exports (a window overrides them where it differs).
  // The built-in print layout with its sub-title; by default the table's print columns under the
  // window's caption.
  virtual ListReportSpec PrintLayout() const;
  // The table's export columns.
  virtual QVector<QPair<QString, QString>> ExportColumns() const { return columns_.ExportColumns(); }
  // By default the window's caption.
  virtual QString ExportTitle() const { return caption_; }

  // A window shown at its own size (a summary; a report while no window is maximised) is wide
  // enough for the grid's columns, as far as the workspace allows.
  QSize sizeHint() const override;

 protected:
  // ---- Built by the window's constructor ----
  TMyDBDateTimeEdit* AddDateBox(const QString& objectName, const QString& label);
  void AddFilter(const QString& label, QWidget* control);
  // Filters added after this go to a new row under the others.
  void NewFilterRow();
  // A button in the filter row after the search button that runs a command of the window (a
  // window without a tool bar).
  QPushButton* AddFilterButton(const QString& objectName, const QString& command);
  // The report's columns, after the filters: the grid's columns and footer sums, the records' fields
  // (every field of the table but the row number), the export's columns; whether "合计：" stands
  // under the goods name; keepLayout false: the grid keeps no layout file.
  void UseColumns(const ReportColumns& columns, bool totalLabel = true, bool keepLayout = true);
  // A second grid of the lines behind the current record, made from its own table, under a caption
  // when one is given.
  DataGrid* UseLinesGrid(const ReportColumns& columns, const QString& caption = QString());
  // The tool bar's commands in this order ("-" a separator).
  void ArrangeToolBar(const QStringList& names);
  // Recomputes the records when bills change (postings elsewhere), keeping the filters.
  void FollowBills();
  // The two date boxes of a period, "起始日期" BeginDate and "终止日期" EndDate (empty: no bound);
  // a window labels them otherwise.
  void AddPeriodBoxes(const QString& beginLabel = QStringLiteral("起始日期"),
                      const QString& endLabel = QStringLiteral("终止日期"));
  // The one date box of a daily report, "报表日期" dtReportDate; HasReportDate says
  // "请选择报表日期!" and is false while it is empty.
  void AddReportDate();
  bool HasReportDate() const;
  // The month boxes "年份" CbxReportYear and "月份" CbxReportMonth ("01" to "12").
  void AddMonthBoxes();
  // A text filter box (at most MaxSearchLength characters).
  TKtEdit* AddTextFilter(const QString& objectName, const QString& label);
  // A command of the window's own on the tool bar, before "退出(&X)" (runs inside RunGuarded).
  QAction* AddToolCommand(const QString& name, const QString& caption, std::function<void()> run);
  // The grid's own menu "PopupMenu2" with "打印", which prints as "打印(&P)" does.
  void UsePrintPopupMenu();
  // What the window does when first shown: nothing (the default), a search, or a search after
  // setting the period boxes to this month up to today, the month boxes to this month or the
  // report date to today.
  enum class Opening { NoSearch, Search, MonthToDate, CurrentMonth, Today };
  void OpenWith(Opening opening) { opening_ = opening; }

  // ---- What the window supplies ----
  virtual void Search() = 0;
  // The lines of the current record into Lines(); called after a search that listed records and
  // whenever the current record changes.
  virtual void LoadLines(int /*row*/) {}
  // Runs once when the window is first shown (after SetupGrid): the default period, the first search.
  // By default it does what OpenWith chose.
  virtual void FirstShow();
  // Runs when the data module reopened its connection: by default a search.
  virtual void Reopened();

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
  ReportTools tools_;
  ReportColumns columns_;
  ReportColumns lineColumns_;
  TMyDBDateTimeEdit* reportDate_ = nullptr;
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
  Opening opening_ = Opening::NoSearch;
};
