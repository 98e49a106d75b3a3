/*
 * Builds and queries banded report layouts. The band helpers create an item of one kind at a
 * rectangle and fill only the properties that kind uses. Page set-up maps paper names to sizes in
 * millimetres and to a QPageLayout. The template sends band lookups either to its fixed bands or
 * to the header and footer of a group. ForEachBand fixes the print order of kinds, and
 * ForEachItem, FindItem and SetLabelText all walk the bands in that order. The non-const accessors
 * call their const forms and cast the constness away, so each lookup has one implementation.
 */
#include "platform/report/ReportTemplate.h"

#include <QPageSize>
#include <stdexcept>

// Text items are the kinds that print a string. Line, rectangle and image leave the switch, and a
// value outside the enum also gives false.
bool ReportItem::IsText() const {
  switch (type) {
    case ReportItemType::Label:
    case ReportItemType::DataField:
    case ReportItemType::SystemValue:
    case ReportItemType::Sum: return true;
    case ReportItemType::Line:
    case ReportItemType::Rectangle:
    case ReportItemType::Image: break;
  }
  return false;
}

// Stores the edges and size as separate fields; Rect() builds them back into a rectangle.
ReportItem& ReportItem::SetRect(const QRectF& rect) {
  left = rect.left();
  top = rect.top();
  width = rect.width();
  height = rect.height();
  return *this;
}

namespace {

ReportItem MakeItem(ReportItemType type, const QRectF& rect) {
  // Every property other than the type and rectangle keeps the ReportItem default: a 9-point
  // default family, black, aligned top-left, with no frame.
  ReportItem item;
  item.type = type;
  item.SetRect(rect);
  return item;
}

}  // namespace

ReportItem& ReportBand::Add(const ReportItem& item) {
  // The item is copied into the band; changes go through the returned reference, not through the
  // argument.
  items.push_back(item);
  return items.back();
}

ReportItem& ReportBand::AddLabel(const QRectF& rect, const QString& text) {
  return Add(MakeItem(ReportItemType::Label, rect)).SetText(text);
}

ReportItem& ReportBand::AddField(const QRectF& rect, const QString& pipeline, const QString& field,
                                 const QString& displayFormat) {
  ReportItem& item = Add(MakeItem(ReportItemType::DataField, rect));
  item.pipeline = pipeline;
  item.field = field;
  item.displayFormat = displayFormat;
  return item;
}

ReportItem& ReportBand::AddSystemValue(const QRectF& rect, SystemValueKind kind, const QString& displayFormat) {
  ReportItem& item = Add(MakeItem(ReportItemType::SystemValue, rect));
  item.systemValue = kind;
  item.displayFormat = displayFormat;
  return item;
}

ReportItem& ReportBand::AddSum(const QRectF& rect, const QString& pipeline, const QString& field,
                               const QString& displayFormat, SumReset reset, int resetGroup) {
  ReportItem& item = Add(MakeItem(ReportItemType::Sum, rect));
  item.pipeline = pipeline;
  item.field = field;
  item.displayFormat = displayFormat;
  item.reset = reset;
  item.resetGroup = resetGroup;
  return item;
}

ReportItem& ReportBand::AddLine(const QRectF& rect, LineDirection direction) {
  ReportItem& item = Add(MakeItem(ReportItemType::Line, rect));
  item.direction = direction;
  return item;
}

ReportItem& ReportBand::AddRectangle(const QRectF& rect) {
  return Add(MakeItem(ReportItemType::Rectangle, rect));
}

ReportItem& ReportBand::AddImageField(const QRectF& rect, const QString& pipeline, const QString& field) {
  ReportItem& item = Add(MakeItem(ReportItemType::Image, rect));
  item.pipeline = pipeline;
  item.field = field;
  return item;
}

ReportItem& ReportBand::AddImage(const QRectF& rect, const QByteArray& data) {
  // Pipeline and field stay empty, which tells this embedded picture apart from an AddImageField
  // item.
  ReportItem& item = Add(MakeItem(ReportItemType::Image, rect));
  item.imageData = data;
  return item;
}

