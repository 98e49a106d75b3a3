/*
 * Edits a report layout through an undo stack. Every change runs on a copy of the current layout
 * inside Edit. Edit drops the change when the saved forms are equal; otherwise it pushes a command
 * holding both whole layouts, whose redo and undo install one of them through Replace, which emits
 * Changed. Items are addressed by band and index, so deleting and moving erase from the highest
 * index down and recompute the references they return. Adding builds an item at a snapped point
 * with its type's default size, accepts only fields the source publishes, and clamps sizes with
 * KeepInside; Load replaces the layout without an undo step.
 */
#include "core/reports/ReportLayoutEditor.h"

#include <QFile>
#include <QImage>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/report/ReportJson.h"

// One edit as the layouts before and after it; pictures are shared byte arrays, so a copy is cheap.
class LayoutEditCommand : public QUndoCommand {
 public:
  // Keeps both whole layouts instead of a difference, so undo and redo only swap one back in;
  // editor_ is not deleted here.
  LayoutEditCommand(ReportLayoutEditor* editor, ReportTemplate before, ReportTemplate after, const QString& text)
      : QUndoCommand(text), editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
  void redo() override { editor_->Replace(after_); }
  void undo() override { editor_->Replace(before_); }

 private:
  ReportLayoutEditor* editor_;
  ReportTemplate before_;
  ReportTemplate after_;
};

namespace {

// Pasted items are shifted right and down by this amount so they do not cover the copied
// originals.
constexpr double kPasteOffset = 2;     // mm
// Smallest height given to a band when adding an item, showing it or adding a group makes it
// appear.
constexpr double kNewBandHeight = 10;  // mm
// Lower bound KeepInside puts on width and height, except for the zero thickness of a line.
constexpr double kMinItemSize = 0.5;   // mm

bool IsGroupBand(BandKind kind) { return kind == BandKind::GroupHeader || kind == BandKind::GroupFooter; }

bool ValidBand(const ReportTemplate& layout, const BandRef& band) {
  if (!IsGroupBand(band.kind)) return true;
  // Only group bands carry an index, and it must name an existing group.
  return band.group >= 0 && band.group < static_cast<int>(layout.groups.size());
}

// Keeps an item on its band's left and top edge and at a usable size.
void KeepInside(ReportItem& item) {
  item.left = std::max(0.0, item.left);
  item.top = std::max(0.0, item.top);
  item.width = std::max(item.type == ReportItemType::Line && item.direction == LineDirection::Vertical ? 0.0 : kMinItemSize,
                        item.width);
  item.height = std::max(item.type == ReportItemType::Line && item.direction == LineDirection::Horizontal ? 0.0 : kMinItemSize,
                         item.height);
}

QString SystemValueText(SystemValueKind kind) {
  switch (kind) {
    case SystemValueKind::PageNumber: return QStringLiteral("页码");
    case SystemValueKind::PageCount: return QStringLiteral("总页数");
    case SystemValueKind::PrintDate: return QStringLiteral("打印日期");
    case SystemValueKind::PrintTime: return QStringLiteral("打印时间");
    case SystemValueKind::PrintDateTime: return QStringLiteral("打印日期时间");
  }
  return {};
}

}  // namespace

QSizeF DefaultItemSize(ReportItemType type) {
  switch (type) {
    case ReportItemType::Label: return {20, 5};
    case ReportItemType::DataField: return {30, 5};
    case ReportItemType::SystemValue:
    case ReportItemType::Sum: return {25, 5};
    // A line's default is 40 mm long and 0 thick; AddLine turns it for vertical lines.
    case ReportItemType::Line: return {40, 0};
    case ReportItemType::Rectangle: return {30, 15};
    case ReportItemType::Image: return {30, 20};
  }
  return {20, 5};
}

QString ItemDisplayText(const ReportItem& item) {
  switch (item.type) {
    case ReportItemType::Label: return item.text;
    case ReportItemType::DataField: return QStringLiteral("[%1]").arg(item.field);
    case ReportItemType::Sum: return QStringLiteral("Σ[%1]").arg(item.field);
    case ReportItemType::SystemValue: return QStringLiteral("<%1>").arg(SystemValueText(item.systemValue));
    // An image shows its field in brackets only when it is bound to a field; an embedded picture
    // shows no text.
    case ReportItemType::Image: return item.field.isEmpty() ? QString() : QStringLiteral("[%1]").arg(item.field);
    case ReportItemType::Line:
    case ReportItemType::Rectangle: break;
  }
  return {};
}

