/*
 * Implements the receivable and the payable window with one set of classes: DueWindowSpec holds
 * what each side shows and which procedures it opens, and DueSpec holds the column names.
 * TDueListWindow puts the dues in the upper grid, filtered by the bar above it, and the
 * registrations of the current due in a lower grid that follows the current row. Its commands open
 * editors through show procedures and then flush the list's pending requery, so the grids reread
 * after every write. TDueEdit edits one due, TDueRegEdit one registration, and both write through
 * the ledger held by DM_Main, working on a copy of their entry until the save succeeds.
 */
#include "gui/money/AccountDues.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/WaitCursor.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/money/Accounts.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
#include "gui/bills/BillProcedures.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "gui/money/MoneyBoxes.h"

namespace {

// What the two windows and their dialogs show differently.
struct DueWindowSpec {
  const char* objectName;  // "Fm_AccountReceivable": the layout files are named after it
  const char* caption;
  const char* printTitle;
  const char* moneyDateCaption;   // 收款日期 / 付款日期
  const char* partnerCaption;     // 客户姓名 / 供应商名称 (list)
  const char* printPartnerCaption;
  const char* shouldCaption;
  const char* realCaption;
  const char* handlerField;       // 经办人: Manager / the creating user's name
  bool operatorColumn;            // 操作人 (UserName) as a column of its own
  const char* regMoneyCaption;    // 登记金额 / 付款金额
  const char* regManCaption;      // 付款人 / 收款人
  const char* regAddCaption;      // 收款登记(&S) / 付款登记(&S)
  const char* viewBillCaption;    // 查看出库单 / 查看入库单
  // True only for the receivable side, where a double click on a registration opens it for
  // editing.
  bool regDoubleClickEdits;
  // Dialogs.
  const char* editCaption;        // 应收编辑
  const char* editObjectName;
  const char* editPartnerCaption; // 客户名称 / 供应商名称
  const char* editShouldCaption;  // 应收金额
  const char* editRealCaption;    // 实收金额
  const char* editAccountCaption; // 收款帐户
  const char* regCaption;         // 收款登记
  const char* regObjectName;
  const char* regDateCaption;     // 收款时间
  const char* regMoneyEditCaption;  // 收款金额
  const char* regManEditCaption;  // 付款人
  // The procedure names are used both to enable the matching commands and to look up the procedure
  // when a command runs.
  ShowProcedureName<void()> add;
  ShowProcedureName<void(int)> edit;
  ShowProcedureName<void(int, int)> regAdd;
  ShowProcedureName<void(int)> regEdit;
};

// The initializers are positional, so they must follow the struct's field order exactly; a shifted
// entry puts a caption into the wrong place without any error.
const DueWindowSpec ReceivableWindow = {
    "Fm_AccountReceivable", "应收管理", "应收列表", "收款日期", "客户姓名", "客户名称", "应收", "实收(初次收款)",
    "Manager", true, "登记金额", "付款人", "收款登记(&S)", "查看出库单", true,
    "应收编辑", "Fm_AcountReceivableEdit", "客户名称", "应收金额", "实收金额", "收款帐户",
    "收款登记", "Fm_ReceiveReg", "收款时间", "收款金额", "付款人",
    ShowReceivableAddProc, ShowReceivableEditProc, ShowReceiveRegAddProc, ShowReceiveRegEditProc,
};

const DueWindowSpec PayableWindow = {
    "Fm_AccountPayable", "应付管理", "应付列表", "付款日期", "供应商名称", "供应商名称", "应付", "实付",
    "UserName", false, "付款金额", "收款人", "付款登记(&S)", "查看入库单", false,
    "应付编辑", "Fm_AccountPayableEdit", "供应商名称", "应付金额", "实付金额", "付款帐户",
    "付款登记", "Fm_PayReg", "付款时间", "付款金额", "收款人",
    ShowPayableAddProc, ShowPayableEditProc, ShowPayRegAddProc, ShowPayRegEditProc,
};

// Any side other than Receivable gets the payable spec.
const DueWindowSpec& WindowSpec(DueSide side) { return side == DueSide::Receivable ? ReceivableWindow : PayableWindow; }

// The text colour of rows whose ExamState is 1.
const QColor ExaminedText(0, 102, 0);

// Amount boxes here open empty rather than at 0.
TStyleEdit* MakeAmountBox(QWidget* parent, const QString& objectName) {
  TStyleEdit* box = MakeMoneyBox(parent, objectName);
  box->clear();
  return box;
}

TMemoEdit* MakeRemarkBox(QWidget* parent) {
  auto* box = new TMemoEdit(parent);
  box->setObjectName(QStringLiteral("Edt_Remark"));
  box->SetMaxLength(255);
  box->setFixedHeight(60);
  return box;
}

// Each active account is added with its accountId as the item key, which ChooseKey and ChosenKey
// use later.
TKtComboBox* MakeAccountBox(QWidget* parent) {
  auto* box = new TKtComboBox(parent);
  box->setObjectName(QStringLiteral("Cbx_Account"));
  box->SetStyle(TComboBoxStyle::cbDropDownList);
  for (const AccountChoice& account : ActiveAccounts()) box->AddItem(account.name, account.accountId);
  return box;
}

// The ledger that every due and registration write in this file goes through.
TLedger& Ledger() { return *DM_Main->Ledger(); }

}  // namespace

