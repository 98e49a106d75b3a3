#pragma once
// Printing a report to the screen. The program registers its preview window here at start (as the
// report engine's previewer); every print to the screen then opens in it, and a bill print carries
// what its print counts. Tests register a recorder instead. Also: loading a stored template with
// the message on failure, and the preparation the preview gives a report when it is shown.

#include <QByteArray>
#include <functional>
#include <optional>

#include "core/shell/PrintCount.h"
#include "platform/report/Report.h"

class TGoodFieldCaptions;

// Shows the report (modal) and prints from there; a bill print counts its prints.
using ReportPreviewer = std::function<void(Report& report, const std::optional<PrintCountTarget>& printCount)>;

// Registers the previewer; returns the one it replaces. An empty one withdraws the registration.
ReportPreviewer SetReportPreviewer(ReportPreviewer previewer);

// Prints the report to the screen through the registered previewer and returns when the preview
// has closed. False (and nothing shown) when no previewer is registered.
bool PrintReportToScreen(Report& report, const std::optional<PrintCountTarget>& printCount = std::nullopt);

// Loads a stored template (ReportList.ReportContent) over the report's layout. A template that
// cannot be read raises VarloError with the reason and leaves the layout as it was: the print stops.
void LoadStoredTemplate(Report& report, const QByteArray& content);

// The preview's preparation, run each time it is shown:
// every data field gets the display format of its field name under the current decimal settings
// (the preview's rules: money, then price, then quantity; others keep their design) ...
void ApplyPreviewFieldFormats(ReportTemplate& layout);
// ... and every label tagged 1001 to 1010 the user's caption of a standard goods field (GoodsName,
// GoodCode, Spec, Model, Color, Manufacturer, Brand, ProduceDate, ProducingArea, KeepQualityTerm).
void ApplyGoodsFieldCaptions(ReportTemplate& layout, const TGoodFieldCaptions& captions);
// The goods column a label tag stands for; empty for other tags.
QString GoodsFieldOfTag(int tag);
