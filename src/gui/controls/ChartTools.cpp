/*
 * Builds the side panel of chart tools and the two-page chart window that uses it. TChartTools
 * makes seven buttons in a fixed order, plus the legend, title and font controls, and keeps a
 * layout into which the window adds its choice of chart kinds; every button runs its action
 * through RunGuarded. TChartWindow creates the table page, the chart, the tools and the kind
 * choice in that order. On its first showing it runs FirstShow and then opens on the table page.
 */
#include "gui/controls/ChartTools.h"

#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "gui/controls/ChartPrinters.h"
#include "gui/controls/KtChart.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ShowRegistry.h"

namespace {

// Object names of the seven buttons, in the same order as the captions and actions; indices 0 to 2
// are used below as zoom in, zoom out and restore.
const char* const ButtonNames[7] = {"ZoomIn", "ZoomOut", "ZoomReset", "ChartSet", "ChartSave", "ChartPrint", "Close"};

}  // namespace

TChartTools::TChartTools(QWidget* parent, TKtChart* chart, const QStringList& captions, std::function<void()> close)
    : QWidget(parent), chart_(chart) {
  setObjectName(QStringLiteral("ChartTools"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  // The seventh action is the caller's close. A caption missing from captions yields a
  // default-constructed string, because value() does not fail past the end.
  const std::function<void()> runs[7] = {[this] { ZoomIn(); }, [this] { ZoomOut(); }, [this] { Restore(); },
                                         [this] { Settings(); }, [this] { Save(); },  [this] { Print(); },
                                         close};
  for (int i = 0; i < 7; ++i) {
    buttons_[i] = new QPushButton(captions.value(i), this);
    buttons_[i]->setObjectName(QLatin1String(ButtonNames[i]));
    const std::function<void()> run = runs[i];
    // run is copied into the slot, so each button keeps its own action after runs goes out of
    // scope; a null close is skipped.
    connect(buttons_[i], &QPushButton::clicked, this, [run] { RunGuarded([&] { if (run) run(); }); });
    layout->addWidget(buttons_[i]);
  }
  // Restore starts disabled because nothing is zoomed yet; zooming enables it, and Restore
  // disables it again.
  buttons_[2]->setEnabled(false);
  layout->addSpacing(8);
  layout->addWidget(new QLabel(QStringLiteral("图例位置"), this));
  cbLegend_ = new QComboBox(this);
  cbLegend_->setObjectName(QStringLiteral("LegendPos"));
  cbLegend_->addItems({QStringLiteral("左边"), QStringLiteral("右边"), QStringLiteral("顶部"), QStringLiteral("底部")});
  cbLegend_->setCurrentIndex(1);
  // The combo box's entries map to where in the same order; an index outside 0 to 3, such as -1
  // for a cleared box, is ignored.
  connect(cbLegend_, &QComboBox::currentIndexChanged, this, [this](int i) {
    const Qt::Alignment where[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
    if (i >= 0 && i < 4) chart_->chart()->legend()->setAlignment(where[i]);
  });
  layout->addWidget(cbLegend_);
  layout->addWidget(new QLabel(QStringLiteral("表头"), this));
  edtTitle_ = new QLineEdit(this);
  edtTitle_->setObjectName(QStringLiteral("EdtTitle"));
  connect(edtTitle_, &QLineEdit::textChanged, this, [this](const QString& text) { chart_->chart()->setTitle(text); });
  layout->addWidget(edtTitle_);
  auto* font = new QPushButton(QStringLiteral("字体..."), this);
  font->setObjectName(QStringLiteral("TitleFont"));
  connect(font, &QPushButton::clicked, this, [this] { PickTitleFont(); });
  layout->addWidget(font);
  // AddKindChoice fills this layout later. It sits above the stretch, so added groups stay
  // directly under the tools.
  extras_ = new QVBoxLayout;
  layout->addLayout(extras_);
  layout->addStretch(1);
}

std::pair<QRadioButton*, QRadioButton*> TChartTools::AddKindChoice(const QString& first, const QString& second,
                                                                   std::function<void()> redraw) {
  auto* kind = new QGroupBox(QStringLiteral("图形选择"), this);
  kind->setObjectName(QStringLiteral("ChartKind"));
  auto* one = new QRadioButton(first, kind);
  auto* two = new QRadioButton(second, kind);
  one->setChecked(true);
  auto* layout = new QVBoxLayout(kind);
  layout->addWidget(one);
  layout->addWidget(two);
  extras_->addWidget(kind);
  // Only the second button's toggled signal is connected. With two exclusive buttons, every change
  // of choice toggles it, so each change redraws once.
  connect(two, &QRadioButton::toggled, this, [redraw = std::move(redraw)] { RunGuarded([&] { redraw(); }); });
  return {one, two};
}

void TChartTools::AddChartPage(QTabWidget* pages) {
  auto* page = new QWidget(pages);
  auto* layout = new QHBoxLayout(page);
  // Adding chart_ and this to the page's layout moves them onto the page.
  layout->addWidget(chart_, 1);
  layout->addWidget(this);
  pages->addTab(page, QStringLiteral("统计图"));
}

void TChartTools::SetTitle(const QString& title) {
  edtTitle_->setText(title);
  // The box is narrower than most titles: it shows their beginning.
  edtTitle_->setCursorPosition(0);
  chart_->chart()->setTitle(title);
}

void TChartTools::SetZoomEnabled(bool on) {
  buttons_[0]->setEnabled(on);
  buttons_[1]->setEnabled(on);
  // Turning zoom off also resets the chart, so no zoomed view is left without its restore button.
  if (!on) Restore();
}

void TChartTools::ZoomIn() {
  chart_->ZoomIn();
  buttons_[2]->setEnabled(true);
}

void TChartTools::ZoomOut() {
  chart_->ZoomOut();
  buttons_[2]->setEnabled(true);
}

void TChartTools::Restore() {
  chart_->ZoomReset();
  buttons_[2]->setEnabled(false);
}

void TChartTools::Settings() {
  // Nothing happens if no settings procedure is registered.
  if (const auto show = ShowProcedureOf(ShowChartSetProc)) show(window(), chart_);
}

void TChartTools::Save() {
  const QStringList filters{QStringLiteral("Bitmap(*.BMP)"), QStringLiteral("PNG(*.PNG)"), QStringLiteral("PDF(*.PDF)")};
  QString chosen;
  QString file = ChooseSaveFile(QStringLiteral("保存"), QString(), QString(), filters, QStringLiteral("bmp"), &chosen);
  if (file.isEmpty()) return;
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png") && suffix != QLatin1String("pdf")) {
    // When the name has none of the three suffixes, the chosen filter decides: "sales" with the
    // PNG filter becomes "sales.png", and "sales.txt" with no match becomes "sales.txt.bmp".
    const int at = filters.indexOf(chosen);
    file += at == 1 ? QStringLiteral(".png") : at == 2 ? QStringLiteral(".pdf") : QStringLiteral(".bmp");
  }
  if (!chart_->SaveToFile(file)) ShowError(QStringLiteral("无法写入文件 %1。").arg(file));
}

void TChartTools::Print() {
  if (!ChartPrinterInstalled()) {
    ShowError(QStringLiteral("打印机没有安装。"));
    return;
  }
  if (const auto show = ShowProcedureOf(ShowChartPreviewProc)) show(window(), chart_);
}

void TChartTools::PickTitleFont() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, chart_->chart()->titleFont(), this);
  if (ok) chart_->chart()->setTitleFont(font);
}