ReportLayoutEditor::ReportLayoutEditor(ReportSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)), layout_(source_.builtInLayout) {}

bool ReportLayoutEditor::Load(const QByteArray& content, QString* error) {
  ReportTemplate loaded;
  QString problem;
  // Content that does not parse, or that uses fields the source does not publish, leaves the
  // current layout untouched and reports the problem.
  if (!LoadReportTemplate(content, &loaded, &problem) || !CheckTemplateFields(loaded, source_, &problem)) {
    if (error) *error = problem;
    return false;
  }
  // Loading cannot be undone: the history is cleared and the layout is replaced directly, without
  // a command.
  undo_.clear();
  Replace(loaded);
  return true;
}

QByteArray ReportLayoutEditor::Save() const { return SaveReportTemplate(layout_); }

void ReportLayoutEditor::Replace(const ReportTemplate& layout) {
  layout_ = layout;
  emit Changed();
}

std::vector<BandRef> ReportLayoutEditor::Bands() const {
  std::vector<BandRef> bands;
  layout_.ForEachBand([&](BandKind kind, int group, const ReportBand& band) {
    // Hidden bands are left out, but the Detail band is listed whether or not it is visible.
    if (band.visible || kind == BandKind::Detail) bands.push_back({kind, group});
  });
  return bands;
}

bool ReportLayoutEditor::HasBand(const BandRef& band) const {
  const std::vector<BandRef> bands = Bands();
  // Compared against the listed bands, so a hidden band counts as absent.
  return std::find(bands.begin(), bands.end(), band) != bands.end();
}

bool ReportLayoutEditor::IsValid(const ItemRef& item) const {
  // ValidBand is checked first, so Band is never reached with a group index outside the groups.
  return ValidBand(layout_, item.band) && item.index >= 0 &&
         item.index < static_cast<int>(Band(item.band).items.size());
}

const ReportItem& ReportLayoutEditor::Item(const ItemRef& item) const {
  // Callers in this file check IsValid before calling this.
  return Band(item.band).items.at(static_cast<size_t>(item.index));
}

