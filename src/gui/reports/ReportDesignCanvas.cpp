/*
 * Draws a ReportLayoutEditor's layout as stacked bands, each a caption strip, a gridded area, its
 * items and a grip on its lower edge, converting millimetres to scene units with Scale. Dragging
 * an item, its handle or a grip only moves graphics; on release the change is posted with a
 * zero-delay timer to the editor. The editor's Changed signal runs Rebuild, which deletes and
 * recreates every graphics item from the layout, so a commit never runs inside the handler of an
 * item it destroys. The rebuilding_ flag keeps SelectionChanged from firing once per item while
 * the scene is cleared or reselected.
 */
#include "gui/reports/ReportDesignCanvas.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/base/CommandGuard.h"

namespace {

constexpr double kBandGap = 2;       // scene units between bands
constexpr double kHandle = 6;        // the resize handle's side, scene units
constexpr double kEdgeHeight = 5;    // the grip on a band's lower edge
constexpr double kMinBandArea = 4;   // a band of height 0 still shows a strip

QFont SceneFont(const ReportFont& f) {
  QFont font(f.family);
  // Points go to millimetres (25.4 / 72), then to scene units; if Scale were 4, 9 pt gives 3.175 ×
  // 4 = 12.7, rounded to 13 pixels, and never less than 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 25.4 / 72 * TReportDesignCanvas::Scale))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

Qt::Alignment TextAlignment(const ReportItem& item) {
  // Combines the horizontal and vertical alignment into one flag set for drawText.
  Qt::Alignment flags;
  switch (item.hAlign) {
    case ReportHAlign::Left: flags |= Qt::AlignLeft; break;
    case ReportHAlign::Center: flags |= Qt::AlignHCenter; break;
    case ReportHAlign::Right: flags |= Qt::AlignRight; break;
  }
  switch (item.vAlign) {
    case ReportVAlign::Top: flags |= Qt::AlignTop; break;
    case ReportVAlign::Center: flags |= Qt::AlignVCenter; break;
    case ReportVAlign::Bottom: flags |= Qt::AlignBottom; break;
  }
  return flags;
}

// The band's drawing area with a light millimetre grid.
class BandAreaItem : public QGraphicsRectItem {
 public:
  BandAreaItem(const QRectF& rect, double grid) : QGraphicsRectItem(rect), grid_(grid) {
    setPen(QPen(QColor(170, 170, 170), 0));
    setBrush(Qt::white);
    setZValue(-10);
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
    QGraphicsRectItem::paint(painter, option, widget);
    // One grid cell of Scale scene units per millimetre of grid; grids under 2.5 mm get a line
    // only every fifth cell, so a 1 mm grid draws every 5 mm, and a grid of 0 is treated as 1 mm.
    const double step = std::max(grid_, 1.0) * TReportDesignCanvas::Scale * (grid_ < 2.5 ? 5 : 1);
    painter->setPen(QPen(QColor(232, 236, 244), 0));
    const QRectF r = rect();
    for (double x = r.left() + step; x < r.right(); x += step) painter->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    for (double y = r.top() + step; y < r.bottom(); y += step) painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }

 private:
  double grid_;
};

// The grip on a band's lower edge: dragged up or down it sets the band's height.
class BandEdgeItem : public QGraphicsRectItem {
 public:
  BandEdgeItem(TReportDesignCanvas* canvas, const BandRef& band, const QRectF& area)
      : QGraphicsRectItem(0, -kEdgeHeight / 2, area.width(), kEdgeHeight), canvas_(canvas), band_(band), top_(area.top()) {
    setPos(area.left(), area.bottom());
    setPen(Qt::NoPen);
    setBrush(Qt::transparent);
    setCursor(Qt::SizeVerCursor);
    setFlag(ItemIsMovable);
    setFlag(ItemSendsGeometryChanges);
    setZValue(20);
  }

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    // x never changes, and y cannot go above the band's top, so the dragged height never drops
    // below zero.
    if (change == ItemPositionChange) return QPointF(pos().x(), std::max(top_, value.toPointF().y()));
    return QGraphicsRectItem::itemChange(change, value);
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setPen(QPen(QColor(90, 120, 200), 0, Qt::DashLine));
    painter->drawLine(QPointF(0, 0), QPointF(rect().width(), 0));
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
    QGraphicsRectItem::mouseReleaseEvent(event);
    // Scene distance from the band's top back to millimetres: with top 100, a release at 180 and
    // Scale 4, the height is 20 mm.
    const double height = (pos().y() - top_) / TReportDesignCanvas::Scale;
    // The values are copied out because Rebuild deletes this grip; the timer uses the canvas as
    // its context, so it does not fire after the canvas is gone.
    TReportDesignCanvas* canvas = canvas_;
    const BandRef band = band_;
    QTimer::singleShot(0, canvas, [canvas, band, height] { canvas->CommitBandHeight(band, height); });
  }

 private:
  TReportDesignCanvas* canvas_;
  BandRef band_;
  double top_;
};

}  // namespace

