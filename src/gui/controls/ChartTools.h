#pragma once
// The tools beside a money analysis chart: zoom in and out and back, the settings dialog, saving
// as a picture or PDF, the print preview (after checking that a printer exists), the legend's
// position, the title text and the title font.

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>

#include "gui/controls/KitProcedures.h"
#include "gui/controls/ReportWindow.h"

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TKtChart;

class TChartTools : public QWidget {
  Q_OBJECT
 public:
  // captions: zoom in, zoom out, restore, settings, save, print, close (the window's own).
  TChartTools(QWidget* parent, TKtChart* chart, const QStringList& captions, std::function<void()> close);

  QPushButton* ZoomInButton() const { return buttons_[0]; }
  QPushButton* ZoomOutButton() const { return buttons_[1]; }
  QPushButton* RestoreButton() const { return buttons_[2]; }
  QComboBox* LegendBox() const { return cbLegend_; }
  QLineEdit* TitleEdit() const { return edtTitle_; }
  // The window's two chart kinds ("图形选择") below the tools, the first ticked; a change redraws.
  std::pair<QRadioButton*, QRadioButton*> AddKindChoice(const QString& first, const QString& second,
                                                        std::function<void()> redraw);
  // The page "统计图": the chart with the tools beside it, added to the window's pages.
  void AddChartPage(QTabWidget* pages);

  // Sets the title box and the chart's title (one title, replaced).
  void SetTitle(const QString& title);
  void SetZoomEnabled(bool on);

  void ZoomIn();
  void ZoomOut();
  void Restore();
  void Settings();
  // Asks for a file: "Bitmap(*.BMP)", "PNG(*.PNG)" or "PDF(*.PDF)".
  void Save();
  // "打印机没有安装。" without a printer, else the print preview.
  void Print();
  void PickTitleFont();

 private:
  TKtChart* chart_;
  QPushButton* buttons_[7];
  QComboBox* cbLegend_;
  QLineEdit* edtTitle_;
  QBoxLayout* extras_;
};

// The table page of a chart window: a report window without a tool bar whose filter row ends with
// the search button ("btnStat"), "导出(&E)" (btnExport) and "关闭(&C)" (btnClose, which closes the
// window); the window adds its filters, computes the table when searched and shows it here.
class TChartTable : public TReportWindow {
  Q_OBJECT
 public:
  TChartTable(const QString& name, const QString& caption, const ReportColumns& columns,
              std::function<void()> search, QWidget* parent);

  using TReportWindow::AddFilter;
  void Show(const ReportTable& table) { ShowRecords(table); }

 protected:
  void Search() override { search_(); }

 private:
  std::function<void()> search_;
};

// A chart window, modal: the page "统计表" (a TChartTable over the columns; "统计" runs Stat) and the
// page "统计图" (the chart, its tools and a choice of two kinds, which redraws). The window adds its
// filters to TablePage(), computes the table in Stat (TablePage()->Show) and draws in DrawChart.
class TChartWindow : public QDialog {
  Q_OBJECT
 public:
  MemoryGridModel* Table() const;
  DataGrid* Grid() const;
  TKtChart* Chart() const { return chart_; }
  TChartTools* Tools() const { return tools_; }
  QTabWidget* Pages() const { return pages_; }

  // "统计": the table and the chart of the chosen period.
  virtual void Stat() = 0;
  // "导出(&E)": the table's export.
  void Export();
  // The chart from the table, by the chosen kind.
  virtual void DrawChart() = 0;

 protected:
  // toolCaptions as TChartTools takes them; kinds: the two chart kinds, the first chosen.
  TChartWindow(const QString& name, const QString& caption, const ReportColumns& columns,
               const QStringList& toolCaptions, const std::pair<QString, QString>& kinds, QWidget* parent);
  TChartTable* TablePage() const { return table_; }
  QRadioButton* FirstKind() const { return kinds_.first; }
  QRadioButton* SecondKind() const { return kinds_.second; }
  // What the first showing does: by default a Stat.
  virtual void FirstShow() { Stat(); }
  void showEvent(QShowEvent* event) override;

 private:
  TChartTable* table_;
  QTabWidget* pages_;
  TKtChart* chart_;
  TChartTools* tools_;
  std::pair<QRadioButton*, QRadioButton*> kinds_;
  bool shown_ = false;
};
