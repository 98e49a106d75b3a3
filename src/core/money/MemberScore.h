#pragma once
// Member scores: the totals of a member computed from the score ledger ScoreHistory.

#include <QString>

#include "core/base/Storage.h"

// Recomputes IncomeScore (sum of the positive rows), PayoutScore (minus the sum of the negative
// rows) and ScoreSum (their difference) of the member of one customer from every ScoreHistory row
// of that customer. The key is given as text; empty text does nothing, and a customer who is no
// member changes nothing. InitScore is not touched. Raises DbError on a database failure.
void RecalcMemberScore(const QString& customerId,
                       const QString& connection = QString::fromLatin1(MainConnectionName));
