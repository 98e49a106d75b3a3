/*
 * Builds a two-tab dialog whose check boxes, scroll bars and colour panels write straight into a
 * TKtChart as the user changes them. The constructor first loads the chart's values into the
 * controls and only then connects their signals, so loading calls no chart setter. The colour
 * panels share one index (0 background, 1 gradient start, 2 gradient end) across panels_,
 * PickColour, SetPanelColour and ShowPanels. ShowPanels always repaints the panels from the chart.
 * EnableChartControls ties every scroll bar and the zoom reset button to the 3D box.
 */
#include "gui/reports/ChartSet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/controls/KtChart.h"

namespace {

// Clicking a colour panel opens the colour dialog.
class ColourPanel : public QFrame {
 public:
  // A sunken, fixed-size frame that fills its background from its palette, so ShowPanels can show
  // a colour just by setting the Window role; it stores the callback to run on a click.
  ColourPanel(QWidget* parent, std::function<void()> clicked) : QFrame(parent), clicked_(std::move(clicked)) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setFixedSize(80, 22);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // The release of any mouse button runs the callback, and the event is not handed on to QFrame.
  void mouseReleaseEvent(QMouseEvent*) override { clicked_(); }

 private:
  std::function<void()> clicked_;
};

// Makes a horizontal bar that runs from 0 to max; the arrows move it by 5 and a click in the track
// moves it by 10, so the zoom bar (max 200) takes 20 page clicks from end to end.
QScrollBar* Bar(QWidget* parent, const char* name, int max) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setObjectName(QLatin1String(name));
  bar->setRange(0, max);
  bar->setSingleStep(5);
  bar->setPageStep(10);
  bar->setMinimumWidth(200);
  return bar;
}

}  // namespace

// Runs the dialog on the stack and destroys it on return; nothing is read back, because every
// change has already gone to the chart.
void ShowChartSet(QWidget* owner, TKtChart* chart) {
  TFm4ChartSet dialog(owner, chart);
  dialog.exec();
}

TFm4ChartSet::TFm4ChartSet(QWidget* owner, TKtChart* chart) : QDialog(owner), chart_(chart) {
  setObjectName(QStringLiteral("Fm4ChartSet"));
  setWindowTitle(QStringLiteral("设置"));
  auto* tabs = new QTabWidget(this);

  auto* back = new QWidget(tabs);
  auto* colours = new QGroupBox(QStringLiteral("背景颜色"), back);
  auto* grid = new QGridLayout(colours);
  const char* names[3] = {"Panel2", "Panel4", "PanelEnd"};
  const char* captions[3] = {"背景颜色：", "开始", "结束"};
  // Each panel's lambda captures its own i, so clicking panel 1 opens the picker for the gradient
  // start; names and captions follow the same order.
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new ColourPanel(colours, [this, i] { PickColour(i); });
    panels_[i]->setObjectName(QLatin1String(names[i]));
    grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), colours), i, 0);
    grid->addWidget(panels_[i], i, 1);
  }
  cbGradient_ = new QCheckBox(QStringLiteral("渐变"), colours);
  cbGradient_->setObjectName(QStringLiteral("CheckBox1"));
  grid->addWidget(cbGradient_, 3, 0, 1, 2);
  cbLegend_ = new QCheckBox(QStringLiteral("图例可见"), back);
  cbLegend_->setObjectName(QStringLiteral("CheckBox2"));
  auto* backLayout = new QVBoxLayout(back);
  backLayout->addWidget(colours);
  backLayout->addWidget(cbLegend_);
  backLayout->addStretch(1);
  tabs->addTab(back, QStringLiteral("背景颜色"));

  auto* shape = new QWidget(tabs);
  auto* move = new QGroupBox(QStringLiteral("图像移动"), shape);
  sbHoriz_ = Bar(move, "ScrollBar3", 100);
  sbVert_ = Bar(move, "ScrollBar4", 100);
  auto* moveGrid = new QGridLayout(move);
  moveGrid->addWidget(new QLabel(QStringLiteral("左右"), move), 0, 0);
  moveGrid->addWidget(sbHoriz_, 0, 1);
  moveGrid->addWidget(new QLabel(QStringLiteral("上下"), move), 1, 0);
  moveGrid->addWidget(sbVert_, 1, 1);
  auto* sizeBox = new QGroupBox(QStringLiteral("大小调整"), shape);
  sbZoom_ = Bar(sizeBox, "ScrollBar1", 200);
  btnZoomReset_ = new QPushButton(QStringLiteral("恢复"), sizeBox);
  btnZoomReset_->setObjectName(QStringLiteral("Button1"));
  auto* sizeGrid = new QGridLayout(sizeBox);
  sizeGrid->addWidget(new QLabel(QStringLiteral("图的大小："), sizeBox), 0, 0);
  sizeGrid->addWidget(sbZoom_, 0, 1);
  sizeGrid->addWidget(btnZoomReset_, 0, 2);
  auto* tilt = new QGroupBox(QStringLiteral("三维调整"), shape);
  sbElevation_ = Bar(tilt, "ScrollBar2", 360);
  sbRotation_ = Bar(tilt, "ScrollBar5", 100);
  auto* tiltGrid = new QGridLayout(tilt);
  tiltGrid->addWidget(new QLabel(QStringLiteral("垂直"), tilt), 0, 0);
  tiltGrid->addWidget(sbElevation_, 0, 1);
  tiltGrid->addWidget(new QLabel(QStringLiteral("水平"), tilt), 1, 0);
  tiltGrid->addWidget(sbRotation_, 1, 1);
  cb3D_ = new QCheckBox(QStringLiteral("3D"), shape);
  cb3D_->setObjectName(QStringLiteral("CheckBox3"));
  auto* shapeLayout = new QVBoxLayout(shape);
  shapeLayout->addWidget(move);
  shapeLayout->addWidget(sizeBox);
  shapeLayout->addWidget(tilt);
  shapeLayout->addWidget(cb3D_);
  shapeLayout->addStretch(1);
  tabs->addTab(shape, QStringLiteral("图形结构"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);

  // The chart's values, then the reactions (so taking the values changes nothing).
  cbLegend_->setChecked(chart_->LegendVisible());
  cbGradient_->setChecked(chart_->GradientVisible());
  // setValue clamps to the bar's range, so a chart zoom of 250 shows as 200; because nothing is
  // connected yet, the chart keeps 250.
  sbZoom_->setValue(chart_->Zoom3D());
  sbElevation_->setValue(chart_->Elevation());
  // The offsets and the rotation are not read from the chart; these bars start at 0 whatever the
  // chart holds.
  sbHoriz_->setValue(0);
  sbVert_->setValue(0);
  sbRotation_->setValue(0);
  cb3D_->setChecked(chart_->View3D());
  ShowPanels();
  // Sets the bars' enabled state before any signal exists, so it matches the 3D box that was just
  // set.
  EnableChartControls();

  connect(cbGradient_, &QCheckBox::toggled, this, [this](bool on) { chart_->SetGradientVisible(on); });
  connect(cbLegend_, &QCheckBox::toggled, this, [this](bool on) { chart_->SetLegendVisible(on); });
  // The chart is switched first and the controls second; turning 3D off also disables the offset,
  // zoom and tilt bars.
  connect(cb3D_, &QCheckBox::toggled, this, [this](bool on) {
    chart_->SetView3D(on);
    EnableChartControls();
  });
  connect(sbHoriz_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetHorizOffset(v); });
  connect(sbVert_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetVertOffset(v); });
  connect(sbZoom_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetZoom3D(v); });
  connect(sbElevation_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetElevation(v); });
  connect(sbRotation_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetRotation(v); });
  connect(btnZoomReset_, &QPushButton::clicked, this, [this] { ResetZoom(); });
  resize(360, 300);
}

