#pragma once
// "设置" (TFm4ChartSet): the look of a chart, changed live on the chart object: background colour,
// gradient, legend, and the 3D view with its zoom, offsets, elevation and rotation. There is no
// cancel and nothing is stored; the changes last as long as the chart.

#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;
class QScrollBar;
class TKtChart;

// Shows the dialog for the chart modally.
void ShowChartSet(QWidget* owner, TKtChart* chart);

class TFm4ChartSet : public QDialog {
  Q_OBJECT
 public:
  TFm4ChartSet(QWidget* owner, TKtChart* chart);

  QCheckBox* Check3D() const { return cb3D_; }
  QCheckBox* GradientBox() const { return cbGradient_; }
  QCheckBox* LegendBox() const { return cbLegend_; }
  QScrollBar* ZoomBar() const { return sbZoom_; }
  QScrollBar* ElevationBar() const { return sbElevation_; }
  QScrollBar* RotationBar() const { return sbRotation_; }
  QScrollBar* HorizBar() const { return sbHoriz_; }
  QScrollBar* VertBar() const { return sbVert_; }
  QPushButton* ZoomResetButton() const { return btnZoomReset_; }

  // A colour panel's choice: 0 background, 1 gradient start, 2 gradient end (what OK in the
  // colour dialog does).
  void SetPanelColour(int panel, const QColor& colour);
  // "恢复": zoom 100.
  void ResetZoom();

 private:
  void EnableChartControls();
  void PickColour(int panel);
  void ShowPanels();

  TKtChart* chart_;
  QFrame* panels_[3];
  QCheckBox* cbGradient_;
  QCheckBox* cbLegend_;
  QCheckBox* cb3D_;
  QScrollBar* sbHoriz_;
  QScrollBar* sbVert_;
  QScrollBar* sbZoom_;
  QScrollBar* sbElevation_;
  QScrollBar* sbRotation_;
  QPushButton* btnZoomReset_;
};
