#pragma once
// The report kinds (ReportTypeID, TwoTypeID) and their templates in ReportList: the default names
// of the kinds, the one rule by which every printing window chooses its template, and what the
// template manager does to the rows. Templates are the report engine's JSON (ReportJson.h).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "core/base/SqlCondition.h"

// Report families: stock-in bills 1 (sub-kind = StockTypeID), stock-out bills 2 (sub-kind =
// ShipmentTypeID, 6 the delivery note), stock summary 5/1, stock lots 6/1, purchase reports 8,
// sales reports 9.
inline constexpr int StockBillReportFamily = 1;
inline constexpr int ShipmentBillReportFamily = 2;

// The name a new ReportType row gets ("销售明细表" for 9/4); empty for a pair no window knows.
QString ReportTypeName(int reportTypeId, int twoTypeId);
// ReportType.OrderNo: (ReportTypeID - 1) x 6 + TwoTypeID.
int ReportTypeOrderNo(int reportTypeId, int twoTypeId);

// Makes sure the kind has its ReportType row (added with the default name the first time); returns
// the row's RecordID. Raises DbError.
qint64 EnsureReportType(int reportTypeId, int twoTypeId);

// Lines a template may pad a bill to: the details dialog refuses more, and a larger stored count
// (an outside edit) pads no further.
inline constexpr int MaxPrintRowCount = 9999;

// A template row as a print reads it.
struct ReportTemplateRow {
  qint64 reportId = 0;
  QString name;
  QByteArray content;
  int printRowCount = 0;  // empty or negative reads as 0: no blank rows
};

// The templates of (family, sub-kind) a print menu offers, by key: (ReportID, ReportName).
QList<QPair<qint64, QString>> ReportTemplateChoices(int reportTypeId, int twoTypeId);
// The nodes of the designer's kind tree for (family, sub-kind): (RecordID, ReportTypeName), by key.
QList<QPair<qint64, QString>> ReportTypeNodes(int reportTypeId, int twoTypeId);
// The (family, sub-kind) of a node of the kind tree; false when the node is gone.
bool ReportTypeOfNode(qint64 recordId, int* reportTypeId, int* twoTypeId);
// The designer's list of the templates of (family, sub-kind).
SqlStatement ReportListStatement(int reportTypeId, int twoTypeId);
// The stored layout of a template; empty when the row is gone.
QByteArray ReportContentOf(qint64 reportId);

// The template a print uses: with reportId above 0 the row of that id within the family (default or
// not); with 0 the default row of (family, sub-kind), the lowest ReportID when several are marked;
// none: the built-in layout prints. Raises DbError.
std::optional<ReportTemplateRow> ChooseReportTemplate(int family, int subKind, qint64 reportId);

// ---- What the template manager does ----
// A new template of the kind holding the given layout: empty name, AddDate now, not the default.
qint64 AddReportTemplate(int reportTypeId, int twoTypeId, const QByteArray& content);
// Stores a designed layout into a template row.
void StoreReportContent(qint64 reportId, const QByteArray& content);
// Name, lines per page (empty or 0: none) and remark of a template.
void SetReportDetail(qint64 reportId, const QString& name, const QVariant& printRowCount, const QString& remark);
// Makes the template the only default of its kind, in one transaction.
void SetDefaultReport(qint64 reportId);
// A copy of every column but the key, AddDate now, not the default; returns the new id.
qint64 CopyReportTemplate(qint64 reportId);
void DeleteReportTemplate(qint64 reportId);
