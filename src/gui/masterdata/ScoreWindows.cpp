/*
 * Implements the member score dialogs: spending a member's score, the list of all spendings, one
 * customer's score history, a manual addition, and a customer's purchase lines, split by whether
 * they count for score. Each Show procedure builds its dialog on the active window and runs it
 * modally. The two entry forms bind their boxes through AddBox and hand the entered texts to a
 * core save function under RunGuarded, staying open on failure. The lists are ListWindows with
 * toolbar commands and a saved layout. The purchase dialog keeps two in-memory grids and reloads
 * both after each change of score.
 */
#include "gui/masterdata/ScoreWindows.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <limits>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/base/WaitCursor.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/StyleEdit.h"

namespace {

// A labelled box of a form, bound by its column.
template <typename Edit>
Edit* AddBox(QDialog* dialog, QGridLayout* grid, FieldBinder& binder, const char* column, const char* caption,
             FieldKind kind = FieldKind::Text) {
  auto* edit = new Edit(dialog);
  edit->setObjectName(QStringLiteral("Edt_") + QLatin1String(column));
  // Each new box goes on the next free grid row, so boxes appear in call order; the label is
  // top-aligned so it lines up with a taller memo box.
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(QString::fromUtf8(caption), dialog), row, 0, Qt::AlignTop);
  grid->addWidget(edit, row, 1);
  binder.Bind(QLatin1String(column), kind, edit, QString::fromUtf8(caption));
  return edit;
}

// Turns pairs of C strings into QString pairs, reading each field name as Latin-1 and each caption
// as UTF-8 so that Chinese captions come through.
QVector<QPair<QString, QString>> Columns(std::initializer_list<std::pair<const char*, const char*>> list) {
  QVector<QPair<QString, QString>> columns;
  for (const auto& [field, caption] : list) columns.append({QLatin1String(field), QString::fromUtf8(caption)});
  return columns;
}

}  // namespace

// ---- Show procedures ----

void ShowScoreConsume(int memberId, const QString& customerName) {
  TFm_ScoreConsume dialog(memberId, customerName, QApplication::activeWindow());
  dialog.exec();
}