// ---- Show procedures ----

void ShowReceivableAdd() { TFm_AcountReceivableEdit(0, QApplication::activeWindow()).exec(); }
void ShowReceivableEdit(int receivableId) {
  TFm_AcountReceivableEdit(receivableId, QApplication::activeWindow()).exec();
}
void ShowReceiveRegAdd(int receivableId, int accountId) {
  TFm_ReceiveReg(receivableId, accountId, 0, QApplication::activeWindow()).exec();
}
void ShowReceiveRegEdit(int regId) { TFm_ReceiveReg(0, 0, regId, QApplication::activeWindow()).exec(); }
void ShowPayableAdd() { TFm_AccountPayableEdit(0, QApplication::activeWindow()).exec(); }
void ShowPayableEdit(int payableId) { TFm_AccountPayableEdit(payableId, QApplication::activeWindow()).exec(); }
void ShowPayRegAdd(int payableId, int accountId) {
  TFm_PayReg(payableId, accountId, 0, QApplication::activeWindow()).exec();
}
void ShowPayRegEdit(int regId) { TFm_PayReg(0, 0, regId, QApplication::activeWindow()).exec(); }

// ---- The list windows ----

TDueListWindow::TDueListWindow(DueSide side, QWidget* parent) : QWidget(parent), side_(side) {
  const DueWindowSpec& w = WindowSpec(side);
  const DueSideSpec& s = DueSpec(side);
  setObjectName(QString::fromUtf8(w.objectName));
  setWindowTitle(QString::fromUtf8(w.caption));
  list_ = new ListWindow(this, QString::fromUtf8(s.keyColumn));

  // Tool bar and popup commands call the same methods. TB_ShowAll is checkable and refreshes as
  // soon as it is toggled, so its new state takes effect at once.
  list_->AddCommand("TB_Add", "添加(&A)", [this] { Add(); });
  list_->AddCommand("TB_Delete", "删除(&D)", [this] { Delete(); });
  list_->AddCommand("TB_Edit", "修改(&E)", [this] { Edit(); });
  list_->AddCommand("TB_Exam", "审核(&P)", [this] { Examine(true); });
  list_->AddCommand("TB_UnExam", "取消审核", [this] { Examine(false); });
  list_->AddCommand("TB_Print", "打印(&P)", [this] { Print(); });
  showAll_ = list_->AddCommand("TB_ShowAll", "显示全部", [this] { RefreshList(); });
  showAll_->setCheckable(true);
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { list_->CloseOwner(); });
  list_->AddCommand("TB_Find", "检索(&F)", [this] { RefreshList(); });
  list_->AddCommand("N_Add", "添加", [this] { Add(); });
  list_->AddCommand("N_Delete", "删除", [this] { Delete(); });
  list_->AddCommand("N_Edit", "修改", [this] { Edit(); });
  list_->AddCommand("N_Exam", "审核", [this] { Examine(true); });
  list_->AddCommand("N_ViewBill", QString::fromUtf8(w.viewBillCaption), [this] { ViewBill(); });
  list_->AddCommand("N_BatchDelete", "批量删除", [this] { BatchDelete(); });
  // Add and edit commands are tied to the procedures they open, and view bill to the shipment or
  // stock bill editor depending on the side.
  for (const char* name : {"TB_Add", "N_Add"}) list_->NeedsProcedure(name, w.add.Key());
  for (const char* name : {"TB_Edit", "N_Edit"}) list_->NeedsProcedure(name, w.edit.Key());
  list_->NeedsProcedure("N_ViewBill",
                        side == DueSide::Receivable ? ShowEditShipmentBillProc.Key() : ShowEditStockBillProc.Key());
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Add", "TB_Delete", "TB_Edit", "-", "TB_Exam", "TB_UnExam", "-",
                                                  "TB_Print", "TB_ShowAll", "-", "TB_Exit"},
                                     Qt::ToolButtonTextOnly);
  QMenu* menu = list_->MakeMenu("PopupMenu1", {"N_Add", "N_Delete", "N_Edit", "N_Exam", "-", "N_ViewBill", "N_BatchDelete"});
  // The popup's commands are enabled from the current row each time just before the menu opens,
  // not on every row change.
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenuCommands(); });

  DataGrid* grid = list_->Grid();
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid->AddColumn("HappenDate", "发生日期", 80);
  grid->AddColumn(QString::fromUtf8(s.moneyDateColumn), QString::fromUtf8(w.moneyDateCaption), 80);
  grid->AddColumn("CustomerName", QString::fromUtf8(w.partnerCaption), 140);
  grid->AddColumn("BillNo", "单据号", 130);
  grid->AddColumn(QString::fromUtf8(s.shouldColumn), QString::fromUtf8(w.shouldCaption), 80, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QString::fromUtf8(s.realColumn), QString::fromUtf8(w.realCaption), 90, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  // Money columns that the grid's field-name rules do not know.
  const QString money = GetDisplayFormat(MoneyLength);
  grid->AddColumn("Oddment", "去零头", 60, GridColumnKind::Number).SetDisplayFormat(money);
  grid->AddColumn("Balance", "余额", 80, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum);
  grid->AddColumn(QString::fromUtf8(w.handlerField), "经办人", 70);
  if (w.operatorColumn) grid->AddColumn("UserName", "操作人", 70);
  grid->AddColumn("ExamState", "审核状态", 60, GridColumnKind::Check);
  grid->AddColumn("Remark", "备注", 160);
  grid->AddColumn(QString::fromUtf8(s.keyColumn), QString::fromUtf8(s.keyColumn)).SetVisible(false);
  grid->AddColumn(QString::fromUtf8(s.billColumn), QString::fromUtf8(s.billColumn)).SetVisible(false);
  grid->AddColumn("AccountID", "AccountID").SetVisible(false);
  grid->SetMultiSelect(true);
  grid->SetUserPopupMenu(menu);
  grid->SetFooterVisible(true);
  // The ExamState column is looked up by name on each call; when it is absent the row keeps its
  // default colours.
  grid->SetRowColors([](const GridDataModel& model, int row) {
    const int column = model.FieldIndex(QStringLiteral("ExamState"));
    GridRowColors colors;
    if (column >= 0 && model.Value(row, column).toInt() == 1) colors.text = ExaminedText;
    return colors;
  });
  // The list grid uses the layout file named after the window's object name; the registration grid
  // uses the Detail slot of the same file.
  list_->UseLayoutFile(QString::fromUtf8(w.objectName));
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { Edit(); }); });
  list_->RequeryOnChanges(ChangeKind::Money);
  list_->RequeryOnChanges(ChangeKind::Bills);
  list_->SetReload([this] { RefreshList(); });

  // The registrations.
  regs_ = new ListWindow(this, QStringLiteral("RegID"), QStringLiteral("dxDBGrid2"));
  regs_->AddCommand("TB_RegAdd", QString::fromUtf8(w.regAddCaption), [this] { RegAdd(); });
  regs_->AddCommand("TB_RegEdit", "修改(&M)", [this] { RegEdit(); });
  regs_->AddCommand("TB_RegDelete", "删除(&R)", [this] { RegDelete(); });
  regs_->NeedsProcedure("TB_RegAdd", w.regAdd.Key());
  regs_->NeedsProcedure("TB_RegEdit", w.regEdit.Key());
  QToolBar* regBar = regs_->MakeToolBar("ToolBar2", {"TB_RegAdd", "TB_RegEdit", "TB_RegDelete"}, Qt::ToolButtonTextOnly);
  DataGrid* regGrid = regs_->Grid();
  regGrid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  regGrid->AddColumn("RegDate", "登记日期", 80);
  regGrid->AddColumn(QString::fromUtf8(s.regMoneyColumn), QString::fromUtf8(w.regMoneyCaption), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum)
      .SetDisplayFormat(money)
      .SetSummaryFormat(money);
  regGrid->AddColumn("AccountName", "帐户名称", 120);
  regGrid->AddColumn("UserName", "经办人", 70);
  regGrid->AddColumn(QString::fromUtf8(s.regManColumn), QString::fromUtf8(w.regManCaption), 80);
  regGrid->AddColumn("Remark", "备注", 160);
  regGrid->AddColumn("RegID", "RegID").SetVisible(false);
  regGrid->SetFooterVisible(true);
  regs_->UseLayoutFile(QString::fromUtf8(w.objectName), GridLayoutSlot::Detail);
  if (w.regDoubleClickEdits)
    connect(regGrid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { RegEdit(); }); });
  // The registration grid rereads its lines with the due id of the list's current row whenever
  // that row changes.
  regs_->SetLines([side = side_](int dueId) { return DueRegListStatement(side, dueId); });
  regs_->FollowCurrentOf(list_);
  regs_->RequeryOnChanges(ChangeKind::Money);

  connect(list_, &ListWindow::FirstShown, this, [this] {
    // Maximizes only when the window sits inside an MDI sub window; as a plain widget it is left
    // as it is.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });

  // The filter bar.
  auto* filter = new QHBoxLayout;
  filter->setContentsMargins(6, 4, 6, 4);
  beginDate_ = new TMyDBDateTimeEdit(this);
  beginDate_->setObjectName(QStringLiteral("Edt_BeginDate"));
  endDate_ = new TMyDBDateTimeEdit(this);
  endDate_->setObjectName(QStringLiteral("Edt_EndDate"));
  partner_ = new TKtEdit(this);
  partner_->setObjectName(QStringLiteral("Edt_CustomerName"));
  partner_->SetMaxLength(MaxSearchLength);
  goods_ = new TKtEdit(this);
  goods_->setObjectName(QStringLiteral("Edt_GoodsName"));
  goods_->SetMaxLength(MaxSearchLength);
  filter->addWidget(new QLabel(QStringLiteral("发生日期从"), this));
  filter->addWidget(beginDate_);
  filter->addWidget(new QLabel(QStringLiteral("至"), this));
  filter->addWidget(endDate_);
  filter->addSpacing(8);
  filter->addWidget(new QLabel(QStringLiteral("客户名称"), this));
  filter->addWidget(partner_, 1);
  filter->addWidget(new QLabel(QStringLiteral("商品名称"), this));
  filter->addWidget(goods_, 1);
  auto* find = new QToolButton(this);
  find->setObjectName(QStringLiteral("Btn_Find"));
  find->setDefaultAction(list_->Command("TB_Find"));
  filter->addWidget(find);
  // Enter in either name box runs the same search as the find button.
  for (TKtEdit* box : {partner_, goods_})
    connect(box, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { RefreshList(); }); });

  auto* lower = new QWidget(this);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(0);
  lowerLayout->addWidget(regBar);
  lowerLayout->addWidget(regGrid, 1);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(grid);
  splitter->addWidget(lower);
  // The dues grid takes three parts of the height and the registrations one.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(filter);
  layout->addWidget(splitter, 1);
  // The first query runs last, because RefreshList reads the filter widgets and the show-all
  // action, which must exist by then.
  RefreshList();
}

