#pragma once
// The layout designer's canvas: the bands of one layout stacked as on the page, their items drawn
// and edited with the mouse (select, rubber band, move, resize by the corner, band height by the
// band's lower edge, fields dropped from the palette) and the keyboard (arrows move, Shift+arrows
// resize). Every edit goes through the ReportLayoutEditor; the scene is redrawn from its layout.

#include <QGraphicsView>
#include <QPointF>
#include <vector>

#include "core/reports/ReportLayoutEditor.h"

class QGraphicsScene;
class TReportDesignItem;

// The mime type a palette drag carries: "pipeline\nfield".
inline constexpr const char* ReportFieldMimeType = "application/x-varlo-report-field";

class TReportDesignCanvas : public QGraphicsView {
  Q_OBJECT

 public:
  // Scene units per millimetre.
  static constexpr double Scale = 4;
  static constexpr double CaptionHeight = 16;  // the strip naming a band, scene units

  TReportDesignCanvas(ReportLayoutEditor* editor, QWidget* parent = nullptr);
  ~TReportDesignCanvas() override;

  std::vector<ItemRef> SelectedItems() const;
  void SelectItems(const std::vector<ItemRef>& items);
  // The band new items go to and the point there (mm): the last place clicked on a band.
  BandRef CurrentBand() const { return currentBand_; }
  QPointF CurrentPoint() const { return currentPoint_; }
  void SetCurrentBand(const BandRef& band, const QPointF& at = {});

  // Geometry for the mouse and for tests: a band's drawing area in the scene, the band under a
  // scene point (false when none) and the scene point of a place in a band.
  QRectF BandSceneRect(const BandRef& band) const;
  bool BandAt(const QPointF& scenePoint, BandRef* band, QPointF* mm) const;
  QPointF ScenePoint(const BandRef& band, const QPointF& mm) const;
  TReportDesignItem* GraphicsItem(const ItemRef& item) const;

  // Redraws everything from the editor's layout, keeping the selection where it still exists.
  void Rebuild();

  // Called by the items once a mouse drag ended.
  void CommitMoves();
  void CommitResize(TReportDesignItem* item, const QSizeF& sizeMm);
  void CommitBandHeight(const BandRef& band, double heightMm);

 signals:
  void SelectionChanged();
  void CurrentBandChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct BandPlace {
    BandRef band;
    QRectF rect;  // the drawing area, scene units
  };

  ReportLayoutEditor* editor_;
  QGraphicsScene* scene_;
  std::vector<BandPlace> bands_;
  std::vector<TReportDesignItem*> items_;
  BandRef currentBand_;
  QPointF currentPoint_;
  bool rebuilding_ = false;
  bool commitPending_ = false;
};
