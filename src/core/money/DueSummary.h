#pragma once
// The receivable and payable summaries by partner and one partner's items, one implementation for
// both sides (the descriptor of ReceivablePayable.h), with the texts that differ between them and
// the detail's own formatted workbook.
//
// The paid part of an item is Should - Balance - Oddment, an empty Oddment read as 0. The summary
// lists one row per partner id of the items (a missing or empty partner its own row, without a
// name) whose outstanding sum, rounded to four decimals, is not 0.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

#include "core/money/ReceivablePayable.h"

// What the windows, the export, the print and the workbook of a side show.
struct DueReportTexts {
  const char* summaryCaption;   // "应收款统计(按客户)"
  const char* detailCaption;    // "应收款统计详细"
  const char* printTitle;       // "应收款统计"
  const char* partnerCaption;   // "客户名称"
  const char* shouldCaption;    // "应收"
  const char* realCaption;      // "实收"
  const char* summaryOddment;   // "去折扣" / "去零头"
  const char* workbookTitle;    // "客户往来明细帐"
  const char* workbookPartner;  // "客户名称:"
  const char* workbookShould;   // "应收款"
  const char* workbookReal;     // "已收款"
};
const DueReportTexts& DueTextsOf(DueSide side);

// Opening a summary: every empty Oddment of the side becomes 0 (one statement).
void ZeroEmptyOddments(DueSide side);

struct DueSummaryFilter {
  QString partnerName;  // contained in the partner's name, found as typed; empty: any
  QDate from;           // HappenDate bounds; empty sets none
  QDate to;
};
struct TDueSummaryRow {
  QVariant CustomerID;  // the items' partner id; may be empty
  QString CustomerName; // empty for a partner that no longer exists
  QVariant Should;
  QVariant Real;
  QVariant Oddment;
  QVariant Balance;
};
// One row per partner id with an outstanding sum, by partner id.
QVector<TDueSummaryRow> BuildDueSummary(DueSide side, const DueSummaryFilter& filter);

struct TDueDetailRow {
  QVariant CustomerID;
  int DueID = 0;  // ReceivableID / PayableID
  QDate HappenDate;
  QVariant Should;
  QVariant Real;
  QVariant Oddment;
  QVariant Balance;
};
// Every item of the partner id (an empty id: the items without one) in the period, settled ones
// included, in the order they were entered.
QVector<TDueDetailRow> BuildDueDetail(DueSide side, const QVariant& partnerId, const QDate& from, const QDate& to);

// ---- The detail's workbook ----
struct DueWorkbookHeader {
  QString company;      // CompanyShortName
  QString partnerName;
  QString fromText;     // the period boxes' texts; empty for an empty box
  QString toText;
};
struct DueWorkbookResult {
  bool started = false;  // false: the workbook could not be begun
  QString error;         // empty on success
};
// Writes the items to an .xlsx file: rows 1-3 the merged heading, row 4 the captions, the items
// from row 5 (numbers with "#,##0.00;-#,##0.00", the date as text), all in 宋体 10. step(n) is
// called after each item. On failure no file is left and an older one stays as it was.
DueWorkbookResult WriteDueDetailWorkbook(DueSide side, const DueWorkbookHeader& header,
                                         const QVector<TDueDetailRow>& rows, const QString& fileName,
                                         const std::function<void(int)>& step = {});
