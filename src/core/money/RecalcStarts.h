#pragma once
// The earliest moments from which the running balances must be recomputed after a write: the
// total and each account touched. Noted while writing, run once inside the same transaction.

#include <QDateTime>
#include <QVariant>
#include <map>

#include "core/money/Ledger.h"

class RecalcStarts {
 public:
  void Note(const QDateTime& date, const QVariant& accountId) {
    if (!date.isValid()) return;  // an undated row is in no running balance
    if (!total_.isValid() || date < total_) total_ = date;
    if (accountId.isNull() || accountId.toLongLong() <= 0) return;
    QDateTime& from = accounts_[accountId.toLongLong()];
    if (!from.isValid() || date < from) from = date;
  }
  void Note(const QDate& date, const QVariant& accountId) { Note(date.isValid() ? date.startOfDay() : QDateTime(), accountId); }
  void Run(TLedger& ledger) const {
    if (total_.isValid()) ledger.RecalcTotalBalance(total_);
    for (const auto& [accountId, from] : accounts_) ledger.RecalcAccountBalance(accountId, from);
  }

 private:
  QDateTime total_;
  std::map<qint64, QDateTime> accounts_;
};
