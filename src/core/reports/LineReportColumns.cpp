#include "core/reports/LineReportColumns.h"

const ReportColumns& ShipmentLineColumns() {
  static const ReportColumns columns{Col("RecID", "序号", 40).Number(),
                                     Col("GoodsName", "商品名称", 150),
                                     Col("GoodCode", "商品编码", 90),
                                     Col("Spec", "商品规格", 80),
                                     Col("Model", "商品型号", 80),
                                     DataField("GoodsTypeName"),
                                     Col("GoodsUnitName", "单位", 50),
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
  return {Col("GoodsName", "商品名称", 150).Export().Print(28),
          Col("GoodCode", "商品编码", 90).Export().Print(14),
          Col("Spec", "商品规格", 80).Export().Print("规格", 12),
          Col("Model", "商品型号", 80).Export(),
          DataField("GoodsTypeName"),
          Col("GoodsUnitName", "单位", 50).Export().Print(8)};
}

ReportColumns StockInLineColumns(int roomWidth) {
  return ReportColumns(QVector<ReportColumn>{Col("RecID", "序号", 40).Number().Export().Print(8)} +
                       ExportedGoodsColumns() +
                       QVector<ReportColumn>{Col("StockDate", "入库日期", 130).Export().Print(14),
                                             Col("ProduceDate", "生产日期", 90).Export().Print(14),
                                             Col("Amount", "数量", 70).Number().Export().Print(10).TwoDecimals(),
                                             Col("Price", "单价", 70).Number().Export().Print(10).TwoDecimals(),
                                             DataField("DetailID"),
                                             DataField("StorageID"),
                                             Col("TotalPrice", "总价", 90).Number().Export().Print(12).TwoDecimals(),
                                             Col("StorageName", "收入仓库", roomWidth).Export().Print(14),
                                             Col("Remark", "备注", 150).Export().Print(18)});
}
