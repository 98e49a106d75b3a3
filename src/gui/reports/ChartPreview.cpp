/*
 * ShowChartPreview runs a modal TFM4ChartPreview on a chart. The dialog keeps its own
 * high-resolution QPrinter and writes the chart's print margins, proportional flag and resolution
 * straight onto the chart. TTeePreviewPage fits the paper into the widget using the page size it
 * asks the dialog for. It then plays back a QPicture of the chart inside the rectangle derived
 * from the margins, and reports drags through a callback to ChangeMargins. Setup waits for the
 * first showEvent: initialising_ mutes the box, radio and checkbox handlers until then.
 * changingMargins_ and changingProportional_ stop programmatic updates from feeding back into
 * them.
 */
#include "gui/reports/ChartPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/base/WaitCursor.h"
#include "gui/controls/KtChart.h"

namespace {

// The margins of a page in the order of the boxes: top, left, bottom, right.
int MarginOf(const QMargins& m, int box) {
  // Any index above 2 reads the right margin. This order makes (box + 2) % 4 the opposite side,
  // e.g. top 0 pairs with bottom 2 and left 1 with right 3.
  switch (box) {
    case 0: return m.top();
    case 1: return m.left();
    case 2: return m.bottom();
    default: return m.right();
  }
}

// The margins arrive by value, so the chart's own margins change only when the caller passes the
// copy to SetPrintMargins.
QMargins WithMargin(QMargins m, int box, int value) {
  switch (box) {
    case 0: m.setTop(value); break;
    case 1: m.setLeft(value); break;
    case 2: m.setBottom(value); break;
    default: m.setRight(value); break;
  }
  return m;
}

}  // namespace


void ShowChartPreview(QWidget* owner, TKtChart* chart) {
  {
    TFM4ChartPreview preview(owner, chart);
    preview.exec();
  }
  chart->update();
}

// ---- The page ----

TTeePreviewPage::TTeePreviewPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TeePreviewPage"));
  // Tracking lets mouseMoveEvent fire without a button held, which the hover cursor feedback
  // needs.
  setMouseTracking(true);
  setAutoFillBackground(false);
  setMinimumSize(200, 150);
}

void TTeePreviewPage::SetImage(TKtChart* chart) {
  chart_ = chart;
  RefreshImage();
}

void TTeePreviewPage::RefreshImage() {
  // The picture is cleared first, so a null chart leaves no stale picture behind.
  picture_ = QPicture();
  if (chart_) {
    // The size is kept at least 1×1 so the scale factors in paintEvent never divide by zero.
    pictureSize_ = chart_->size().expandedTo(QSize(1, 1));
    QPainter p(&picture_);
    // The picture is recorded at the chart's on-screen size and scaled to the chart rectangle when
    // painted.
    chart_->RenderTo(p, QRectF(QPointF(0, 0), QSizeF(pictureSize_)));
  }
  update();
}

void TTeePreviewPage::SetShowMargins(bool on) {
  showMargins_ = on;
  update();
}

TPageRect TTeePreviewPage::PaperRect() const {
  // Without a page-size callback, a 2970×2100 page is assumed.
  const QSize page = pageSize_ ? pageSize_() : QSize(2970, 2100);
  return CalcPaperRect(size(), page.width(), page.height());
}

TPageRect TTeePreviewPage::ChartRect() const {
  // While dragging, the last accepted drag rectangle is shown instead of the one computed from the
  // chart's margins.
  if (dragMode_ != pdNone) return dragRect_;
  return ChartRectFromMargins(PaperRect(), chart_ ? chart_->PrintMargins() : QMargins());
}

void TTeePreviewPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const TPageRect paper = PaperRect();
  if (paper.IsEmpty()) return;  // too small to hold a page
  const QRect paperRect(paper.Left, paper.Top, paper.Width(), paper.Height());
  // These two strips form a shadow below and to the right of the paper, offset by 5 and 4 pixels.
  p.fillRect(paper.Left + 5, paper.Bottom, paper.Width(), 4, Qt::black);
  p.fillRect(paper.Right, paper.Top + 4, 5, paper.Height(), Qt::black);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(paperColour_);
  p.drawRect(paperRect.adjusted(0, 0, -1, -1));
  const TPageRect c = ChartRect();
  if (showImage_ && chart_ && !c.IsEmpty() && !pictureSize_.isEmpty()) {
    p.save();
    // Clipping to the paper hides any part of the chart placed beyond the page.
    p.setClipRect(paperRect);
    p.translate(c.Left, c.Top);
    // The picture is scaled separately on each axis. For example, a 400×300 picture in a 200×150
    // chart rectangle scales by 0.5 on both.
    p.scale(qreal(c.Width()) / pictureSize_.width(), qreal(c.Height()) / pictureSize_.height());
    p.drawPicture(0, 0, picture_);
    p.restore();
  }
  if (showMargins_) {
    // On grey paper the margin lines are white, otherwise light grey, so they stay visible.
    const bool grey = paperColour_ == QColor(Qt::lightGray) || paperColour_ == QColor(Qt::gray);
    p.setPen(QPen(grey ? Qt::white : QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // Margin lines sit one pixel outside the chart rectangle and run across the whole paper.
    p.drawLine(c.Left - 1, paper.Top, c.Left - 1, paper.Bottom);
    p.drawLine(c.Right + 1, paper.Top, c.Right + 1, paper.Bottom);
    p.drawLine(paper.Left, c.Top - 1, paper.Right, c.Top - 1);
    p.drawLine(paper.Left, c.Bottom + 1, paper.Right, c.Bottom + 1);
  }
}

void TTeePreviewPage::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !chart_) return;
  const TPageRect c = ChartRect();
  // HitTest picks the edge, corner or move handle under the press; pdNone means later moves only
  // update the cursor.
  dragMode_ = HitTest(c, event->position().toPoint(), allowResize_, allowMove_);
  downPoint_ = event->position().toPoint();
  // The press point and rectangle stay fixed as anchors for DragChartRect, while dragRect_ follows
  // each accepted move.
  downRect_ = c;
  dragRect_ = c;
}

void TTeePreviewPage::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragMode_ == pdNone) {
    switch (HitTest(ChartRect(), at, allowResize_, allowMove_)) {
      case pdLeft: case pdRight: setCursor(Qt::SizeHorCursor); break;
      case pdTop: case pdBottom: setCursor(Qt::SizeVerCursor); break;
      case pdMove: setCursor(Qt::SizeAllCursor); break;
      case pdTopLeft: case pdBottomRight: setCursor(Qt::SizeFDiagCursor); break;
      case pdTopRight: case pdBottomLeft: setCursor(Qt::SizeBDiagCursor); break;
      default: unsetCursor(); break;
    }
    return;
  }
  const TPageRect paper = PaperRect();
  const TPageRect moved = DragChartRect(dragMode_, paper, dragRect_, downRect_, downPoint_, at);
  // An unchanged rectangle skips the margin update and the callback.
  if (moved == dragRect_) return;
  QMargins margins;
  // When no margins fit the moved rectangle, the move is ignored and the chart keeps its margins.
  if (!MarginsFromChartRect(paper, moved, &margins)) return;
  dragRect_ = moved;
  chart_->SetPrintMargins(margins);
  // True asks the dialog to switch proportional printing off, since a dragged layout no longer
  // follows it.
  if (marginsChanged_) marginsChanged_(true, margins);
  update();
}

void TTeePreviewPage::mouseReleaseEvent(QMouseEvent*) {
  // Ending the drag makes ChartRect compute from the chart's margins again.
  dragMode_ = pdNone;
  update();
}

void TTeePreviewPage::PrintChart(QPrinter& printer) {
  // Without a chart nothing is printed; the wait cursor lasts while the chart prints.
  if (!chart_) return;
  WaitCursor wait;
  chart_->Print(printer);
}

// ---- The window ----

