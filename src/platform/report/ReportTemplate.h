#pragma once
// The banded report model: a report layout that is data only (page set-up, bands, items). Built-in
// layouts are written in code with it, stored templates are its JSON form (ReportJson.h), the
// layouter (ReportLayout.h) turns it with data pipelines into pages. Lengths are millimetres, font
// sizes points.

#include <QByteArray>
#include <QColor>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

// The family new items get; fonts-wqy-microhei carries the Chinese glyphs.
inline constexpr const char* DefaultReportFontFamily = "WenQuanYi Micro Hei";

enum class ReportItemType {
  Label,        // fixed text; an optional tag lets the program recaption it
  DataField,    // the value of a field of a pipeline, through a display format
  SystemValue,  // page number, page count, print date or time
  Sum,          // sum of a field over the detail rows, reset per report, page or group
  Line,
  Rectangle,
  Image,        // a picture from a field (bytes) or embedded in the layout
};

enum class SystemValueKind { PageNumber, PageCount, PrintDate, PrintTime, PrintDateTime };
enum class SumReset { Report, Page, Group };
enum class ReportHAlign { Left, Center, Right };
enum class ReportVAlign { Top, Center, Bottom };
enum class LineDirection { Horizontal, Vertical };  // along the top edge or the left edge

// Sides of a text item's frame.
enum ReportFrameSide : int { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportFont {
  QString family = QString::fromLatin1(DefaultReportFontFamily);
  double size = 9;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const ReportFont&) const = default;
};

// One item of a band. One type for every kind, so that a designer edits them alike; each kind uses
// the properties named beside it. Setters return the item for chaining.
struct ReportItem {
  ReportItemType type = ReportItemType::Label;
  QString name;            // found by the program (SetLabelText, FindItem)
  double left = 0, top = 0, width = 0, height = 0;  // mm from the band's top-left corner

  // Texts (label, data field, system value, sum).
  QString text;            // label
  int tag = 0;             // label
  QString pipeline;        // data field, sum, image from a field
  QString field;
  QString displayFormat;   // numbers ",0.00;-,0.00" family; dates and times in Qt's date format
  SystemValueKind systemValue = SystemValueKind::PageNumber;
  SumReset reset = SumReset::Report;
  int resetGroup = 0;      // reset Group: index of the group (outermost 0)
  bool restartEachPage = false;  // the sum starts again on each page (when the print honours it)
  ReportFont font;
  ReportHAlign hAlign = ReportHAlign::Left;
  ReportVAlign vAlign = ReportVAlign::Top;
  bool wordWrap = false;
  // Text items grow downwards to fit their wrapped text and make their band taller; every item
  // with stretch set also grows with its band, so the frames and lines of one row stay level.
  bool stretch = false;
  int frame = FrameNone;   // ReportFrameSide flags
  double padding = 0;      // mm between the frame and the text
  QColor color = Qt::black;
  QColor backColor;        // invalid: no fill

  // Lines, rectangles and frames.
  double penWidth = 0.2;   // mm
  LineDirection direction = LineDirection::Horizontal;

  // Images.
  QByteArray imageData;    // embedded picture (PNG, JPEG, BMP); empty with a field
  bool keepAspect = true;

  bool IsText() const;
  QRectF Rect() const { return QRectF(left, top, width, height); }

  ReportItem& SetName(const QString& value) { name = value; return *this; }
  ReportItem& SetRect(const QRectF& rect);
  ReportItem& SetText(const QString& value) { text = value; return *this; }
  ReportItem& SetTag(int value) { tag = value; return *this; }
  ReportItem& SetFormat(const QString& value) { displayFormat = value; return *this; }
  ReportItem& SetFont(const ReportFont& value) { font = value; return *this; }
  ReportItem& SetFontSize(double points) { font.size = points; return *this; }
  ReportItem& SetBold(bool on = true) { font.bold = on; return *this; }
  ReportItem& SetAlign(ReportHAlign h, ReportVAlign v = ReportVAlign::Top) { hAlign = h; vAlign = v; return *this; }
  ReportItem& SetWordWrap(bool on = true) { wordWrap = on; return *this; }
  ReportItem& SetStretch(bool on = true) { stretch = on; return *this; }
  ReportItem& SetFrame(int sides, double paddingMm = 0) { frame = sides; padding = paddingMm; return *this; }
  ReportItem& SetColor(const QColor& value) { color = value; return *this; }
  ReportItem& SetBackColor(const QColor& value) { backColor = value; return *this; }
  ReportItem& SetPenWidth(double mm) { penWidth = mm; return *this; }
  ReportItem& SetRestartEachPage(bool on = true) { restartEachPage = on; return *this; }
  ReportItem& SetKeepAspect(bool on) { keepAspect = on; return *this; }
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// A band: a strip of the page printed at its moment (title once at the start, page header and
// column header at the top of every page, detail once per row, group header and footer when the
// group's value changes, summary once at the end, page footer at the bottom of every page).
struct ReportBand {
  bool visible = false;
  double height = 0;  // mm; stretching items may make a printed band taller
  std::vector<ReportItem> items;

