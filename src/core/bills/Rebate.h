#pragma once
// The one effective discount of a stock-out bill, in per cent, used by its prints and by the sales
// reports. The stored Rebate counts as it stands (90.25 stays 90.25, so line prices at the rate
// add up to the amount due). An empty or zero Rebate is no discount (100) when something is due,
// and a full discount (0) when nothing is: posting stores 0 for a bill given away whole.

#include <QString>
#include <QVariant>

double EffectiveRebate(const QVariant& rebate, const QVariant& shouldReceive);

// The same rule as an SQL expression over two columns named by the code ("A.Rebate",
// "A.ShouldReceive"); VarloError for anything but a plain column name.
QString EffectiveRebateSql(const QString& rebateColumn, const QString& shouldReceiveColumn);
