/*
 * Prepares a data grid for display: it applies the colours of the configured scheme, then gives
 * every number column a display and footer format whose decimals come from classifying the
 * lower-cased field name. After that it replaces the captions of columns that do not keep their
 * own with stored user captions. Goods-field captions come from the main data module's caption
 * set, and "customfieldN" captions come from the stored list at index N-1. The custom caption is
 * set last, so it wins when a name qualifies for both.
 */
#include "gui/controls/SetupGrid.h"

#include "core/controls/GridColors.h"
#include "core/controls/NumberFormatRules.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/base/Storage.h"
#include "gui/controls/DataGrid.h"

namespace {

constexpr int CustomFieldCount = 10;

// 1 to 10 for "customfield1".."customfield10", else 0.
int CustomFieldNumber(const QString& lowerName) {
  static const QString prefix = QStringLiteral("customfield");
  if (!lowerName.startsWith(prefix)) return 0;
  bool ok = false;
  const QString digits = lowerName.mid(prefix.size());
  const int n = digits.toInt(&ok);
  // The round trip through QString::number rejects forms toInt still accepts. For example,
  // "customfield01" gives 0, "customfield10" gives 10 and "customfield11" gives 0.
  return ok && n >= 1 && n <= CustomFieldCount && digits == QString::number(n) ? n : 0;
}

}  // namespace

void SetupGrid(DataGrid* grid) {
  // A null grid is ignored.
  if (!grid) return;
  if (const auto colors = GridColorsForScheme(GridColorScheme)) grid->SetColors(*colors);

  const QStringList customCaptions = StoredCustomFieldCaptions();
  // Without the main data module, the goods-caption pass is skipped for every column.
  const TGoodFieldCaptions* goodsCaptions = DM_Main ? DM_Main->GoodFieldCustom() : nullptr;
  for (GridColumn* column : grid->Columns()) {
    const QString f = column->FieldName().toLower();
    // Only number columns take a number format; others are passed over.
    const int decimals = DecimalsOfKind(ClassifyFieldName(GridSetupFormatRules(), f));
    if (decimals >= 0 && column->Kind() == GridColumnKind::Number) {
      const QString format = GetDisplayFormat(decimals);
      column->SetDisplayFormat(format).SetSummaryFormat(format);
    }
    // A column with its own caption skips both caption passes but has already received its number
    // format.
    if (column->OwnCaption()) continue;
    const QString captionField = column->CaptionField().toLower();
    // A field counts as a goods field when it has a non-empty default caption.
    if (goodsCaptions && !TGoodFieldCaptions::DefaultCaption(captionField).isEmpty()) {
      // A purchase price column tagged 99 keeps the caption its window gave it.
      if (!(captionField == QLatin1String("stockprice") && column->Tag() == 99))
        column->SetCaption(goodsCaptions->Caption(captionField));
    }
    const int custom = CustomFieldNumber(captionField);
    // The stored list may hold fewer than ten captions. For example, "customfield7" with five
    // stored captions keeps its current caption.
    if (custom > 0 && custom <= customCaptions.size()) column->SetCaption(customCaptions[custom - 1]);
  }
}