// One item of the layout on the canvas; its position is its top-left corner in the scene.
class TReportDesignItem : public QGraphicsItem {
 public:
  // item_ is a copy of the layout item taken at Rebuild; origin_ is where it was placed, so Moved
  // can tell a dragged item.
  TReportDesignItem(TReportDesignCanvas* canvas, const ItemRef& ref, const ReportItem& item, const QPointF& origin)
      : canvas_(canvas), ref_(ref), item_(item), origin_(origin),
        size_(item.width * TReportDesignCanvas::Scale, item.height * TReportDesignCanvas::Scale) {
    setPos(origin);
    setFlag(ItemIsMovable);
    setFlag(ItemIsSelectable);
    setFlag(ItemIsFocusable);
    setAcceptHoverEvents(true);
    if (item.type == ReportItemType::Image && !item.imageData.isEmpty()) image_ = QImage::fromData(item.imageData);
  }

  const ItemRef& Ref() const { return ref_; }
  bool Moved() const { return pos() != origin_; }
  QRectF boundingRect() const override {
    // At least 3 units each way, so a zero-height line can still be hit, plus half a handle past
    // the corner so the handle is painted and clickable.
    return QRectF(0, 0, std::max(size_.width(), 3.0), std::max(size_.height(), 3.0)).adjusted(-1, -1, kHandle / 2, kHandle / 2);
  }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    const double s = TReportDesignCanvas::Scale;
    const QRectF r(QPointF(0, 0), size_);
    const double pen = std::max(item_.penWidth * s, 1.0);
    painter->save();
    if (item_.backColor.isValid()) painter->fillRect(r, item_.backColor);
    switch (item_.type) {
      case ReportItemType::Line:
        painter->setPen(QPen(item_.color, pen));
        // A horizontal line is drawn along the top edge and a vertical one down the left edge of
        // the item's rectangle.
        if (item_.direction == LineDirection::Horizontal) painter->drawLine(r.topLeft(), r.topRight());
        else painter->drawLine(r.topLeft(), r.bottomLeft());
        break;
      case ReportItemType::Rectangle:
        painter->setPen(QPen(item_.color, pen));
        painter->drawRect(r);
        break;
      case ReportItemType::Image:
        if (!image_.isNull()) {
          QSizeF drawn = r.size();
          if (item_.keepAspect) drawn = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatio);
          painter->drawImage(QRectF(r.topLeft(), drawn), image_);
        } else {
          painter->setPen(QPen(Qt::gray, 0, Qt::DashLine));
          painter->drawRect(r);
          painter->drawText(r, Qt::AlignCenter, ItemDisplayText(item_).isEmpty() ? QStringLiteral("图片") : ItemDisplayText(item_));
        }
        break;
      default: {
        const double inset = item_.padding * s;
        painter->setFont(SceneFont(item_.font));
        const bool bound = item_.type != ReportItemType::Label;
        // Items other than labels show their text in blue, so bound fields stand apart from fixed
        // text.
        painter->setPen(bound ? QColor(20, 70, 160) : item_.color);
        Qt::Alignment flags = TextAlignment(item_);
        int textFlags = static_cast<int>(flags);
        if (item_.wordWrap) textFlags |= Qt::TextWordWrap;
        painter->setClipRect(r);
        painter->drawText(r.adjusted(inset, inset, -inset, -inset), textFlags, ItemDisplayText(item_));
        painter->setClipping(false);
        // Unframed text items show their outline faintly so that they can be found.
        painter->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
        if (item_.frame == FrameNone) painter->drawRect(r);
        break;
      }
    }
    // Framed text kinds draw only the sides named in the frame bits.
    if (item_.IsText() && item_.frame != FrameNone) {
      painter->setPen(QPen(item_.color, pen));
      if (item_.frame & FrameLeft) painter->drawLine(r.topLeft(), r.bottomLeft());
      if (item_.frame & FrameTop) painter->drawLine(r.topLeft(), r.topRight());
      if (item_.frame & FrameRight) painter->drawLine(r.topRight(), r.bottomRight());
      if (item_.frame & FrameBottom) painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (isSelected()) {
      painter->setPen(QPen(QColor(0, 90, 220), 0, Qt::DashLine));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRectF(QPointF(0, 0), QSizeF(std::max(size_.width(), 3.0), std::max(size_.height(), 3.0))));
      painter->fillRect(HandleRect(), QColor(0, 90, 220));
    }
    painter->restore();
  }

 protected:
  QRectF HandleRect() const {
    // The handle is centred on the lower-right corner, using the same 3-unit minimum as
    // boundingRect.
    const QPointF corner(std::max(size_.width(), 3.0), std::max(size_.height(), 3.0));
    return QRectF(corner - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
  }
  // A selected item lies above its neighbours and the band's lower edge, so that its handle can
  // be reached where they meet.
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    if (change == ItemSelectedHasChanged) setZValue(value.toBool() ? 30 : 0);
    return QGraphicsItem::itemChange(change, value);
  }
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override {
    setCursor(isSelected() && HandleRect().contains(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
  }
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    // Accepting here keeps the base class from starting a move or a rubber band while the corner
    // is resized.
    if (event->button() == Qt::LeftButton && isSelected() && HandleRect().contains(event->pos())) {
      resizing_ = true;
      event->accept();
      return;
    }
    QGraphicsItem::mousePressEvent(event);
  }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
    if (!resizing_) {
      QGraphicsItem::mouseMoveEvent(event);
      return;
    }
    prepareGeometryChange();
    // The size follows the mouse in item coordinates, at least 2 units wide and never negative in
    // height.
    size_ = QSizeF(std::max(event->pos().x(), 2.0), std::max(event->pos().y(), 0.0));
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
    if (resizing_) {
      resizing_ = false;
      // Turned into millimetres here; the canvas snaps and posts it.
      canvas_->CommitResize(this, size_ / TReportDesignCanvas::Scale);
      return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
    // Called by each released item; commitPending_ makes one commit handle them all.
    canvas_->CommitMoves();
  }

 private:
  TReportDesignCanvas* canvas_;
  ItemRef ref_;
  ReportItem item_;
  QPointF origin_;
  QSizeF size_;
  QImage image_;
  bool resizing_ = false;
};

