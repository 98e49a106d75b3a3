#pragma once
// Helpers of the report engine tests: a list fixture and the text of PDF pages read back with
// pdftotext (poppler-utils).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/report/ListReport.h"
#include "platform/report/ReportPipeline.h"

// The text of one page (1-based) of a PDF file, kept in its layout; empty when it cannot be read.
inline QString PdfPageText(const QString& fileName, int page) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                 QString::number(page), fileName, QStringLiteral("-")});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Number of pages of a PDF file (pdfinfo), -1 when it cannot be read.
inline int PdfPageCount(const QString& fileName) {
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {fileName});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return -1;
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// Rows of goods: RecID 1..n, GoodCode "G001".., GoodsName, Amount = i * 1.5, TotalPrice = i * 10.25.
inline std::shared_ptr<MemoryPipeline> GoodsRows(int count, const QString& name = QStringLiteral("List")) {
  auto rows = std::make_shared<MemoryPipeline>(
      name, QStringList{"RecID", "GoodCode", "GoodsName", "Amount", "TotalPrice"});
  for (int i = 1; i <= count; ++i)
    rows->AppendRow({i, QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i),
                     i * 1.5, i * 10.25});
  return rows;
}

inline ListReportSpec GoodsListSpec() {
  ListReportSpec spec;
  spec.title = QStringLiteral("库存清单");
  spec.subTitle = QStringLiteral("2024-01-01至2024-01-31");
  spec.columns = {
      {"RecID", QStringLiteral("序号"), 10, ReportHAlign::Center, QString(), false},
      {"GoodCode", QStringLiteral("商品编码"), 20, ReportHAlign::Left, QString(), false},
      {"GoodsName", QStringLiteral("商品名称"), 40, ReportHAlign::Left, QString(), false},
      {"Amount", QStringLiteral("数量"), 20, ReportHAlign::Right, QStringLiteral(",0.00;-,0.00"), true},
      {"TotalPrice", QStringLiteral("金额"), 25, ReportHAlign::Right, QStringLiteral(",0.00;-,0.00"), true},
  };
  return spec;
}
