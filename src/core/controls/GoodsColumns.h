#pragma once
// The goods' columns of every list and line grid that shows goods, described once: the goods list,
// the pickers, the bill lists' and bill editors' lines, the stock views, initial stock, counts and
// transfers, formulas, the stock alert and plan, the material budget and the report lines. A window
// takes the goods' block (商品名称, 商品编码, 商品规格, 商品型号, 单位) in the widths it shows them and
// lists its own rows around it in its ReportColumns table (or adds it to a grid of its own making,
// AddReportColumns):
//
//   static const ReportColumns columns{
//       Col("RecID", "序号", 40).Number().Export(),
//       GoodsColumns({150, 90, 80, 80, 45}).Hide("Model").Export(),
//       GoodsCol("Brand", 70),
//       Col("Amount", "数量", 70).Number().Sum().Export(),
//   };
//
// Captions: the grid shows the user's caption of a goods field (GoodFieldCustom, given by SetupGrid
// to every column named after one, or naming one as its caption field where the records name the
// field otherwise: Field); a block whose columns mean something else (a formula's product) keeps
// its own (OwnCaptions).

#include <QString>
#include <QStringList>

#include "core/controls/ReportColumns.h"

// The widths of the block's columns in its order: name, code, 规格, model, unit; 0 leaves the
// column out.
struct GoodsWidths {
  int name = 0;
  int code = 0;
  int spec = 0;
  int model = 0;
  int unit = 0;
};

// The goods list and the bill lists' lines.
inline constexpr GoodsWidths GoodsListWidths{130, 90, 80, 80, 45};
// The line grids of the editors and the pickers, with the name as wide as the window shows it.
constexpr GoodsWidths GoodsLineWidths(int name) { return {name, 80, 70, 70, 40}; }
// The stock alert's list and its purchase plan.
inline constexpr GoodsWidths StockLimitGoodsWidths{150, 90, 90, 90, 50};

class GoodsColumns : public ReportColumnBlock {
 public:
  explicit GoodsColumns(GoodsWidths widths);

  // The column starts hidden (the column chooser offers it).
  GoodsColumns Hide(const char* field) const;
  // The window's records hold the goods field under another name; the column still shows the
  // user's caption of the goods field.
  GoodsColumns Field(const char* field, const char* recordField) const;
  // The window's caption of a column; the user's caption still replaces it unless OwnCaptions.
  GoodsColumns Caption(const char* field, const char* caption) const;
  // Every column keeps the window's caption where the user has renamed the goods fields.
  GoodsColumns OwnCaptions() const;
  // The name's footer counts the lines: "合计：N".
  GoodsColumns CountLines() const;
  // Every column shown at first (not hidden) exported under its caption; from a place on where the
  // export has an order of its own; or one column at its place.
  GoodsColumns Export() const;
  GoodsColumns ExportFrom(int place) const;
  GoodsColumns ExportAt(const char* field, int place) const;
  // Printed in these widths (0: not printed), the 规格 field captioned "规格", the model "型号".
  GoodsColumns Print(GoodsWidths widths) const;

 private:
  // The row of a goods field of the block (by its goods name, also after Field); null when left out.
  ReportColumn* Row(const char* field);

  QStringList goodsFields_;  // the goods field of each row
};

// Another column of the goods' own, with its caption and kind: Color, ProducingArea, ProduceDate,
// KeepQualityTerm, LowerStorage, TopStorage, StockPrice, Brand, UnitPrice, SalePrice, Manufacturer,
// Remark, BarCode, GoodsTypeName, IsWarn.
ReportColumn GoodsCol(const char* field, int width);

// The goods' ten custom fields CustomField1..CustomField10, captioned by the pattern ("自定义字段%1")
// until SetupGrid gives them the user's names.
ReportColumnBlock GoodsCustomFieldColumns(const char* captionPattern, int width);