QString ReportLayoutEditor::BandCaption(const BandRef& band) const {
  const auto groupField = [&] {
    // A group index outside the groups gives an empty field name; captions number groups from 1.
    return ValidBand(layout_, band) ? layout_.groups[static_cast<size_t>(band.group)].field : QString();
  };
  switch (band.kind) {
    case BandKind::Title: return QStringLiteral("标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::ColumnHeader: return QStringLiteral("栏头");
    case BandKind::GroupHeader: return QStringLiteral("分组头 %1: %2").arg(band.group + 1).arg(groupField());
    case BandKind::Detail: return QStringLiteral("明细");
    case BandKind::GroupFooter: return QStringLiteral("分组尾 %1: %2").arg(band.group + 1).arg(groupField());
    case BandKind::Summary: return QStringLiteral("汇总");
    case BandKind::PageFooter: return QStringLiteral("页脚");
  }
  return {};
}

bool ReportLayoutEditor::IsPublished(const QString& pipeline, const QString& field) const {
  const ReportSourcePipeline* published = source_.Pipeline(pipeline);
  // Field names match without regard to case, and an empty field is never published.
  return published && !field.isEmpty() && published->fields.contains(field, Qt::CaseInsensitive);
}

void ReportLayoutEditor::SetGridSize(double mm) {
  // Sizes of 0 or below are ignored, so Snap and AlignToGrid never divide by zero.
  if (mm > 0) gridSize_ = mm;
}

double ReportLayoutEditor::Snap(double mm) const {
  if (!snap_) return mm;
  // With a 2.5 mm grid, 6.3 gives round(2.52) = 3, which becomes 7.5.
  return std::round(mm / gridSize_) * gridSize_;
}

void ReportLayoutEditor::Edit(const QString& undoText, const std::function<void(ReportTemplate&)>& change) {
  ReportTemplate after = layout_;
  change(after);
  // Comparing the saved forms drops edits that change nothing, so they leave no undo step.
  if (SaveReportTemplate(after) == SaveReportTemplate(layout_)) return;
  undo_.push(new LayoutEditCommand(this, layout_, std::move(after), undoText));
}

// ---- Adding ----

ItemRef ReportLayoutEditor::AddItem(const BandRef& band, const ReportItem& item, const QString& undoText) {
  // A group band with no such group adds nothing and returns an empty reference.
  if (!ValidBand(layout_, band)) return {};
  // The reference is taken before the edit because the item is appended at the band's end.
  ItemRef added{band, static_cast<int>(Band(band).items.size())};
  Edit(undoText, [&](ReportTemplate& layout) {
    ReportBand& target = layout.Band(band.kind, band.group);
    // An item placed on a band that was not shown shows it.
    if (!target.visible) {
      target.visible = true;
      // A band that was hidden gets at least kNewBandHeight, so the new item has room.
      target.height = std::max(target.height, kNewBandHeight);
    }
    ReportItem placed = item;
    KeepInside(placed);
    target.items.push_back(placed);
  });
  return added;
}

namespace {

ReportItem NewItem(ReportItemType type, const QPointF& at) {
  ReportItem item;
  item.type = type;
  item.SetRect(QRectF(at, DefaultItemSize(type)));
  return item;
}

}  // namespace

ItemRef ReportLayoutEditor::AddLabel(const BandRef& band, const QPointF& at, const QString& text) {
  ReportItem item = NewItem(ReportItemType::Label, Snapped(at));
  item.text = text;
  return AddItem(band, item, QStringLiteral("添加标签"));
}

ItemRef ReportLayoutEditor::DropField(const BandRef& band, const QPointF& at, const QString& pipeline,
                                      const QString& field) {
  if (!IsPublished(pipeline, field)) return {};
  ReportItem item = NewItem(ReportItemType::DataField, Snapped(at));
  // Stores the pipeline's name as the source holds it, while the field is kept as given.
  item.pipeline = source_.Pipeline(pipeline)->name;
  item.field = field;
  return AddItem(band, item, QStringLiteral("添加字段"));
}

ItemRef ReportLayoutEditor::AddSum(const BandRef& band, const QPointF& at, const QString& pipeline,
                                   const QString& field, SumReset reset, bool restartEachPage, int resetGroup) {
  if (!IsPublished(pipeline, field)) return {};
  ReportItem item = NewItem(ReportItemType::Sum, Snapped(at));
  item.pipeline = source_.Pipeline(pipeline)->name;
  item.field = field;
  item.reset = reset;
  // The reset group is kept only for group resets, with negatives raised to 0; it is not checked
  // against the groups.
  item.resetGroup = reset == SumReset::Group ? std::max(0, resetGroup) : 0;
  item.restartEachPage = restartEachPage;
  item.hAlign = ReportHAlign::Right;
  return AddItem(band, item, QStringLiteral("添加合计"));
}

ItemRef ReportLayoutEditor::AddSystemValue(const BandRef& band, const QPointF& at, SystemValueKind kind) {
  ReportItem item = NewItem(ReportItemType::SystemValue, Snapped(at));
  item.systemValue = kind;
  // Only the print date gets a default display format.
  if (kind == SystemValueKind::PrintDate) item.displayFormat = QStringLiteral("yyyy-MM-dd");
  return AddItem(band, item, QStringLiteral("添加系统变量"));
}

ItemRef ReportLayoutEditor::AddLine(const BandRef& band, const QPointF& at, LineDirection direction) {
  ReportItem item = NewItem(ReportItemType::Line, Snapped(at));
  item.direction = direction;
  // A vertical line is made 0 wide and 10 mm tall instead of the default 40 by 0.
  if (direction == LineDirection::Vertical) item.SetRect(QRectF(item.left, item.top, 0, 10));
  return AddItem(band, item, QStringLiteral("添加直线"));
}

ItemRef ReportLayoutEditor::AddRectangle(const BandRef& band, const QPointF& at) {
  return AddItem(band, NewItem(ReportItemType::Rectangle, Snapped(at)), QStringLiteral("添加矩形"));
}

namespace {

bool ReadPicture(const QString& fileName, QByteArray* data, QString* error) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("无法打开图片文件: %1").arg(fileName);
    return false;
  }
  // The file's size is checked before it is read, and the bytes must decode as an image, so
  // nothing else reaches the layout.
  if (file.size() > MaxReportImageBytes) {
    if (error) *error = QStringLiteral("图片文件太大: %1").arg(fileName);
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (QImage::fromData(bytes).isNull()) {
    if (error) *error = QStringLiteral("不是可以显示的图片: %1").arg(fileName);
    return false;
  }
  *data = bytes;
  return true;
}

}  // namespace

