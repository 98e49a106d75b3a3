/*
 * Converts report templates to and from JSON text. Saving turns each enum into its name through
 * the NamedValue tables and each item into an object whose keys depend on its type. Loading first
 * checks size, syntax, the format mark and the version. Everything else is then read through one
 * Reader, which keeps only the first fault and lets later reads continue on fallbacks. A final
 * check requires every group sum to name an existing group, and the result replaces *layout only
 * when no fault was kept.
 */
#include "platform/report/ReportJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>

namespace {

// Stored under "format"; a text without exactly this value is refused before anything else is
// read.
constexpr const char* kFormatMark = "VarloReport";
// Bound for positions, sizes, padding and margins when loading; positions may go down to
// -kMaxLength, sizes may not.
constexpr double kMaxLength = 10000;  // mm: nothing printed is larger

// ---- Names of kinds ----

template <typename E>
struct NamedValue {
  // Ties an enum value to its JSON name; NameOf and ValueOf search each table in order, in either
  // direction.
  E value;
  const char* name;
};

// A value missing from its table saves as empty text, which loading then refuses as an unknown
// name.
const NamedValue<ReportItemType> kItemTypes[] = {
    {ReportItemType::Label, "label"},         {ReportItemType::DataField, "field"},
    {ReportItemType::SystemValue, "system"},  {ReportItemType::Sum, "sum"},
    {ReportItemType::Line, "line"},           {ReportItemType::Rectangle, "rectangle"},
    {ReportItemType::Image, "image"},
};
const NamedValue<SystemValueKind> kSystemValues[] = {
    {SystemValueKind::PageNumber, "pageNumber"}, {SystemValueKind::PageCount, "pageCount"},
    {SystemValueKind::PrintDate, "printDate"},   {SystemValueKind::PrintTime, "printTime"},
    {SystemValueKind::PrintDateTime, "printDateTime"},
};
const NamedValue<SumReset> kResets[] = {
    {SumReset::Report, "report"}, {SumReset::Page, "page"}, {SumReset::Group, "group"}};
const NamedValue<ReportHAlign> kHAligns[] = {
    {ReportHAlign::Left, "left"}, {ReportHAlign::Center, "center"}, {ReportHAlign::Right, "right"}};
const NamedValue<ReportVAlign> kVAligns[] = {
    {ReportVAlign::Top, "top"}, {ReportVAlign::Center, "center"}, {ReportVAlign::Bottom, "bottom"}};
const NamedValue<LineDirection> kDirections[] = {
    {LineDirection::Horizontal, "horizontal"}, {LineDirection::Vertical, "vertical"}};
const NamedValue<PageOrientation> kOrientations[] = {
    {PageOrientation::Portrait, "portrait"}, {PageOrientation::Landscape, "landscape"}};

template <typename E, size_t N>
QString NameOf(const NamedValue<E> (&table)[N], E value) {
  for (const auto& entry : table)
    if (entry.value == value) return QString::fromLatin1(entry.name);
  return {};
}

// Names match exactly, case included.
template <typename E, size_t N>
std::optional<E> ValueOf(const NamedValue<E> (&table)[N], const QString& name) {
  for (const auto& entry : table)
    if (name == QLatin1String(entry.name)) return entry.value;
  return std::nullopt;
}

// The bands saved by name under "bands". Group headers and footers go under "groups" instead, and
// any other key fails loading.
const NamedValue<BandKind> kSingleBands[] = {
    {BandKind::Title, "title"},   {BandKind::PageHeader, "pageHeader"}, {BandKind::ColumnHeader, "columnHeader"},
    {BandKind::Detail, "detail"}, {BandKind::Summary, "summary"},       {BandKind::PageFooter, "pageFooter"},
};

// Sides are written in L, T, R, B order, so FrameLeft|FrameBottom gives "LB" and no sides give
// empty text; Reader::Frame accepts the letters in any order.
QString FrameText(int frame) {
  QString text;
  if (frame & FrameLeft) text += QLatin1Char('L');
  if (frame & FrameTop) text += QLatin1Char('T');
  if (frame & FrameRight) text += QLatin1Char('R');
  if (frame & FrameBottom) text += QLatin1Char('B');
  return text;
}

// An invalid color saves as empty text, which Reader::Color reads back as an invalid color. Opaque
// colors save as #rrggbb, others with their alpha as #aarrggbb.
QString ColorText(const QColor& color) {
  if (!color.isValid()) return {};
  return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

// ---- Saving ----

QJsonObject FontJson(const ReportFont& font) {
  return QJsonObject{{"family", font.family},
                     {"size", font.size},
                     {"bold", font.bold},
                     {"italic", font.italic},
                     {"underline", font.underline}};
}

// Every item gets the common keys, text items also get the text styling, then each type adds its
// own keys. When a key is inserted twice, the later value stays.
QJsonObject ItemJson(const ReportItem& item) {
  QJsonObject o{{"type", NameOf(kItemTypes, item.type)},
                {"name", item.name},
                {"left", item.left},
                {"top", item.top},
                {"width", item.width},
                {"height", item.height},
                {"stretch", item.stretch},
                {"color", ColorText(item.color)}};
  if (item.IsText()) {
    o.insert("font", FontJson(item.font));
    o.insert("hAlign", NameOf(kHAligns, item.hAlign));
    o.insert("vAlign", NameOf(kVAligns, item.vAlign));
    o.insert("wordWrap", item.wordWrap);
    o.insert("frame", FrameText(item.frame));
    o.insert("padding", item.padding);
    o.insert("penWidth", item.penWidth);
    o.insert("backColor", ColorText(item.backColor));
  }
  switch (item.type) {
    case ReportItemType::Label:
      o.insert("text", item.text);
      o.insert("tag", item.tag);
      break;
    case ReportItemType::DataField:
      o.insert("pipeline", item.pipeline);
      o.insert("field", item.field);
      o.insert("format", item.displayFormat);
      break;
    case ReportItemType::SystemValue:
      o.insert("value", NameOf(kSystemValues, item.systemValue));
      o.insert("format", item.displayFormat);
      break;
    case ReportItemType::Sum:
      o.insert("pipeline", item.pipeline);
      o.insert("field", item.field);
      o.insert("format", item.displayFormat);
      o.insert("reset", NameOf(kResets, item.reset));
      o.insert("resetGroup", item.resetGroup);
      o.insert("restartEachPage", item.restartEachPage);
      break;
    case ReportItemType::Line:
      o.insert("direction", NameOf(kDirections, item.direction));
      o.insert("penWidth", item.penWidth);
      break;
    case ReportItemType::Rectangle:
      o.insert("penWidth", item.penWidth);
      o.insert("backColor", ColorText(item.backColor));
      break;
    case ReportItemType::Image:
      o.insert("pipeline", item.pipeline);
      o.insert("field", item.field);
      // Picture bytes go in as Base64 text, whose length loading uses to estimate the decoded
      // size.
      o.insert("data", QString::fromLatin1(item.imageData.toBase64()));
      o.insert("keepAspect", item.keepAspect);
      break;
  }
  return o;
}

QJsonObject BandJson(const ReportBand& band) {
  QJsonArray items;
  for (const ReportItem& item : band.items) items.append(ItemJson(item));
  return QJsonObject{{"visible", band.visible}, {"height", band.height}, {"items", items}};
}

// ---- Loading ----

// Reads one JSON object with checks; the first failure is kept and later reads return defaults.
class Reader {
 public:
  // The error pointer is written on the first failure, so it must be non-null; LoadReportTemplate
  // passes a local string when its caller gives none.
  explicit Reader(QString* error) : error_(error) {}
  bool Ok() const { return ok_; }

  // Only the first message is kept, so the user sees the earliest fault in reading order.
  void Fail(const QString& what) {
    if (!ok_) return;
    ok_ = false;
    *error_ = QStringLiteral("报表模板已损坏：%1").arg(what);
  }

  // A missing key gives the fallback without failing. A non-string value fails, and toString then
  // returns the fallback. A text over MaxReportTextLength characters fails and also gives the
  // fallback.
  QString String(const QJsonObject& o, const char* key, const QString& fallback = QString()) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isString()) Fail(QStringLiteral("“%1”应为文字").arg(QLatin1String(key)));
    QString text = v.toString(fallback);
    if (text.size() > MaxReportTextLength) {
      Fail(QStringLiteral("“%1”的文字太长").arg(QLatin1String(key)));
      return fallback;
    }
    return text;
  }

