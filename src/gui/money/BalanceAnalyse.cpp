#include "gui/money/BalanceAnalyse.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <tuple>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/BalanceStat.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/reports/ChartTools.h"
#include "gui/reports/KtChart.h"

void ShowBalanceAnalyse() {
  TFm_BalanceAnalyse window(QApplication::activeWindow());
  window.exec();
}

TFm_BalanceAnalyse::TFm_BalanceAnalyse(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BalanceAnalyse"));
  setWindowTitle(QStringLiteral("月收支走势分析"));
  pages_ = new QTabWidget(this);

  // Page "统计表": the range, the commands and the grid.
  auto* tablePage = new QWidget(pages_);
  list_ = new ListWindow(tablePage, QStringLiteral("RecId"));
  cbYear1_ = new QComboBox(tablePage);
  cbYear1_->setObjectName(QStringLiteral("cbYear1"));
  cbMonth1_ = new QComboBox(tablePage);
  cbMonth1_->setObjectName(QStringLiteral("cbMonth1"));
  cbYear2_ = new QComboBox(tablePage);
  cbYear2_->setObjectName(QStringLiteral("cbYear2"));
  cbMonth2_ = new QComboBox(tablePage);
  cbMonth2_->setObjectName(QStringLiteral("cbMonth2"));
  const int thisYear = Clock::Today().year();
  for (int y = 2003; y <= thisYear; ++y) {
    cbYear1_->addItem(QString::number(y), y);
    cbYear2_->addItem(QString::number(y), y);
  }
  for (int m = 1; m <= 12; ++m) {
    const QString text = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    cbMonth1_->addItem(text, m);
    cbMonth2_->addItem(text, m);
  }
  cbYear1_->setCurrentIndex(cbYear1_->count() - 1);
  cbYear2_->setCurrentIndex(cbYear2_->count() - 1);
  cbMonth1_->setCurrentIndex(0);
  cbMonth2_->setCurrentIndex(Clock::Today().month() - 1);
  auto* btnStat = new QPushButton(QStringLiteral("统计"), tablePage);
  btnStat->setObjectName(QStringLiteral("btnStat"));
  auto* btnExport = new QPushButton(QStringLiteral("导出(&E)"), tablePage);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  auto* btnClose = new QPushButton(QStringLiteral("关闭(&C)"), tablePage);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnStat, &QPushButton::clicked, this, [this] { RunGuarded([this] { Stat(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { RunGuarded([this] { Export(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* range = new QHBoxLayout;
  range->addWidget(cbYear1_);
  range->addWidget(new QLabel(QStringLiteral("年"), tablePage));
  range->addWidget(cbMonth1_);
  range->addWidget(new QLabel(QStringLiteral("月至"), tablePage));
  range->addWidget(cbYear2_);
  range->addWidget(new QLabel(QStringLiteral("年"), tablePage));
  range->addWidget(cbMonth2_);
  range->addWidget(new QLabel(QStringLiteral("月"), tablePage));
  range->addSpacing(12);
  range->addWidget(btnStat);
  range->addWidget(btnExport);
  range->addWidget(btnClose);
  range->addStretch(1);

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 45, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Year"), QStringLiteral("年份"), 60, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Month"), QStringLiteral("月份"), 60, GridColumnKind::Number);
  for (const auto& [field, caption] :
       {std::pair{"Income", "收入"}, std::pair{"Payout", "支出"}, std::pair{"Balance", "差额"}})
    grid->AddColumn(QLatin1String(field), QString::fromUtf8(caption), 110, GridColumnKind::Number)
        .SetDisplayFormat(QStringLiteral(",0.00;-,0.00"))
        .SetSummary(GridSummaryKind::Sum);
  grid->SetFooterVisible(true);
  table_ = list_->UseMemoryRecords({QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Title"),
                                    QStringLiteral("Income"), QStringLiteral("Payout"), QStringLiteral("Balance")},
                                   QStringLiteral("RecId"));
  auto* tableLayout = new QVBoxLayout(tablePage);
  tableLayout->addLayout(range);
  tableLayout->addWidget(grid, 1);
  pages_->addTab(tablePage, QStringLiteral("统计表"));

  // Page "统计图": the chart, its tools and the chart kind.
  chart_ = new TKtChart(pages_);
  tools_ = new TChartTools(pages_, chart_,
                           {QStringLiteral("放大"), QStringLiteral("缩小"), QStringLiteral("恢复"), QStringLiteral("设置"),
                            QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("退出")},
                           [this] { reject(); });
  std::tie(rbBars_, rbLines_) =
      tools_->AddKindChoice(QStringLiteral("方柱图"), QStringLiteral("折线图"), [this] { DrawChart(); });
  tools_->AddChartPage(pages_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  resize(860, 560);
}

DataGrid* TFm_BalanceAnalyse::Grid() const { return list_->Grid(); }

void TFm_BalanceAnalyse::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  RunGuarded([this] { Stat(); });
  pages_->setCurrentIndex(0);
}

void TFm_BalanceAnalyse::Stat() {
  const int y1 = cbYear1_->currentData().toInt();
  const int m1 = cbMonth1_->currentData().toInt();
  const int y2 = cbYear2_->currentData().toInt();
  const int m2 = cbMonth2_->currentData().toInt();
  tools_->SetTitle(BalanceTrendTitle(y1, m1, y2, m2));
  table_->Clear();
  QList<QVariantList> records;
  for (const TBalanceTrendRow& row : BuildBalanceTrend(y1, m1, y2, m2))
    records.append({row.Year, row.Month, row.Title, row.Income, row.Payout, row.Balance});
  table_->SetRecords(records);
  DrawChart();
}

void TFm_BalanceAnalyse::DrawChart() {
  chart_->ClearSeries();
  QChart* c = chart_->chart();
  const QString income = QStringLiteral("Income");
  const QString payout = QStringLiteral("Payout");
  QStringList labels;
  for (int r = 0; r < table_->rowCount(); ++r) labels << QStringLiteral("%1月").arg(table_->Value(r, QStringLiteral("Month")).toInt());
  auto* axisX = new QBarCategoryAxis;
  axisX->append(labels);
  auto* axisY = new QValueAxis;
  axisX->setLabelsFont(TKtChart::LabelFont());
  axisY->setLabelsFont(TKtChart::LabelFont());
  c->addAxis(axisX, Qt::AlignBottom);
  c->addAxis(axisY, Qt::AlignLeft);
  double top = 0;
  double bottom = 0;
  for (int r = 0; r < table_->rowCount(); ++r)
    for (const QString& f : {income, payout}) {
      top = qMax(top, table_->Value(r, f).toDouble());
      bottom = qMin(bottom, table_->Value(r, f).toDouble());
    }
  axisY->setRange(bottom, top > bottom ? top * 1.1 : 1);
  axisY->applyNiceNumbers();
  if (rbLines_->isChecked()) {
    for (const auto& [field, name, colour] :
         {std::tuple{income, "收入", QColor(Qt::red)}, std::tuple{payout, "支出", QColor(Qt::blue)}}) {
      auto* line = new QLineSeries;
      line->setName(QString::fromUtf8(name));
      line->setColor(colour);
      line->setPointsVisible(true);
      for (int r = 0; r < table_->rowCount(); ++r) line->append(r, table_->Value(r, field).toDouble());
      c->addSeries(line);
      line->attachAxis(axisX);
      line->attachAxis(axisY);
    }
  } else {
    auto* bars = new QBarSeries;
    for (const auto& [field, name, colour] :
         {std::tuple{income, "收入", QColor(Qt::red)}, std::tuple{payout, "支出", QColor(Qt::blue)}}) {
      auto* set = new QBarSet(QString::fromUtf8(name));
      set->setColor(colour);
      for (int r = 0; r < table_->rowCount(); ++r) set->append(table_->Value(r, field).toDouble());
      bars->append(set);
    }
    c->addSeries(bars);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
  }
  c->legend()->setFont(TKtChart::LabelFont());
}

void TFm_BalanceAnalyse::Export() {
  list_->Export({{"RecId", "序号"}, {"Year", "年份"}, {"Month", "月份"}, {"Income", "收入"}, {"Payout", "支出"},
                 {"Balance", "差额"}},
                QStringLiteral("月收支走势分析"));
}
