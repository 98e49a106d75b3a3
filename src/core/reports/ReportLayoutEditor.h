#pragma once
// Editing one report layout as the layout designer does, without any widget: the designer's canvas,
// palette and property panel call these operations and redraw on Changed(). Every edit is one step
// of the undo stack. The layout only ever binds the pipelines and fields its report source
// publishes, and pictures are embedded as bytes, so the result stays a template of data only.

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <vector>

#include "core/reports/ReportSource.h"

// A band of the layout: its kind and, for group headers and footers, the group's index.
struct BandRef {
  BandKind kind = BandKind::Detail;
  int group = 0;
  bool operator==(const BandRef&) const = default;
};

// An item by its band and its index in the band's items. Deleting or moving items between bands
// renumbers them; the operations return the new references.
struct ItemRef {
  BandRef band;
  int index = -1;
  bool operator==(const ItemRef&) const = default;
};

// Where an item goes: its band (maybe another than its own) and its rectangle there, mm.
struct ItemPlacement {
  ItemRef item;
  BandRef band;
  QRectF rect;
};

class ReportLayoutEditor : public QObject {
  Q_OBJECT

 public:
  // Starts on the source's built-in layout.
  explicit ReportLayoutEditor(ReportSource source, QObject* parent = nullptr);

  // Replaces the layout by a stored template and clears the undo stack. A text that cannot be read
  // or that binds what the source does not publish leaves everything as it was; false with the
  // message for the user in *error.
  bool Load(const QByteArray& content, QString* error);
  // The layout as a template to store.
  QByteArray Save() const;

  const ReportTemplate& Layout() const { return layout_; }
  const ReportSource& Source() const { return source_; }
  QUndoStack* UndoStack() { return &undo_; }

  // The bands shown for editing, in print order: the visible ones, and always the detail.
  std::vector<BandRef> Bands() const;
  bool HasBand(const BandRef& band) const;
  const ReportBand& Band(const BandRef& band) const { return layout_.Band(band.kind, band.group); }
  bool IsValid(const ItemRef& item) const;
  const ReportItem& Item(const ItemRef& item) const;
  // "页眉", "明细", "分组头 1: GoodsName", ...
  QString BandCaption(const BandRef& band) const;
  // Whether a pipeline and field are published by the source (names matched without case).
  bool IsPublished(const QString& pipeline, const QString& field) const;

  // The grid that placing snaps to, mm; snapping is on by default.
  double GridSize() const { return gridSize_; }
  void SetGridSize(double mm);
  bool SnapToGrid() const { return snap_; }
  void SetSnapToGrid(bool on) { snap_ = on; }
  double Snap(double mm) const;

  // ---- Edits; each is one undo step and emits Changed() ----
  // New items at a point of a band (mm from its top-left corner, snapped); the new item's reference.
  ItemRef AddItem(const BandRef& band, const ReportItem& item, const QString& undoText);
  ItemRef AddLabel(const BandRef& band, const QPointF& at, const QString& text);
  // A data item bound to a published field; an invalid reference (nothing added) for any other.
  ItemRef DropField(const BandRef& band, const QPointF& at, const QString& pipeline, const QString& field);
  ItemRef AddSum(const BandRef& band, const QPointF& at, const QString& pipeline, const QString& field,
                 SumReset reset = SumReset::Report, bool restartEachPage = false, int resetGroup = 0);
  ItemRef AddSystemValue(const BandRef& band, const QPointF& at, SystemValueKind kind);
  ItemRef AddLine(const BandRef& band, const QPointF& at, LineDirection direction = LineDirection::Horizontal);
  ItemRef AddRectangle(const BandRef& band, const QPointF& at);
  // A picture read from a file now and embedded in the layout; printing never reads the file.
  // Invalid reference and *error when the file is not a picture the program can show.
  ItemRef AddImageFile(const BandRef& band, const QPointF& at, const QString& fileName, QString* error);
  bool SetImageFile(const ItemRef& item, const QString& fileName, QString* error);

  // Puts items at new places (and bands) in one step; their references afterwards, in order.
  std::vector<ItemRef> PlaceItems(const std::vector<ItemPlacement>& placements);
  // Moves (or resizes, by the bottom-right corner) items by mm, within their band's left edge.
  std::vector<ItemRef> MoveItems(const std::vector<ItemRef>& items, double dx, double dy);
  void ResizeItems(const std::vector<ItemRef>& items, double dWidth, double dHeight);
  void SetItemRect(const ItemRef& item, const QRectF& rect);
  void AlignToGrid(const std::vector<ItemRef>& items);
  // Any change of properties on several items at once (the property panel).
  void EditItems(const std::vector<ItemRef>& items, const QString& undoText,
                 const std::function<void(ReportItem&)>& change);
  void DeleteItems(const std::vector<ItemRef>& items);

  // The designer's own clipboard of items.
  void Copy(const std::vector<ItemRef>& items);
  void Cut(const std::vector<ItemRef>& items);
  bool CanPaste() const { return !clipboard_.empty(); }
  // Pastes into a band, a little below and right of where the items were; the new references.
  std::vector<ItemRef> Paste(const BandRef& band);

  void SetBandHeight(const BandRef& band, double mm);
  // Shows a band that is not a group's (a height of 10 mm), or removes it with its items.
  void SetBandShown(BandKind kind, bool shown);
  // Appends an innermost group by a published field of the data pipeline; its index, -1 if refused.
  int AddGroup(const QString& field);
  void RemoveGroup(int group);
  void SetGroupField(int group, const QString& field);
  void SetPage(const PageSetup& page);

  // Apply one change to the whole layout as one undo step (nothing when it changes nothing).
  void Edit(const QString& undoText, const std::function<void(ReportTemplate&)>& change);

 signals:
  // The layout changed (an edit, an undo or a redo, a load).
  void Changed();

 private:
  friend class LayoutEditCommand;
  void Replace(const ReportTemplate& layout);
  QPointF Snapped(const QPointF& at) const { return {Snap(at.x()), Snap(at.y())}; }

  ReportSource source_;
  ReportTemplate layout_;
  QUndoStack undo_;
  std::vector<ReportItem> clipboard_;
  double gridSize_ = 1;
  bool snap_ = true;
};

// The size a new item of a kind gets, mm.
QSizeF DefaultItemSize(ReportItemType type);
// How the canvas names an item: a label's text, "[Amount]", "Σ[Amount]", "第#页", ...
QString ItemDisplayText(const ReportItem& item);
