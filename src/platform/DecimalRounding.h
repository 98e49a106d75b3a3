#pragma once
// The one rounding rule for amounts and their texts: half away from zero, applied to the decimal
// text of the value (15 significant digits), not its binary image, so 2.675 rounds to 2.68 as it
// reads.

#include <QString>

// A non-negative magnitude rounded to the decimals, as plain digits with a point ("1234.50").
QString RoundedDecimalDigits(double magnitude, int decimals);
