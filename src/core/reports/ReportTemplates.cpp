/*
 * Reads and writes the report kinds in ReportType and their templates in ReportList through the
 * storage helpers ScalarSql, ExecSql and ReadRowOrFail. EnsureReportType adds a kind's row on
 * first use, taking its name and order from the two pure helpers above it. ChooseReportTemplate
 * picks the row a print uses and clamps its line count. The manager's edits each run one write, or
 * a short read then write, inside their own TransactionGuard and finish with CommitOrThrow, while
 * the list readers return rows ordered by key.
 */
#include "core/reports/ReportTemplates.h"

#include <QSqlQuery>

#include "core/base/Clock.h"
#include "core/base/Storage.h"

// Linear search of a fixed table of (family, sub-kind, name); a pair not in it gives an empty
// QString, which EnsureReportType then stores as the kind's name.
QString ReportTypeName(int reportTypeId, int twoTypeId) {
  struct Kind {
    int family, sub;
    const char* name;
  };
  static const Kind kinds[] = {
      {1, 1, "采购收货入库报表"}, {1, 2, "销售退货入库报表"}, {1, 3, "生产产品入库报表"},
      {1, 4, "领用退货入库报表"}, {1, 5, "借货入库报表"},     {1, 6, "借出还入报表"},
      {2, 1, "采购退货出库报表"}, {2, 2, "销售提货出库报表"}, {2, 3, "领用出库报表"},
      {2, 4, "借货出库报表"},     {2, 5, "借入还出报表"},     {2, 6, "送货单"},
      {5, 1, "库存汇总"},         {6, 1, "库存明细"},         {8, 2, "采购明细表"},
      {9, 1, "销售日报表"},       {9, 2, "销售月报表"},       {9, 3, "销售汇总表"},
      {9, 4, "销售明细表"},       {9, 5, "商品销售排行榜"},   {9, 6, "滞销商品排行"},
      {9, 7, "客户排行"},         {9, 8, "按分类汇总"},
  };
  for (const Kind& kind : kinds)
    if (kind.family == reportTypeId && kind.sub == twoTypeId) return QString::fromUtf8(kind.name);
  return {};
}

// Six slots per family, so kinds sort by family and then sub-kind: 9/4 gives (9 - 1) x 6 + 4 = 52,
// and 2/6 gives 1 x 6 + 6 = 12.
int ReportTypeOrderNo(int reportTypeId, int twoTypeId) { return (reportTypeId - 1) * 6 + twoTypeId; }

qint64 EnsureReportType(int reportTypeId, int twoTypeId) {
  const QString find = QStringLiteral("SELECT RecordID FROM ReportType WHERE ReportTypeID = ? AND TwoTypeID = ? "
                                      "ORDER BY RecordID LIMIT 1");
  QVariant id = ScalarSql(find, {reportTypeId, twoTypeId});
  // Fast path with no transaction when the row already exists; with duplicates the lowest RecordID
  // wins, as in the re-read below.
  if (id.isValid()) return id.toLongLong();
  TransactionGuard guard;
  id = ScalarSql(find, {reportTypeId, twoTypeId});  // another program may have added it meanwhile
  if (!id.isValid()) {
    QSqlQuery insert = ExecSql(QStringLiteral("INSERT INTO ReportType (ReportTypeID, ParentReportTypeID, TwoTypeID, "
                                              "OrderNo, ReportTypeName) VALUES (?, ?, ?, ?, ?)"),
                               {reportTypeId, reportTypeId, twoTypeId, ReportTypeOrderNo(reportTypeId, twoTypeId),
                                ReportTypeName(reportTypeId, twoTypeId)});
    // The key of the row just added; when the re-read found a row, id already holds its RecordID.
    id = insert.lastInsertId();
  }
  // Commits even when nothing was inserted, which closes the transaction the re-read ran in.
  guard.CommitOrThrow();
  return id.toLongLong();
}

std::optional<ReportTemplateRow> ChooseReportTemplate(int family, int subKind, qint64 reportId) {
  // With a positive reportId neither the sub-kind nor IsDefault is matched, only the family; with
  // 0 or below, the lowest-keyed default of the pair is taken.
  QSqlQuery query =
      reportId > 0
          ? ExecSql(QStringLiteral("SELECT ReportID, ReportName, ReportContent, PrintRowCount FROM ReportList "
                                   "WHERE ReportTypeID = ? AND ReportID = ?"),
                    {family, reportId})
          : ExecSql(QStringLiteral("SELECT ReportID, ReportName, ReportContent, PrintRowCount FROM ReportList "
                                   "WHERE ReportTypeID = ? AND TwoTypeID = ? AND IsDefault = 1 "
                                   "ORDER BY ReportID LIMIT 1"),
                    {family, subKind});
  // No row: the caller falls back to its built-in layout.
  if (!query.next()) return std::nullopt;
  ReportTemplateRow row;
  row.reportId = query.value(0).toLongLong();
  row.name = query.value(1).toString();
  row.content = query.value(2).toByteArray();
  // A NULL column reads as 0; the bound turns -5 into 0 and 12000 into 9999.
  row.printRowCount = qBound(0, query.value(3).toInt(), MaxPrintRowCount);
  return row;
}

