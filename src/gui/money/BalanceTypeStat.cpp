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

void ShowBalanceTypeStat(int kind) {
  TFm_BalanceTypeStat window(kind, QApplication::activeWindow());
  window.exec();
}

TFm_BalanceTypeStat::TFm_BalanceTypeStat(int kind, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BalanceTypeStat"));
  setWindowTitle(QStringLiteral("分类汇总"));
  pages_ = new QTabWidget(this);

  table_ = new TChartTable(QStringLiteral("Fm_BalanceTypeStatTable"), windowTitle(), BalanceTypeStatColumns(),
                           [this] { Stat(); }, pages_);
  table_->SearchButton()->setText(QStringLiteral("统计(&S)"));
  seYear_ = new QSpinBox(table_);
  seYear_->setObjectName(QStringLiteral("seYear"));
  seYear_->setRange(2000, 2050);
  seMonth_ = new QSpinBox(table_);
  seMonth_->setObjectName(QStringLiteral("seMonth"));
  seMonth_->setRange(1, 12);
  cbKind_ = new QComboBox(table_);
  cbKind_->setObjectName(QStringLiteral("cbType"));
  cbKind_->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
  cbKind_->setCurrentIndex(kind == 2 ? 1 : 0);
  // "统计时期 2024 年 04 月  类型 支出".
  table_->AddFilter(QStringLiteral("统计时期"), seYear_);
  table_->AddFilter(QStringLiteral("年"), seMonth_);
  table_->AddFilter(QString(), new QLabel(QStringLiteral("月"), table_));
  table_->AddFilter(QStringLiteral("类型"), cbKind_);
  pages_->addTab(table_, QStringLiteral("统计表"));

  chart_ = new TKtChart(pages_);
  tools_ = new TChartTools(pages_, chart_,
                           {QStringLiteral("放大(&I)"), QStringLiteral("缩小(&O)"), QStringLiteral("恢复(&R)"),
                            QStringLiteral("设置(&B)"), QStringLiteral("保存(&S)"), QStringLiteral("打印(&P)"),
                            QStringLiteral("关闭(&C)")},
                           [this] { reject(); });
  std::tie(rbPie_, rbBars_) =
      tools_->AddKindChoice(QStringLiteral("饼图"), QStringLiteral("方柱图"), [this] { DrawChart(); });
  tools_->AddChartPage(pages_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  resize(760, 520);
}

DataGrid* TFm_BalanceTypeStat::Grid() const { return table_->Grid(); }

MemoryGridModel* TFm_BalanceTypeStat::Table() const { return table_->Records(); }

void TFm_BalanceTypeStat::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  const QDate today = Clock::Today();
  seYear_->setValue(today.year());
  seMonth_->setValue(today.month());
  pages_->setCurrentIndex(0);
  RunGuarded([this] { Stat(); });
}

void TFm_BalanceTypeStat::Stat() {
  const int kind = cbKind_->currentIndex() + 1;
  tools_->SetTitle(BalanceTypeStatTitle(kind));
  ReportTable table;
  table.fields = QStringList{QStringLiteral("TypeName"), QStringLiteral("Money"), QStringLiteral("Percent")};
  for (const TBalanceTypeStatRow& row : BuildBalanceTypeStat(seYear_->value(), seMonth_->value(), kind))
    table.records.append({row.TypeName, row.Money, row.Percent});
  table_->Show(table);
  DrawChart();
  pages_->setCurrentIndex(0);
}

void TFm_BalanceTypeStat::DrawChart() {
  const MemoryGridModel* records = Table();
  chart_->ClearSeries();
  QChart* c = chart_->chart();
  const QFont font = TKtChart::LabelFont();
  const int rows = records->rowCount();
  if (!rbBars_->isChecked()) {
    auto* pie = new QPieSeries;
    for (int r = 0; r < rows; ++r) {
      QPieSlice* slice = pie->append(records->Value(r, QStringLiteral("TypeName")).toString(),
                                     records->Value(r, QStringLiteral("Money")).toDouble());
      slice->setLabelVisible(true);
      slice->setLabelFont(font);
    }
    c->addSeries(pie);
    tools_->SetZoomEnabled(false);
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
      for (int i = 0; i < rows; ++i) set->append(i == r ? money : 0.0);
      bars->append(set);
    }
    c->addSeries(bars);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(names);
    axisX->setLabelsFont(font);
    auto* axisY = new QValueAxis;
    axisY->setLabelsFont(font);
    axisY->setRange(bottom, top > bottom ? top * 1.1 : 1);
    axisY->applyNiceNumbers();
    c->addAxis(axisX, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
    tools_->SetZoomEnabled(true);
  }
  c->legend()->setFont(font);
}

void TFm_BalanceTypeStat::Export() { table_->ExportReport(); }