TFM4ChartPreview::TFM4ChartPreview(QWidget* owner, TKtChart* chart)
    : QDialog(owner), chart_(chart), printer_(QPrinter::HighResolution) {
  setObjectName(QStringLiteral("FM4ChartPreview"));
  setWindowTitle(QStringLiteral("打印"));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("打印机"), this));
  cbPrinters_ = new QComboBox(this);
  cbPrinters_->setObjectName(QStringLiteral("Printers"));
  cbPrinters_->setMinimumWidth(220);
  top->addWidget(cbPrinters_);
  auto* btnSetup = new QPushButton(QStringLiteral("打印设置"), this);
  btnSetup->setObjectName(QStringLiteral("BSetup"));
  auto* btnPrint = new QPushButton(QStringLiteral("打印"), this);
  btnPrint->setObjectName(QStringLiteral("BPrint"));
  auto* btnClose = new QPushButton(QStringLiteral("退出"), this);
  btnClose->setObjectName(QStringLiteral("BClose"));
  top->addWidget(btnSetup);
  top->addWidget(btnPrint);
  top->addWidget(btnClose);
  top->addStretch(1);

  auto* left = new QVBoxLayout;
  auto* orientation = new QGroupBox(QStringLiteral("纸张方向"), this);
  rbPortrait_ = new QRadioButton(QStringLiteral("竖排"), orientation);
  rbLandscape_ = new QRadioButton(QStringLiteral("横排"), orientation);
  auto* oLayout = new QVBoxLayout(orientation);
  oLayout->addWidget(rbPortrait_);
  oLayout->addWidget(rbLandscape_);
  left->addWidget(orientation);

  auto* marginGroup = new QGroupBox(QStringLiteral("边距"), this);
  auto* mGrid = new QGridLayout(marginGroup);
  // Captions and names follow MarginOf's order, so box i edits the margin MarginOf(m, i) reads.
  const char* captions[4] = {"上", "左", "下", "右"};
  const char* names[4] = {"SETopMa", "SELeftMa", "SEBotMa", "SERightMa"};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QSpinBox(marginGroup);
    boxes_[i]->setObjectName(QLatin1String(names[i]));
    // The boxes show the chart's margin values directly, limited to 0–100.
    boxes_[i]->setRange(0, 100);
    boxes_[i]->setSuffix(QStringLiteral(" %"));
    mGrid->addWidget(new QLabel(QString::fromUtf8(captions[i]), marginGroup), i, 0);
    mGrid->addWidget(boxes_[i], i, 1);
  }
  cbShowMargins_ = new QCheckBox(QStringLiteral("边距浏览"), marginGroup);
  cbShowMargins_->setObjectName(QStringLiteral("ShowMargins"));
  cbShowMargins_->setChecked(true);
  btnRestore_ = new QPushButton(QStringLiteral("恢复边距"), marginGroup);
  btnRestore_->setObjectName(QStringLiteral("BReset"));
  // RefreshPreview enables restore whenever the margins differ from saved_.
  btnRestore_->setEnabled(false);
  mGrid->addWidget(cbShowMargins_, 4, 0, 1, 2);
  mGrid->addWidget(btnRestore_, 5, 0, 1, 2);
  left->addWidget(marginGroup);

  auto* adjust = new QGroupBox(QStringLiteral("调整"), this);
  auto* aGrid = new QGridLayout(adjust);
  sbResolution_ = new QScrollBar(Qt::Horizontal, adjust);
  sbResolution_->setObjectName(QStringLiteral("Resolution"));
  // The bar runs from -100 to 0, and its value goes straight to SetPrintResolution.
  sbResolution_->setRange(-100, 0);
  sbResolution_->setSingleStep(5);
  sbResolution_->setPageStep(10);
  aGrid->addWidget(new QLabel(QStringLiteral("细微"), adjust), 0, 0);
  aGrid->addWidget(new QLabel(QStringLiteral("普通"), adjust), 0, 1, Qt::AlignRight);
  aGrid->addWidget(sbResolution_, 1, 0, 1, 2);
  cbProportional_ = new QCheckBox(QStringLiteral("成比例"), adjust);
  cbProportional_->setObjectName(QStringLiteral("CBProp"));
  aGrid->addWidget(cbProportional_, 2, 0, 1, 2);
  left->addWidget(adjust);
  left->addStretch(1);

  page_ = new TTeePreviewPage(this);
  // The page asks for the size on every paint, so printer and orientation changes show on the next
  // repaint.
  page_->SetPageSize([this] { return PageSize(); });
  page_->SetMarginsChanged([this](bool off, const QMargins& m) { ChangeMargins(off, m); });

  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(page_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);

  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnPrint, &QPushButton::clicked, this, [this] { PrintNow(); });
  connect(btnSetup, &QPushButton::clicked, this, [this] {
    // After the setup dialog, the list is refilled and the radio buttons follow the printer's
    // orientation.
    ChartPrinters().setup(printer_, this);
    FillPrinters();
    rbLandscape_->setChecked(printer_.pageLayout().orientation() == QPageLayout::Landscape);
    rbPortrait_->setChecked(!rbLandscape_->isChecked());
    page_->update();
  });
  // activated fires only on the user's pick, not on FillPrinters' setCurrentIndex. The radio
  // buttons' orientation is then re-applied to the selected printer.
  connect(cbPrinters_, &QComboBox::activated, this, [this](int) {
    ChartPrinters().select(printer_, cbPrinters_->currentText());
    SetOrientation(rbLandscape_->isChecked());
  });
  connect(rbPortrait_, &QRadioButton::toggled, this, [this](bool on) {
    // toggled fires for both buttons; only the one switched on acts.
    if (on && !initialising_) SetOrientation(false);
  });
  connect(rbLandscape_, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !initialising_) SetOrientation(true);
  });
  for (int i = 0; i < 4; ++i)
    connect(boxes_[i], &QSpinBox::valueChanged, this, [this, i](int) { MarginBoxChanged(i); });
  connect(cbShowMargins_, &QCheckBox::toggled, page_, &TTeePreviewPage::SetShowMargins);
  connect(btnRestore_, &QPushButton::clicked, this, [this] { RestoreMargins(); });
  connect(sbResolution_, &QScrollBar::valueChanged, this, [this](int v) {
    chart_->SetPrintResolution(v);
    page_->update();
  });
  connect(cbProportional_, &QCheckBox::toggled, this, [this](bool on) {
    // The guard keeps ChangeMargins' programmatic uncheck from re-running ApplyProportional.
    if (changingProportional_ || initialising_) return;
    chart_->SetPrintProportional(on);
    ApplyProportional();
  });
  resize(900, 600);
}

