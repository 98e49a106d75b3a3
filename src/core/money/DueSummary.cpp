/*
 * Computes the receivable and payable summaries and details from one code path, taking the table
 * and column names from DueSpec(side) and formatting them into the SQL. Period filters are
 * appended with positional values before the query runs. Every amount passes through Rounded, so
 * empty stays empty and near-zero shows as 0. WriteDueDetailWorkbook lays out the rows that
 * BuildDueDetail returns, using the side's texts from DueTextsOf.
 */
#include "core/money/DueSummary.h"

#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "platform/XlsxWriter.h"

namespace {

// The strings fill DueReportTexts field by field in declaration order, so their order must match
// the struct.
const DueReportTexts ReceivableTexts{"应收款统计(按客户)", "应收款统计详细", "应收款统计", "客户名称", "应收", "实收",
                                     "去折扣", "客户往来明细帐", "客户名称:", "应收款", "已收款"};
const DueReportTexts PayableTexts{"应付款统计(按供应商)", "应付款统计详细", "应付款统计", "供应商名称", "应付", "实付",
                                  "去零头", "供应商往来明细帐", "供应商名称:", "应付款", "已付款"};

// Appends the HappenDate bounds with positional values.
void AppendPeriod(QString& sql, QVariantList& values, const QDate& from, const QDate& to) {
  PeriodFilter(QStringLiteral("A.HappenDate"), from, to).AppendPositional(sql, values);
}

QVariant Rounded(const QVariant& value) {
  // An empty amount stays empty, so it shows as blank rather than as 0.
  if (value.isNull()) return value;
  const double v = RoundCurrency(value.toDouble());
  // A value that rounds to nothing becomes exactly 0, so no -0 appears.
  return IsZeroAmount(v) ? 0.0 : v;
}

}  // namespace

const DueReportTexts& DueTextsOf(DueSide side) { return side == DueSide::Receivable ? ReceivableTexts : PayableTexts; }

void ZeroEmptyOddments(DueSide side) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE %1 SET Oddment = 0 WHERE Oddment IS NULL").arg(QString::fromUtf8(DueSpec(side).table)));
  guard.CommitOrThrow();
}

QVector<TDueSummaryRow> BuildDueSummary(DueSide side, const DueSummaryFilter& filter) {
  const DueSideSpec& s = DueSpec(side);
  // Grouped by the items' own partner id: a missing partner is its own row, never merged with others.
  QString sql = QStringLiteral(
                    "SELECT A.%1, MAX(B.CustomerName), ROUND(SUM(A.%2), 4), "
                    "ROUND(SUM(A.%2 - A.Balance - IFNULL(A.Oddment, 0)), 4), ROUND(SUM(IFNULL(A.Oddment, 0)), 4), "
                    "ROUND(SUM(A.Balance), 4) FROM %3 A LEFT JOIN CustomerInfo B ON A.%1 = B.CustomerID WHERE 1 = 1")
                    .arg(QString::fromUtf8(s.partnerColumn), QString::fromUtf8(s.shouldColumn), QString::fromUtf8(s.table));
  QVariantList values;
  const QString name = filter.partnerName.trimmed();
  // The name is trimmed first; with a name filter set, items whose partner row is missing never
  // match, since a NULL name fails LIKE.
  if (!name.isEmpty()) {
    sql += QStringLiteral(" AND B.CustomerName LIKE ?") + QString::fromUtf8(LikeEscape);
    values << LikeContainsPattern(name);
  }
  AppendPeriod(sql, values, filter.from, filter.to);
  // HAVING drops partners whose rounded outstanding sum is 0, that is, those fully settled.
  sql += QStringLiteral(" GROUP BY A.%1 HAVING ROUND(SUM(A.Balance), 4) <> 0 ORDER BY A.%1").arg(QString::fromUtf8(s.partnerColumn));
  QSqlQuery q = ExecSql(sql, values);
  QVector<TDueSummaryRow> rows;
  while (q.next())
    rows.append({q.value(0), q.value(1).toString(), Rounded(q.value(2)), Rounded(q.value(3)), Rounded(q.value(4)),
                 Rounded(q.value(5))});
  return rows;
}