ItemRef ReportLayoutEditor::AddImageFile(const BandRef& band, const QPointF& at, const QString& fileName,
                                         QString* error) {
  QByteArray data;
  if (!ReadPicture(fileName, &data, error)) return {};
  ReportItem item = NewItem(ReportItemType::Image, Snapped(at));
  item.imageData = data;
  return AddItem(band, item, QStringLiteral("添加图片"));
}

bool ReportLayoutEditor::SetImageFile(const ItemRef& ref, const QString& fileName, QString* error) {
  if (!IsValid(ref) || Item(ref).type != ReportItemType::Image) return false;
  QByteArray data;
  if (!ReadPicture(fileName, &data, error)) return false;
  EditItems({ref}, QStringLiteral("载入图片"), [&](ReportItem& item) {
    item.imageData = data;
    // A loaded picture replaces any field binding, so the item shows the embedded bytes.
    item.pipeline.clear();
    item.field.clear();
  });
  return true;
}

// ---- Placing ----

std::vector<ItemRef> ReportLayoutEditor::PlaceItems(const std::vector<ItemPlacement>& placements) {
  // Placements naming a missing item or target band are dropped; the result has one reference for
  // each placement that is kept, in the same order.
  std::vector<ItemPlacement> valid;
  for (const ItemPlacement& p : placements)
    if (IsValid(p.item) && ValidBand(layout_, p.band)) valid.push_back(p);
  if (valid.empty()) return {};

  // Items that change band leave theirs first (from the back, so the indexes hold), then join the
  // new band at its end; items that stay keep their place, renumbered past the ones that left.
  std::vector<ItemRef> result(valid.size());
  ReportTemplate after = layout_;
  std::vector<std::pair<ItemRef, size_t>> leaving;
  for (size_t i = 0; i < valid.size(); ++i) {
    ReportItem& item = after.Band(valid[i].item.band.kind, valid[i].item.band.group)
                           .items[static_cast<size_t>(valid[i].item.index)];
    // Rectangles are set in the copy first, while every index still points at the item's old
    // place.
    item.SetRect(valid[i].rect);
    KeepInside(item);
    if (!(valid[i].band == valid[i].item.band)) leaving.push_back({valid[i].item, i});
  }
  // Items are erased from the highest index down, so each erase leaves the indexes still to be
  // erased valid.
  std::sort(leaving.begin(), leaving.end(), [](const auto& a, const auto& b) { return a.first.index > b.first.index; });
  std::vector<std::pair<ReportItem, size_t>> moved;
  for (const auto& [ref, i] : leaving) {
    auto& items = after.Band(ref.band.kind, ref.band.group).items;
    moved.push_back({items[static_cast<size_t>(ref.index)], i});
    items.erase(items.begin() + ref.index);
  }
  for (size_t i = 0; i < valid.size(); ++i) {
    if (!(valid[i].band == valid[i].item.band)) continue;
    int index = valid[i].item.index;
    for (const auto& [ref, j] : leaving)
      if (ref.band == valid[i].item.band && ref.index < valid[i].item.index) --index;
    result[i] = {valid[i].band, index};
  }
  // Moved items join their new bands in the order of the placements, so result references follow
  // that order.
  std::sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (auto& [item, i] : moved) {
    ReportBand& band = after.Band(valid[i].band.kind, valid[i].band.group);
    // A band that receives items is shown, but its height is left as it is.
    band.visible = true;
    band.items.push_back(item);
    result[i] = {valid[i].band, static_cast<int>(band.items.size()) - 1};
  }
  // The prepared layout is installed as one undo step, even when several items change band.
  Edit(QStringLiteral("移动"), [&](ReportTemplate& layout) { layout = after; });
  return result;
}