TReportDesignCanvas::TReportDesignCanvas(ReportLayoutEditor* editor, QWidget* parent)
    : QGraphicsView(parent), editor_(editor), scene_(new QGraphicsScene(this)) {
  setObjectName(QStringLiteral("DesignCanvas"));
  setScene(scene_);
  setAcceptDrops(true);
  setDragMode(QGraphicsView::RubberBandDrag);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundBrush(QColor(214, 218, 226));
  setRenderHint(QPainter::Antialiasing, false);
  setRenderHint(QPainter::TextAntialiasing);
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
    // Selection changes made during a rebuild or reselection are reported once by those methods
    // instead.
    if (!rebuilding_) emit SelectionChanged();
  });
  // Every edit the editor reports recreates the whole scene.
  connect(editor_, &ReportLayoutEditor::Changed, this, [this] { Rebuild(); });
  Rebuild();
}

TReportDesignCanvas::~TReportDesignCanvas() {
  // The scene goes with the view's children; its items' last selection signals must find none here.
  scene_->disconnect(this);
  // Also set so that any selection change during the scene's deletion is not emitted.
  rebuilding_ = true;
  // Emptied before the scene deletes the items, so no dangling pointers remain in the list.
  items_.clear();
  delete scene_;
}

std::vector<ItemRef> TReportDesignCanvas::SelectedItems() const {
  std::vector<ItemRef> refs;
  for (TReportDesignItem* item : items_)
    if (item->isSelected()) refs.push_back(item->Ref());
  return refs;
}

void TReportDesignCanvas::SelectItems(const std::vector<ItemRef>& refs) {
  // Per-item signals are held back, and one SelectionChanged is sent at the end.
  rebuilding_ = true;
  scene_->clearSelection();
  for (TReportDesignItem* item : items_)
    if (std::find(refs.begin(), refs.end(), item->Ref()) != refs.end()) item->setSelected(true);
  rebuilding_ = false;
  // The first selected item's band becomes current, which may rebuild the scene; Rebuild keeps the
  // selection it finds.
  if (!refs.empty() && editor_->HasBand(refs.front().band)) SetCurrentBand(refs.front().band, currentPoint_);
  emit SelectionChanged();
}