TChartTable::TChartTable(const QString& name, const QString& caption, const ReportColumns& columns,
                         std::function<void()> search, QWidget* parent)
    : TReportWindow(name, caption, std::nullopt, parent,
                    {QString(), QStringLiteral("Act_Export"), QString(), QStringLiteral("Act_Close")}),
      search_(std::move(search)) {
  ToolBar()->hide();
  layout()->setContentsMargins(3, 3, 3, 3);
  SearchButton()->setObjectName(QStringLiteral("btnStat"));
  SearchButton()->setText(QStringLiteral("统计"));
  List()->Command(QStringLiteral("Act_Close"))->setText(QStringLiteral("关闭(&C)"));
  AddFilterButton(QStringLiteral("btnExport"), QStringLiteral("Act_Export"));
  AddFilterButton(QStringLiteral("btnClose"), QStringLiteral("Act_Close"));
  UseColumns(columns, false, false);
}

TChartWindow::TChartWindow(const QString& name, const QString& caption, const ReportColumns& columns,
                           const QStringList& toolCaptions, const std::pair<QString, QString>& kinds, QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  pages_ = new QTabWidget(this);
  // Stat is pure virtual, so the lambda defers the call until a search runs, after the derived
  // window has been fully built.
  table_ = new TChartTable(name + QStringLiteral("Table"), caption, columns, [this] { Stat(); }, pages_);
  pages_->addTab(table_, QStringLiteral("统计表"));
  chart_ = new TKtChart(pages_);
  tools_ = new TChartTools(pages_, chart_, toolCaptions, [this] { reject(); });
  kinds_ = tools_->AddKindChoice(kinds.first, kinds.second, [this] { DrawChart(); });
  tools_->AddChartPage(pages_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
}

MemoryGridModel* TChartWindow::Table() const { return table_->Records(); }

DataGrid* TChartWindow::Grid() const { return table_->Grid(); }

void TChartWindow::Export() { table_->ExportReport(); }

void TChartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // shown_ limits FirstShow to the first showing; showing the window again after hiding it
  // recomputes nothing.
  if (shown_) return;
  shown_ = true;
  RunGuarded([this] { FirstShow(); });
  // Whatever FirstShow did, the window opens on the table page.
  pages_->setCurrentIndex(0);
}