DataGrid* TDueListWindow::Grid() const { return list_->Grid(); }
DataGrid* TDueListWindow::RegGrid() const { return regs_->Grid(); }

// 0 when the list is empty, which every command treats as nothing to act on.
int TDueListWindow::CurrentID() const { return list_->HasRecords() ? list_->CurrentKey() : 0; }

bool TDueListWindow::CurrentExamined() const { return list_->Grid()->CurrentValue("ExamState").toInt() == 1; }

void TDueListWindow::RefreshList() {
  // The current key is taken before the requery so the same due can be made current again
  // afterwards.
  const int current = CurrentID();
  DueListFilter filter;
  filter.from = beginDate_->Date();
  filter.to = endDate_->Date();
  filter.partnerName = SearchText(partner_->Text());
  filter.goodsName = SearchText(goods_->Text());
  filter.showAll = showAll_->isChecked();
  // Each name box is checked against the search limit; the first box whose text breaks it gets the
  // message and the focus, and no query runs.
  for (TKtEdit* box : {partner_, goods_}) {
    const QString limit = SearchLimitMessage(SearchText(box->Text()));
    if (!limit.isEmpty()) {
      ShowInfo(limit);
      box->setFocus();
      return;
    }
  }
  const SqlStatement statement = DueListStatement(side_, filter);
  if (!list_->SetQuery(statement.sql, statement.values)) return;
  if (current > 0) list_->Locate(current);
}

