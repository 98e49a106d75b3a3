/*
 * Shows a modal chart window with income, payout and balance per month over a chosen range of
 * months. The constructor fills four combo boxes with years and months and lays them out as the
 * range filter on the table page. Stat reads their data values, asks BuildBalanceTrend for the
 * rows, shows them on the table page and then calls DrawChart. DrawChart reads back from the table
 * model rather than from the built rows, so the chart plots what the table shows, as lines or as
 * grouped bars depending on the second radio button.
 */
#include "gui/money/BalanceAnalyse.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <tuple>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/BalanceStat.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/SummaryReports.h"
#include "gui/controls/ChartTools.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtChart.h"

// The window lives on the stack, so exec blocks until it is closed and the window is destroyed on
// return.
void ShowBalanceAnalyse() {
  TFm_BalanceAnalyse window(QApplication::activeWindow());
  window.exec();
}

TFm_BalanceAnalyse::TFm_BalanceAnalyse(QWidget* parent)
    : TChartWindow(QStringLiteral("Fm_BalanceAnalyse"), QStringLiteral("月收支走势分析"), BalanceTrendColumns(),
                   {QStringLiteral("放大"), QStringLiteral("缩小"), QStringLiteral("恢复"), QStringLiteral("设置"),
                    QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("退出")},
                   {QStringLiteral("方柱图"), QStringLiteral("折线图")}, parent) {
  // Page "统计表": the range of months.
  TChartTable* table = TablePage();
  cbYear1_ = new QComboBox(table);
  cbYear1_->setObjectName(QStringLiteral("cbYear1"));
  cbMonth1_ = new QComboBox(table);
  cbMonth1_->setObjectName(QStringLiteral("cbMonth1"));
  cbYear2_ = new QComboBox(table);
  cbYear2_->setObjectName(QStringLiteral("cbYear2"));
  cbMonth2_ = new QComboBox(table);
  cbMonth2_->setObjectName(QStringLiteral("cbMonth2"));
  const int thisYear = Clock::Today().year();
  // Years run from 2003 to the current year inclusive, and each item's data is the year as an int,
  // which Stat reads back.
  for (int y = 2003; y <= thisYear; ++y) {
    cbYear1_->addItem(QString::number(y), y);
    cbYear2_->addItem(QString::number(y), y);
  }
  for (int m = 1; m <= 12; ++m) {
    // Zero-padded two-digit text, e.g. 4 gives "04", while the item data stays the int 4.
    const QString text = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    cbMonth1_->addItem(text, m);
    cbMonth2_->addItem(text, m);
  }
  // The last year item is always the current year because the loop ends at thisYear, so the
  // default range is January of this year up to this month (April gives month index 3).
  cbYear1_->setCurrentIndex(cbYear1_->count() - 1);
  cbYear2_->setCurrentIndex(cbYear2_->count() - 1);
  cbMonth1_->setCurrentIndex(0);
  cbMonth2_->setCurrentIndex(Clock::Today().month() - 1);
  // The range reads "2024 年 01 月至 2024 年 04 月".
  table->AddFilter(QString(), cbYear1_);
  table->AddFilter(QStringLiteral("年"), cbMonth1_);
  table->AddFilter(QStringLiteral("月至"), cbYear2_);
  table->AddFilter(QStringLiteral("年"), cbMonth2_);
  table->AddFilter(QString(), new QLabel(QStringLiteral("月"), table));
  resize(860, 560);
}

void TFm_BalanceAnalyse::Stat() {
  // The values come from currentData, not the text. Nothing here checks that the start comes
  // before the end, so BuildBalanceTrend gets the range exactly as chosen.
  const int y1 = cbYear1_->currentData().toInt();
  const int m1 = cbMonth1_->currentData().toInt();
  const int y2 = cbYear2_->currentData().toInt();
  const int m2 = cbMonth2_->currentData().toInt();
  Tools()->SetTitle(BalanceTrendTitle(y1, m1, y2, m2));
  ReportTable table;
  // These field names are the ones DrawChart looks up ("Month", "Income", "Payout"), so renaming
  // one here breaks the chart.
  table.fields = QStringList{QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Title"),
                             QStringLiteral("Income"), QStringLiteral("Payout"), QStringLiteral("Balance")};
  for (const TBalanceTrendRow& row : BuildBalanceTrend(y1, m1, y2, m2))
    table.records.append({row.Year, row.Month, row.Title, row.Income, row.Payout, row.Balance});
  // The table must be shown before DrawChart, because DrawChart reads its values from the table
  // model.
  TablePage()->Show(table);
  DrawChart();
}

void TFm_BalanceAnalyse::DrawChart() {
  const MemoryGridModel* records = Table();
  // The previous series are cleared first, so each redraw starts from an empty chart instead of
  // adding to the old one.
  Chart()->ClearSeries();
  QChart* c = Chart()->chart();
  const QString income = QStringLiteral("Income");
  const QString payout = QStringLiteral("Payout");
  QStringList labels;
  // Labels show only the month number, e.g. a Month of 4 gives "4月".
  for (int r = 0; r < records->rowCount(); ++r) labels << QStringLiteral("%1月").arg(records->Value(r, QStringLiteral("Month")).toInt());
  auto* axisX = new QBarCategoryAxis;
  axisX->append(labels);
  auto* axisY = new QValueAxis;
  axisX->setLabelsFont(TKtChart::LabelFont());
  axisY->setLabelsFont(TKtChart::LabelFont());
  c->addAxis(axisX, Qt::AlignBottom);
  c->addAxis(axisY, Qt::AlignLeft);
  // top and bottom start at 0, so the value axis always includes zero. Only Income and Payout set
  // the range, because Balance is not plotted.
  double top = 0;
  double bottom = 0;
  for (int r = 0; r < records->rowCount(); ++r)
    for (const QString& f : {income, payout}) {
      top = qMax(top, records->Value(r, f).toDouble());
      bottom = qMin(bottom, records->Value(r, f).toDouble());
    }
  // Gives 10% headroom, e.g. a largest value of 5000 gives 0..5500 before applyNiceNumbers rounds
  // it. When every value is 0, top equals bottom and the range falls back to 0..1.
  axisY->setRange(bottom, top > bottom ? top * 1.1 : 1);
  axisY->applyNiceNumbers();
  // LinesButton is the second chart kind, "折线图". Otherwise grouped bars are drawn.
  if (LinesButton()->isChecked()) {
    for (const auto& [field, name, colour] :
         {std::tuple{income, "收入", QColor(Qt::red)}, std::tuple{payout, "支出", QColor(Qt::blue)}}) {
      auto* line = new QLineSeries;
      line->setName(QString::fromUtf8(name));
      line->setColor(colour);
      line->setPointsVisible(true);
      // The x value is the row index, which matches the category positions 0..n-1 of axisX.
      for (int r = 0; r < records->rowCount(); ++r) line->append(r, records->Value(r, field).toDouble());
      c->addSeries(line);
      line->attachAxis(axisX);
      line->attachAxis(axisY);
    }
  } else {
    // One series holds both sets, so each month shows an income bar and a payout bar side by side.
    auto* bars = new QBarSeries;
    for (const auto& [field, name, colour] :
         {std::tuple{income, "收入", QColor(Qt::red)}, std::tuple{payout, "支出", QColor(Qt::blue)}}) {
      auto* set = new QBarSet(QString::fromUtf8(name));
      set->setColor(colour);
      for (int r = 0; r < records->rowCount(); ++r) set->append(records->Value(r, field).toDouble());
      bars->append(set);
    }
    c->addSeries(bars);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
  }
  c->legend()->setFont(TKtChart::LabelFont());
}