  bool Bool(const QJsonObject& o, const char* key, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) Fail(QStringLiteral("“%1”应为真假值").arg(QLatin1String(key)));
    return v.toBool(fallback);
  }

  // Bounds are inclusive. Every JSON number is a double here, integers included, and the NaN
  // default makes a non-number fail the finiteness test. The fallback itself is not range-checked.
  double Number(const QJsonObject& o, const char* key, double fallback, double min, double max) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || !std::isfinite(d) || d < min || d > max) {
      Fail(QStringLiteral("“%1”的数值不对").arg(QLatin1String(key)));
      return fallback;
    }
    return d;
  }

  // A value such as 2.5 passes Number and then fails here; the truncated 2 is returned, but the
  // load is already lost.
  int Integer(const QJsonObject& o, const char* key, int fallback, int min, int max) {
    const double d = Number(o, key, fallback, min, max);
    if (d != std::floor(d)) Fail(QStringLiteral("“%1”应为整数").arg(QLatin1String(key)));
    return static_cast<int>(d);
  }

  // A missing key gives an empty object, so every read from it takes its fallback; a value of
  // another type fails, and toObject also gives an empty object.
  QJsonObject Object(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isObject()) Fail(QStringLiteral("“%1”应为对象").arg(QLatin1String(key)));
    return v.toObject();
  }

  QJsonArray Array(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isArray()) Fail(QStringLiteral("“%1”应为列表").arg(QLatin1String(key)));
    return v.toArray();
  }

  // A non-string value or an unknown name fails with the value shown as text, and the fallback is
  // returned in both cases.
  template <typename E, size_t N>
  E Enum(const QJsonObject& o, const char* key, const NamedValue<E> (&table)[N], E fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    const std::optional<E> value = v.isString() ? ValueOf(table, v.toString()) : std::nullopt;
    if (!value) {
      Fail(QStringLiteral("“%1”的取值“%2”未知").arg(QLatin1String(key), v.toVariant().toString()));
      return fallback;
    }
    return *value;
  }

  // The fallback travels as its text, so a missing key yields the fallback, while an empty text
  // yields an invalid color.
  QColor Color(const QJsonObject& o, const char* key, const QColor& fallback) {
    const QString text = String(o, key, ColorText(fallback));
    if (text.isEmpty()) return {};
    const QColor color = QColor::fromString(text);
    if (!color.isValid()) Fail(QStringLiteral("颜色“%1”不对").arg(text));
    return color;
  }

  // A missing key reads as empty text and gives FrameNone. Repeated letters only set the same bit
  // again, and any other letter fails.
  int Frame(const QJsonObject& o) {
    const QString text = String(o, "frame");
    int frame = FrameNone;
    for (const QChar ch : text) {
      switch (ch.unicode()) {
        case 'L': frame |= FrameLeft; break;
        case 'T': frame |= FrameTop; break;
        case 'R': frame |= FrameRight; break;
        case 'B': frame |= FrameBottom; break;
        default: Fail(QStringLiteral("边框“%1”不对").arg(text));
      }
    }
    return frame;
  }

  // A missing font object leaves the ReportFont defaults for family and size and a plain style.
  ReportFont Font(const QJsonObject& o) {
    ReportFont font;
    font.family = String(o, "family", font.family);
    font.size = Number(o, "size", font.size, 1, 500);
    font.bold = Bool(o, "bold", false);
    font.italic = Bool(o, "italic", false);
    font.underline = Bool(o, "underline", false);
    return font;
  }

  // The type is read before the rest because IsText and the switch below depend on it; a
  // non-object value fails and gives a default item.
  ReportItem Item(const QJsonValue& value) {
    ReportItem item;
    if (!value.isObject()) {
      Fail(QStringLiteral("项目应为对象"));
      return item;
    }
    const QJsonObject o = value.toObject();
    // Checked here because Enum alone would quietly give Label for a missing type.
    if (!o.contains(QLatin1String("type"))) Fail(QStringLiteral("项目缺少类型"));
    item.type = Enum(o, "type", kItemTypes, ReportItemType::Label);
    item.name = String(o, "name");
    item.left = Number(o, "left", 0, -kMaxLength, kMaxLength);
    item.top = Number(o, "top", 0, -kMaxLength, kMaxLength);
    item.width = Number(o, "width", 0, 0, kMaxLength);
    item.height = Number(o, "height", 0, 0, kMaxLength);
    item.stretch = Bool(o, "stretch", false);
    item.color = Color(o, "color", item.color);
    if (item.IsText()) {
      item.font = Font(Object(o, "font"));
      item.hAlign = Enum(o, "hAlign", kHAligns, item.hAlign);
      item.vAlign = Enum(o, "vAlign", kVAligns, item.vAlign);
      item.wordWrap = Bool(o, "wordWrap", false);
      item.frame = Frame(o);
      item.padding = Number(o, "padding", 0, 0, kMaxLength);
      item.penWidth = Number(o, "penWidth", item.penWidth, 0, 100);
      item.backColor = Color(o, "backColor", QColor());
    }
    switch (item.type) {
      case ReportItemType::Label:
        item.text = String(o, "text");
        item.tag = Integer(o, "tag", 0, -2147483647, 2147483647);
        break;
      case ReportItemType::DataField:
        item.pipeline = String(o, "pipeline");
        item.field = String(o, "field");
        item.displayFormat = String(o, "format");
        break;
      case ReportItemType::SystemValue:
        item.systemValue = Enum(o, "value", kSystemValues, item.systemValue);
        item.displayFormat = String(o, "format");
        break;
      case ReportItemType::Sum:
        item.pipeline = String(o, "pipeline");
        item.field = String(o, "field");
        item.displayFormat = String(o, "format");
        item.reset = Enum(o, "reset", kResets, item.reset);
        // Only the range is checked here; LoadReportTemplate checks it against the group count
        // after every group is read.
        item.resetGroup = Integer(o, "resetGroup", 0, 0, 1000);
        item.restartEachPage = Bool(o, "restartEachPage", false);
        break;
      case ReportItemType::Line:
        item.direction = Enum(o, "direction", kDirections, item.direction);
        item.penWidth = Number(o, "penWidth", item.penWidth, 0, 100);
        break;
      case ReportItemType::Rectangle:
        item.penWidth = Number(o, "penWidth", item.penWidth, 0, 100);
        item.backColor = Color(o, "backColor", QColor());
        break;
      case ReportItemType::Image: {
        item.pipeline = String(o, "pipeline");
        item.field = String(o, "field");
        item.keepAspect = Bool(o, "keepAspect", true);
        const QJsonValue data = o.value(QLatin1String("data"));
        // The decoded size is estimated from the text length before decoding. 12,000,000
        // characters give 9,000,000 bytes, over the 8,388,608 allowed, so such a picture fails
        // without being decoded.
        if (data.isString() && data.toString().size() / 4 * 3 > MaxReportImageBytes) {
          Fail(QStringLiteral("图片太大"));
          break;
        }
        // A missing data key reads as empty text, decodes to no bytes and leaves the item without
        // a picture; any character outside Base64 makes decoding fail.
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // A non-string value would read as empty text and decode without error, so its type is
        // tested on its own.
        if (!data.isUndefined() && !data.isString()) Fail(QStringLiteral("“data”应为文字"));
        else if (!decoded) Fail(QStringLiteral("图片数据不对"));
        else item.imageData = *decoded;
        break;
      }
    }
    return item;
  }

  // The limit is checked before any item of this band is read, against items counted over every
  // band read so far. Reading stops at the first bad item.
  ReportBand Band(const QJsonObject& o) {
    ReportBand band;
    band.visible = Bool(o, "visible", false);
    band.height = Number(o, "height", 0, 0, kMaxLength);
    const QJsonArray items = Array(o, "items");
    items_ += items.size();
    if (items_ > MaxReportItems) {
      Fail(QStringLiteral("项目太多(超过%1个)").arg(MaxReportItems));
      return band;
    }
    for (const QJsonValue& value : items) {
      band.items.push_back(Item(value));
      if (!ok_) break;
    }
    return band;
  }

  // The paper name must be one PageSetup knows. The margin check runs only while no fault has been
  // kept, so it never judges fallback values. Margins that together reach the paper's width or
  // height fail, such as 110 and 100 on a 210 mm width.
  PageSetup Page(const QJsonObject& o) {
    PageSetup page;
    page.paper = String(o, "paper", page.paper);
    if (!PageSetup::IsKnownPaper(page.paper)) Fail(QStringLiteral("纸张“%1”未知").arg(page.paper));
    page.orientation = Enum(o, "orientation", kOrientations, page.orientation);
    page.paperWidth = Number(o, "paperWidth", page.paperWidth, 10, kMaxLength);
    page.paperHeight = Number(o, "paperHeight", page.paperHeight, 10, kMaxLength);
    page.marginLeft = Number(o, "marginLeft", page.marginLeft, 0, kMaxLength);
    page.marginTop = Number(o, "marginTop", page.marginTop, 0, kMaxLength);
    page.marginRight = Number(o, "marginRight", page.marginRight, 0, kMaxLength);
    page.marginBottom = Number(o, "marginBottom", page.marginBottom, 0, kMaxLength);
    const QSizeF size = page.PaperSize();
    if (Ok() && (page.marginLeft + page.marginRight >= size.width() ||
                 page.marginTop + page.marginBottom >= size.height()))
      Fail(QStringLiteral("页边距大于纸张"));
    return page;
  }

 private:
  QString* error_;
  bool ok_ = true;
  // Running count of items over all bands and group bands read by this Reader.
  qsizetype items_ = 0;
};

}  // namespace