void TDueListWindow::RefreshRegList() { regs_->ShowLinesOf(CurrentID()); }

void TDueListWindow::UpdateMenuCommands() {
  const bool any = list_->HasRecords() && CurrentID() > 0;
  const DueSideSpec& s = DueSpec(side_);
  // View bill needs a source bill id above 0, and examine needs a current due that is not yet
  // examined.
  list_->EnableCommands({"N_ViewBill"}, any && list_->Grid()->CurrentValue(QString::fromUtf8(s.billColumn)).toInt() > 0);
  list_->EnableCommands({"N_Exam"}, any && !CurrentExamined());
  list_->EnableCommands({"N_BatchDelete"}, any);
}

void TDueListWindow::Add() {
  // When the add procedure cannot be found nothing opens, but the list still flushes its requery.
  if (const auto add = ShowProcedureOf(WindowSpec(side_).add)) add();
  list_->FlushRequery();
}

void TDueListWindow::Edit() {
  const int id = CurrentID();
  if (id <= 0) return;
  // Examined dues are neither edited nor deleted; the user gets a message instead.
  if (CurrentExamined()) {
    ShowInfo(QString::fromUtf8(DueExaminedEditMessage));
    return;
  }
  if (const auto edit = ShowProcedureOf(WindowSpec(side_).edit)) edit(id);
  list_->FlushRequery();
}

