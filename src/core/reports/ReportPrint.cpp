/*
 * Keeps one process-wide previewer that SetReportPreviewer swaps and PrintReportToScreen calls.
 * The other functions load a stored template into a report, or rewrite a layout in place for the
 * preview: data-field formats from the current decimal rules, and goods-field label captions.
 */
#include "core/reports/ReportPrint.h"

#include "core/controls/NumberFormatRules.h"
#include "core/base/Common.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/base/CommandGuard.h"

namespace {

// A function-local static is built on its first call, so a registration made during start-up never
// finds it unbuilt.
ReportPreviewer& Previewer() {
  static ReportPreviewer previewer;
  return previewer;
}

}  // namespace

ReportPreviewer SetReportPreviewer(ReportPreviewer previewer) {
  // Returning the replaced previewer lets a caller, such as a test, put it back afterwards.
  ReportPreviewer previous = std::move(Previewer());
  Previewer() = std::move(previewer);
  return previous;
}

bool PrintReportToScreen(Report& report, const std::optional<PrintCountTarget>& printCount) {
  // A copy, so that a preview that withdraws the registration while it runs stays valid.
  const ReportPreviewer previewer = Previewer();
  // An empty std::function tests false, so this covers both "never registered" and "withdrawn".
  if (!previewer) return false;
  previewer(report, printCount);
  return true;
}

void LoadStoredTemplate(Report& report, const QByteArray& content) {
  QString error;
  if (!report.LoadTemplate(content, &error)) throw VarloError(error);
}

void ApplyPreviewFieldFormats(ReportTemplate& layout) {
  layout.ForEachItem([](ReportItem& item) {
    if (item.type != ReportItemType::DataField) return;
    // Only a count of zero or more replaces the format. A negative count, meaning no rule matched
    // the field name, keeps the designed format.
    const int decimals = DecimalsOfKind(ClassifyFieldName(PreviewFormatRules(), item.field));
    if (decimals >= 0) item.displayFormat = GetDisplayFormat(decimals);
  });
}

QString GoodsFieldOfTag(int tag) {
  static const char* const fields[] = {"GoodsName",    "GoodCode", "Spec",        "Model",         "Color",
                                       "Manufacturer", "Brand",    "ProduceDate", "ProducingArea", "KeepQualityTerm"};
  // The range check guards the array index. Tag 1003 gives fields[2], "Spec". Tags 1000 and 1011
  // give an empty name, and the label keeps its text.
  if (tag < 1001 || tag > 1010) return {};
  return QString::fromLatin1(fields[tag - 1001]);
}

void ApplyGoodsFieldCaptions(ReportTemplate& layout, const TGoodFieldCaptions& captions) {
  layout.ForEachItem([&](ReportItem& item) {
    if (item.type != ReportItemType::Label) return;
    const QString field = GoodsFieldOfTag(item.tag);
    if (!field.isEmpty()) item.text = captions.Caption(field);
  });
}