void TReportDesignCanvas::SetCurrentBand(const BandRef& band, const QPointF& at) {
  // The point is stored every time, but the scene is rebuilt only when the band differs, to
  // recolour the captions.
  const bool changed = !(band == currentBand_);
  currentBand_ = band;
  currentPoint_ = at;
  if (changed) {
    Rebuild();
    emit CurrentBandChanged();
  }
}

QRectF TReportDesignCanvas::BandSceneRect(const BandRef& band) const {
  for (const BandPlace& place : bands_)
    if (place.band == band) return place.rect;
  // An unknown band gives an empty rectangle, so ScenePoint then measures from the scene origin.
  return {};
}

bool TReportDesignCanvas::BandAt(const QPointF& scenePoint, BandRef* band, QPointF* mm) const {
  for (const BandPlace& place : bands_) {
    // The caption above a band belongs to it too, so a click there chooses the band.
    const QRectF reach = place.rect.adjusted(0, -CaptionHeight, 0, kBandGap);
    if (scenePoint.y() >= reach.top() && scenePoint.y() < reach.bottom()) {
      if (band) *band = place.band;
      if (mm) {
        *mm = QPointF(std::max(0.0, scenePoint.x() - place.rect.left()), std::max(0.0, scenePoint.y() - place.rect.top())) /
              Scale;
      }
      return true;
    }
  }
  return false;
}

QPointF TReportDesignCanvas::ScenePoint(const BandRef& band, const QPointF& mm) const {
  return BandSceneRect(band).topLeft() + mm * Scale;
}

TReportDesignItem* TReportDesignCanvas::GraphicsItem(const ItemRef& ref) const {
  for (TReportDesignItem* item : items_)
    if (item->Ref() == ref) return item;
  return nullptr;
}

void TReportDesignCanvas::Rebuild() {
  // Only refs that are still valid are kept, because the editor may have removed items since the
  // last rebuild.
  std::vector<ItemRef> keep;
  for (const ItemRef& ref : SelectedItems())
    if (editor_->IsValid(ref)) keep.push_back(ref);
  rebuilding_ = true;
  scene_->clear();
  items_.clear();
  bands_.clear();

  const ReportTemplate& layout = editor_->Layout();
  // A band that no longer exists stops being current.
  if (!editor_->HasBand(currentBand_)) currentBand_ = BandRef{};
  // The printable page width sets every band's width, with a minimum of 20 mm.
  const double width = std::max(layout.page.PrintableWidth(), 20.0) * Scale;
  double y = 0;
  for (const BandRef& band : editor_->Bands()) {
    const ReportBand& data = editor_->Band(band);
    const bool current = band == currentBand_;
    auto* caption = scene_->addRect(QRectF(0, y, width, CaptionHeight), QPen(QColor(150, 150, 160), 0),
                                    current ? QColor(170, 190, 230) : QColor(228, 230, 236));
    caption->setZValue(-10);
    auto* text = scene_->addSimpleText(QStringLiteral("%1  (%2 mm)").arg(editor_->BandCaption(band)).arg(data.height, 0, 'f', 1));
    QFont font = text->font();
    font.setPixelSize(11);
    text->setFont(font);
    text->setPos(4, y + 1);
    text->setZValue(-9);
    y += CaptionHeight;
    // A zero-height band still gets a kMinBandArea strip so that it can be clicked and dropped on.
    const QRectF area(0, y, width, std::max(data.height * Scale, kMinBandArea));
    scene_->addItem(new BandAreaItem(area, editor_->GridSize()));
    bands_.push_back({band, area});
    for (int i = 0; i < static_cast<int>(data.items.size()); ++i) {
      const ReportItem& item = data.items[static_cast<size_t>(i)];
      // The ref is the item's index in its band, so refs change when the editor reorders items;
      // that is why the editor's placing and moving calls return new refs.
      auto* graphic = new TReportDesignItem(this, {band, i}, item, area.topLeft() + QPointF(item.left, item.top) * Scale);
      scene_->addItem(graphic);
      items_.push_back(graphic);
    }
    scene_->addItem(new BandEdgeItem(this, band, area));
    y = area.bottom() + kBandGap;
  }
  // An 8-unit margin around everything.
  scene_->setSceneRect(QRectF(-8, -8, width + 16, y + 16));
  for (TReportDesignItem* item : items_)
    if (std::find(keep.begin(), keep.end(), item->Ref()) != keep.end()) item->setSelected(true);
  rebuilding_ = false;
  // Sent even when the selection is the same, because the items are new objects.
  emit SelectionChanged();
}