void TDueListWindow::Delete() {
  const int id = CurrentID();
  if (id <= 0) return;
  if (CurrentExamined()) {
    ShowInfo(QString::fromUtf8(DueExaminedDeleteMessage));
    return;
  }
  if (!Confirm(QString::fromUtf8(DueDeleteQuestion))) return;
  RunGuarded([&] { DeleteDue(Ledger(), side_, id); });
  list_->FlushRequery();
}

void TDueListWindow::BatchDelete() {
  if (!list_->HasRecords()) return;
  // Works on the selected rows, or on the current one when none is selected, and asks once for all
  // of them.
  const QVector<int> ids = list_->SelectedOrCurrentKeys();
  if (ids.isEmpty() || !Confirm(QString::fromUtf8(DueBatchDeleteQuestion))) return;
  {
    // The wait cursor lasts only for the deletes and is gone before the grid rereads.
    WaitCursor wait;
    DeleteDues(Ledger(), side_, ids);
  }
  list_->FlushRequery();
}

void TDueListWindow::Examine(bool examine) {
  const int id = CurrentID();
  if (id <= 0) return;
  // Sets the state asked for without looking at the current one; the message follows the requery.
  ExamineDue(side_, id, examine);
  list_->FlushRequery();
  ShowInfo(QString::fromUtf8(examine ? DueExaminedMessage : DueUnexaminedMessage));
}

void TDueListWindow::ViewBill() {
  const int id = CurrentID();
  if (id <= 0) return;
  const DueSourceBill bill = SourceBillOf(side_, id);
  // A bill id of 0 or less means the due has no source bill and nothing happens; a bill that no
  // longer exists gets a message.
  if (bill.billId <= 0) return;
  if (!bill.exists) {
    ShowInfo(QString::fromUtf8(DueBillGoneMessage));
    return;
  }
  if (side_ == DueSide::Receivable) {
    if (const auto show = ShowProcedureOf(ShowEditShipmentBillProc)) show(bill.kind, bill.billId);
  } else if (const auto show = ShowProcedureOf(ShowEditStockBillProc)) {
    show(bill.kind, bill.billId);
  }
}