std::vector<ItemRef> ReportLayoutEditor::MoveItems(const std::vector<ItemRef>& items, double dx, double dy) {
  std::vector<ItemPlacement> placements;
  for (const ItemRef& ref : items) {
    if (!IsValid(ref)) continue;
    QRectF rect = Item(ref).Rect();
    rect.translate(dx, dy);
    // The item stays on its band; the offset is not snapped.
    placements.push_back({ref, ref.band, rect});
  }
  return PlaceItems(placements);
}

void ReportLayoutEditor::ResizeItems(const std::vector<ItemRef>& items, double dWidth, double dHeight) {
  EditItems(items, QStringLiteral("改变大小"), [&](ReportItem& item) {
    // KeepInside, applied by EditItems, stops a shrink below the minimum size.
    item.width += dWidth;
    item.height += dHeight;
  });
}

void ReportLayoutEditor::SetItemRect(const ItemRef& ref, const QRectF& rect) {
  EditItems({ref}, QStringLiteral("改变大小"), [&](ReportItem& item) { item.SetRect(rect); });
}

void ReportLayoutEditor::AlignToGrid(const std::vector<ItemRef>& items) {
  // Uses the grid size whether or not snapping is on. Sizes are rounded too, so with a 1 mm grid a
  // width of 0.4 becomes 0, which KeepInside raises to 0.5.
  const double grid = gridSize_;
  const auto round = [grid](double mm) { return std::round(mm / grid) * grid; };
  EditItems(items, QStringLiteral("对齐到网格"), [&](ReportItem& item) {
    item.left = round(item.left);
    item.top = round(item.top);
    item.width = round(item.width);
    item.height = round(item.height);
  });
}

void ReportLayoutEditor::EditItems(const std::vector<ItemRef>& items, const QString& undoText,
                                   const std::function<void(ReportItem&)>& change) {
  std::vector<ItemRef> valid;
  for (const ItemRef& ref : items)
    if (IsValid(ref)) valid.push_back(ref);
  // No valid reference means no edit and no undo step.
  if (valid.empty()) return;
  Edit(undoText, [&](ReportTemplate& layout) {
    for (const ItemRef& ref : valid) {
      ReportItem& item = layout.Band(ref.band.kind, ref.band.group).items[static_cast<size_t>(ref.index)];
      change(item);
      KeepInside(item);
    }
  });
}

void ReportLayoutEditor::DeleteItems(const std::vector<ItemRef>& items) {
  std::vector<ItemRef> valid;
  for (const ItemRef& ref : items)
    if (IsValid(ref) && std::find(valid.begin(), valid.end(), ref) == valid.end()) valid.push_back(ref);
  if (valid.empty()) return;
  // Erasing from the highest index down keeps the remaining indexes pointing at the right items.
  std::sort(valid.begin(), valid.end(), [](const ItemRef& a, const ItemRef& b) { return a.index > b.index; });
  Edit(QStringLiteral("删除"), [&](ReportTemplate& layout) {
    for (const ItemRef& ref : valid) {
      auto& list = layout.Band(ref.band.kind, ref.band.group).items;
      list.erase(list.begin() + ref.index);
    }
  });
}

// ---- Clipboard ----

void ReportLayoutEditor::Copy(const std::vector<ItemRef>& items) {
  std::vector<ReportItem> copied;
  for (const ItemRef& ref : items)
    if (IsValid(ref)) copied.push_back(Item(ref));
  // An empty or invalid selection keeps the previous clipboard contents.
  if (!copied.empty()) clipboard_ = std::move(copied);
}

void ReportLayoutEditor::Cut(const std::vector<ItemRef>& items) {
  // Only the delete goes onto the undo stack; the clipboard stays filled after an undo.
  Copy(items);
  DeleteItems(items);
}

