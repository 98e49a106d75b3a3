/*
 * Builds the goods block of grid columns from a fixed table of five goods fields, keeping each
 * field whose width is above zero. Every modifier copies the block, changes the rows it finds by
 * goods field name and returns the copy, so calls chain on a const block. goodsFields_ runs
 * parallel to rows_, one goods field per kept row, and still finds each row after Field changes
 * the record field that row reads.
 */
#include "core/controls/GoodsColumns.h"

#include <iterator>

namespace {

// One goods field: the record field it names, its caption in the grid and the shorter caption that
// Print gives it.
struct GoodsField {
  const char* field;
  const char* caption;
  const char* printCaption;
};

// The block in its order.
constexpr GoodsField BlockFields[] = {{"GoodsName", "商品名称", "商品名称"},
                                      {"GoodCode", "商品编码", "商品编码"},
                                      {"Spec", "商品规格", "规格"},
                                      {"Model", "商品型号", "型号"},
                                      {"GoodsUnitName", "单位", "单位"}};

// The array follows the order of BlockFields, so index must stay in 0..4.
int WidthAt(const GoodsWidths& widths, int index) {
  const int all[] = {widths.name, widths.code, widths.spec, widths.model, widths.unit};
  return all[index];
}

}  // namespace

// Example: widths {150, 90, 0, 80, 45} keep four fields, with Model at index 2 of both rows_ and
// goodsFields_.
GoodsColumns::GoodsColumns(GoodsWidths widths) : ReportColumnBlock(QVector<ReportColumn>{}) {
  for (int i = 0; i < int(std::size(BlockFields)); ++i) {
    const int width = WidthAt(widths, i);
    if (width <= 0) continue;
    rows_.append(Col(BlockFields[i].field, BlockFields[i].caption, width));
    goodsFields_.append(QString::fromLatin1(BlockFields[i].field));
  }
}

// Null for a field the widths left out; every modifier then leaves the block unchanged for that
// field.
ReportColumn* GoodsColumns::Row(const char* field) {
  const int index = goodsFields_.indexOf(QLatin1String(field));
  return index < 0 ? nullptr : &rows_[index];
}

GoodsColumns GoodsColumns::Hide(const char* field) const {
  GoodsColumns c = *this;
  if (ReportColumn* row = c.Row(field)) row->hidden = true;
  return c;
}

GoodsColumns GoodsColumns::Field(const char* field, const char* recordField) const {
  GoodsColumns c = *this;
  if (ReportColumn* row = c.Row(field)) {
    // captionField keeps the goods field name, through which the user's caption is still found.
    row->field = QString::fromLatin1(recordField);
    row->captionField = QString::fromLatin1(field);
  }
  return c;
}

GoodsColumns GoodsColumns::Caption(const char* field, const char* caption) const {
  GoodsColumns c = *this;
  if (ReportColumn* row = c.Row(field)) row->caption = QString::fromUtf8(caption);
  return c;
}

GoodsColumns GoodsColumns::OwnCaptions() const {
  GoodsColumns c = *this;
  for (ReportColumn& row : c.rows_) row.ownCaption = true;
  return c;
}

GoodsColumns GoodsColumns::CountLines() const {
  GoodsColumns c = *this;
  if (ReportColumn* row = c.Row("GoodsName")) *row = row->Count("合计：0");
  return c;
}

GoodsColumns GoodsColumns::Export() const {
  GoodsColumns c = *this;
  for (ReportColumn& row : c.rows_)
    if (!row.hidden) row = row.Export();
  return c;
}

// Numbers the exported rows in block order from place: with name, code and unit exported, place 3
// gives 3, 4 and 5. Hidden rows take no place.
GoodsColumns GoodsColumns::ExportFrom(int place) const {
  GoodsColumns c = Export();
  for (ReportColumn& row : c.rows_)
    if (row.Exported()) row = row.ExportAt(place++);
  return c;
}

GoodsColumns GoodsColumns::ExportAt(const char* field, int place) const {
  GoodsColumns c = *this;
  // Exports this row even when it is hidden.
  if (ReportColumn* row = c.Row(field)) *row = row->Export().ExportAt(place);
  return c;
}

GoodsColumns GoodsColumns::Print(GoodsWidths widths) const {
  GoodsColumns c = *this;
  for (int i = 0; i < int(std::size(BlockFields)); ++i) {
    ReportColumn* row = c.Row(BlockFields[i].field);
    const int width = WidthAt(widths, i);
    // A row left out by the constructor stays out, and a print width of 0 leaves a row as it was.
    if (row && width > 0) *row = row->Print(BlockFields[i].printCaption, width);
  }
  return c;
}

ReportColumn GoodsCol(const char* field, int width) {
  enum Kind { Text, Number, Check };
  static const struct {
    const char* field;
    const char* caption;
    Kind kind;
  } goods[] = {{"Color", "颜色", Text},
               {"ProducingArea", "产地", Text},
               {"ProduceDate", "生产日期", Text},
               {"KeepQualityTerm", "保质期", Number},
               {"LowerStorage", "最低库存", Number},
               {"TopStorage", "最高库存", Number},
               {"StockPrice", "参考进价", Number},
               {"Brand", "商品品牌", Text},
               {"UnitPrice", "单价", Number},
               {"SalePrice", "预设售价", Number},
               {"Manufacturer", "厂商", Text},
               {"Remark", "备注", Text},
               {"BarCode", "条形码", Text},
               {"GoodsTypeName", "商品分类", Text},
               {"IsWarn", "是否预警提醒", Check}};
  for (const auto& g : goods) {
    if (qstrcmp(g.field, field) != 0) continue;
    const ReportColumn column = Col(g.field, g.caption, width);
    return g.kind == Number ? column.Number() : g.kind == Check ? column.Check() : column;
  }
  // Only the goods' fields above are columns of theirs.
  Q_ASSERT_X(false, "GoodsCol", field);
  return Col(field, field, width);
}

ReportColumnBlock GoodsCustomFieldColumns(const char* captionPattern, int width) {
  QVector<ReportColumn> rows;
  // The pattern "自定义字段%1" gives CustomField3 the caption 自定义字段3.
  for (int i = 1; i <= 10; ++i)
    rows.append(Col(QStringLiteral("CustomField%1").arg(i), QString::fromUtf8(captionPattern).arg(i), width));
  return rows;
}