// Enables the five bars and the reset button exactly when the 3D box is checked; it runs once at
// the end of setup and again on each 3D toggle.
void TFm4ChartSet::EnableChartControls() {
  const bool on = cb3D_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(sbHoriz_), static_cast<QWidget*>(sbVert_),
                     static_cast<QWidget*>(sbZoom_), static_cast<QWidget*>(sbElevation_),
                     static_cast<QWidget*>(sbRotation_), static_cast<QWidget*>(btnZoomReset_)})
    w->setEnabled(on);
}

// Reads the colours back from the chart's getters rather than using the picked colour, so the
// panels show what the chart actually holds.
void TFm4ChartSet::ShowPanels() {
  const QColor colours[3] = {chart_->BackColor(), chart_->GradientStart(), chart_->GradientEnd()};
  for (int i = 0; i < 3; ++i) {
    QPalette p = panels_[i]->palette();
    p.setColor(QPalette::Window, colours[i]);
    panels_[i]->setPalette(p);
  }
}

// The picker starts on the panel's shown colour; a cancelled dialog returns an invalid colour,
// which leaves both chart and panel unchanged.
void TFm4ChartSet::PickColour(int panel) {
  const QColor current = panels_[panel]->palette().color(QPalette::Window);
  const QColor chosen = QColorDialog::getColor(current, this);
  if (chosen.isValid()) SetPanelColour(panel, chosen);
}

// Any index other than 0 or 1 sets the gradient end.
void TFm4ChartSet::SetPanelColour(int panel, const QColor& colour) {
  if (panel == 0) chart_->SetBackColor(colour);
  else if (panel == 1) chart_->SetGradientStart(colour);
  else chart_->SetGradientEnd(colour);
  ShowPanels();
}

// setValue emits valueChanged only when the value changes, so the direct SetZoom3D call still
// reaches the chart when the bar already reads 100; otherwise the chart gets 100 twice.
void TFm4ChartSet::ResetZoom() {
  sbZoom_->setValue(100);
  chart_->SetZoom3D(100);
}
