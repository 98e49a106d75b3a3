/*
 * Builds the built-in list layouts and field lists of the goods-stock and stock-lots reports,
 * registers them as report sources, and makes the printable reports. SourceOf pairs a layout with
 * the fields of its single "List" pipeline. ReportOf starts a report from the built-in layout and,
 * when ChooseReportTemplate returns a stored template for the family, loads that content against
 * the same source. Both field lists end with ten custom fields.
 */
#include "core/reports/StockViewReports.h"

#include "core/base/Common.h"
#include "core/reports/ReportTemplates.h"
#include "platform/report/ListReport.h"

namespace {

// The one pipeline name every source here declares.
const QString ListPipeline = QStringLiteral("List");

ListReportColumn Column(const char* field, const char* caption, double width, bool number = false,
                        bool sum = false, const QString& format = QString()) {
  ListReportColumn c;
  c.field = QLatin1String(field);
  c.caption = QString::fromUtf8(caption);
  c.width = width;
  c.align = number ? ReportHAlign::Right : ReportHAlign::Left;
  c.displayFormat = format;
  c.sum = sum;
  return c;
}

ReportSource SourceOf(ReportTemplate layout, const QStringList& fields) {
  ReportSource source;
  source.builtInLayout = std::move(layout);
  source.pipelines = {{ListPipeline, fields}};
  return source;
}

Report ReportOf(int family, ReportTemplate builtIn, const ReportSource& source) {
  // With no stored template chosen, the report prints with the built-in layout unchanged.
  const std::optional<ReportTemplateRow> row = ChooseReportTemplate(family, 1, 0);
  Report report(std::move(builtIn));
  if (row) LoadSourceTemplate(report, row->content, source);
  return report;
}

}  // namespace

// Landscape A4 with print time; the subtitle names the chosen storage, and quantity, total and
// sale-total columns are summed.
ReportTemplate GoodsStockLayout(const QString& storageName) {
  ListReportSpec spec;
  spec.title = QStringLiteral("库存清单");
  spec.subTitle = QStringLiteral("选择仓库:") + storageName;
  spec.page = PageSetup::A4(PageOrientation::Landscape);
  spec.pageSums = false;
  spec.totalCaption = QStringLiteral("合计：");
  spec.printTime = true;
  const QString money = QString::fromLatin1(MoneyFormat);
  spec.columns = {Column("RecID", "序号", 10, true),
                  Column("GoodsName", "商品名称", 40),
                  Column("Spec", "规格", 20),
                  Column("Model", "型号", 20),
                  Column("GoodsUnitName", "单位", 10),
                  Column("Amount", "数量", 15, true, true),
                  Column("Price", "成本价", 15, true, false, money),
                  Column("TotalPrice", "总价", 18, true, true, money),
                  Column("SalePrice", "预售价", 15, true, false, money),
                  Column("SaleTotalPrice", "预售总值", 18, true, true, money)};
  return BuildListReport(spec);
}

// No subtitle and no totals row: the lots list prints only its lines.
ReportTemplate StockLotsLayout() {
  ListReportSpec spec;
  spec.title = QStringLiteral("库存明细");
  spec.page = PageSetup::A4(PageOrientation::Landscape);
  spec.pageSums = false;
  spec.totals = false;
  spec.columns = {Column("RecID", "序号", 10, true),
                  Column("GoodsName", "商品名称", 36),
                  Column("GoodCode", "商品编码", 20),
                  Column("Spec", "规格", 16),
                  Column("GoodsUnitName", "单位", 10),
                  Column("StockTypeName", "入库方式", 16),
                  Column("StorageName", "所在库房", 16),
                  Column("Price", "进价", 14, true, false, QString::fromLatin1(MoneyFormat)),
                  Column("Amount", "入库数量", 14, true),
                  Column("RetainAmount", "剩余数量", 14, true),
                  Column("ProduceDate", "生产日期", 18),
                  Column("PeriodOfValidity", "有效期止", 18),
                  Column("AddDate", "入库日期", 18)};
  return BuildListReport(spec);
}

// Lists more fields than the built-in columns show, so a stored template can bind any of them.
QStringList GoodsStockReportFields() {
  QStringList fields{"RecID",          "GoodsID",      "GoodsTypeName", "GoodsName",     "GoodCode",   "Spec",
                     "Model",          "GoodsUnitName", "Amount",       "Len",           "Area",       "Price",
                     "TotalPrice",     "SalePrice",    "SaleTotalPrice", "SubUnitName",  "SubUnitAmount",
                     "SubUnitPrice",   "SubUnitRate",  "StorageName"};
  // Appends CustomField1 through CustomField10, giving 30 fields in all.
  for (int i = 1; i <= 10; ++i) fields << QStringLiteral("CustomField%1").arg(i);
  return fields;
}

QStringList StockLotsReportFields() {
  QStringList fields{"RecID",       "DetailID",      "GoodsID",     "GoodsName",    "GoodCode",         "Spec",
                     "Model",       "GoodsUnitName", "StockTypeName", "NewStockTypeName", "StorageName", "Amount",
                     "RetainAmount", "Price",        "TotalPrice",  "TotalPrice2",  "ProduceDate",      "PeriodOfValidity",
                     "AddDate",     "SubUnitName",   "SubUnitAmount"};
  // Gives 21 named fields plus the ten custom ones, 31 in all.
  for (int i = 1; i <= 10; ++i) fields << QStringLiteral("CustomField%1").arg(i);
  return fields;
}

// The layout is built with its default argument here; the printed report passes the real storage
// name instead.
ReportSource GoodsStockReportSource() { return SourceOf(GoodsStockLayout(), GoodsStockReportFields()); }
ReportSource StockLotsReportSource() { return SourceOf(StockLotsLayout(), StockLotsReportFields()); }

void RegisterStockViewReportSources() {
  // Each lambda ignores its argument, so every request for kind 1 of a family gets the same
  // source.
  RegisterReportSource(GoodsStockReportFamily, 1, [](int) { return GoodsStockReportSource(); });
  RegisterReportSource(StockLotsReportFamily, 1, [](int) { return StockLotsReportSource(); });
}

// The storage-specific layout is the fallback, while the source passed along carries the
// default-built layout and the field list.
Report GoodsStockReport(const QString& storageName) {
  return ReportOf(GoodsStockReportFamily, GoodsStockLayout(storageName), GoodsStockReportSource());
}

Report StockLotsReport() {
  return ReportOf(StockLotsReportFamily, StockLotsLayout(), StockLotsReportSource());
}