void TDueListWindow::Print() {
  const DueWindowSpec& w = WindowSpec(side_);
  const DueSideSpec& s = DueSpec(side_);
  ListReportSpec spec;
  spec.title = QString::fromUtf8(w.printTitle);
  spec.page = PageSetup::Letter(PageOrientation::Landscape, 6.35);
  spec.pageSums = false;
  spec.totals = false;
  const QString money = GetDisplayFormat(MoneyLength);
  const auto column = [&spec](const QString& field, const QString& caption, double width,
                              ReportHAlign align = ReportHAlign::Left, const QString& format = QString()) {
    spec.columns.push_back({field, caption, width, align, format, false});
  };
  column("RecID", "序号", 8);
  column("CustomerName", QString::fromUtf8(w.printPartnerCaption), 36);
  column(QString::fromUtf8(s.moneyDateColumn), QString::fromUtf8(w.moneyDateCaption), 18);
  column("BillNo", "单据号", 30);
  column(QString::fromUtf8(s.shouldColumn), QString::fromUtf8(w.shouldCaption), 18, ReportHAlign::Right, money);
  // The receivable print uses the short caption "实收" rather than the list's longer one.
  column(QString::fromUtf8(s.realColumn), side_ == DueSide::Receivable ? QStringLiteral("实收") : QString::fromUtf8(w.realCaption), 18,
         ReportHAlign::Right, money);
  column("Balance", "余额", 18, ReportHAlign::Right, money);
  column("UserName", "经办人", 14);
  column("Remark", "备注", 40);
  Report report = GridListReport(*list_->Grid(), spec);
  // "打印日期：" and the day of the print at the foot of every page.
  ReportBand& footer = report.Layout().Band(BandKind::PageFooter);
  const double width = spec.page.PrintableWidth();
  footer.AddLabel(QRectF(width - 62, 1, 20, 5), QStringLiteral("打印日期："))
      .SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  footer.AddSystemValue(QRectF(width - 42, 1, 42, 5), SystemValueKind::PrintDate, QString::fromLatin1(ShortDateFormat))
      .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  PrintReportToScreen(report);
}

void TDueListWindow::RegAdd() {
  const int id = CurrentID();
  if (id <= 0) return;
  // The current due's account is passed as the default account of the new registration.
  if (const auto add = ShowProcedureOf(WindowSpec(side_).regAdd)) add(id, list_->Grid()->CurrentValue("AccountID").toInt());
  list_->FlushRequery();
  // The registrations are reread explicitly after the list requery.
  RefreshRegList();
}

void TDueListWindow::RegEdit() {
  const int regId = regs_->HasRecords() ? regs_->CurrentKey() : 0;
  if (regId <= 0) return;
  if (const auto edit = ShowProcedureOf(WindowSpec(side_).regEdit)) edit(regId);
  list_->FlushRequery();
  RefreshRegList();
}

void TDueListWindow::RegDelete() {
  const int regId = regs_->HasRecords() ? regs_->CurrentKey() : 0;
  if (regId <= 0 || !Confirm(QString::fromUtf8(DueDeleteQuestion))) return;
  DeleteDueRegistration(Ledger(), side_, regId);
  list_->FlushRequery();
  RefreshRegList();
}

// ---- The editors ----