  // Items are added at the end; a returned reference is valid until the next item is added.
  ReportItem& Add(const ReportItem& item);
  ReportItem& AddLabel(const QRectF& rect, const QString& text);
  ReportItem& AddField(const QRectF& rect, const QString& pipeline, const QString& field,
                       const QString& displayFormat = QString());
  ReportItem& AddSystemValue(const QRectF& rect, SystemValueKind kind, const QString& displayFormat = QString());
  ReportItem& AddSum(const QRectF& rect, const QString& pipeline, const QString& field,
                     const QString& displayFormat = QString(), SumReset reset = SumReset::Report,
                     int resetGroup = 0);
  ReportItem& AddLine(const QRectF& rect, LineDirection direction = LineDirection::Horizontal);
  ReportItem& AddRectangle(const QRectF& rect);
  ReportItem& AddImageField(const QRectF& rect, const QString& pipeline, const QString& field);
  ReportItem& AddImage(const QRectF& rect, const QByteArray& data);
  bool Used() const { return visible || height > 0 || !items.empty(); }
};

// A group of the detail rows by the value of one field of the data pipeline. Groups nest: the first
// is the outermost.
struct ReportGroup {
  QString field;
  ReportBand header;
  ReportBand footer;
};

enum class PageOrientation { Portrait, Landscape };

struct PageSetup {
  // "A4", "A3", "A5", "B5", "Letter", "Legal" or "Custom" (paperWidth x paperHeight, portrait).
  QString paper = QStringLiteral("A4");
  PageOrientation orientation = PageOrientation::Portrait;
  double paperWidth = 210, paperHeight = 297;  // mm, used only by "Custom"
  double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;

  static PageSetup A4(PageOrientation orientation = PageOrientation::Portrait, double margin = 6.35);
  static PageSetup Letter(PageOrientation orientation = PageOrientation::Portrait, double margin = 6.35);
  void SetMargins(double mm) { marginLeft = marginTop = marginRight = marginBottom = mm; }
  // Size of the sheet as printed (turned for landscape), mm; empty for an unknown paper name.
  QSizeF PaperSize() const;
  // Width between the left and right margins, mm.
  double PrintableWidth() const { return PaperSize().width() - marginLeft - marginRight; }
  static bool IsKnownPaper(const QString& paper);
  // The paper and orientation for a printer or PDF writer, without margins (the report keeps its
  // own).
  QPageLayout ToPageLayout() const;
};

class ReportTemplate {
 public:
  // The version this program writes; loading accepts only versions it knows.
  static constexpr int CurrentVersion = 1;

  QString name;
  PageSetup page;
  // The pipeline whose rows drive the detail band; other pipelines are read at their first row.
  QString dataPipeline;
  std::vector<ReportGroup> groups;

  ReportBand& Band(BandKind kind, int group = 0);
  const ReportBand& Band(BandKind kind, int group = 0) const;
  // Makes the band visible with that height and returns it.
  ReportBand& AddBand(BandKind kind, double height);
  // Appends a group (innermost) and returns its index.
  int AddGroup(const QString& field, double headerHeight, double footerHeight);

  // Every band in print order of kinds (title, page header, column header, group headers, detail,
  // group footers, summary, page footer) with its kind and group index.
  void ForEachBand(const std::function<void(BandKind, int group, ReportBand&)>& visit);
  void ForEachBand(const std::function<void(BandKind, int group, const ReportBand&)>& visit) const;
  void ForEachItem(const std::function<void(ReportItem&)>& visit);
  void ForEachItem(const std::function<void(const ReportItem&)>& visit) const;

  // The first item of that name, or null.
  ReportItem* FindItem(const QString& itemName);
  const ReportItem* FindItem(const QString& itemName) const;
  // Sets the text of the label of that name; false (and nothing changed) when there is none.
  bool SetLabelText(const QString& itemName, const QString& text);

 private:
  ReportBand title_, pageHeader_, columnHeader_, detail_, summary_, pageFooter_;
};

QString BandKindName(BandKind kind);
