#pragma once
// A production formula expanded into stock-out lines: the materials of valid goods, each amount
// times the number of sets, at the goods' sale price, with the material's remark and print switch.
// Each line goes out of the room with the smallest id among those where the material has lots with
// a received amount; a material without any gets no room: the bill's save check refuses it, so
// that nothing is posted into a room that does not exist, and the line dialog offers the rooms to
// choose from. The product itself is not a line; the lines carry no cost.

#include <QString>
#include <QVector>

#include "core/bills/OpenBill.h"

QVector<TBillLine> FormulaBillLines(int formulaId, int sets);
// The statement FormulaBillLines runs (formula id bound), for the benchmark.
QString FormulaBillLinesSql();

// The lines handed to the open bill: appended by it (in "Edit" mode in one transaction). False when
// the formula has no line to add.
bool AppendFormulaLines(TOpenBill& bill, int formulaId, int sets);