QSize TFM4ChartPreview::PageSize() const {
  // The full page rectangle in device pixels at the printer's resolution.
  return printer_.pageLayout().fullRectPixels(printer_.resolution()).size();
}

void TFM4ChartPreview::FillPrinters() {
  const QStringList names = ChartPrinters().names();
  const QString current = cbPrinters_->currentText();
  cbPrinters_->clear();
  cbPrinters_->addItems(names);
  // The current choice is kept if listed, else the printer's own name, else the first item. An
  // empty list leaves index -1.
  const int at = names.indexOf(current.isEmpty() ? printer_.printerName() : current);
  cbPrinters_->setCurrentIndex(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
}

void TFM4ChartPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show performs setup.
  if (!initialising_) return;
  FillPrinters();
  if (cbPrinters_->currentIndex() >= 0) ChartPrinters().select(printer_, cbPrinters_->currentText());
  // Every preview opens in landscape; checking the radio at the end happens while handlers are
  // still muted.
  printer_.setPageOrientation(QPageLayout::Landscape);
  cbProportional_->setChecked(chart_->PrintProportional());
  sbResolution_->setValue(chart_->PrintResolution());
  // The margins are saved before ApplyProportional, which may replace saved_ with proportional
  // ones.
  saved_ = chart_->PrintMargins();
  page_->SetImage(chart_);
  ApplyProportional();
  rbLandscape_->setChecked(true);
  // Cleared last, so all the programmatic sets above ran with handlers muted.
  initialising_ = false;
}

void TFM4ChartPreview::SetOrientation(bool landscape) {
  printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  ApplyProportional();
  page_->update();
}

void TFM4ChartPreview::ApplyProportional() {
  if (chart_->PrintProportional()) {
    // Proportional margins are recomputed from the page size, current margins and chart size. They
    // also become saved_, so restore returns to them.
    const QMargins m = ProportionalMargins(PageSize(), chart_->PrintMargins(), chart_->size());
    chart_->SetPrintMargins(m);
    saved_ = m;
  }
  ShowMarginsInBoxes(chart_->PrintMargins());
  RefreshPreview();
}

void TFM4ChartPreview::ShowMarginsInBoxes(const QMargins& m) {
  changingMargins_ = true;
  // The guard stops each setValue from reaching MarginBoxChanged.
  for (int i = 0; i < 4; ++i) boxes_[i]->setValue(MarginOf(m, i));
  changingMargins_ = false;
}

void TFM4ChartPreview::MarginBoxChanged(int box) {
  if (initialising_ || changingMargins_) return;
  const QMargins current = chart_->PrintMargins();
  const int value = boxes_[box]->value();
  const int opposite = MarginOf(current, (box + 2) % 4);
  // A value not allowed against the opposite margin is undone by resetting the box to the chart's
  // margin under the guard.
  if (!MarginPairAllowed(value, opposite)) {
    changingMargins_ = true;
    boxes_[box]->setValue(MarginOf(current, box));
    changingMargins_ = false;
    return;
  }
  chart_->SetPrintMargins(WithMargin(current, box, value));
  RefreshPreview();
}

void TFM4ChartPreview::RefreshPreview() {
  page_->update();
  btnRestore_->setEnabled(chart_->PrintMargins() != saved_);
}

void TFM4ChartPreview::ChangeMargins(bool switchProportionalOff, const QMargins& margins) {
  chart_->SetPrintMargins(margins);
  ShowMarginsInBoxes(margins);
  if (switchProportionalOff) {
    chart_->SetPrintProportional(false);
    changingProportional_ = true;
    cbProportional_->setChecked(false);
    changingProportional_ = false;
  }
  RefreshPreview();
}

// False keeps the proportional setting as it is.
void TFM4ChartPreview::RestoreMargins() { ChangeMargins(false, saved_); }

void TFM4ChartPreview::PrintNow() { page_->PrintChart(printer_); }