// ---- Page set-up ----

namespace {

struct PaperName {
  const char* name;
  QPageSize::PageSizeId id;
};

// Names are compared exactly and with case, so "a4" counts as an unknown paper, unlike pipeline
// names.
const PaperName kPapers[] = {
    {"A4", QPageSize::A4}, {"A3", QPageSize::A3},         {"A5", QPageSize::A5},
    {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
};

}  // namespace

PageSetup PageSetup::A4(PageOrientation orientation, double margin) {
  // The single margin goes to all four sides through SetMargins.
  PageSetup page;
  page.paper = QStringLiteral("A4");
  page.orientation = orientation;
  page.SetMargins(margin);
  return page;
}

PageSetup PageSetup::Letter(PageOrientation orientation, double margin) {
  // Built from A4 so that orientation and margins are set the same way; only the name changes, and
  // PaperSize later looks up the Letter size.
  PageSetup page = A4(orientation, margin);
  page.paper = QStringLiteral("Letter");
  return page;
}

bool PageSetup::IsKnownPaper(const QString& paper) {
  // "Custom" is accepted whatever paperWidth and paperHeight hold.
  if (paper == QLatin1String("Custom")) return true;
  for (const PaperName& p : kPapers)
    if (paper == QLatin1String(p.name)) return true;
  return false;
}

QSizeF PageSetup::PaperSize() const {
  QSizeF size;
  // Custom uses the stored size as portrait. Landscape then swaps it, so A4 (210 x 297) becomes
  // 297 x 210. An unknown name leaves the default-constructed QSizeF, which is empty.
  if (paper == QLatin1String("Custom")) {
    size = QSizeF(paperWidth, paperHeight);
  } else {
    for (const PaperName& p : kPapers)
      if (paper == QLatin1String(p.name)) size = QPageSize::size(p.id, QPageSize::Millimeter);
  }
  if (orientation == PageOrientation::Landscape) size.transpose();
  return size;
}

QPageLayout PageSetup::ToPageLayout() const {
  // A default QPageSize is invalid. Any name that is not in the table, "Custom" included,
  // therefore falls back to paperWidth x paperHeight, whereas PaperSize gives an empty size for an
  // unknown name.
  QPageSize size;
  for (const PaperName& p : kPapers)
    if (paper == QLatin1String(p.name)) size = QPageSize(p.id);
  if (!size.isValid()) size = QPageSize(QSizeF(paperWidth, paperHeight), QPageSize::Millimeter);
  const QPageLayout::Orientation turn =
      orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  return QPageLayout(size, turn, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// ---- Template ----

ReportBand& ReportTemplate::Band(BandKind kind, int group) {
  // The const_cast is sound because this object itself is not const.
  return const_cast<ReportBand&>(static_cast<const ReportTemplate*>(this)->Band(kind, group));
}

// group is read only for the two group kinds. vector::at throws std::out_of_range for an index
// outside groups, and the final throw covers a kind outside the enum.
const ReportBand& ReportTemplate::Band(BandKind kind, int group) const {
  switch (kind) {
    case BandKind::Title: return title_;
    case BandKind::PageHeader: return pageHeader_;
    case BandKind::ColumnHeader: return columnHeader_;
    case BandKind::Detail: return detail_;
    case BandKind::Summary: return summary_;
    case BandKind::PageFooter: return pageFooter_;
    case BandKind::GroupHeader: return groups.at(static_cast<size_t>(group)).header;
    case BandKind::GroupFooter: return groups.at(static_cast<size_t>(group)).footer;
  }
  throw std::out_of_range("band kind");
}

ReportBand& ReportTemplate::AddBand(BandKind kind, double height) {
  // For a group kind this sets group 0, so it throws when the template has no group yet.
  ReportBand& band = Band(kind);
  band.visible = true;
  band.height = height;
  return band;
}

int ReportTemplate::AddGroup(const QString& field, double headerHeight, double footerHeight) {
  // A band with a height of zero or less stays hidden. AddGroup("customer", 8, 0) gives a visible
  // 8 mm header and a hidden footer. The returned index is the value that a Sum's resetGroup
  // names.
  ReportGroup group;
  group.field = field;
  group.header.visible = headerHeight > 0;
  group.header.height = headerHeight;
  group.footer.visible = footerHeight > 0;
  group.footer.height = footerHeight;
  groups.push_back(group);
  return static_cast<int>(groups.size()) - 1;
}

void ReportTemplate::ForEachBand(const std::function<void(BandKind, int, const ReportBand&)>& visit) const {
  // Hidden bands are visited as well; a visitor checks visible or Used itself. Group headers run
  // from outer to inner and group footers from inner to outer, so groups 0 and 1 give header0,
  // header1, detail, footer1, footer0.
  visit(BandKind::Title, 0, title_);
  visit(BandKind::PageHeader, 0, pageHeader_);
  visit(BandKind::ColumnHeader, 0, columnHeader_);
  for (size_t i = 0; i < groups.size(); ++i) visit(BandKind::GroupHeader, static_cast<int>(i), groups[i].header);
  visit(BandKind::Detail, 0, detail_);
  // Testing i-- > 0 counts a size_t down without wrapping. A size of 2 visits 1 and then 0, and an
  // empty list visits nothing.
  for (size_t i = groups.size(); i-- > 0;) visit(BandKind::GroupFooter, static_cast<int>(i), groups[i].footer);
  visit(BandKind::Summary, 0, summary_);
  visit(BandKind::PageFooter, 0, pageFooter_);
}

void ReportTemplate::ForEachBand(const std::function<void(BandKind, int, ReportBand&)>& visit) {
  static_cast<const ReportTemplate*>(this)->ForEachBand(
      [&](BandKind kind, int group, const ReportBand& band) { visit(kind, group, const_cast<ReportBand&>(band)); });
}

void ReportTemplate::ForEachItem(const std::function<void(ReportItem&)>& visit) {
  ForEachBand([&](BandKind, int, ReportBand& band) {
    for (ReportItem& item : band.items) visit(item);
  });
}

void ReportTemplate::ForEachItem(const std::function<void(const ReportItem&)>& visit) const {
  ForEachBand([&](BandKind, int, const ReportBand& band) {
    for (const ReportItem& item : band.items) visit(item);
  });
}

ReportItem* ReportTemplate::FindItem(const QString& itemName) {
  return const_cast<ReportItem*>(static_cast<const ReportTemplate*>(this)->FindItem(itemName));
}

const ReportItem* ReportTemplate::FindItem(const QString& itemName) const {
  // An empty name returns null, so unnamed items never match. The !found check keeps the first
  // match when later items share the name. The pointer stays valid only until that band's items
  // vector grows.
  const ReportItem* found = nullptr;
  if (itemName.isEmpty()) return found;
  ForEachItem([&](const ReportItem& item) {
    if (!found && item.name == itemName) found = &item;
  });
  return found;
}

bool ReportTemplate::SetLabelText(const QString& itemName, const QString& text) {
  ReportItem* item = FindItem(itemName);
  // An item that has the name but is not a Label gives false and its text stays as it was.
  if (!item || item->type != ReportItemType::Label) return false;
  item->text = text;
  return true;
}

QString BandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::Title: return QStringLiteral("title");
    case BandKind::PageHeader: return QStringLiteral("pageHeader");
    case BandKind::ColumnHeader: return QStringLiteral("columnHeader");
    case BandKind::GroupHeader: return QStringLiteral("groupHeader");
    case BandKind::Detail: return QStringLiteral("detail");
    case BandKind::GroupFooter: return QStringLiteral("groupFooter");
    case BandKind::Summary: return QStringLiteral("summary");
    case BandKind::PageFooter: return QStringLiteral("pageFooter");
  }
  // Reached only for a value outside the enum, which gives an empty name.
  return {};
}
