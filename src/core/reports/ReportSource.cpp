/*
 * Keeps a registry of report-source factories keyed by report type and second type, filled on
 * first use. A lookup tries the exact pair and then the pair with second type 0. MakeReportSource
 * calls the factory it finds with the second type. CheckTemplateFields checks every pipeline and
 * field a layout binds against a source. LoadSourceTemplate joins reading and checking, so a
 * report takes a layout only when both succeed.
 */
#include "core/reports/ReportSource.h"

#include <QHash>
#include <QPair>

#include "core/base/CommandGuard.h"
#include "core/reports/BillPrint.h"
#include "core/reports/PurchaseReports.h"
#include "core/reports/SalesReports.h"
#include "core/reports/StockViewReports.h"

namespace {

// Every source of core/reports is registered here, at the first use, so that a template can be
// checked and designed without the window that prints it.
QHash<QPair<int, int>, ReportSourceFactory>& Sources() {
  static QHash<QPair<int, int>, ReportSourceFactory> sources;
  static bool registered = false;
  if (!registered) {
    // Without the flag set first, each Register call would reach here again and restart the
    // registration.
    registered = true;  // first: the registrations below come back here
    sources.insert({1, 0}, [](int kind) { return StockBillReportSource(kind); });
    sources.insert({2, 0}, [](int kind) { return ShipmentBillReportSource(kind); });
    RegisterSalesReportSources();
    RegisterPurchaseReportSources();
    RegisterStockViewReportSources();
  }
  return sources;
}

// If (5, 3) is not registered but (5, 0) is, (5, 0)'s factory is used. If neither is, the result
// is null. The pointer points into the registry itself.
const ReportSourceFactory* FindFactory(int reportTypeId, int twoTypeId) {
  const auto& sources = Sources();
  auto it = sources.constFind({reportTypeId, twoTypeId});
  if (it == sources.constEnd()) it = sources.constFind({reportTypeId, 0});
  return it == sources.constEnd() ? nullptr : &it.value();
}

}  // namespace

const ReportSourcePipeline* ReportSource::Pipeline(const QString& name) const {
  for (const ReportSourcePipeline& pipeline : pipelines)
    if (pipeline.name.compare(name, Qt::CaseInsensitive) == 0) return &pipeline;
  return nullptr;
}

void RegisterReportSource(int reportTypeId, int twoTypeId, ReportSourceFactory factory) {
  Sources().insert({reportTypeId, twoTypeId}, std::move(factory));
}

bool HasReportSource(int reportTypeId, int twoTypeId) { return FindFactory(reportTypeId, twoTypeId) != nullptr; }

ReportSource MakeReportSource(int reportTypeId, int twoTypeId) {
  const ReportSourceFactory* factory = FindFactory(reportTypeId, twoTypeId);
  if (!factory) throw VarloError(QStringLiteral("该报表类型没有可设计的报表!"));
  // The factory receives the second type, so one fallback factory can build a source for every
  // second type.
  return (*factory)(twoTypeId);
}

bool CheckTemplateFields(const ReportTemplate& layout, const ReportSource& source, QString* error) {
  QString problem;
  const auto checkField = [&](const QString& pipelineName, const QString& field) {
    // Only the first problem is kept; every later check returns at once.
    if (!problem.isEmpty()) return;
    const ReportSourcePipeline* pipeline = source.Pipeline(pipelineName);
    if (!pipeline) {
      problem = QStringLiteral("报表模板使用了不存在的数据管道: %1").arg(pipelineName);
      return;
    }
    // An empty field checks the pipeline alone. Field names are matched without case, like
    // pipeline names.
    if (!field.isEmpty() && !pipeline->fields.contains(field, Qt::CaseInsensitive))
      problem = QStringLiteral("报表模板使用了不存在的字段: %1.%2").arg(pipelineName, field);
  };
  if (!layout.dataPipeline.isEmpty()) checkField(layout.dataPipeline, QString());
  // Groups are checked against dataPipeline even when it is empty, and then the lookup is by the
  // empty name.
  for (const ReportGroup& group : layout.groups) checkField(layout.dataPipeline, group.field);
  layout.ForEachItem([&](const ReportItem& item) {
    switch (item.type) {
      case ReportItemType::DataField:
      case ReportItemType::Sum: checkField(item.pipeline, item.field); break;
      case ReportItemType::Image:
        // An image with no field is not checked at all.
        if (!item.field.isEmpty()) checkField(item.pipeline, item.field);
        break;
      default: break;
    }
  });
  if (problem.isEmpty()) return true;
  // A caller may pass no error pointer and get only the result.
  if (error) *error = QStringLiteral("报表模板无法使用:\n") + problem;
  return false;
}

void LoadSourceTemplate(Report& report, const QByteArray& content, const ReportSource& source) {
  QString error;
  ReportTemplate loaded;
  // The template is read into a local layout first, so a read or check failure throws before the
  // report's layout is touched.
  if (!LoadReportTemplate(content, &loaded, &error) || !CheckTemplateFields(loaded, source, &error))
    throw VarloError(error);
  report.SetLayout(loaded);
}
