#include <gtest/gtest.h>

#include <QDate>

#include "platform/report/ReportFormat.h"
#include "support/core/TestSupport.h"

TEST(ReportFormat, NumbersThroughFormats) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {1234567.891, ",0.00;-,0.00", "1,234,567.89"},
      {-1234567.891, ",0.00;-,0.00", "-1,234,567.89"},
      {2.675, ",0.00;-,0.00", "2.68"},          // the decimal text rounds, not the binary image
      {-0.001, ",0.00;-,0.00", "0.00"},         // never "-0.00"
      {1234.5, ",0;-,0", "1,235"},
      {0.5, ",0.000;-,0.000", "0.500"},
      {-3.2, "0.00;-0.00", "-3.20"},
      {-3.2, "0.00", "-3.20"},                  // one section: the sign is put in front
      {-3.2, "0.00;(0.00)", "(3.20)"},          // the negative section writes its own sign
      {0, "0.00;-0.00;\"无\"", "无"},           // the zero section
      {12.5, "#.##", "12.5"},
      {0.5, "#.##", ".5"},
      {1999.999, "#,##0.00", "2,000.00"},       // the carry reaches a new digit and a new group
      {3, "第 0 页", "第 3 页"},
      {42, "0元", "42元"},
      {12.5, "", "12.5"},
      {-0.0, "", "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatReportNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
        << c.value << " " << c.format;
}

TEST(ReportFormat, ValuesByKind) {
  struct Case {
    QVariant value;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {QVariant(), ",0.00", ""},
      {QVariant(QMetaType(QMetaType::Double)), ",0.00", ""},  // a null number prints nothing
      {QVariant(1234.5), ",0.00;-,0.00", "1,234.50"},
      {QVariant(7), "", "7"},
      {QVariant(QStringLiteral("12.5")), "0.00", "12.50"},    // a text holding a number
      {QVariant(QStringLiteral("G001")), "0.00", "G001"},     // a text that is no number stays as it is
      {QVariant(QStringLiteral("2024-03-05")), "", "2024-03-05"},
      {QVariant(QStringLiteral("2024-03-05")), "yyyy'年'M'月'd'日'", "2024年3月5日"},
      {QVariant(QStringLiteral("2024-03-05 14:30:00")), "HH:mm", "14:30"},
      {QVariant(QDate(2024, 3, 5)), "", "2024-03-05"},
      {QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 1))), "", "2024-03-05 09:05:01"},
      {QVariant(QStringLiteral("2024-03-05")), ",0.00", "2024-03-05"},  // a number format leaves dates alone
      {QVariant(QByteArray("\x89PNG")), "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatReportValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
        << c.value.toString().toStdString() << " " << c.format;
}
