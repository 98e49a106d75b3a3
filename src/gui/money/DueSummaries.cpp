/*
 * Windows for receivable and payable summaries by partner, and a dialog with one partner's detail
 * items. TDueSummaryWindow takes a DueSide, and its two named subclasses only fix the side and the
 * object name. Search builds per-partner rows with BuildDueSummary over the name filter and the
 * period. The detail command and an activated record pass the partner and the period in a
 * DueDetailRequest to the procedure found for ShowDueSummaryDetailProc. TDueSummaryDetail loads
 * the partner's items into a memory table when it is constructed, and can write them to an .xlsx
 * workbook in grid order.
 */
#include "gui/money/DueSummaries.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/money/DueSummary.h"
#include "core/reports/ReportFigures.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/SummaryReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/Progress.h"
#include "gui/controls/ReportGridColumns.h"
#include "platform/report/ListReport.h"

namespace {

// An empty box gives empty text, not the box's mask.
QString DateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

// ---- The summary ----

TDueSummaryWindow::TDueSummaryWindow(DueSide side, const QString& name, QWidget* parent)
    : TReportWindow(name, QString::fromUtf8(DueTextsOf(side).summaryCaption), std::nullopt, parent,
                    {QStringLiteral("TB_Print"), QStringLiteral("TB_Export"), QString(), QStringLiteral("TB_Exit")}),
      side_(side) {
  const DueReportTexts& t = DueTextsOf(side);
  AddToolCommand(QStringLiteral("TB_Detail"), QStringLiteral("详细(&D)"), [this] { ShowDetail(); });
  // Ties the detail command to the key of ShowDueSummaryDetailProc, the same procedure that
  // ShowDetail later looks up.
  List()->NeedsProcedure(QStringLiteral("TB_Detail"), ShowDueSummaryDetailProc.Key());
  // "-" entries become separators, and the commands are placed in this order.
  ArrangeToolBar({QStringLiteral("TB_Detail"), QStringLiteral("-"), QStringLiteral("TB_Print"), QStringLiteral("TB_Export"),
                  QStringLiteral("-"), QStringLiteral("TB_Exit")});

  SearchButton()->setObjectName(QStringLiteral("Btn_Sum"));
  edtName_ = AddTextFilter(QStringLiteral("Edt_CustomerName"), QString::fromUtf8(t.partnerCaption));
  AddPeriodBoxes(QStringLiteral("开始日期"), QStringLiteral("结束日期"));
  UseColumns(DueSummaryColumns(side), false, false);
  connect(Grid(), &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { ShowDetail(); }); });

  // ZeroEmptyOddments runs before every fresh search, here and in Reopened, so the two paths
  // behave the same.
  ZeroEmptyOddments(side_);
  RunSearch();
}

void TDueSummaryWindow::Reopened() {
  ZeroEmptyOddments(side_);
  RunSearch();
}