// Only bands whose Used() is true are written, while each group writes both its header and its
// footer. The version is always CurrentVersion, which loading requires exactly.
QByteArray SaveReportTemplate(const ReportTemplate& layout) {
  QJsonObject bands;
  for (const auto& entry : kSingleBands) {
    const ReportBand& band = layout.Band(entry.value);
    if (band.Used()) bands.insert(QLatin1String(entry.name), BandJson(band));
  }
  QJsonArray groups;
  for (const ReportGroup& group : layout.groups)
    groups.append(QJsonObject{{"field", group.field}, {"header", BandJson(group.header)}, {"footer", BandJson(group.footer)}});
  const PageSetup& page = layout.page;
  const QJsonObject pageJson{{"paper", page.paper},
                             {"orientation", NameOf(kOrientations, page.orientation)},
                             {"paperWidth", page.paperWidth},
                             {"paperHeight", page.paperHeight},
                             {"marginLeft", page.marginLeft},
                             {"marginTop", page.marginTop},
                             {"marginRight", page.marginRight},
                             {"marginBottom", page.marginBottom}};
  const QJsonObject root{{"format", QLatin1String(kFormatMark)},
                         {"version", ReportTemplate::CurrentVersion},
                         {"name", layout.name},
                         {"page", pageJson},
                         {"dataPipeline", layout.dataPipeline},
                         {"bands", bands},
                         {"groups", groups}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The header checks write their own messages; after them every fault goes through the Reader, and
// a failed load never leaves a half-read template in *layout.
bool LoadReportTemplate(const QByteArray& json, ReportTemplate* layout, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  // Refused before parsing, so an oversized text never reaches the JSON parser.
  if (json.size() > MaxReportTemplateBytes) {
    *error = QStringLiteral("报表模板已损坏：模板太大");
    return false;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  // An empty or blank text gets its own message; any other parse error, or a top level that is not
  // an object, is reported as damaged text.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    *error = json.trimmed().isEmpty() ? QStringLiteral("报表模板是空的")
                                      : QStringLiteral("报表模板已损坏：不是有效的模板文字");
    return false;
  }
  const QJsonObject root = document.object();
  if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatMark)) {
    *error = QStringLiteral("报表模板已损坏：不是本程序的报表模板");
    return false;
  }
  const QJsonValue version = root.value(QLatin1String("version"));
  // Only this exact version loads; a missing or non-number version appears in the message through
  // its variant text.
  if (!version.isDouble() || version.toDouble() != ReportTemplate::CurrentVersion) {
    *error = QStringLiteral("报表模板的版本(%1)不受支持").arg(version.toVariant().toString());
    return false;
  }

  Reader reader(error);
  ReportTemplate loaded;
  loaded.name = reader.String(root, "name");
  loaded.page = reader.Page(reader.Object(root, "page"));
  loaded.dataPipeline = reader.String(root, "dataPipeline");
  const QJsonObject bands = reader.Object(root, "bands");
  // An unknown band name stops the loop. A band that is not an object fails but is still read as
  // an empty object, which changes nothing once a fault is kept.
  for (auto it = bands.begin(); it != bands.end(); ++it) {
    const std::optional<BandKind> kind = ValueOf(kSingleBands, it.key());
    if (!kind) {
      reader.Fail(QStringLiteral("区域“%1”未知").arg(it.key()));
      break;
    }
    if (!it.value().isObject()) reader.Fail(QStringLiteral("区域“%1”应为对象").arg(it.key()));
    loaded.Band(*kind) = reader.Band(it.value().toObject());
  }
  const QJsonArray groups = reader.Array(root, "groups");
  // The whole list is counted before reading, and the loop then stops at the first fault.
  if (groups.size() > MaxReportGroups) reader.Fail(QStringLiteral("分组太多(超过%1个)").arg(MaxReportGroups));
  for (const QJsonValue& value : groups) {
    if (!reader.Ok()) break;
    if (!value.isObject()) {
      reader.Fail(QStringLiteral("分组应为对象"));
      break;
    }
    const QJsonObject o = value.toObject();
    ReportGroup group;
    group.field = reader.String(o, "field");
    group.header = reader.Band(reader.Object(o, "header"));
    group.footer = reader.Band(reader.Object(o, "footer"));
    loaded.groups.push_back(group);
  }
  // Runs after every group exists. A sum that restarts per group needs an index below the group
  // count, so resetGroup 2 with two groups fails.
  loaded.ForEachItem([&](const ReportItem& item) {
    if (item.type == ReportItemType::Sum && item.reset == SumReset::Group &&
        item.resetGroup >= static_cast<int>(loaded.groups.size()))
      reader.Fail(QStringLiteral("合计“%1”指向不存在的分组").arg(item.name));
  });
  if (!reader.Ok()) return false;
  *layout = std::move(loaded);
  return true;
}
