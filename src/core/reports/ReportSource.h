#pragma once
// A report source: what a report kind offers its templates, made without opening any window: its
// built-in layout, the pipelines with the fields it publishes (the contract stored templates rely
// on) and sample rows to design against. Every source of core/reports is registered in
// ReportSource.cpp at the first use: the bill kinds (families 1 and 2) and the Register...Sources()
// of the sales, purchase and stock view reports.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/Report.h"

struct ReportSourcePipeline {
  QString name;        // "DBPipeline1"
  QStringList fields;  // published field names
};

struct ReportSource {
  ReportTemplate builtInLayout;
  std::vector<ReportSourcePipeline> pipelines;
  std::function<ReportData()> sampleData;  // rows to design against; may be empty

  // The published fields of a pipeline (names matched without regard to case); null when none.
  const ReportSourcePipeline* Pipeline(const QString& name) const;
};

// Makes the source of a kind; twoTypeId is the sub-kind it serves.
using ReportSourceFactory = std::function<ReportSource(int twoTypeId)>;
// Registers the source of a family; twoTypeId 0 serves every sub-kind the family has no own entry
// for. A second registration of the same pair replaces the first.
void RegisterReportSource(int reportTypeId, int twoTypeId, ReportSourceFactory factory);
// The source of a kind; false when no window publishes one.
bool HasReportSource(int reportTypeId, int twoTypeId);
// Raises VarloError when the kind has no source.
ReportSource MakeReportSource(int reportTypeId, int twoTypeId);

// Whether every pipeline and field the layout names is published by the source; otherwise false
// and *error names the first that is not.
bool CheckTemplateFields(const ReportTemplate& layout, const ReportSource& source, QString* error);

// Loads a stored template over the report's layout and checks it against the source. A template
// that cannot be read or names what the source does not publish raises VarloError with the reason
// and leaves the layout as it was: the print stops.
void LoadSourceTemplate(Report& report, const QByteArray& content, const ReportSource& source);