qint64 AddReportTemplate(int reportTypeId, int twoTypeId, const QByteArray& content) {
  TransactionGuard guard;
  QSqlQuery insert = ExecSql(QStringLiteral("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, AddDate, "
                                            "ReportContent, IsDefault) VALUES (?, ?, '', ?, ?, 0)"),
                             {reportTypeId, twoTypeId, DateTimeToDb(Clock::Now()), content});
  // The key is read before the commit, while the insert query is still at hand.
  const qint64 reportId = insert.lastInsertId().toLongLong();
  guard.CommitOrThrow();
  return reportId;
}

void StoreReportContent(qint64 reportId, const QByteArray& content) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE ReportList SET ReportContent = ? WHERE ReportID = ?"), {content, reportId});
  guard.CommitOrThrow();
}

void SetReportDetail(qint64 reportId, const QString& name, const QVariant& printRowCount, const QString& remark) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE ReportList SET ReportName = ?, PrintRowCount = ?, Remark = ? WHERE ReportID = ?"),
          {name, printRowCount, remark, reportId});
  guard.CommitOrThrow();
}

void SetDefaultReport(qint64 reportId) {
  TransactionGuard guard;
  // Reading the row inside the transaction gives the kind whose other defaults are cleared; a row
  // already deleted stops here with the message passed.
  QSqlQuery kind = ReadRowOrFail(QStringLiteral("SELECT ReportTypeID, TwoTypeID FROM ReportList WHERE ReportID = ?"),
                                 {reportId}, QStringLiteral("该报表已被删除!"));
  const QVariant family = kind.value(0), sub = kind.value(1);
  // IS rather than = lets a NULL ReportTypeID or TwoTypeID still match the row's own kind;
  // clearing first and setting after leaves one default for the kind at commit.
  ExecSql(QStringLiteral("UPDATE ReportList SET IsDefault = 0 WHERE ReportTypeID IS ? AND TwoTypeID IS ? "
                         "AND ReportID <> ?"),
          {family, sub, reportId});
  ExecSql(QStringLiteral("UPDATE ReportList SET IsDefault = 1 WHERE ReportID = ?"), {reportId});
  guard.CommitOrThrow();
}

qint64 CopyReportTemplate(qint64 reportId) {
  TransactionGuard guard;
  // The check comes first because INSERT ... SELECT over a deleted row would insert nothing, and
  // the id returned would not belong to a new copy.
  ReadRowOrFail(QStringLiteral("SELECT ReportID FROM ReportList WHERE ReportID = ?"), {reportId},
                QStringLiteral("该报表已被删除!"));
  // Every column but the key is copied except AddDate, set to now, and IsDefault, set to 0.
  QSqlQuery insert = ExecSql(
      QStringLiteral("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName, ReportFilePath, AddDate, "
                     "ReportContent, IsDefault, OrderNo, Remark, PrintRowCount) "
                     "SELECT ReportTypeID, TwoTypeID, ReportName, ReportFilePath, ?, ReportContent, 0, OrderNo, "
                     "Remark, PrintRowCount FROM ReportList WHERE ReportID = ?"),
      {DateTimeToDb(Clock::Now()), reportId});
  const qint64 id = insert.lastInsertId().toLongLong();
  guard.CommitOrThrow();
  return id;
}

void DeleteReportTemplate(qint64 reportId) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM ReportList WHERE ReportID = ?"), {reportId});
  guard.CommitOrThrow();
}

// Unlike ChooseReportTemplate, every row of the pair is offered, default or not.
QList<QPair<qint64, QString>> ReportTemplateChoices(int reportTypeId, int twoTypeId) {
  QList<QPair<qint64, QString>> choices;
  QSqlQuery query = ExecSql(
      QStringLiteral("SELECT ReportID, ReportName FROM ReportList WHERE ReportTypeID = ? AND TwoTypeID = ? ORDER BY ReportID"),
      {reportTypeId, twoTypeId});
  while (query.next()) choices.append({query.value(0).toLongLong(), query.value(1).toString()});
  return choices;
}

QList<QPair<qint64, QString>> ReportTypeNodes(int reportTypeId, int twoTypeId) {
  QList<QPair<qint64, QString>> nodes;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT RecordID, ReportTypeName FROM ReportType WHERE ReportTypeID = ? "
                                           "AND TwoTypeID = ? ORDER BY RecordID"),
                            {reportTypeId, twoTypeId});
  while (query.next()) nodes.append({query.value(0).toLongLong(), query.value(1).toString()});
  return nodes;
}

// On false both outputs are left untouched.
bool ReportTypeOfNode(qint64 recordId, int* reportTypeId, int* twoTypeId) {
  QSqlQuery row =
      ExecSql(QStringLiteral("SELECT ReportTypeID, TwoTypeID FROM ReportType WHERE RecordID = ?"), {recordId});
  if (!row.next()) return false;
  *reportTypeId = row.value(0).toInt();
  *twoTypeId = row.value(1).toInt();
  return true;
}

// Only builds the statement for the caller to run; it sets no order.
SqlStatement ReportListStatement(int reportTypeId, int twoTypeId) {
  return {QStringLiteral("SELECT ReportID, ReportName, AddDate, IsDefault, PrintRowCount, Remark, ReportTypeID, "
                         "TwoTypeID, ReportFilePath FROM ReportList WHERE ReportTypeID = ? AND TwoTypeID = ?"),
          {reportTypeId, twoTypeId}};
}

QByteArray ReportContentOf(qint64 reportId) {
  return ScalarSql(QStringLiteral("SELECT ReportContent FROM ReportList WHERE ReportID = ?"), {reportId}).toByteArray();
}