std::vector<ItemRef> ReportLayoutEditor::Paste(const BandRef& band) {
  if (clipboard_.empty() || !ValidBand(layout_, band)) return {};
  // The pasted items are appended, so their references start at the band's size before the paste.
  const int first = static_cast<int>(Band(band).items.size());
  Edit(QStringLiteral("粘贴"), [&](ReportTemplate& layout) {
    ReportBand& target = layout.Band(band.kind, band.group);
    target.visible = true;
    // Each item is taken by value, so the clipboard keeps its offsets; pasting twice puts both
    // copies at the same 2 mm offset from the originals.
    for (ReportItem item : clipboard_) {
      item.left += kPasteOffset;
      item.top += kPasteOffset;
      item.name.clear();  // names are found by the program; a copy must not shadow the original
      target.items.push_back(item);
    }
  });
  std::vector<ItemRef> pasted;
  for (int i = 0; i < static_cast<int>(clipboard_.size()); ++i) pasted.push_back({band, first + i});
  return pasted;
}

// ---- Bands, groups, page ----

void ReportLayoutEditor::SetBandHeight(const BandRef& band, double mm) {
  // Negative heights are rejected; a height of 0 is accepted and does not change whether the band
  // is shown.
  if (!ValidBand(layout_, band) || mm < 0) return;
  Edit(QStringLiteral("改变区域高度"), [&](ReportTemplate& layout) {
    ReportBand& target = layout.Band(band.kind, band.group);
    target.height = mm;
    if (mm > 0) target.visible = true;
  });
}

void ReportLayoutEditor::SetBandShown(BandKind kind, bool shown) {
  // Group bands and the Detail band cannot be toggled here; groups have their own calls.
  if (IsGroupBand(kind) || kind == BandKind::Detail) return;
  Edit(shown ? QStringLiteral("添加区域") : QStringLiteral("删除区域"), [&](ReportTemplate& layout) {
    ReportBand& band = layout.Band(kind);
    if (shown) {
      band.visible = true;
      band.height = std::max(band.height, kNewBandHeight);
    } else {
      // Hiding resets the band to its defaults, dropping its items; undo brings them back.
      band = ReportBand();
    }
  });
}

int ReportLayoutEditor::AddGroup(const QString& field) {
  // A group field must be published by the layout's own data pipeline.
  if (!IsPublished(layout_.dataPipeline, field)) return -1;
  // The returned index is the number of groups before the edit.
  const int index = static_cast<int>(layout_.groups.size());
  Edit(QStringLiteral("添加分组"), [&](ReportTemplate& layout) { layout.AddGroup(field, kNewBandHeight, kNewBandHeight); });
  return index;
}

void ReportLayoutEditor::RemoveGroup(int group) {
  if (group < 0 || group >= static_cast<int>(layout_.groups.size())) return;
  Edit(QStringLiteral("删除分组"), [&](ReportTemplate& layout) {
    layout.groups.erase(layout.groups.begin() + group);
    // Sums that restarted with a later group keep their group; those of the removed one count the report.
    layout.ForEachItem([&](ReportItem& item) {
      if (item.reset != SumReset::Group) return;
      // For example, with groups 0, 1 and 2, removing group 1 makes its sums count over the whole
      // report, and sums of group 2 move to 1.
      if (item.resetGroup == group) {
        item.reset = SumReset::Report;
        item.resetGroup = 0;
      } else if (item.resetGroup > group) {
        --item.resetGroup;
      }
    });
  });
}

void ReportLayoutEditor::SetGroupField(int group, const QString& field) {
  if (group < 0 || group >= static_cast<int>(layout_.groups.size()) || !IsPublished(layout_.dataPipeline, field)) return;
  Edit(QStringLiteral("修改分组字段"), [&](ReportTemplate& layout) { layout.groups[static_cast<size_t>(group)].field = field; });
}

void ReportLayoutEditor::SetPage(const PageSetup& page) {
  // Paper sizes that PageSetup does not know are rejected without an edit.
  if (!PageSetup::IsKnownPaper(page.paper)) return;
  Edit(QStringLiteral("页面设置"), [&](ReportTemplate& layout) { layout.page = page; });
}
