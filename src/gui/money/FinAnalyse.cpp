#include "gui/money/FinAnalyse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/FinAnalyse.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/GridReport.h"
#include "platform/report/ListReport.h"

namespace {

constexpr const char* MoneyFormat = "0.00;-0.00";

}  // namespace

TFm_ReportFinAnalyse::TFm_ReportFinAnalyse(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_ReportFinAnalyse"));
  setWindowTitle(QStringLiteral("财务分析"));
  list_ = new ListWindow(this, QStringLiteral("RecId"));
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintTable(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Print", "-", "TB_Exit"});

  auto* filters = new QWidget(this);
  filters->setObjectName(QStringLiteral("Panel1"));
  beginDate_ = new TMyDBDateTimeEdit(filters);
  beginDate_->setObjectName(QStringLiteral("BeginDate"));
  endDate_ = new TMyDBDateTimeEdit(filters);
  endDate_->setObjectName(QStringLiteral("EndDate"));
  btnSum_ = new QPushButton(QStringLiteral("汇总(&F)"), filters);
  btnSum_->setObjectName(QStringLiteral("Btn_Sum"));
  connect(btnSum_, &QPushButton::clicked, this, [this] { RunGuarded([this] { Summarize(); }); });
  auto* row = new QHBoxLayout(filters);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(new QLabel(QStringLiteral("开始日期"), filters));
  row->addWidget(beginDate_);
  row->addSpacing(12);
  row->addWidget(new QLabel(QStringLiteral("结束日期"), filters));
  row->addWidget(endDate_);
  row->addSpacing(12);
  row->addWidget(btnSum_);
  row->addStretch(1);

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 50, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("TypeName"), QStringLiteral("类别"), 160);
  grid->AddColumn(QStringLiteral("Income"), QStringLiteral("收入"), 120, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("Payout"), QStringLiteral("支出"), 120, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("Balance"), QStringLiteral("差额"), 120, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  grid->SetFooterVisible(true);
  table_ = list_->UseMemoryRecords({"TypeName", "Income", "Payout", "Balance"}, QStringLiteral("RecId"));
  list_->UseLayoutFile(QStringLiteral("Fm_ReportFinAnalyse"));
  ApplyFormats();
  // SetupGrid formats money by field name; the window keeps its own format.
  connect(list_, &ListWindow::FirstShown, this, [this] { ApplyFormats(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filters);
  layout->addWidget(grid, 1);

  const QDate today = Clock::Today();
  beginDate_->SetDate(QDate(today.year(), today.month(), 1));
  endDate_->SetDate(today);
  list_->SetReload([this] { Summarize(); });
  Summarize();
}

DataGrid* TFm_ReportFinAnalyse::Grid() const { return list_->Grid(); }

void TFm_ReportFinAnalyse::ApplyFormats() {
  for (const char* field : {"Income", "Payout", "Balance"}) {
    if (GridColumn* column = Grid()->Column(QLatin1String(field))) {
      column->SetDisplayFormat(QLatin1String(MoneyFormat));
      column->SetSummaryFormat(QLatin1String(MoneyFormat));
    }
  }
}

void TFm_ReportFinAnalyse::Summarize() {
  QVector<TFinAnalyseRow> rows;
  {
    WaitCursor wait;
    rows = BuildFinAnalyse(beginDate_->Date(), endDate_->Date());
  }
  QList<QVariantList> records;
  records.reserve(rows.size());
  for (const TFinAnalyseRow& row : rows) records.append({row.TypeName, row.Income, row.Payout, row.Balance});
  table_->SetRecords(records);
  if (table_->rowCount() > 0) Grid()->SetCurrentRecord(0);
}

void TFm_ReportFinAnalyse::PrintTable() {
  ListReportSpec spec = ListReportOfGrid(*Grid(), QStringLiteral("财务分析"),
                                         beginDate_->Text() + QStringLiteral("至") + endDate_->Text());
  for (ListReportColumn& column : spec.columns) {
    if (column.field == QLatin1String("TypeName")) column.caption = QStringLiteral("类别名称");
    if (column.field == QLatin1String("Income") || column.field == QLatin1String("Payout") ||
        column.field == QLatin1String("Balance"))
      column.displayFormat = QLatin1String(MoneyFormat);
  }
  spec.page = PageSetup::A4();
  list_->Print(spec);
}
