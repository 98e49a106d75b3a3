#include "gui/money/DueSummaries.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/CommandGuard.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/DueSummary.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/Progress.h"
#include "platform/report/ListReport.h"

namespace {

constexpr const char* MoneyFormat = "0.00;-0.00";

QString L(const char* text) { return QString::fromUtf8(text); }
QString ShouldField(DueSide side) { return L(DueSpec(side).shouldColumn); }
QString RealField(DueSide side) { return L(DueSpec(side).realColumn); }

// The amount columns of a summary or a detail, with their footer sums and the window's format.
void AddAmountColumns(DataGrid* grid, DueSide side, const QString& oddmentCaption, bool sumOddment) {
  const DueReportTexts& t = DueTextsOf(side);
  grid->AddColumn(ShouldField(side), L(t.shouldCaption), 100, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(RealField(side), L(t.realCaption), 100, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  GridColumn& oddment = grid->AddColumn(QStringLiteral("Oddment"), oddmentCaption, 100, GridColumnKind::Number);
  if (sumOddment) oddment.SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QStringLiteral("Balance"), QStringLiteral("差额"), 100, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
}

void ApplyMoneyFormats(DataGrid* grid, DueSide side) {
  for (const QString& field : {ShouldField(side), RealField(side), QStringLiteral("Oddment"), QStringLiteral("Balance")}) {
    if (GridColumn* column = grid->Column(field)) {
      column->SetDisplayFormat(L(MoneyFormat));
      column->SetSummaryFormat(L(MoneyFormat));
    }
  }
}

// An empty box gives empty text, not the box's mask.
QString DateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

// ---- The summary ----

TDueSummaryWindow::TDueSummaryWindow(DueSide side, QWidget* parent) : QWidget(parent), side_(side) {
  const DueReportTexts& t = DueTextsOf(side);
  setWindowTitle(L(t.summaryCaption));
  list_ = new ListWindow(this, QStringLiteral("RecId"));
  list_->AddCommand(QStringLiteral("TB_Detail"), QStringLiteral("详细(&D)"), [this] { ShowDetail(); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintTable(); });
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出(&E)"), [this] { ExportTable(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->NeedsProcedure(QStringLiteral("TB_Detail"), ShowDueSummaryDetailProc.Key());
  QToolBar* bar =
      list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Detail", "-", "TB_Print", "TB_Export", "-", "TB_Exit"});

  auto* filters = new QWidget(this);
  filters->setObjectName(QStringLiteral("Panel1"));
  edtName_ = new TKtEdit(filters);
  edtName_->setObjectName(QStringLiteral("Edt_CustomerName"));
  edtName_->SetMaxLength(MaxSearchLength);
  beginDate_ = new TMyDBDateTimeEdit(filters);
  beginDate_->setObjectName(QStringLiteral("BeginDate"));
  endDate_ = new TMyDBDateTimeEdit(filters);
  endDate_->setObjectName(QStringLiteral("EndDate"));
  btnSum_ = new QPushButton(QStringLiteral("汇总(&F)"), filters);
  btnSum_->setObjectName(QStringLiteral("Btn_Sum"));
  connect(btnSum_, &QPushButton::clicked, this, [this] { RunGuarded([this] { Summarize(); }); });
  auto* row = new QHBoxLayout(filters);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(new QLabel(L(t.partnerCaption), filters));
  row->addWidget(edtName_);
  row->addSpacing(12);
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
  grid->AddColumn(QStringLiteral("CustomerName"), L(t.partnerCaption), 200);
  AddAmountColumns(grid, side, L(t.summaryOddment), false);
  grid->AddColumn(QStringLiteral("CustomerID"), QStringLiteral("CustomerID")).SetVisible(false);
  grid->SetFooterVisible(true);
  table_ = list_->UseMemoryRecords(
      {"CustomerID", "CustomerName", ShouldField(side), RealField(side), "Oddment", "Balance"}, QStringLiteral("RecId"));
  ApplyMoneyFormats(grid, side);
  connect(list_, &ListWindow::FirstShown, this, [this] { ApplyMoneyFormats(Grid(), side_); });
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { ShowDetail(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filters);
  layout->addWidget(grid, 1);

  list_->SetReload([this] {
    ZeroEmptyOddments(side_);
    Summarize();
  });
  ZeroEmptyOddments(side_);
  Summarize();
}

DataGrid* TDueSummaryWindow::Grid() const { return list_->Grid(); }

void TDueSummaryWindow::Summarize() {
  const QString name = SearchText(edtName_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(name);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  QVector<TDueSummaryRow> rows;
  {
    WaitCursor wait;
    rows = BuildDueSummary(side_, {name, beginDate_->Date(), endDate_->Date()});
  }
  QList<QVariantList> records;
  records.reserve(rows.size());
  for (const TDueSummaryRow& r : rows)
    records.append({r.CustomerID, r.CustomerName, r.Should, r.Real, r.Oddment, r.Balance});
  table_->SetRecords(records);
  if (table_->rowCount() > 0) Grid()->SetCurrentRecord(0);
}

void TDueSummaryWindow::ShowDetail() {
  const int row = Grid()->CurrentRecord();
  if (row < 0 || row >= table_->rowCount()) return;
  const auto show = ShowProcedureOf(ShowDueSummaryDetailProc);
  if (!show) return;
  DueDetailRequest request;
  request.side = side_;
  request.partnerId = table_->Value(row, QStringLiteral("CustomerID"));
  request.partnerName = table_->Value(row, QStringLiteral("CustomerName")).toString();
  request.from = beginDate_->Date();
  request.to = endDate_->Date();
  show(request);
}

void TDueSummaryWindow::ExportTable() {
  const DueReportTexts& t = DueTextsOf(side_);
  list_->Export({{"RecId", "序号"},
                 {"CustomerName", L(t.partnerCaption)},
                 {ShouldField(side_), L(t.shouldCaption)},
                 {RealField(side_), L(t.realCaption)},
                 {"Balance", "差额"}},
                L(t.summaryCaption));
}

void TDueSummaryWindow::PrintTable() {
  const DueReportTexts& t = DueTextsOf(side_);
  ListReportSpec spec;
  spec.title = L(t.printTitle);
  spec.subTitle = beginDate_->Text().trimmed() + QStringLiteral("至") + endDate_->Text().trimmed();
  spec.page = PageSetup::A4();
  spec.pageSums = false;
  auto column = [](const QString& field, const QString& caption, double width, bool amount) {
    ListReportColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    if (amount) {
      c.align = ReportHAlign::Right;
      c.displayFormat = L(MoneyFormat);
      c.sum = true;
    }
    return c;
  };
  spec.columns = {column(QStringLiteral("RecId"), QStringLiteral("序号"), 10, false),
                  column(QStringLiteral("CustomerName"), L(t.partnerCaption), 40, false),
                  column(ShouldField(side_), L(t.shouldCaption), 20, true),
                  column(RealField(side_), L(t.realCaption), 20, true),
                  column(QStringLiteral("Balance"), QStringLiteral("差额"), 20, true)};
  list_->Print(spec);
}

TFm_ReportShouldReceiveByCustomer::TFm_ReportShouldReceiveByCustomer(QWidget* parent)
    : TDueSummaryWindow(DueSide::Receivable, parent) {
  setObjectName(QStringLiteral("Fm_ReportShouldReceiveByCustomer"));
}

TFm_ReportShouldPayByProvider::TFm_ReportShouldPayByProvider(QWidget* parent)
    : TDueSummaryWindow(DueSide::Payable, parent) {
  setObjectName(QStringLiteral("Fm_ReportShouldPayByProvider"));
}

// ---- The detail ----

void ShowDueSummaryDetail(const DueDetailRequest& request) {
  TDueSummaryDetail dialog(request);
  dialog.exec();
}

TDueSummaryDetail::TDueSummaryDetail(const DueDetailRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  const DueSide side = request.side;
  const DueReportTexts& t = DueTextsOf(side);
  setObjectName(side == DueSide::Receivable ? QStringLiteral("Fm_ReportShouldReceiveByCustomerDetail")
                                            : QStringLiteral("Fm_ReportShouldPayByProviderDetail"));
  setWindowTitle(L(t.detailCaption));
  resize(760, 480);
  const QString key = L(DueSpec(side).keyColumn);
  list_ = new ListWindow(this, key);
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出(&E)"), [this] { ExportWorkbook(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Export", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("HappenDate"), QStringLiteral("业务日期"), 100, GridColumnKind::Date);
  AddAmountColumns(grid, side, QStringLiteral("去折扣"), true);
  grid->SetFooterVisible(true);
  table_ = list_->UseMemoryRecords(
      {"CustomerID", key, "HappenDate", ShouldField(side), RealField(side), "Oddment", "Balance"});
  ApplyMoneyFormats(grid, side);
  connect(list_, &ListWindow::FirstShown, this, [this] { ApplyMoneyFormats(Grid(), request_.side); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);

  const QVector<TDueDetailRow> rows = BuildDueDetail(side, request.partnerId, request.from, request.to);
  QList<QVariantList> records;
  records.reserve(rows.size());
  for (const TDueDetailRow& r : rows)
    records.append({r.CustomerID, r.DueID, DateText(r.HappenDate), r.Should, r.Real, r.Oddment, r.Balance});
  table_->SetRecords(records);
  if (table_->rowCount() > 0) grid->SetCurrentRecord(0);
}

DataGrid* TDueSummaryDetail::Grid() const { return list_->Grid(); }

void TDueSummaryDetail::ExportWorkbook() {
  if (table_->rowCount() == 0) return;
  QString file = ChooseSaveFile(QString(), QString(), QString(), {QStringLiteral("Excel文件(*.xlsx)")},
                                QStringLiteral("xlsx"));
  if (file.isEmpty()) return;
  // Only .xlsx is written: a typed ".xls" (or none) becomes ".xlsx".
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QLatin1String("xls"))
    file += QLatin1Char('x');
  else if (suffix != QLatin1String("xlsx"))
    file += QStringLiteral(".xlsx");

  // The items in the grid's order, numbered as shown.
  QVector<TDueDetailRow> rows;
  rows.reserve(table_->rowCount());
  const QString should = ShouldField(request_.side);
  const QString real = RealField(request_.side);
  const QString key = L(DueSpec(request_.side).keyColumn);
  for (int row = 0; row < table_->rowCount(); ++row) {
    rows.append({table_->Value(row, QStringLiteral("CustomerID")), table_->Value(row, key).toInt(),
                 QDate::fromString(table_->Value(row, QStringLiteral("HappenDate")).toString(), QStringLiteral("yyyy-MM-dd")),
                 table_->Value(row, should), table_->Value(row, real), table_->Value(row, QStringLiteral("Oddment")),
                 table_->Value(row, QStringLiteral("Balance"))});
  }
  const int kept = list_->CurrentKey();
  DueWorkbookResult result;
  {
    TProgressScope progress(rows.size(), QStringLiteral("数据导出"), QStringLiteral("正在创建Excel应用，请稍候。。。"));
    if (Fm_Progress) Fm_Progress->SetTip(QStringLiteral("正在导出数据，请稍候。。。"));
    const DueWorkbookHeader header{CompanyShortName, request_.partnerName, DateText(request_.from), DateText(request_.to)};
    result = WriteDueDetailWorkbook(request_.side, header, rows, file, [](int done) {
      if (Fm_Progress) Fm_Progress->SetProgress(done);
    });
  }
  if (kept) list_->Locate(kept);
  if (!result.started) {
    ShowWarning(QStringLiteral("无法创建Excel工作簿：") + result.error);
    return;
  }
  if (!result.error.isEmpty()) {
    ShowError(QStringLiteral("Excel工作簿未能写入：") + result.error);
    return;
  }
  ShowInfo(QStringLiteral("数据已导出到") + file);
}
