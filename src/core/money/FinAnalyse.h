#pragma once
// The financial analysis: the goods value (quantity x unit price, no discounts) of the posted
// stock-in and stock-out bills of a period per bill kind, stock-in kinds as money paid out and
// stock-out kinds as money taken in. One grouped statement per bill table; rows dated with a time
// count on their day, an empty bound sets none.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct TFinAnalyseRow {
  QString TypeName;
  QVariant Income;   // empty unless a stock-out kind had posted lines
  QVariant Payout;   // empty unless a stock-in kind had posted lines
  QVariant Balance;  // Income, or minus Payout; empty with them
};

// The fixed kind names of the window, in the order of the kind numbers (not the renamable ones).
const QStringList& FinAnalyseStockInNames();   // six stock-in kinds
const QStringList& FinAnalyseStockOutNames();  // five stock-out kinds

// Eleven rows: the six stock-in kinds, then the five stock-out kinds.
QVector<TFinAnalyseRow> BuildFinAnalyse(const QDate& from, const QDate& to);