void TDueSummaryWindow::Search() {
  // When SearchLimitMessage returns text, a warning is shown and no search runs, so the previously
  // shown rows stay.
  const QString name = SearchText(edtName_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(name);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  QVector<TDueSummaryRow> rows;
  {
    // The wait cursor is scoped to the build only and is gone before the table is filled.
    WaitCursor wait;
    rows = BuildDueSummary(side_, {name, PeriodBegin()->Date(), PeriodEnd()->Date()});
  }
  const DueSideSpec& spec = DueSpec(side_);
  ReportTable table;
  // The names of the should and real columns come from the side's spec. The values appended below
  // must follow this same order: ID, name, should, real, oddment, balance.
  table.fields = QStringList{QStringLiteral("CustomerID"), QStringLiteral("CustomerName"), QString::fromUtf8(spec.shouldColumn),
                             QString::fromUtf8(spec.realColumn), QStringLiteral("Oddment"), QStringLiteral("Balance")};
  for (const TDueSummaryRow& r : rows)
    table.records.append({r.CustomerID, r.CustomerName, r.Should, r.Real, r.Oddment, r.Balance});
  ShowRecords(table);
}

void TDueSummaryWindow::ShowDetail() {
  const int row = Grid()->CurrentRecord();
  // No current record (e.g. -1) or a stale row index does nothing.
  if (row < 0 || row >= Records()->rowCount()) return;
  const auto show = ShowProcedureOf(ShowDueSummaryDetailProc);
  // When no procedure is found for the key, the detail command does nothing.
  if (!show) return;
  DueDetailRequest request;
  request.side = side_;
  request.partnerId = Records()->Value(row, QStringLiteral("CustomerID"));
  request.partnerName = Records()->Value(row, QStringLiteral("CustomerName")).toString();
  // The period is read from the boxes at the time of the click, which may differ from the period
  // of the last search.
  request.from = PeriodBegin()->Date();
  request.to = PeriodEnd()->Date();
  show(request);
}

ListReportSpec TDueSummaryWindow::PrintLayout() const {
  // The subtitle is the two period texts joined by "至", each trimmed. The printout also gets a
  // totals line.
  ListReportSpec spec = ReportPrintSpec(QString::fromUtf8(DueTextsOf(side_).printTitle),
                                        PeriodBegin()->Text().trimmed() + QStringLiteral("至") + PeriodEnd()->Text().trimmed(),
                                        Columns().PrintColumns());
  spec.totals = true;
  return spec;
}

TFm_ReportShouldReceiveByCustomer::TFm_ReportShouldReceiveByCustomer(QWidget* parent)
    : TDueSummaryWindow(DueSide::Receivable, QStringLiteral("Fm_ReportShouldReceiveByCustomer"), parent) {}

TFm_ReportShouldPayByProvider::TFm_ReportShouldPayByProvider(QWidget* parent)
    : TDueSummaryWindow(DueSide::Payable, QStringLiteral("Fm_ReportShouldPayByProvider"), parent) {}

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
  setWindowTitle(QString::fromUtf8(t.detailCaption));
  resize(760, 480);
  // The side's key column is the ListWindow key, which ExportWorkbook later uses with CurrentKey
  // and Locate.
  const QString key = QString::fromUtf8(DueSpec(side).keyColumn);
  list_ = new ListWindow(this, key);
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出(&E)"), [this] { ExportWorkbook(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Export", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  const ReportColumns& columns = DueDetailColumns(side);
  AddReportColumns(grid, columns);
  grid->SetFooterVisible(true);
  table_ = list_->UseMemoryRecords(columns.RecordFields());
  // The report formats are applied again when the list is first shown, using the columns of the
  // request's side.
  connect(list_, &ListWindow::FirstShown, this, [this] { KeepReportFormats(Grid(), DueDetailColumns(request_.side)); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);

  // The items are loaded only once, here. Nothing in the dialog reloads them.
  const QVector<TDueDetailRow> rows = BuildDueDetail(side, request.partnerId, request.from, request.to);
  QList<QVariantList> records;
  records.reserve(rows.size());
  for (const TDueDetailRow& r : rows)
    records.append({r.CustomerID, r.DueID, DateText(r.HappenDate), r.Should, r.Real, r.Oddment, r.Balance});
  table_->SetRecords(records);
  // The first item is selected when there is one.
  if (table_->rowCount() > 0) grid->SetCurrentRecord(0);
}

DataGrid* TDueSummaryDetail::Grid() const { return list_->Grid(); }

void TDueSummaryDetail::ExportWorkbook() {
  // An empty table exports nothing and shows no dialog.
  if (table_->rowCount() == 0) return;
  QString file = ChooseSaveFile(QString(), QString(), QString(), {QStringLiteral("Excel文件(*.xlsx)")},
                                QStringLiteral("xlsx"));
  if (file.isEmpty()) return;
  // Only .xlsx is written: a typed ".xls" (or none) becomes ".xlsx".
  const QString suffix = QFileInfo(file).suffix().toLower();
  // Examples: "a.xls" gives "a.xlsx", "a" gives "a.xlsx", and "a.csv" gives "a.csv.xlsx".
  if (suffix == QLatin1String("xls"))
    file += QLatin1Char('x');
  else if (suffix != QLatin1String("xlsx"))
    file += QStringLiteral(".xlsx");

  // The items in the grid's order, numbered as shown.
  QVector<TDueDetailRow> rows;
  rows.reserve(table_->rowCount());
  const QString should = QString::fromUtf8(DueSpec(request_.side).shouldColumn);
  const QString real = QString::fromUtf8(DueSpec(request_.side).realColumn);
  const QString key = QString::fromUtf8(DueSpec(request_.side).keyColumn);
  // Rebuilds the rows from the memory table in its current order. The date is parsed back from the
  // same yyyy-MM-dd text, so an empty date becomes an invalid QDate.
  for (int row = 0; row < table_->rowCount(); ++row) {
    rows.append({table_->Value(row, QStringLiteral("CustomerID")), table_->Value(row, key).toInt(),
                 QDate::fromString(table_->Value(row, QStringLiteral("HappenDate")).toString(), QStringLiteral("yyyy-MM-dd")),
                 table_->Value(row, should), table_->Value(row, real), table_->Value(row, QStringLiteral("Oddment")),
                 table_->Value(row, QStringLiteral("Balance"))});
  }
  // The current key is remembered and located again after the export. A key of 0 means there is
  // nothing to restore.
  const int kept = list_->CurrentKey();
  DueWorkbookResult result;
  {
    // The progress scope spans only the writing. Its tip is replaced at once, and the callback
    // passes the count of rows done, with Fm_Progress checked for null on every call.
    TProgressScope progress(rows.size(), QStringLiteral("数据导出"), QStringLiteral("正在创建Excel应用，请稍候。。。"));
    if (Fm_Progress) Fm_Progress->SetTip(QStringLiteral("正在导出数据，请稍候。。。"));
    const DueWorkbookHeader header{CompanyShortName, request_.partnerName, DateText(request_.from), DateText(request_.to)};
    result = WriteDueDetailWorkbook(request_.side, header, rows, file, [](int done) {
      if (Fm_Progress) Fm_Progress->SetProgress(done);
    });
  }
  if (kept) list_->Locate(kept);
  // Three outcomes: a workbook that never started gives a warning, a started one with an error
  // gives an error, and otherwise the file name is reported.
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
