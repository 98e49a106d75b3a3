/*
 * Modal chart window for one month's totals per category of one kind, shown as a table of name,
 * money and percent and as a pie or bars. The constructor builds year and month spin boxes and a
 * kind combo as the filter. FirstShow sets them to the current month and runs Stat. Stat builds
 * the rows with BuildBalanceTypeStat, shows them on the table page, draws the chart from the table
 * model and returns to the first page. DrawChart turns zoom off for the pie and on for the bars.
 */
#include "gui/money/BalanceTypeStat.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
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

// A kind of 2 preselects 支出, and any other value preselects 收入.
void ShowBalanceTypeStat(int kind) {
  TFm_BalanceTypeStat window(kind, QApplication::activeWindow());
  window.exec();
}

TFm_BalanceTypeStat::TFm_BalanceTypeStat(int kind, QWidget* parent)
    : TChartWindow(QStringLiteral("Fm_BalanceTypeStat"), QStringLiteral("分类汇总"), BalanceTypeStatColumns(),
                   {QStringLiteral("放大(&I)"), QStringLiteral("缩小(&O)"), QStringLiteral("恢复(&R)"),
                    QStringLiteral("设置(&B)"), QStringLiteral("保存(&S)"), QStringLiteral("打印(&P)"),
                    QStringLiteral("关闭(&C)")},
                   {QStringLiteral("饼图"), QStringLiteral("方柱图")}, parent) {
  TChartTable* table = TablePage();
  // The search button is renamed to "统计(&S)", which runs Stat.
  table->SearchButton()->setText(QStringLiteral("统计(&S)"));
  seYear_ = new QSpinBox(table);
  seYear_->setObjectName(QStringLiteral("seYear"));
  // The spin box ranges bound what Stat can ask for: years 2000 to 2050, months 1 to 12.
  seYear_->setRange(2000, 2050);
  seMonth_ = new QSpinBox(table);
  seMonth_->setObjectName(QStringLiteral("seMonth"));
  seMonth_->setRange(1, 12);
  cbKind_ = new QComboBox(table);
  cbKind_->setObjectName(QStringLiteral("cbType"));
  cbKind_->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
  cbKind_->setCurrentIndex(kind == 2 ? 1 : 0);
  // "统计时期 2024 年 04 月  类型 支出".
  table->AddFilter(QStringLiteral("统计时期"), seYear_);
  table->AddFilter(QStringLiteral("年"), seMonth_);
  table->AddFilter(QString(), new QLabel(QStringLiteral("月"), table));
  table->AddFilter(QStringLiteral("类型"), cbKind_);
  resize(760, 520);
}

// Today's year and month are set when the window is first shown rather than in the constructor,
// and then the statistics run once.
void TFm_BalanceTypeStat::FirstShow() {
  const QDate today = Clock::Today();
  seYear_->setValue(today.year());
  seMonth_->setValue(today.month());
  Pages()->setCurrentIndex(0);
  Stat();
}

void TFm_BalanceTypeStat::Stat() {
  // The combo index maps to the kind code: 0 gives 1 (income) and 1 gives 2 (expense).
  const int kind = cbKind_->currentIndex() + 1;
  Tools()->SetTitle(BalanceTypeStatTitle(kind));
  ReportTable table;
  // DrawChart reads "TypeName" and "Money" by name, so these field names must stay in step with
  // it.
  table.fields = QStringList{QStringLiteral("TypeName"), QStringLiteral("Money"), QStringLiteral("Percent")};
  for (const TBalanceTypeStatRow& row : BuildBalanceTypeStat(seYear_->value(), seMonth_->value(), kind))
    table.records.append({row.TypeName, row.Money, row.Percent});
  TablePage()->Show(table);
  DrawChart();
  Pages()->setCurrentIndex(0);
}

void TFm_BalanceTypeStat::DrawChart() {
  const MemoryGridModel* records = Table();
  Chart()->ClearSeries();
  QChart* c = Chart()->chart();
  const QFont font = TKtChart::LabelFont();
  const int rows = records->rowCount();
  // The pie is the first kind, "饼图". Each slice's value is the row's Money, and its label is
  // visible.
  if (!BarsButton()->isChecked()) {
    auto* pie = new QPieSeries;
    for (int r = 0; r < rows; ++r) {
      QPieSlice* slice = pie->append(records->Value(r, QStringLiteral("TypeName")).toString(),
                                     records->Value(r, QStringLiteral("Money")).toDouble());
      slice->setLabelVisible(true);
      slice->setLabelFont(font);
    }
    c->addSeries(pie);
    Tools()->SetZoomEnabled(false);
  } else {
    // One set per row with its value at its own place, so every bar has its own colour.
    auto* bars = new QStackedBarSeries;
    QStringList names;
    double top = 0;
    double bottom = 0;
    for (int r = 0; r < rows; ++r) {
      const QString name = records->Value(r, QStringLiteral("TypeName")).toString();
      const double money = records->Value(r, QStringLiteral("Money")).toDouble();
      names << name;
      top = qMax(top, money);
      bottom = qMin(bottom, money);
      auto* set = new QBarSet(name);
      // Example with three rows: the set of row 1 is [0, money, 0]. Stacked, each category column
      // shows exactly one non-zero segment in that set's colour.
      for (int i = 0; i < rows; ++i) set->append(i == r ? money : 0.0);
      bars->append(set);
    }
    c->addSeries(bars);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(names);
    axisX->setLabelsFont(font);
    auto* axisY = new QValueAxis;
    axisY->setLabelsFont(font);
    // The same range rule as the monthly trend: zero is always included, there is 10% headroom,
    // and 0..1 is used when every value is zero.
    axisY->setRange(bottom, top > bottom ? top * 1.1 : 1);
    axisY->applyNiceNumbers();
    c->addAxis(axisX, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
    Tools()->SetZoomEnabled(true);
  }
  c->legend()->setFont(font);
}
