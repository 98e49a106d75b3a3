/*
 * Supplies the column sets shared by several reports' lower line grids. It is built from the goods
 * column block with the goods type name inserted as a data field. One set is a cached static for
 * stock-out lines. The others are rebuilt on each call, because the exported goods block or the
 * room width may differ per caller.
 */
#include "core/reports/LineReportColumns.h"

#include "core/controls/GoodsColumns.h"

namespace {

// The five widths of the goods column block used in line grids.
constexpr GoodsWidths LineGoodsWidths{150, 90, 80, 80, 50};

// The goods' columns with the goods type read (not shown) before the unit.
QVector<ReportColumn> WithGoodsType(const GoodsColumns& goods) {
  QVector<ReportColumn> rows = goods.Rows();
  // The insert goes before the last goods column, which the header names as the unit.
  rows.insert(rows.size() - 1, DataField("GoodsTypeName"));
  return rows;
}

}  // namespace

// Built once and returned by reference, so callers may keep the reference.
const ReportColumns& ShipmentLineColumns() {
  static const ReportColumns columns{Col("RecID", "序号", 40).Number(),
                                     WithGoodsType(GoodsColumns(LineGoodsWidths)),
                                     Col("ShipmentDate", "出库日期", 130),
                                     Col("Amount", "数量", 70).Number(),
                                     Col("Price", "单价", 70).Number(),
                                     DataField("DetailID"),
                                     DataField("StorageID"),
                                     Col("TotalPrice", "总价", 90).Number(),
                                     Col("Remark", "备注", 150)};
  return columns;
}

QVector<ReportColumn> ExportedGoodsColumns() {
  // Five print widths for the five goods columns; the zero is for the fourth, which the header
  // lists as exported only.
  return WithGoodsType(GoodsColumns(LineGoodsWidths).Export().Print({28, 14, 12, 0, 8}));
}

// Not cached, because the room column's width comes from the caller.
ReportColumns StockInLineColumns(int roomWidth) {
  return {Col("RecID", "序号", 40).Number().Export().Print(8),
          ExportedGoodsColumns(),
          Col("StockDate", "入库日期", 130).Export().Print(14),
          Col("ProduceDate", "生产日期", 90).Export().Print(14),
          Col("Amount", "数量", 70).Number().Export().Print(10).TwoDecimals(),
          Col("Price", "单价", 70).Number().Export().Print(10).TwoDecimals(),
          DataField("DetailID"),
          DataField("StorageID"),
          Col("TotalPrice", "总价", 90).Number().Export().Print(12).TwoDecimals(),
          Col("StorageName", "收入仓库", roomWidth).Export().Print(14),
          Col("Remark", "备注", 150).Export().Print(18)};
}