void ShowScoreConsumeDetail() {
  TFm_ScoreConsumeDetail dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowScoreChange(int customerId) {
  TFm_ScoreChange dialog(customerId, QApplication::activeWindow());
  dialog.exec();
}

void ShowAddScore(int customerId) {
  TFm_AddScore dialog(customerId, QApplication::activeWindow());
  dialog.exec();
}

void ShowCustomerDetail(int customerId) {
  TFm_CustomerDetail dialog(customerId, QApplication::activeWindow());
  dialog.exec();
}

// ---- The consumption ----

TFm_ScoreConsume::TFm_ScoreConsume(int memberId, const QString& customerName, QWidget* parent)
    : QDialog(parent), memberId_(memberId) {
  setObjectName(QStringLiteral("Fm_ScoreConsume"));
  setWindowTitle(QStringLiteral("积分消费"));
  auto* grid = new QGridLayout;
  auto* name = AddBox<TKtEdit>(this, grid, binder_, "MemberName", "会员姓名");
  // The member name is shown read-only and bound like the other boxes, but Ok does not pass it on.
  name->SetText(customerName);
  name->SetReadOnly(true);
  auto* score = AddBox<TStyleEdit>(this, grid, binder_, "ConsumeScore", "消费积分", FieldKind::Integer);
  score->SetInputStyle(TSetInputStyles::stInteger);
  // The validator accepts only whole numbers from 0 to MaxConsumeScore; clear() then empties the
  // box so it starts blank.
  score->setValidator(new QIntValidator(0, MaxConsumeScore, score));
  score->clear();
  AddBox<TKtEdit>(this, grid, binder_, "Source", "消费原因")->SetMaxLength(50);
  AddBox<TKtEdit>(this, grid, binder_, "Aword", "奖励物品")->SetMaxLength(20);
  auto* remark = AddBox<TMemoEdit>(this, grid, binder_, "Remark", "备注");
  remark->SetMaxLength(255);
  remark->setFixedHeight(64);
  grid->setColumnMinimumWidth(1, 240);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
  score->setFocus();
}

void TFm_ScoreConsume::Ok() {
  if (!RunGuarded([this] {
        // The score and the other values reach SaveScoreConsume as raw box texts, so converting
        // and checking the score is up to that function.
        SaveScoreConsume({memberId_, binder_.Text("ConsumeScore"), binder_.Text("Source"), binder_.Text("Aword"),
                          binder_.Text("Remark")});
      })) {
    // Any failure, whichever value caused it, puts the focus back on the score box.
    binder_.Control("ConsumeScore")->setFocus();
    return;
  }
  accept();
}

// ---- The consumption list ----

TFm_ScoreConsumeDetail::TFm_ScoreConsumeDetail(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_ScoreConsumeDetail"));
  setWindowTitle(QStringLiteral("积分消费明细"));
  list_ = new ListWindow(this, QStringLiteral("ConsumeID"));
  // columns feeds both the grid columns below and the export, so both use the same order; widths
  // needs one entry per column, seven here.
  const auto columns = Columns({{"RecID", "序号"}, {"CustomerName", "客户名称"}, {"ConsumeDate", "消费日期"},
                                {"ConsumeScore", "消费积分"}, {"Source", "消费原因"}, {"Aword", "奖励物品"},
                                {"Remark", "备注"}});
  // The export lambda captures columns by value, because the local vector is gone once the
  // constructor returns.
  list_->AddCommand("TB_Export", "导出(&P)", [this, columns] { list_->Export(columns, QStringLiteral("积分消费明细")); });
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Export", "TB_Exit"}, Qt::ToolButtonTextOnly);

  DataGrid* grid = list_->Grid();
  const int widths[] = {40, 140, 90, 70, 140, 100, 160};
  for (int i = 0; i < columns.size(); ++i)
    grid->AddColumn(columns[i].first, columns[i].second, widths[i],
                    i == 0 || i == 3 ? GridColumnKind::Number : GridColumnKind::Text);
  list_->UseLayoutFile("Fm_ScoreConsumeDetail");
  list_->RequeryOnChanges(ChangeKind::Partners);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  resize(800, 420);
  // The query is set last, after the columns and the saved layout are in place.
  const SqlStatement statement = ScoreConsumeListStatement();
  list_->SetQuery(statement.sql, statement.values);
}

// ---- The score history ----

TFm_ScoreChange::TFm_ScoreChange(int customerId, QWidget* parent) : QDialog(parent), customerId_(customerId) {
  setObjectName(QStringLiteral("Fm_ScoreChange"));
  setWindowTitle(QStringLiteral("积分变化明细"));
  list_ = new ListWindow(this, QStringLiteral("ID"));
  const auto columns =
      Columns({{"RecID", "序号"}, {"Source", "说明"}, {"ChangeDate", "变化日期"}, {"Score", "变化分值"}, {"Remark", "备注"}});
  // The add command calls whatever is registered as AddScoreProcedure with this dialog's customer,
  // and NeedsProcedure ties the command to that procedure by name.
  list_->AddCommand("TB_AddScore", "添加积分", [this] { ShowProcedureOf(AddScoreProcedure)(customerId_); });
  list_->AddCommand("TB_Export", "导出(&P)", [this, columns] { list_->Export(columns, QStringLiteral("积分变化明细")); });
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { reject(); });
  list_->NeedsProcedure("TB_AddScore", AddScoreProcedure.name);
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_AddScore", "TB_Export", "TB_Exit"}, Qt::ToolButtonTextOnly);

  DataGrid* grid = list_->Grid();
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid->AddColumn("Source", "说明", 220);
  grid->AddColumn("ChangeDate", "变化日期", 90);
  // The score column shows a sum in the footer, which is switched on below, giving the net score
  // change over the listed rows.
  grid->AddColumn("Score", "变化分值", 80, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  grid->AddColumn("Remark", "备注", 160);
  // The purchased-goods column is added but starts hidden.
  grid->AddColumn("GoodsName", "购买商品", 120).SetVisible(false);
  grid->SetFooterVisible(true);
  list_->KeepCaptions({"GoodsName"});
  list_->UseLayoutFile("Fm_ScoreChange");
  list_->RequeryOnChanges(ChangeKind::Partners);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  resize(680, 420);
  const SqlStatement statement = ScoreHistoryStatement(customerId_);
  list_->SetQuery(statement.sql, statement.values);
}

// ---- The manual addition ----

TFm_AddScore::TFm_AddScore(int customerId, QWidget* parent) : QDialog(parent), customerId_(customerId) {
  setObjectName(QStringLiteral("Fm_AddScore"));
  setWindowTitle(QStringLiteral("添加积分"));
  auto* grid = new QGridLayout;
  AddBox<TMyDBDateTimeEdit>(this, grid, binder_, "ChangeDate", "积分时间", FieldKind::Date)->SetDate(Clock::Today());
  AddBox<TKtEdit>(this, grid, binder_, "Source", "加分原因")->SetMaxLength(120);
  auto* score = AddBox<TStyleEdit>(this, grid, binder_, "Score", "加分分值", FieldKind::Integer);
  score->SetInputStyle(TSetInputStyles::stString);  // a minus sign is allowed
  // The validator spans the whole int range, so any whole number is accepted, including a negative
  // one that takes score away.
  score->setValidator(new QIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), score));
  score->clear();
  auto* remark = AddBox<TMemoEdit>(this, grid, binder_, "Remark", "备注");
  remark->SetMaxLength(255);
  remark->setFixedHeight(64);
  grid->setColumnMinimumWidth(1, 240);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
}