void TReportDesignCanvas::CommitMoves() {
  // Several released items share one posted commit.
  if (commitPending_) return;
  commitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    commitPending_ = false;
    RunGuarded([this] {
      std::vector<ItemPlacement> placements;
      for (TReportDesignItem* item : items_) {
        if (!item->Moved() || !editor_->IsValid(item->Ref())) continue;
        const ReportItem& data = editor_->Item(item->Ref());
        BandRef band = item->Ref().band;
        QPointF mm;
        // An item whose top-left lies in no band keeps its old band, and its offset is measured
        // from that band's top-left, even outside the band.
        if (!BandAt(item->pos(), &band, &mm)) {
          band = item->Ref().band;
          mm = (item->pos() - BandSceneRect(band).topLeft()) / Scale;
        }
        // Only the position is snapped; the size stays the editor's.
        placements.push_back({item->Ref(), band, QRectF(QPointF(editor_->Snap(mm.x()), editor_->Snap(mm.y())),
                                                           QSizeF(data.width, data.height))});
      }
      if (placements.empty()) return;
      const std::vector<ItemRef> moved = editor_->PlaceItems(placements);
      // The refs the editor returns are selected, since moving may change an item's band or index.
      SelectItems(moved);
    });
  });
}

void TReportDesignCanvas::CommitResize(TReportDesignItem* item, const QSizeF& sizeMm) {
  const ItemRef ref = item->Ref();
  // Snapped now but applied later, after the item's own release handler has returned.
  const QSizeF size(editor_->Snap(sizeMm.width()), editor_->Snap(sizeMm.height()));
  QTimer::singleShot(0, this, [this, ref, size] {
    RunGuarded([&] {
      if (!editor_->IsValid(ref)) return;
      const ReportItem& data = editor_->Item(ref);
      // Left and top are read from the editor when the commit runs, so only the size changes.
      editor_->SetItemRect(ref, QRectF(data.left, data.top, size.width(), size.height()));
      SelectItems({ref});
    });
  });
}

void TReportDesignCanvas::CommitBandHeight(const BandRef& band, double heightMm) {
  // Rebuild runs whatever the editor did, so the grip always returns to the band's stored edge.
  RunGuarded([&] { editor_->SetBandHeight(band, std::max(0.0, editor_->Snap(heightMm))); });
  Rebuild();
}

void TReportDesignCanvas::keyPressEvent(QKeyEvent* event) {
  const std::vector<ItemRef> selected = SelectedItems();
  double dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    // Only arrow keys are handled; any other key, or an arrow with nothing selected, goes to the
    // view.
    default: QGraphicsView::keyPressEvent(event); return;
  }
  if (selected.empty()) {
    QGraphicsView::keyPressEvent(event);
    return;
  }
  // One grid step in millimetres: with a 1 mm grid, Left moves 1 mm left, and Shift+Right makes
  // the selected items 1 mm wider.
  const double step = editor_->GridSize();
  RunGuarded([&] {
    if (event->modifiers() & Qt::ShiftModifier) {
      editor_->ResizeItems(selected, dx * step, dy * step);
      // Resizing keeps the refs, so the same refs are reselected; moving returns new ones.
      SelectItems(selected);
    } else {
      SelectItems(editor_->MoveItems(selected, dx * step, dy * step));
    }
  });
  event->accept();
}

void TReportDesignCanvas::mousePressEvent(QMouseEvent* event) {
  BandRef band;
  QPointF mm;
  // The band is chosen before the view handles the press, so it is current before any selection
  // change the press causes.
  if (BandAt(mapToScene(event->position().toPoint()), &band, &mm)) SetCurrentBand(band, mm);
  QGraphicsView::mousePressEvent(event);
}

void TReportDesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(ReportFieldMimeType))) event->acceptProposedAction();
  else event->ignore();
}

void TReportDesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
  // A drop is offered only over a band, its caption or the gap under it.
  if (event->mimeData()->hasFormat(QString::fromLatin1(ReportFieldMimeType)) &&
      BandAt(mapToScene(event->position().toPoint()), nullptr, nullptr))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TReportDesignCanvas::dropEvent(QDropEvent* event) {
  const QStringList parts =
      QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(ReportFieldMimeType))).split(QLatin1Char('\n'));
  BandRef band;
  QPointF mm;
  // The payload must be exactly two lines; anything else is refused.
  if (parts.size() != 2 || !BandAt(mapToScene(event->position().toPoint()), &band, &mm)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  RunGuarded([&] {
    const ItemRef added = editor_->DropField(band, mm, parts[0], parts[1]);
    // A negative index means nothing was added, so the selection stays as it is.
    if (added.index >= 0) SelectItems({added});
  });
}
