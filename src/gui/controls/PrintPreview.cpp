/*
 * Builds a modal, maximised report preview around a TReportViewer: tool bar buttons drive zoom,
 * paging, printing and closing, and the viewer's status and busy signals feed the status bar and
 * SetBusy. Each show made by the program runs Prepare, which formats the report layout, runs the
 * report and hands the result to the viewer. Printing goes through a replaceable dialog runner,
 * and while the viewer is busy the window refuses to close or print again.
 */
#include "gui/controls/PrintPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/reports/ReportPrint.h"
#include "core/shell/DataModule.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/ReportViewer.h"

namespace {

bool RunPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  // A report of zero pages still offers the range 1 to 1; the page-range option lets the user
  // print part of the document.
  dialog.setMinMax(1, std::max(1, pageCount));
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  return dialog.exec() == QDialog::Accepted;
}

PrintDialogRunner& DialogRunner() {
  // An empty function here means no replacement is installed, and PrintReport then falls back to
  // RunPrintDialog.
  static PrintDialogRunner runner;
  return runner;
}

}  // namespace

PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner) {
  // The old runner is moved out before the new one goes in, so a test can pass it back later to
  // restore what it found.
  PrintDialogRunner previous = std::move(DialogRunner());
  DialogRunner() = std::move(runner);
  return previous;
}