void TFm_AddScore::Ok() {
  if (!RunGuarded([this] {
        // The date box text is read as an ISO date; text in any other form gives an invalid QDate,
        // which AddManualScore gets as it is.
        AddManualScore({customerId_, QDate::fromString(binder_.Text("ChangeDate"), Qt::ISODate),
                        binder_.Text("Score"), binder_.Text("Source"), binder_.Text("Remark")});
      })) {
    binder_.Control("Score")->setFocus();
    return;
  }
  accept();
}

// ---- The purchase lines ----

namespace {

const QStringList& LineFields() {
  // The order of these fields has to match the order of the values LineRecord returns, one value
  // per field.
  static const QStringList fields{"IsSel",     "GoodsID",    "GoodsName",      "GoodCode", "Spec",
                                  "ShipmentDate", "Amount", "UnitPrice",      "TotalPrice", "ShipmentBillID",
                                  "DetailID",  "Score",      "ScoreID"};
  return fields;
}

QVariantList LineRecord(const PurchaseLine& line) {
  // The line total is amount times unit price, rounded by RoundCurrency; for example, 3 × 2.5
  // gives 7.5.
  const double total = RoundCurrency(line.amount * line.unitPrice);
  // IsSel starts at 0, so no line is ticked after a load.
  return {0,
          line.goodsId,
          line.goodsName,
          line.goodCode,
          line.spec,
          DateToDb(line.shipmentDate),
          static_cast<qint64>(std::llround(line.amount)),
          line.unitPrice,
          QString::number(total, 'g', 15),
          line.shipmentBillId,
          line.detailId,
          line.score,
          line.scoreId > 0 ? QVariant(line.scoreId) : QVariant()};
}

}  // namespace