TDueEdit::TDueEdit(DueSide side, int dueId, QWidget* parent) : QDialog(parent), side_(side) {
  const DueWindowSpec& w = WindowSpec(side);
  setObjectName(QString::fromUtf8(w.editObjectName));
  setWindowTitle(QString::fromUtf8(w.editCaption));
  // A due id of 0 or less keeps the default entry, which PreviewBalance treats as a new due.
  if (dueId > 0) entry_ = LoadDue(side, dueId);

  auto* grid = new QGridLayout;
  int row = 0;
  // An edit without an extra widget spans both right-hand columns; with one, the extra widget
  // takes the last column.
  const auto addRow = [&](const QString& caption, QWidget* edit, QWidget* extra = nullptr) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row, 1, 1, extra ? 1 : 2);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };
  happenDate_ = new TMyDBDateTimeEdit(this);
  happenDate_->setObjectName(QStringLiteral("Edt_HappenDate"));
  addRow(QStringLiteral("发生日期"), happenDate_);
  moneyDate_ = new TMyDBDateTimeEdit(this);
  moneyDate_->setObjectName(QStringLiteral("Edt_") + QString::fromUtf8(DueSpec(side).moneyDateColumn));
  addRow(QString::fromUtf8(WindowSpec(side).moneyDateCaption), moneyDate_);
  billNo_ = new TKtEdit(this);
  billNo_->setObjectName(QStringLiteral("Edt_BillNo"));
  billNo_->SetMaxLength(50);
  addRow(QStringLiteral("单号"), billNo_);
  partner_ = new TKtComboBox(this);
  partner_->setObjectName(QStringLiteral("Cbx_Customer"));
  partner_->SetStyle(TComboBoxStyle::cbDropDownList);
  partner_->SetDropDownCount(16);
  partner_->setMinimumWidth(240);
  auto* pick = new QPushButton(QStringLiteral("…"), this);
  pick->setObjectName(QStringLiteral("Btn_SelectCustomer"));
  pick->setToolTip(QStringLiteral("从弹出窗口中选择"));
  pick->setAutoDefault(false);
  pick->setFixedWidth(28);
  // The pick button is enabled only when a customer select procedure is available.
  pick->setEnabled(static_cast<bool>(ShowProcedureOf(SelectCustomerProcedure)));
  connect(pick, &QPushButton::clicked, this, [this] { RunGuarded([this] { PickPartner(); }); });
  addRow(QString::fromUtf8(w.editPartnerCaption), partner_, pick);
  should_ = MakeAmountBox(this, QStringLiteral("Edt_") + QString::fromUtf8(DueSpec(side).shouldColumn));
  addRow(QString::fromUtf8(w.editShouldCaption), should_);
  real_ = MakeAmountBox(this, QStringLiteral("Edt_") + QString::fromUtf8(DueSpec(side).realColumn));
  addRow(QString::fromUtf8(w.editRealCaption), real_);
  oddment_ = MakeAmountBox(this, QStringLiteral("Edt_Oddment"));
  addRow(QStringLiteral("去零头"), oddment_);
  balance_ = MakeAmountBox(this, QStringLiteral("Edt_Balance"));
  addRow(QStringLiteral("余额"), balance_);
  account_ = MakeAccountBox(this);
  addRow(QString::fromUtf8(w.editAccountCaption), account_);
  if (side == DueSide::Receivable) {
    manager_ = new TKtEdit(this);
    manager_->setObjectName(QStringLiteral("Edt_Manager"));
    manager_->SetMaxLength(50);
    addRow(QStringLiteral("经办人"), manager_);
  }
  remark_ = MakeRemarkBox(this);
  addRow(QStringLiteral("备注"), remark_);
  grid->setColumnStretch(1, 1);

  // The balance preview runs when editing of any of the three amounts finishes.
  for (TStyleEdit* box : {should_, real_, oddment_})
    connect(box, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { PreviewBalance(); }); });
  // Only a change made by the user marks the partner as changed; ReadEntry copies the chosen
  // partner only then.
  connect(partner_, &TKtCustomComboBox::ItemIndexChanged, this, [this] { partnerChanged_ = true; });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }, QStringLiteral("确定"), QStringLiteral("取消")));
  // The partner list is filled before the entry is shown, so ChooseKey can find the entry's
  // partner.
  FillPartners();
  ShowEntry();
  (new TEnterFocusFilter(this))->Exclude(remark_);  // Enter moves on; the remark keeps its lines
}

void TDueEdit::FillPartners() {
  // Signals are blocked so refilling the list does not count as a user choice.
  partner_->blockSignals(true);
  partner_->ClearItems();
  for (const DuePartnerChoice& choice : DuePartnerChoices(side_)) partner_->AddItem(choice.name, choice.customerId);
  partner_->blockSignals(false);
}

void TDueEdit::ShowEntry() {
  happenDate_->SetDate(entry_.happenDate);
  moneyDate_->SetDate(entry_.moneyDate);
  billNo_->SetText(entry_.billNo);
  partner_->blockSignals(true);
  ChooseKey(partner_, entry_.partnerId);  // a partner of the other kind shows empty and is kept
  partner_->blockSignals(false);
  should_->setText(MoneyText(entry_.should));
  real_->setText(MoneyText(entry_.real));
  oddment_->setText(MoneyText(entry_.oddment));
  balance_->setText(MoneyText(entry_.balance));
  ChooseKey(account_, entry_.accountId);
  if (manager_) manager_->SetText(entry_.manager);
  remark_->SetText(entry_.remark);
}

void TDueEdit::PreviewBalance() {
  // An empty oddment becomes 0 for new and existing dues alike; the balance itself is recomputed
  // only for a new due.
  if (oddment_->text().trimmed().isEmpty()) oddment_->setText(QStringLiteral("0"));
  if (entry_.id > 0) return;
  QVariant should, real, oddment;
  const DueWindowSpec& w = WindowSpec(side_);
  if (!ReadMoney(should_, QString::fromUtf8(w.editShouldCaption), should) || !ReadMoney(real_, QString::fromUtf8(w.editRealCaption), real) ||
      !ReadMoney(oddment_, QStringLiteral("去零头"), oddment))
    return;
  const QVariant preview = PreviewDueBalance(should, real, oddment);
  // An invalid preview leaves the balance as it was.
  if (preview.isValid()) balance_->setText(MoneyText(preview));
}