TrbPrintPreview::TrbPrintPreview(Report& report, const std::optional<PrintCountTarget>& printCount, QWidget* parent)
    : QDialog(parent), report_(report), printCount_(printCount) {
  setObjectName(QStringLiteral("rbPrintPreview"));
  setWindowTitle(QStringLiteral("报表预览"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setSizeGripEnabled(true);

  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  viewer_ = new TReportViewer(this);
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar"));
  statusBar_->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(viewer_, 1);
  layout->addWidget(statusBar_);

  QToolButton* print = AddButton("ToolButton6", QStringLiteral("打 印"), QStringLiteral("打印报表"), 0);
  QToolButton* wholePage = AddButton("ToolButton7", QStringLiteral("全 页"), QStringLiteral("整页预览报表"), 2);
  QToolButton* pageWidth = AddButton("ToolButton8", QStringLiteral("全 窗"), QStringLiteral("按窗口大小预览报表"), 4);
  QToolButton* actual = AddButton("ToolButton1", QStringLiteral("100%"), QStringLiteral("按100%比例预览报表"), 6);
  toolBar_->addSeparator();
  QToolButton* first = AddButton("ToolButton3", QStringLiteral("首 页"), QStringLiteral("第一页"), 8);
  QToolButton* prior = AddButton("ToolButton2", QStringLiteral("前 页"), QStringLiteral("前一页"), 10);
  QToolButton* next = AddButton("ToolButton10", QStringLiteral("后 页"), QStringLiteral("下一页"), 12);
  QToolButton* last = AddButton("ToolButton11", QStringLiteral("末 页"), QStringLiteral("最后一页"), 14);
  toolBar_->addSeparator();
  QToolButton* close = AddButton("ToolButton5", QStringLiteral(" 关 闭 "), QString(), 16);
  // Clicking a checkable button toggles it, so each zoom handler calls UpdateZoomButtons; a click
  // on the button already down leaves it down.
  for (QToolButton* zoom : {wholePage, pageWidth, actual}) zoom->setCheckable(true);

  connect(print, &QToolButton::clicked, this, [this]() { RunGuarded([this]() { PrintReport(); }); });
  const auto zoomTo = [this](TReportViewer::ZoomMode mode) {
    viewer_->SetZoomMode(mode);
    UpdateZoomButtons();
  };
  connect(wholePage, &QToolButton::clicked, this, [zoomTo]() { zoomTo(TReportViewer::ZoomMode::WholePage); });
  connect(pageWidth, &QToolButton::clicked, this, [zoomTo]() { zoomTo(TReportViewer::ZoomMode::PageWidth); });
  connect(actual, &QToolButton::clicked, this, [zoomTo]() { zoomTo(TReportViewer::ZoomMode::Percent100); });
  connect(first, &QToolButton::clicked, viewer_, &TReportViewer::FirstPage);
  connect(prior, &QToolButton::clicked, viewer_, &TReportViewer::PriorPage);
  connect(next, &QToolButton::clicked, viewer_, &TReportViewer::NextPage);
  connect(last, &QToolButton::clicked, viewer_, &TReportViewer::LastPage);
  connect(close, &QToolButton::clicked, this, &QDialog::close);
  connect(viewer_, &TReportViewer::StatusChanged, statusBar_, [this](const QString& text) { statusBar_->showMessage(text); });
  connect(viewer_, &TReportViewer::BusyChanged, this, &TrbPrintPreview::SetBusy);

  viewer_->SetZoomMode(TReportViewer::ZoomMode::WholePage);
  UpdateZoomButtons();
  setWindowState(windowState() | Qt::WindowMaximized);
}

TrbPrintPreview::~TrbPrintPreview() = default;

QToolButton* TrbPrintPreview::AddButton(const char* objectName, const QString& caption, const QString& hint, int image) {
  auto* button = new QToolButton(toolBar_);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setText(caption);
  button->setToolTip(hint);
  // The same tiles as the main window's tool buttons, by the position of the designed image.
  button->setIcon(ToolButtonIcon(image / 2, caption.trimmed()));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumSize(49, 35);
  toolBar_->addWidget(button);
  return button;
}

QToolButton* TrbPrintPreview::Button(const char* objectName) const {
  // Returns nullptr when no button has that name; UpdateZoomButtons relies on the three names the
  // constructor gives.
  return toolBar_->findChild<QToolButton*>(QString::fromLatin1(objectName));
}

void TrbPrintPreview::showEvent(QShowEvent* event) {
  // Only a show made by the program, as by exec, prepares the report; a spontaneous show coming
  // from the window system does not run it again.
  if (!event->spontaneous()) {
    setWindowState(windowState() | Qt::WindowMaximized);
    Prepare();
  }
  QDialog::showEvent(event);
}

void TrbPrintPreview::Prepare() {
  ApplyPreviewFieldFormats(report_.Layout());
  // Goods field captions are applied only when the data module exists.
  if (DM_Main) ApplyGoodsFieldCaptions(report_.Layout(), *DM_Main->GoodFieldCustom());
  // A print time already set is kept, so a report shown again keeps its first time.
  if (!report_.Options().printTime.isValid()) report_.Options().printTime = Clock::Now();
  viewer_->SetDocument(report_.Run());
  UpdateZoomButtons();
}

void TrbPrintPreview::UpdateZoomButtons() {
  const TReportViewer::ZoomMode mode = viewer_->CurrentZoomMode();
  Button("ToolButton7")->setChecked(mode == TReportViewer::ZoomMode::WholePage);
  Button("ToolButton8")->setChecked(mode == TReportViewer::ZoomMode::PageWidth);
  Button("ToolButton1")->setChecked(mode == TReportViewer::ZoomMode::Percent100);
}

void TrbPrintPreview::PrintReport() {
  // No second print starts while the viewer is still busy.
  if (viewer_->Busy()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(viewer_->Document().PageLayout());
  // Full page makes the printer's coordinates start at the paper's edge rather than at the
  // printable area.
  printer.setFullPage(true);
  printer.setDocName(viewer_->Document().title);
  const PrintDialogRunner runner = DialogRunner() ? DialogRunner() : PrintDialogRunner(RunPrintDialog);
  // A cancelled dialog prints nothing, and so counts nothing.
  if (!runner(printer, viewer_->PageCount(), this)) return;
  // A failed print shows an error and counts nothing.
  if (!viewer_->Print(&printer)) {
    ShowError(QStringLiteral("报表无法打印。"));
    return;
  }
  if (printCount_) RecordPrint(*printCount_);
}

void TrbPrintPreview::SetBusy(bool busy) {
  // The whole tool bar, close button included, is disabled while busy.
  toolBar_->setEnabled(!busy);
  if (busy) {
    viewer_->setCursor(Qt::WaitCursor);
    statusBar_->setCursor(Qt::WaitCursor);
  } else {
    viewer_->unsetCursor();
    statusBar_->unsetCursor();
  }
}

void TrbPrintPreview::closeEvent(QCloseEvent* event) {
  // Not in the middle of a print: the window closes once printing has finished.
  if (viewer_->Busy()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TrbPrintPreview::reject() {
  if (viewer_->Busy()) return;
  QDialog::reject();
}

void TrbPrintPreview::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Each time the window becomes active the three zoom buttons are set again from the viewer's
  // current mode.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateZoomButtons();
}

void ShowPrintPreview(Report& report, const std::optional<PrintCountTarget>& printCount) {
  // Parented to the active window, which may be none; the dialog lives on the stack and is freed
  // when exec returns.
  TrbPrintPreview preview(report, printCount, QApplication::activeWindow());
  preview.exec();
}

void InstallReportPreviewer() { SetReportPreviewer(ShowPrintPreview); }
