#pragma once
// Texts of the date box: "yyyy-MM-dd" behind an input mask whose empty text reads "    -  -  "
// (trimmed "-  -", what IsEmptyDateText takes as empty).

#include <QDate>
#include <QString>

// The input mask of the date box: four, two and two digits, blanks where nothing was typed.
inline constexpr const char* DateBoxInputMask = "9999-99-99; ";

enum class TDateTextState { Empty, Valid, Invalid };

// Empty: nothing but blanks and separators ("-  -", "/  /", "--", ""). Valid: a real date as
// yyyy-MM-dd. Invalid: anything else (a half-typed or impossible date).
TDateTextState DateBoxTextState(const QString& text);
// The date of a valid text; a null date otherwise.
QDate ParseDateBoxText(const QString& text);
