#pragma once
// Display formats of report texts.
//
// Numbers: up to three sections "positive;negative;zero". In a section "0" is a digit always shown,
// "#" a digit shown when needed, the first "." the decimal point, a "," anywhere turns on thousands
// separators; other characters (or text in quotes) before the first and after the last digit
// placeholder are printed as they stand. A negative value in its own section is printed without
// its sign (the section writes it, as in ",0.00;-,0.00"); with one section it gets "-" in front.
// A value that rounds to zero takes the zero section when there is one, and never prints as "-0".
// Rounding is half away from zero on the decimal text of the value, so 2.675 prints as 2.68.
//
// Dates and times: Qt's date format ("yyyy-MM-dd", "yyyy'年'M'月'd'日'", "HH:mm:ss").

#include <QDateTime>
#include <QString>
#include <QVariant>

// The text of a value: null as empty text; a number (or a text that reads as one) through a
// number format; a date, a date-time, or a stored date text through a date format; anything else
// as its text. Without a format a number shows as its shortest text, a date as "yyyy-MM-dd" and a
// date-time as "yyyy-MM-dd HH:mm:ss" (just the date at midnight).
QString FormatReportValue(const QVariant& value, const QString& format);

// A number through a number format (empty: its shortest text).
QString FormatReportNumber(double value, const QString& format);

// Whether the format is a number format (no date or time letters outside quotes).
bool IsNumberFormat(const QString& format);

// A stored value that reads as a date or date-time ('yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss', or a
// date type); invalid otherwise.
QDateTime ReportValueAsDateTime(const QVariant& value, bool* hasTime = nullptr);

// A number value, or a text that reads wholly as one.
bool ReportValueAsNumber(const QVariant& value, double* number);
