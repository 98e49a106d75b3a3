#include "gui/money/BalanceTypeStat.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QComboBox>
#include <QHBoxLayout>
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
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/reports/ChartTools.h"
#include "gui/reports/KtChart.h"

void ShowBalanceTypeStat(int kind) {
  TFm_BalanceTypeStat window(kind, QApplication::activeWindow());
  window.exec();
}

TFm_BalanceTypeStat::TFm_BalanceTypeStat(int kind, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BalanceTypeStat"));
  setWindowTitle(QStringLiteral("分类汇总"));
  pages_ = new QTabWidget(this);

  auto* tablePage = new QWidget(pages_);
  list_ = new ListWindow(tablePage, QStringLiteral("RecId"));
  seYear_ = new QSpinBox(tablePage);
  seYear_->setObjectName(QStringLiteral("seYear"));
  seYear_->setRange(2000, 2050);
  seMonth_ = new QSpinBox(tablePage);
  seMonth_->setObjectName(QStringLiteral("seMonth"));
  seMonth_->setRange(1, 12);
  cbKind_ = new QComboBox(tablePage);
  cbKind_->setObjectName(QStringLiteral("cbType"));
  cbKind_->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
  cbKind_->setCurrentIndex(kind == 2 ? 1 : 0);
  auto* btnStat = new QPushButton(QStringLiteral("统计(&S)"), tablePage);
  btnStat->setObjectName(QStringLiteral("btnStat"));
  auto* btnExport = new QPushButton(QStringLiteral("导出(&E)"), tablePage);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  auto* btnClose = new QPushButton(QStringLiteral("关闭(&C)"), tablePage);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnStat, &QPushButton::clicked, this, [this] { RunGuarded([this] { Stat(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { RunGuarded([this] { Export(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* range = new QHBoxLayout;
  range->addWidget(new QLabel(QStringLiteral("统计时期"), tablePage));
  range->addWidget(seYear_);
  range->addWidget(new QLabel(QStringLiteral("年"), tablePage));
  range->addWidget(seMonth_);
  range->addWidget(new QLabel(QStringLiteral("月"), tablePage));
  range->addSpacing(12);
  range->addWidget(new QLabel(QStringLiteral("类型"), tablePage));
  range->addWidget(cbKind_);
  range->addSpacing(12);
  range->addWidget(btnStat);
  range->addWidget(btnExport);
  range->addWidget(btnClose);
  range->addStretch(1);

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 45, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("TypeName"), QStringLiteral("收支分类"), 160);
  grid->AddColumn(QStringLiteral("Money"), QStringLiteral("金额"), 110, GridColumnKind::Number)
      .SetDisplayFormat(QStringLiteral(",0.00;-,0.00"))
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("Percent"), QStringLiteral("百分比"), 110);
  grid->SetFooterVisible(true);
  table_ = list_->UseMemoryRecords({QStringLiteral("TypeName"), QStringLiteral("Money"), QStringLiteral("Percent")},
                                   QStringLiteral("RecId"));
  auto* tableLayout = new QVBoxLayout(tablePage);
  tableLayout->addLayout(range);
  tableLayout->addWidget(grid, 1);
  pages_->addTab(tablePage, QStringLiteral("统计表"));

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

DataGrid* TFm_BalanceTypeStat::Grid() const { return list_->Grid(); }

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
  table_->Clear();
  QList<QVariantList> records;
  for (const TBalanceTypeStatRow& row : BuildBalanceTypeStat(seYear_->value(), seMonth_->value(), kind))
    records.append({row.TypeName, row.Money, row.Percent});
  table_->SetRecords(records);
  DrawChart();
  pages_->setCurrentIndex(0);
}

void TFm_BalanceTypeStat::DrawChart() {
  chart_->ClearSeries();
  QChart* c = chart_->chart();
  const QFont font = TKtChart::LabelFont();
  const int rows = table_->rowCount();
  if (!rbBars_->isChecked()) {
    auto* pie = new QPieSeries;
    for (int r = 0; r < rows; ++r) {
      QPieSlice* slice = pie->append(table_->Value(r, QStringLiteral("TypeName")).toString(),
                                     table_->Value(r, QStringLiteral("Money")).toDouble());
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
      const QString name = table_->Value(r, QStringLiteral("TypeName")).toString();
      const double money = table_->Value(r, QStringLiteral("Money")).toDouble();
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

void TFm_BalanceTypeStat::Export() {
  list_->Export({{"RecId", "序号"}, {"TypeName", "收支分类"}, {"Money", "金额"}, {"Percent", "百分比"}},
                QStringLiteral("分类汇总"));
}