QVector<TDueDetailRow> BuildDueDetail(DueSide side, const QVariant& partnerId, const QDate& from, const QDate& to) {
  const DueSideSpec& s = DueSpec(side);
  // IS: an empty id finds the items without a partner (and uses the index like =).
  QString sql = QStringLiteral(
                    "SELECT A.%1, A.%2, A.HappenDate, A.%3, A.%3 - A.Balance - IFNULL(A.Oddment, 0), "
                    "IFNULL(A.Oddment, 0), A.Balance FROM %4 A WHERE A.%1 IS ?")
                    .arg(QString::fromUtf8(s.partnerColumn), QString::fromUtf8(s.keyColumn), QString::fromUtf8(s.shouldColumn), QString::fromUtf8(s.table));
  // A null id of any type is bound as an untyped null, so IS matches the items without a partner.
  QVariantList values{partnerId.isNull() ? QVariant() : partnerId};
  AppendPeriod(sql, values, from, to);
  // Ordered by the item key, the order the items were entered.
  sql += QStringLiteral(" ORDER BY A.%1").arg(QString::fromUtf8(s.keyColumn));
  QSqlQuery q = ExecSql(sql, values);
  QVector<TDueDetailRow> rows;
  while (q.next())
    rows.append({q.value(0), q.value(1).toInt(), DbToDate(q.value(2)), Rounded(q.value(3)), Rounded(q.value(4)),
                 Rounded(q.value(5)), Rounded(q.value(6))});
  return rows;
}

DueWorkbookResult WriteDueDetailWorkbook(DueSide side, const DueWorkbookHeader& header,
                                         const QVector<TDueDetailRow>& rows, const QString& fileName,
                                         const std::function<void(int)>& step) {
  const DueReportTexts& t = DueTextsOf(side);
  DueWorkbookResult result;
  XlsxWriter book;
  // When the file cannot be opened, started stays false and the error comes from the writer.
  if (!book.Open(fileName)) {
    result.error = book.Error();
    return result;
  }
  result.started = true;
  XlsxCellStyle plain;
  plain.fontName = QStringLiteral("宋体");
  plain.fontSize = 10;
  // Every style is copied from plain, so all cells share the same font and size and differ only in
  // alignment or number format.
  XlsxCellStyle centred = plain;
  centred.align = XlsxCellStyle::Align::Center;
  XlsxCellStyle left = plain;
  left.align = XlsxCellStyle::Align::Left;
  XlsxCellStyle money = plain;
  money.numberFormat = GetExcelNumberFormat(2);
  // Six widths for the six columns: index, date, should, oddment, paid, balance.
  const double widths[] = {6, 12.63, 13, 35, 12.63, 12.63};
  for (int c = 0; c < 6; ++c) book.SetColumnWidth(c, widths[c], plain);

  // Arguments are row, first column, row, last column: the company and the title each span all six
  // columns, and row 2 is split into partner (columns 0-2) and period (3-5).
  book.MergeRange(0, 0, 0, 5, header.company, centred);
  book.MergeRange(1, 0, 1, 5, QString::fromUtf8(t.workbookTitle), centred);
  book.MergeRange(2, 0, 2, 2, QString::fromUtf8(t.workbookPartner) + header.partnerName, left);
  book.MergeRange(2, 3, 2, 5, QStringLiteral("日期范围:") + header.fromText + QStringLiteral("--") + header.toText, left);
  const QString captions[] = {QStringLiteral("序号"), QStringLiteral("业务日期"), QString::fromUtf8(t.workbookShould),
                              QStringLiteral("去零头"), QString::fromUtf8(t.workbookReal), QStringLiteral("期末结余")};
  for (int c = 0; c < 6; ++c) book.WriteText(3, c, captions[c], centred);

  // An empty amount still gets a blank cell in the money style, so the column's formatting stays
  // even.
  auto number = [&](int row, int column, const QVariant& value) {
    if (value.isNull())
      book.WriteBlank(row, column, money);
    else
      book.WriteNumber(row, column, value.toDouble(), money);
  };
  for (int i = 0; i < rows.size(); ++i) {
    const TDueDetailRow& r = rows[i];
    // Items start at zero-based row 4, right below the captions in row 3.
    const int row = 4 + i;
    book.WriteNumber(row, 0, i + 1, plain);
    book.WriteText(row, 1, r.HappenDate.isValid() ? r.HappenDate.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                   plain);
    number(row, 2, r.Should);
    number(row, 3, r.Oddment);
    number(row, 4, r.Real);
    number(row, 5, r.Balance);
    // step receives how many items have been written so far, from 1 up to rows.size().
    if (step) step(i + 1);
  }
  // A failure on close sets the error, while started stays true.
  if (!book.Close()) result.error = book.Error();
  return result;
}