TFm_CustomerDetail::TFm_CustomerDetail(int customerId, QWidget* parent) : QDialog(parent), customerId_(customerId) {
  setObjectName(QStringLiteral("Fm_CustomerDetail"));
  setWindowTitle(QStringLiteral("客户采购详细"));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  const char* const captions[] = {"计入积分商品列表", "未计入积分商品列表"};
  const char* const commands[] = {"取消选中商品的积分", "添加选中商品的积分"};
  // Tab 0 lists the lines counted for score and offers removing their score; tab 1 lists the other
  // lines and offers adding it. lists_, lines_ and byDetail_ use the same index.
  for (int tab = 0; tab < 2; ++tab) {
    auto* page = new QWidget(tabs_);
    page->setObjectName(tab == 0 ? QStringLiteral("TabSheet1") : QStringLiteral("TabSheet2"));
    auto* list = new ListWindow(page, QStringLiteral("DetailID"), tab == 0 ? QStringLiteral("dxDBGrid1") : QStringLiteral("dxDBGrid2"));
    lists_[tab] = list;
    list->AddCommand(tab == 0 ? "TB_RemoveScore" : "TB_AddScore", QString::fromUtf8(commands[tab]),
                     [this, tab] { tab == 0 ? RemoveScores() : AddScores(); });
    QToolBar* bar = list->MakeToolBar("ToolBar" + QString::number(tab + 1),
                                      {tab == 0 ? QStringLiteral("TB_RemoveScore") : QStringLiteral("TB_AddScore")},
                                      Qt::ToolButtonTextOnly);
    DataGrid* grid = list->Grid();
    AddReportColumns(grid, PurchaseLineColumns());
    // IsSel is made editable so rows can be ticked; Ticked reads those ticks back.
    grid->Column(QStringLiteral("IsSel"))->SetEditable(true);
    grid->SetFooterVisible(true);
    // The grid is fed from an in-memory model with the fields of LineFields; the model is kept in
    // lines_ for LoadLines and Ticked.
    lines_[tab] = list->UseMemoryRecords(LineFields(), QStringLiteral("RecId"));
    list->UseLayoutFile(tab == 0 ? QStringLiteral("Fm_CustomerDetail1") : QStringLiteral("Fm_CustomerDetail2"));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(grid, 1);
    tabs_->addTab(page, QString::fromUtf8(captions[tab]));
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* exportButton = new QPushButton(QStringLiteral(" 导出(&E) "), this);
  exportButton->setObjectName(QStringLiteral("Btn_Export"));
  auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
  exit->setObjectName(QStringLiteral("Btn_Exit"));
  exportButton->setAutoDefault(false);
  exit->setAutoDefault(false);
  buttons->addWidget(exportButton);
  buttons->addWidget(exit);
  connect(exportButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportActive(); }); });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  resize(900, 520);
  tabs_->setCurrentIndex(0);
  // LoadLines runs last, once the models of both tabs exist.
  LoadLines();
}

void TFm_CustomerDetail::LoadLines() {
  const PurchaseLines lines = LoadPurchaseLines(customerId_);
  // Index 0 takes the counted lines and index 1 the lines not counted, matching the tabs.
  const QList<PurchaseLine>* both[] = {&lines.counted, &lines.notCounted};
  for (int tab = 0; tab < 2; ++tab) {
    QList<QVariantList> records;
    records.reserve(both[tab]->size());
    // byDetail_ is rebuilt on every load, keyed by DetailID, so Ticked can turn a ticked row back
    // into its full PurchaseLine; a repeated DetailID keeps the last line.
    byDetail_[tab].clear();
    for (const PurchaseLine& line : *both[tab]) {
      records.append(LineRecord(line));
      byDetail_[tab].insert(line.detailId, line);
    }
    lines_[tab]->SetRecords(records);
  }
}

QList<PurchaseLine> TFm_CustomerDetail::Ticked(int tab) const {
  QList<PurchaseLine> ticked;
  const MemoryGridModel* model = lines_[tab];
  for (int row = 0; row < model->rowCount(); ++row) {
    // Only rows whose IsSel is exactly 1 count, and a ticked row whose DetailID is not in
    // byDetail_ is skipped.
    if (model->Value(row, QStringLiteral("IsSel")).toInt() != 1) continue;
    const auto found = byDetail_[tab].constFind(model->Value(row, QStringLiteral("DetailID")).toLongLong());
    if (found != byDetail_[tab].constEnd()) ticked.append(*found);
  }
  return ticked;
}

void TFm_CustomerDetail::RemoveScores() {
  {
    // The wait cursor covers only the core call and is gone before the lists reload.
    WaitCursor wait;
    RemovePurchaseScores(customerId_, Ticked(0));
  }
  // Reloading reads both tabs again and clears every tick, since LineRecord sets IsSel to 0.
  LoadLines();
}

void TFm_CustomerDetail::AddScores() {
  {
    WaitCursor wait;
    AddPurchaseScores(customerId_, Ticked(1));
  }
  LoadLines();
}

void TFm_CustomerDetail::ExportActive() {
  // Any index other than 1, including -1 when there is no current tab, exports the first tab.
  const int tab = tabs_->currentIndex() == 1 ? 1 : 0;
  lists_[tab]->Export(PurchaseLineColumns().ExportColumns(), QStringLiteral("客户采购详细"));
}
