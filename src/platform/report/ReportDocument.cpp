/*
 * Lays a ReportTemplate out into pages of placed items and paints those pages. Layouter walks the
 * rows of the main pipeline once. It puts group footers and headers where group keys change, a
 * detail band per row, then the closing footers and the summary, and starts a new page whenever a
 * band would pass the body bottom above the page footer. Running sums are kept per Sum item and
 * reset by page, group or flag. Page number and count stay blank at layout and are filled in when
 * a page is painted, in hundredths of a millimetre scaled to each device's resolution.
 */
#include "platform/report/ReportDocument.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cmath>

#include "platform/report/ReportFormat.h"

namespace {

// Text is measured and drawn in hundredths of a millimetre, on fonts sized in those units, so that
// lines break at the same places on every device.
constexpr double kUnitsPerMm = 100.0;

QFont UnitFont(const ReportFont& f) {
  QFont font(f.family);
  // Converts points to units: 10 pt gives 10 × 25.4 / 72 × 100 ≈ 352.8, rounded to 353. The result
  // is never below 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 25.4 / 72.0 * kUnitsPerMm))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

double LineHeightMm(const ReportFont& f) {
  return QFontMetricsF(UnitFont(f)).lineSpacing() / kUnitsPerMm;
}

// Breaks a text into the lines it prints as: at line feeds, and at the width when wrapping.
QStringList BreakLines(const QString& text, const ReportItem& item) {
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  // Without wrapping, each line-feed paragraph is one line, however wide it is.
  if (!item.wordWrap) return paragraphs;
  // Width inside the padding, in units: a 36 mm cell with 0.8 padding wraps at 3440.
  const double width = std::max(0.0, item.width - 2 * item.padding) * kUnitsPerMm;
  QStringList lines;
  const QFont font = UnitFont(item.font);
  for (const QString& paragraph : paragraphs) {
    // An empty paragraph still yields a blank line, so consecutive line feeds keep their height.
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // A word too long for the width is broken inside itself rather than overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return lines;
}

// A null key equals only another null. Strings compare without case, so "abc" and "ABC" stay in
// one group; other values use QVariant equality.
bool KeysEqual(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
  return a == b;
}

// A band as laid out, before it is put on a page.
struct LaidBand {
  std::vector<PlacedItem> items;  // rects relative to the band's top-left corner
  double height = 0;
};

// Holds the layout state for one pass: the current page, the vertical position y_, the row being
// printed and the running sums. Run must be called once, because it moves the document out.
class Layouter {
 public:
  Layouter(const ReportTemplate& layout, const ReportData& data, const ReportRenderOptions& options)
      : t_(layout), data_(data), options_(options) {
    // The moment is fixed once, so every page and item shows the same print time.
    if (!options_.printTime.isValid()) options_.printTime = QDateTime::currentDateTime();
    doc_.page = t_.page;
    doc_.title = t_.name;
    const QSizeF paper = t_.page.PaperSize();
    paperHeight_ = paper.height();
    const ReportBand& footer = t_.Band(BandKind::PageFooter);
    // Example: paper height 297, bottom margin 10 and a visible footer of 12 give a body bottom of
    // 275.
    bodyBottom_ = paperHeight_ - t_.page.marginBottom - (footer.visible ? footer.height : 0);
    // Every Sum item gets a running total keyed by its address in the template. Text is later
    // called on those same template items, so the lookup matches.
    t_.ForEachItem([&](const ReportItem& item) {
      if (item.type == ReportItemType::Sum) sums_.insert(&item, 0.0);
    });
  }

  ReportDocument Run() {
    ReportPipeline* pipeline = t_.dataPipeline.isEmpty() ? nullptr : data_.Find(t_.dataPipeline);
    main_ = pipeline;
    // Without a data pipeline the detail band prints once; a named one that is missing has no rows.
    const int rows = t_.dataPipeline.isEmpty() ? 1 : (pipeline ? pipeline->RowCount() : 0);
    const int groupCount = static_cast<int>(t_.groups.size());
    std::vector<int> groupFields;
    // An unknown field or a missing pipeline gives -1, which makes that group's keys null on every
    // row, so that group never breaks.
    for (const ReportGroup& group : t_.groups) groupFields.push_back(pipeline ? pipeline->FieldIndex(group.field) : -1);

    row_ = 0;
    StartPage();
    std::vector<QVariant> previousKeys;
    for (int r = 0; r < rows; ++r) {
      std::vector<QVariant> keys;
      for (int g = 0; g < groupCount; ++g)
        keys.push_back(pipeline && groupFields[g] >= 0 ? pipeline->Value(r, groupFields[g]) : QVariant());
      // changed is the outermost group whose key differs from the previous row, and groupCount
      // means none differ. On the first row it is 0, so every group header prints. Example: with
      // groups A and B, rows (x,1) then (x,2) give changed = 1, so B's footer, B's sum reset and
      // B's header follow.
      int changed = r == 0 ? 0 : groupCount;
      for (int g = 0; r > 0 && g < groupCount; ++g) {
        if (!KeysEqual(keys[g], previousKeys[g])) {
          changed = g;
          break;
        }
      }
      // Footers go innermost first and before row_ advances, so their fields still read the
      // previous row and their sums still hold that group.
      if (r > 0)
        for (int g = groupCount - 1; g >= changed; --g) PutBand(t_.Band(BandKind::GroupFooter, g), false);
      row_ = r;
      if (changed < groupCount) {
        ResetGroupSums(changed);
        for (int g = changed; g < groupCount; ++g) PutBand(t_.Band(BandKind::GroupHeader, g), false);
      }
      PutBand(t_.Band(BandKind::Detail), true);
      previousKeys = keys;
    }
    // Closing group footers appear only when at least one row printed; the summary prints either
    // way.
    if (rows > 0)
      for (int g = groupCount - 1; g >= 0; --g) PutBand(t_.Band(BandKind::GroupFooter, g), false);
    PutBand(t_.Band(BandKind::Summary), false);
    FinishPage();
    return std::move(doc_);
  }

 private:
  // Opens a page, resets sums that restart per page, and places the title on the first page only,
  // then the page header and column header. These frame bands leave bodyEmpty_ true.
  void StartPage() {
    doc_.pages.emplace_back();
    y_ = t_.page.marginTop;
    for (auto it = sums_.begin(); it != sums_.end(); ++it) {
      const ReportItem* item = it.key();
      // Flagged sums restart per page only when the render options ask for it.
      if (item->reset == SumReset::Page || (item->restartEachPage && options_.restartFlaggedSums)) it.value() = 0;
    }
    if (doc_.pages.size() == 1) Put(Lay(t_.Band(BandKind::Title)), true);
    Put(Lay(t_.Band(BandKind::PageHeader)), true);
    Put(Lay(t_.Band(BandKind::ColumnHeader)), true);
    bodyEmpty_ = true;
  }

  void FinishPage() {
    const ReportBand& footer = t_.Band(BandKind::PageFooter);
    if (!footer.visible) return;
    // The footer is pinned to the bottom margin wherever the body ended.
    y_ = paperHeight_ - t_.page.marginBottom - footer.height;
    Put(Lay(footer), true);
  }

  // Resets group sums of that group and every inner one: a change at group 0 clears all group
  // sums.
  void ResetGroupSums(int fromGroup) {
    for (auto it = sums_.begin(); it != sums_.end(); ++it)
      if (it.key()->reset == SumReset::Group && it.key()->resetGroup >= fromGroup) it.value() = 0;
  }

  void Accumulate() {
    for (auto it = sums_.begin(); it != sums_.end(); ++it) {
      double number = 0;
      // Values that are not numbers, or that are infinite or NaN, add nothing.
      if (ReportValueAsNumber(Lookup(it.key()->pipeline, it.key()->field), &number) && std::isfinite(number))
        it.value() += number;
    }
  }

  // Puts a band below what the page holds; a band that does not fit starts a new page (unless the
  // page holds nothing yet: then it prints there, cut at the bottom). A detail band adds its row to
  // the sums, on the page it lands on.
  void PutBand(const ReportBand& band, bool detail) {
    // An invisible detail band still adds its row to the sums; invisible bands of other kinds do
    // nothing at all.
    if (!band.visible && !detail) return;
    // The snapshot lets a row that moves to a new page be taken out of the finished page's page
    // sums and counted on the page it lands on.
    const QHash<const ReportItem*, double> before = sums_;
    if (detail) Accumulate();
    if (!band.visible) return;
    LaidBand laid = Lay(band);
    // bodyEmpty_ prevents endless page breaks for a band taller than the whole body; such a band
    // prints once and is cut at the bottom.
    if (y_ + laid.height > bodyBottom_ + 1e-6 && !bodyEmpty_) {
      sums_ = before;
      FinishPage();
      StartPage();
      // The row is added again after StartPage has cleared the page sums, and the band is laid
      // again because the sums it shows have changed.
      if (detail) Accumulate();
      laid = Lay(band);
    }
    Put(laid, false);
  }

  void Put(const LaidBand& laid, bool pageFrame) {
    // An invisible band comes from Lay with no items and zero height, and is skipped here.
    if (laid.items.empty() && laid.height <= 0) return;
    ReportPage& page = doc_.pages.back();
    for (PlacedItem placed : laid.items) {
      // Item rects are band-relative; they are moved by the left margin and the current y.
      placed.rect.translate(t_.page.marginLeft, y_);
      page.items.push_back(std::move(placed));
    }
    y_ += laid.height;
    // Only body bands mark the page as used; title, headers and footer do not.
    if (!pageFrame) bodyEmpty_ = false;
  }

  LaidBand Lay(const ReportBand& band) {
    LaidBand laid;
    if (!band.visible) return laid;
    double height = band.height;
    for (const ReportItem& item : band.items) {
      PlacedItem placed;
      placed.item = item;
      placed.rect = item.Rect();
      if (item.IsText()) {
        placed.lines = BreakLines(Text(item), item);
        if (item.stretch) {
          // Example: 3 lines at 4.5 mm line spacing with 0.8 padding need 3 × 4.5 + 1.6 = 15.1, so
          // a 6 high cell grows to 15.1.
          const double needed = placed.lines.size() * LineHeightMm(item.font) + 2 * item.padding;
          if (needed > placed.rect.height()) placed.rect.setHeight(needed);
          height = std::max(height, placed.rect.bottom());
        }
      } else if (item.type == ReportItemType::Image) {
        // Image bytes come from the field when one is named, else from the item's own data. Bytes
        // that do not decode leave a null image, which is not painted.
        const QByteArray bytes =
            item.field.isEmpty() ? item.imageData : Lookup(item.pipeline, item.field).toByteArray();
        if (!bytes.isEmpty()) placed.image = QImage::fromData(bytes);
      }
      laid.items.push_back(std::move(placed));
    }
    // Items that stretch grow with their band, so that the frames of a row stay level.
    const double grown = height - band.height;
    if (grown > 0) {
      for (PlacedItem& placed : laid.items) {
        if (!placed.item.stretch) continue;
        // Example: a band of 6 grown to 15.1 gives grown = 9.1, so another stretching cell at top
        // 0 with height 6 also reaches 15.1.
        const double bottom = placed.item.top + placed.item.height + grown;
        if (bottom > placed.rect.bottom()) placed.rect.setBottom(bottom);
      }
    }
    laid.height = height;
    return laid;
  }

  QVariant Lookup(const QString& pipelineName, const QString& field) const {
    const ReportPipeline* pipeline = data_.Find(pipelineName);
    if (!pipeline) return {};
    // The main pipeline is read at the current row; any other pipeline is read at its first row. A
    // missing pipeline gives a null value.
    return pipeline->Value(pipeline == main_ ? row_ : 0, field);
  }

  QString Text(const ReportItem& item) const {
    switch (item.type) {
      case ReportItemType::Label: return item.text;
      case ReportItemType::DataField: return FormatReportValue(Lookup(item.pipeline, item.field), item.displayFormat);
      case ReportItemType::Sum: return FormatReportNumber(sums_.value(&item), item.displayFormat);
      case ReportItemType::SystemValue:
        switch (item.systemValue) {
          case SystemValueKind::PageNumber:
          case SystemValueKind::PageCount: return QString();  // filled when drawn
          case SystemValueKind::PrintDate:
            return options_.printTime.date().toString(item.displayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd")
                                                                                    : item.displayFormat);
          case SystemValueKind::PrintTime:
            return options_.printTime.time().toString(item.displayFormat.isEmpty() ? QStringLiteral("HH:mm:ss")
                                                                                    : item.displayFormat);
          case SystemValueKind::PrintDateTime:
            return options_.printTime.toString(item.displayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                                             : item.displayFormat);
        }
        break;
      case ReportItemType::Line:
      case ReportItemType::Rectangle:
      case ReportItemType::Image: break;
    }
    return {};
  }

  const ReportTemplate& t_;
  const ReportData& data_;
  // A copy, so the print time can be filled in when the caller left it invalid.
  ReportRenderOptions options_;
  ReportDocument doc_;
  // The pipeline whose rows drive the detail band; null when none is named or it is missing.
  const ReportPipeline* main_ = nullptr;
  int row_ = 0;
  double y_ = 0;
  double paperHeight_ = 0;
  double bodyBottom_ = 0;
  bool bodyEmpty_ = true;
  QHash<const ReportItem*, double> sums_;
};

// The lines of an item as drawn on a page of the document.
QStringList DrawnLines(const PlacedItem& placed, int pageNumber, int pageCount) {
  // Only page number and page count differ from page to page; every other item draws the lines
  // laid out for it.
  if (placed.item.type != ReportItemType::SystemValue) return placed.lines;
  const SystemValueKind kind = placed.item.systemValue;
  if (kind != SystemValueKind::PageNumber && kind != SystemValueKind::PageCount) return placed.lines;
  const int value = kind == SystemValueKind::PageNumber ? pageNumber : pageCount;
  const QString& format = placed.item.displayFormat;
  // A number display format is applied when there is one; otherwise the plain number is drawn.
  return {IsNumberFormat(format) ? FormatReportNumber(value, format) : QString::number(value)};
}

Qt::Alignment HorizontalFlag(ReportHAlign align) {
  switch (align) {
    case ReportHAlign::Center: return Qt::AlignHCenter;
    case ReportHAlign::Right: return Qt::AlignRight;
    case ReportHAlign::Left: break;
  }
  return Qt::AlignLeft;
}

QPen ItemPen(const ReportItem& item) {
  QPen pen(item.color);
  // Millimetres to units; a width of 0 stays 0.
  pen.setWidthF(std::max(0.0, item.penWidth) * kUnitsPerMm);  // 0: the thinnest line of the device
  pen.setCapStyle(Qt::SquareCap);
  return pen;
}

QRectF ToUnits(const QRectF& mm) {
  return QRectF(mm.left() * kUnitsPerMm, mm.top() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

void PaintText(QPainter& painter, const PlacedItem& placed, const QStringList& lines) {
  const ReportItem& item = placed.item;
  const QRectF rect = ToUnits(placed.rect);
  if (item.backColor.isValid()) painter.fillRect(rect, item.backColor);
  if (item.frame != FrameNone) {
    painter.setPen(ItemPen(item));
    if (item.frame & FrameLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (item.frame & FrameTop) painter.drawLine(rect.topLeft(), rect.topRight());
    if (item.frame & FrameRight) painter.drawLine(rect.topRight(), rect.bottomRight());
    if (item.frame & FrameBottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  }
  // With no text, or only one empty line, just the background and the frame are drawn.
  if (lines.isEmpty() || (lines.size() == 1 && lines.first().isEmpty())) return;
  const QFont font = UnitFont(item.font);
  const double lineHeight = QFontMetricsF(font).lineSpacing();
  const double padding = item.padding * kUnitsPerMm;
  const QRectF inner = rect.adjusted(padding, padding, -padding, -padding);
  const double total = lineHeight * lines.size();
  double y = inner.top();
  // Example: an inner height of 440 holding one line of 400 gives y = inner top + 20 when centred.
  if (item.vAlign == ReportVAlign::Center) y = inner.center().y() - total / 2;
  else if (item.vAlign == ReportVAlign::Bottom) y = inner.bottom() - total;
  painter.save();
  // Each line is drawn unclipped, but the whole item is clipped to its rect, so overflowing text
  // is cut at the frame and not at the line box.
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.setFont(font);
  painter.setPen(item.color);
  const Qt::Alignment flags = HorizontalFlag(item.hAlign) | Qt::AlignTop;
  for (const QString& line : lines) {
    painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), static_cast<int>(flags | Qt::TextDontClip),
                     line);
    y += lineHeight;
  }
  painter.restore();
}

void PaintItem(QPainter& painter, const PlacedItem& placed, int pageNumber, int pageCount) {
  const ReportItem& item = placed.item;
  const QRectF rect = ToUnits(placed.rect);
  switch (item.type) {
    case ReportItemType::Label:
    case ReportItemType::DataField:
    case ReportItemType::SystemValue:
    case ReportItemType::Sum: PaintText(painter, placed, DrawnLines(placed, pageNumber, pageCount)); break;
    case ReportItemType::Line:
      painter.setPen(ItemPen(item));
      // A horizontal line runs along the rect's top edge, a vertical one down its left edge.
      if (item.direction == LineDirection::Horizontal) painter.drawLine(rect.topLeft(), rect.topRight());
      else painter.drawLine(rect.topLeft(), rect.bottomLeft());
      break;
    case ReportItemType::Rectangle:
      painter.setPen(ItemPen(item));
      painter.setBrush(item.backColor.isValid() ? QBrush(item.backColor) : QBrush(Qt::NoBrush));
      painter.drawRect(rect);
      // The brush is cleared again so later text frames and lines are not filled.
      painter.setBrush(Qt::NoBrush);
      break;
    case ReportItemType::Image: {
      if (placed.image.isNull()) break;
      QRectF target = rect;
      if (item.keepAspect) {
        // The image is fitted inside the rect with its proportions kept and centred on it.
        const QSizeF size = QSizeF(placed.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2), size);
      }
      painter.drawImage(target, placed.image);
      break;
    }
  }
}

}  // namespace

// Each call lays out afresh from the template, the data and the options.
ReportDocument LayoutReport(const ReportTemplate& layout, const ReportData& data, const ReportRenderOptions& options) {
  return Layouter(layout, data, options).Run();
}

QPageLayout ReportDocument::PageLayout() const { return page.ToPageLayout(); }

void ReportDocument::PaintPage(QPainter& painter, int index) const {
  // Indexes are 0-based, while painted page numbers start at 1; an index out of range paints
  // nothing.
  if (index < 0 || index >= PageCount()) return;
  painter.save();
  const QPaintDevice* device = painter.device();
  // Maps units to device pixels: at 1200 dpi each unit is 1200 / 25.4 / 100 ≈ 0.472 device pixels.
  painter.scale(device->logicalDpiX() / 25.4 / kUnitsPerMm, device->logicalDpiY() / 25.4 / kUnitsPerMm);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const PlacedItem& placed : pages[static_cast<size_t>(index)].items) PaintItem(painter, placed, index + 1, PageCount());
  painter.restore();
}

QImage ReportDocument::RenderPage(int index, double dotsPerInch) const {
  const QSizeF sheet = page.PaperSize();
  // Paper millimetres become pixels: an A4 width of 210 at 96 dpi gives 794.
  const QSize pixels(static_cast<int>(std::lround(sheet.width() / 25.4 * dotsPerInch)),
                     static_cast<int>(std::lround(sheet.height() / 25.4 * dotsPerInch)));
  QImage image(pixels, QImage::Format_RGB32);
  // Setting dots per metre makes the image report dotsPerInch as its logical resolution, which
  // PaintPage uses for scaling: 96 dpi gives 3780.
  const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPage(painter, index);
  return image;
}

QStringList ReportDocument::PageTexts(int index) const {
  QStringList texts;
  if (index < 0 || index >= PageCount()) return texts;
  for (const PlacedItem& placed : pages[static_cast<size_t>(index)].items)
    if (placed.item.IsText()) texts << DrawnLines(placed, index + 1, PageCount()).join(QLatin1Char('\n'));
  return texts;
}

bool ReportDocument::Print(QPagedPaintDevice& device, int fromPage, int toPage,
                           const std::function<bool(int page)>& beforePage) const {
  // A page bound of 0 or less means from the first page or to the last one; the end is cut at the
  // page count. When first is past last, nothing is painted and true is returned.
  const int first = fromPage > 0 ? fromPage : 1;
  const int last = toPage > 0 ? std::min(toPage, PageCount()) : PageCount();
  device.setPageLayout(PageLayout());
  QPainter painter;
  if (!painter.begin(&device)) return false;
  bool completed = true;
  for (int number = first; number <= last; ++number) {
    // A new page is started before every page but the first, so no blank page is left at the end.
    if (number > first) device.newPage();
    // A false answer from beforePage stops printing; the painter is still ended and false is
    // returned.
    if (beforePage && !beforePage(number)) {
      completed = false;
      break;
    }
    PaintPage(painter, number - 1);
  }
  painter.end();
  return completed;
}

bool ReportDocument::SaveAsPdf(const QString& fileName, QString* error) const {
  {
    // Opening the file for writing first empties it, and gives a readable reason when it cannot be
    // written.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly)) {
      if (error) *error = probe.errorString();
      return false;
    }
  }
  QPdfWriter writer(fileName);
  // 1200 dpi for the PDF's painting; text and lines are still placed in units, so the layout does
  // not change with it.
  writer.setResolution(1200);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Varlo"));
  if (!Print(writer)) {
    if (error) *error = QStringLiteral("PDF");
    return false;
  }
  return true;
}