void TDueEdit::PickPartner() {
  const auto select = ShowProcedureOf(SelectCustomerProcedure);
  if (!select) return;
  QString name;
  const int id = select(DueSpec(side_).partnerKind, name);
  // -1 means the select dialog was closed without a choice.
  if (id == -1) return;
  FillPartners();  // a partner just added is listed
  ChooseKey(partner_, id);
  entry_.partnerId = id;
  // The chosen id is already in entry_, and the flag is cleared after ChooseKey because that call
  // is not signal-blocked and may have set it.
  partnerChanged_ = false;
}

bool TDueEdit::ReadEntry(DueEntry& entry) {
  const DueWindowSpec& w = WindowSpec(side_);
  entry.happenDate = happenDate_->Date();
  entry.moneyDate = moneyDate_->Date();
  entry.billNo = billNo_->Text();
  if (partnerChanged_) entry.partnerId = ChosenKey(partner_);
  // The amounts are read in order and the first failure stops the read; fields already written go
  // into the caller's copy only.
  if (!ReadMoney(should_, QString::fromUtf8(w.editShouldCaption), entry.should) ||
      !ReadMoney(real_, QString::fromUtf8(w.editRealCaption), entry.real) ||
      !ReadMoney(oddment_, QStringLiteral("去零头"), entry.oddment) ||
      !ReadMoney(balance_, QStringLiteral("余额"), entry.balance))
    return false;
  entry.accountId = ChosenKey(account_);
  if (manager_) entry.manager = manager_->Text();
  entry.remark = remark_->Text();
  return true;
}

bool TDueEdit::Ok() {
  // The edit works on a copy, so a failed read or save leaves entry_ unchanged and the dialog
  // open.
  DueEntry edited = entry_;
  if (!ReadEntry(edited)) return false;
  if (!RunGuarded([&] { SaveDue(Ledger(), side_, edited); })) return false;
  entry_ = edited;
  accept();
  return true;
}

// ---- The registration dialogs ----

TDueRegEdit::TDueRegEdit(DueSide side, int dueId, int accountId, int regId, QWidget* parent)
    : QDialog(parent), side_(side) {
  const DueWindowSpec& w = WindowSpec(side);
  setObjectName(QString::fromUtf8(w.regObjectName));
  setWindowTitle(QString::fromUtf8(w.regCaption));
  // A registration id of 0 or less means a new registration for dueId, whose account is then set
  // to the one passed in.
  adding_ = regId <= 0;
  if (adding_) {
    entry_ = NewDueReg(side, dueId);
    entry_.accountId = accountId;
  } else {
    entry_ = LoadDueReg(side, regId);
  }

  auto* grid = new QGridLayout;
  int row = 0;
  const auto addRow = [&](const QString& caption, QWidget* edit) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row++, 1);
  };
  date_ = new TMyDBDateTimeEdit(this);
  date_->setObjectName(QStringLiteral("Edt_RegDate"));
  addRow(QString::fromUtf8(w.regDateCaption), date_);
  account_ = MakeAccountBox(this);
  addRow(QString::fromUtf8(w.editAccountCaption), account_);
  money_ = MakeAmountBox(this, QStringLiteral("Edt_") + QString::fromUtf8(DueSpec(side).regMoneyColumn));
  addRow(QString::fromUtf8(w.regMoneyEditCaption), money_);
  man_ = new TKtEdit(this);
  man_->setObjectName(QStringLiteral("Edt_") + QString::fromUtf8(DueSpec(side).regManColumn));
  man_->SetMaxLength(20);
  addRow(QString::fromUtf8(w.regManEditCaption), man_);
  remark_ = MakeRemarkBox(this);
  addRow(QStringLiteral("备注"), remark_);
  grid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }, QStringLiteral("确定(O)")));
  setMinimumWidth(340);

  date_->SetDate(entry_.regDate);
  ChooseKey(account_, entry_.accountId);
  money_->setText(MoneyText(entry_.money));
  man_->SetText(entry_.man);
  remark_->SetText(entry_.remark);
  (new TEnterFocusFilter(this))->Exclude(remark_);
}

bool TDueRegEdit::Ok() {
  // As in TDueEdit::Ok, the copy is kept only after the save succeeds; saved_ is set only on that
  // path.
  DueRegEntry edited = entry_;
  edited.regDate = date_->Date();
  edited.accountId = ChosenKey(account_);
  if (!ReadMoney(money_, QString::fromUtf8(WindowSpec(side_).regMoneyEditCaption), edited.money)) return false;
  edited.man = man_->Text();
  edited.remark = remark_->Text();
  if (!RunGuarded([&] { SaveDueReg(Ledger(), side_, edited); })) return false;
  entry_ = edited;
  saved_ = true;
  accept();
  return true;
}
