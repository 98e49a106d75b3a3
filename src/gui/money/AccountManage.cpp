/*
 * Implements the account list window with its commands, the account editor, the transfer dialog
 * and an account's journal. The list window keeps a ListWindow keyed by AccountID and opens each
 * dialog modally. After a dialog closes, the list is queried again and returns to a row. Every
 * dialog's Ok reads its boxes into an entry and saves it through RunGuarded against the data
 * module's ledger. It calls accept() only when the save succeeds, so a refused entry leaves the
 * dialog open. The list and the journal also query again whenever money changes are announced.
 */
#include "gui/money/AccountManage.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/ReportPrint.h"
#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"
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
#include "gui/money/MoneyBoxes.h"

namespace {

// Every save in this file passes this same ledger, taken from the data module by reference.
TLedger& Ledger() { return *DM_Main->Ledger(); }


// An editable drop-down: the offers are suggestions only, and any text up to maxLength can still
// be typed.
TKtComboBox* MakeOfferBox(QWidget* parent, const QString& objectName, const QStringList& offers, int maxLength) {
  auto* box = new TKtComboBox(parent);
  box->setObjectName(objectName);
  box->SetStyle(TComboBoxStyle::cbDropDown);
  box->SetMaxLength(maxLength);
  box->SetItems(offers);
  return box;
}

}  // namespace

// Each show procedure builds its dialog on the stack, parented to the active window, and runs it
// modally; the dialog is destroyed when exec() returns.
void ShowAccountTransfer() { TFm_AccountTransfer(QApplication::activeWindow()).exec(); }
void ShowAccountDetail(int accountId) { TFm_AccountDetail(accountId, QApplication::activeWindow()).exec(); }

// ---- The account list ----

TFm_AccountManage::TFm_AccountManage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_AccountManage"));
  setWindowTitle(QStringLiteral("帐户管理"));
  // CurrentKey and Locate work on the AccountID column, which the hidden grid column added below
  // supplies.
  list_ = new ListWindow(this, QStringLiteral("AccountID"));
  // Commands are registered by name; the tool bar and the popup menu are later built from these
  // names, and each TB_/N_ pair runs the same method.
  list_->AddCommand("TB_Add", " 添加(&A) ", [this] { Add(); });
  list_->AddCommand("TB_Edit", "修改(&E)", [this] { Edit(); });
  list_->AddCommand("TB_Delete", "删除(&D)", [this] { Delete(); });
  list_->AddCommand("TB_Transfer", "帐户转帐(&T)", [this] { Transfer(); });
  list_->AddCommand("TB_Detail", "收支详细(&M)", [this] { Detail(); })->setToolTip(QStringLiteral("帐户收支明细"));
  list_->AddCommand("TB_Print", "打印(&P)", [this] { Print(); });
  list_->AddCommand("TB_ShowAll", "显示全部(&C)", [this] { ShowAll(); })->setToolTip(QStringLiteral("显示注销记录"));
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { list_->CloseOwner(); });
  list_->AddCommand("N_Add", "添加(&A)", [this] { Add(); });
  list_->AddCommand("N_Edit", "修改(&E)", [this] { Edit(); });
  list_->AddCommand("N_Delete", "删除(&D)", [this] { Delete(); });
  list_->AddCommand("N_Transfer", "帐户转帐(&T)", [this] { Transfer(); });
  list_->AddCommand("N_Print", "打印(&P)", [this] { Print(); });
  list_->AddCommand("N_Cancel", "注销", [this] { SetDeregistered(true); });
  list_->AddCommand("N_UnCancel", "取消注销", [this] { SetDeregistered(false); });
  // Ties both transfer commands to the key of ShowAccountTransferProc, the same procedure that
  // Transfer() looks up through ShowProcedureOf.
  for (const char* name : {"TB_Transfer", "N_Transfer"}) list_->NeedsProcedure(name, ShowAccountTransferProc.Key());
  list_->NeedsProcedure("TB_Detail", ShowAccountDetailProc.Key());
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Add", "TB_Edit", "TB_Delete", "-", "TB_Transfer", "TB_Detail", "-",
                                                  "TB_Print", "TB_ShowAll", "-", "TB_Exit"},
                                     Qt::ToolButtonTextOnly);
  QMenu* menu = list_->MakeMenu("PopupMenu1", {"N_Add", "N_Edit", "N_Delete", "-", "N_Transfer", "N_Print", "-",
                                               "N_Cancel", "N_UnCancel"});

  DataGrid* grid = list_->Grid();
  // One grouped money format, shared by the footer sums of the Money and Balance columns.
  const QString total = QString::fromLatin1(GroupedMoneyFormat);
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid->AddColumn("AccountName", "帐户名称", 120).SetFooterLabel(QStringLiteral("合计："));
  grid->AddColumn("Account", "帐号", 130);
  grid->AddColumn("CardID", "卡号", 130);
  grid->AddColumn("AccountOwner", "户主姓名", 70);
  // Only the initial amount gets a display format derived from MoneyLength; Balance gets just the
  // summary sum and its format.
  grid->AddColumn("Money", "初始额", 90, GridColumnKind::Number).SetDisplayFormat(GetDisplayFormat(MoneyLength)).SetSummary(GridSummaryKind::Sum).SetSummaryFormat(total);
  grid->AddColumn("Balance", "余额", 90, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum).SetSummaryFormat(total);
  grid->AddColumn("IsDel", "是否注销", 60, GridColumnKind::Check);
  grid->AddColumn("BankName", "开户银行", 100);
  grid->AddColumn("MoneyType", "币种", 60);
  grid->AddColumn("StartDate", "开户日期", 80);
  grid->AddColumn("DepositType", "帐户类型", 70);
  grid->AddColumn("Remark", "备注", 160);
  // Hidden, but needed: this column is where the list's key comes from.
  grid->AddColumn("AccountID", "AccountID").SetVisible(false);
  grid->SetUserPopupMenu(menu);
  grid->SetFooterVisible(true);
  list_->UseLayoutFile(QStringLiteral("Fm_AccountManage"));
  // Activating a row edits it through RunGuarded, as the save paths do.
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { Edit(); }); });
  // The list requeries itself on money changes, and RefreshList is the reload, so a reload keeps
  // the showAll_ choice and the current row.
  list_->RequeryOnChanges(ChangeKind::Money);
  list_->SetReload([this] { RefreshList(); });
  // Only when the window is hosted in an MDI sub-window is that sub-window maximized on first
  // show; otherwise nothing happens.
  connect(list_, &ListWindow::FirstShown, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  // The list is filled once at construction, before the window is first shown.
  RefreshList();
}

// The current key is remembered only when rows exist, and 0 means none, so Locate is skipped for
// an empty list. If SetQuery fails, the method returns without moving. showAll_ is never set back
// to false in this file, so once deregistered accounts are shown they stay shown.
void TFm_AccountManage::RefreshList() {
  const int current = list_->HasRecords() ? list_->CurrentKey() : 0;
  const SqlStatement statement = AccountListStatement(showAll_);
  if (!list_->SetQuery(statement.sql, statement.values)) return;
  if (current > 0) list_->Locate(current);
}

// Id 0 opens the editor on a new account. After it is accepted, the refresh first returns to the
// old row, and then Locate moves to the new id read from Entry().
void TFm_AccountManage::Add() {
  TFmAccountEdit editor(0, this);
  if (editor.exec() == QDialog::Accepted) {
    RefreshList();
    list_->Locate(editor.Entry().id);
  }
}

void TFm_AccountManage::Edit() {
  // No records, or a key that is not positive, makes this a no-op. The same guard appears in
  // Delete, Detail and SetDeregistered.
  if (!list_->HasRecords() || list_->CurrentKey() <= 0) return;
  TFmAccountEdit editor(list_->CurrentKey(), this);
  if (editor.exec() == QDialog::Accepted) RefreshList();
}

void TFm_AccountManage::Delete() {
  if (!list_->HasRecords() || list_->CurrentKey() <= 0) return;
  if (!Confirm(QString::fromUtf8(AccountDeleteQuestion))) return;
  // The id is captured before the delete runs. The list is refreshed afterward whether or not
  // RunGuarded succeeds.
  const int id = list_->CurrentKey();
  RunGuarded([id] { DeleteAccount(id); });
  RefreshList();
}

void TFm_AccountManage::Transfer() {
  // ShowProcedureOf may give an empty callable, and then nothing is shown. The list is refreshed
  // in either case, including after a cancelled transfer.
  if (const auto show = ShowProcedureOf(ShowAccountTransferProc)) show();
  RefreshList();
}

void TFm_AccountManage::Detail() {
  if (!list_->HasRecords() || list_->CurrentKey() <= 0) return;
  // Passes the current AccountID to the registered detail procedure.
  if (const auto show = ShowProcedureOf(ShowAccountDetailProc)) show(list_->CurrentKey());
}

void TFm_AccountManage::ShowAll() {
  showAll_ = true;
  RefreshList();
}

void TFm_AccountManage::SetDeregistered(bool deregistered) {
  if (!list_->HasRecords() || list_->CurrentKey() <= 0) return;
  // N_Cancel passes true and N_UnCancel passes false; the refresh then shows the changed flag.
  SetAccountDeregistered(list_->CurrentKey(), deregistered);
  RefreshList();
}

// The printed columns are a fixed list rather than the grid's layout, with widths in report units.
// The page sums and totals are turned off.
void TFm_AccountManage::Print() {
  ListReportSpec spec;
  spec.title = QStringLiteral("帐户列表");
  spec.page = PageSetup::A4(PageOrientation::Landscape, 6.35);
  spec.pageSums = false;
  spec.totals = false;
  const QString money = QString::fromLatin1(GroupedMoneyFormat);
  spec.columns.push_back({"RecID", "序号", 8, ReportHAlign::Right, QString(), false});
  spec.columns.push_back({"Account", "帐号", 30, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"CardID", "卡号", 30, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"AccountOwner", "户主姓名", 16, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"BankName", "开户银行", 24, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"MoneyType", "币种", 10, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"StartDate", "开户日期", 18, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"Money", "存款额", 18, ReportHAlign::Right, money, false});
  spec.columns.push_back({"Balance", "余额", 18, ReportHAlign::Right, money, false});
  spec.columns.push_back({"Remark", "备注", 36, ReportHAlign::Left, QString(), false});
  Report report = GridListReport(*list_->Grid(), spec);
  ReportBand& footer = report.Layout().Band(BandKind::PageFooter);
  // The footer is laid out from the printable width: the label spans width−62 to width−42, and the
  // date fills width−42 to width, so the pair sits flush against the right margin.
  const double width = spec.page.PrintableWidth();
  footer.AddLabel(QRectF(width - 62, 1, 20, 5), QStringLiteral("打印日期："))
      .SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  footer.AddSystemValue(QRectF(width - 42, 1, 42, 5), SystemValueKind::PrintDate, QString::fromLatin1(ShortDateFormat))
      .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  PrintReportToScreen(report);
}

// ---- The account editor ----

TFmAccountEdit::TFmAccountEdit(int accountId, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FmAccountEdit"));
  setWindowTitle(QStringLiteral("帐户信息"));
  // With an id of 0 or less, entry_ keeps AccountEntry's defaults, and those defaults fill the
  // boxes below.
  if (accountId > 0) entry_ = LoadAccount(accountId);
  auto* grid = new QGridLayout;
  int row = 0;
  // row is captured by reference and advanced on each call, so the rows stack in call order with
  // captions in column 0 and editors in column 1.
  const auto addRow = [&](const QString& caption, QWidget* edit) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row++, 1);
  };
  const auto text = [this](const char* name, int maxLength) {
    auto* box = new TKtEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->SetMaxLength(maxLength);
    return box;
  };
  name_ = text("Edt_AccountName", 120);
  addRow(QStringLiteral("帐户名称"), name_);
  bank_ = MakeOfferBox(this, QStringLiteral("Cbx_BankName"),
                       {"中国银行", "中国工商银行", "中国建设银行", "中国农业银行", "交通银行"}, 120);
  addRow(QStringLiteral("开户银行"), bank_);
  account_ = text("Edt_Account", 50);
  addRow(QStringLiteral("帐号"), account_);
  card_ = text("Edt_CardID", 50);
  addRow(QStringLiteral("卡号"), card_);
  owner_ = text("Edt_AccountOwner", 50);
  addRow(QStringLiteral("户主姓名"), owner_);
  moneyType_ = MakeOfferBox(this, QStringLiteral("Cbx_MoneyType"), {"人民币", "港币", "台币", "美元", "欧元"}, 20);
  addRow(QStringLiteral("币种"), moneyType_);
  depositType_ = MakeOfferBox(this, QStringLiteral("Cbx_DepositType"), {"活期", "定期", "现金", "信用卡"}, 50);
  addRow(QStringLiteral("帐户类型"), depositType_);
  startDate_ = new TMyDBDateTimeEdit(this);
  startDate_->setObjectName(QStringLiteral("Edt_StartDate"));
  addRow(QStringLiteral("开户日期"), startDate_);
  money_ = MakeMoneyBox(this, QStringLiteral("Edt_Money"));
  addRow(QStringLiteral("初始额"), money_);
  remark_ = new TMemoEdit(this);
  remark_->setObjectName(QStringLiteral("Edt_Remark"));
  remark_->SetMaxLength(255);
  remark_->setFixedHeight(60);
  addRow(QStringLiteral("备注"), remark_);
  grid->setColumnStretch(1, 1);
  // The filter is created with the dialog as its parent, so the dialog owns it.
  new TEnterFocusFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  // The OK button calls Ok(), which accepts only on success, so a refused entry leaves the dialog
  // open.
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
  setMinimumWidth(360);

  // The boxes are filled after all of them exist, from either the loaded entry or the default one.
  name_->SetText(entry_.name);
  bank_->SetText(entry_.bankName);
  account_->SetText(entry_.account);
  card_->SetText(entry_.cardId);
  owner_->SetText(entry_.owner);
  moneyType_->SetText(entry_.moneyType);
  depositType_->SetText(entry_.depositType);
  startDate_->SetDate(entry_.startDate);
  money_->setText(MoneyText(entry_.money));
  remark_->SetText(entry_.remark);
}

// Works on a copy, so a refused save leaves entry_ unchanged. The text boxes are trimmed, but the
// remark is kept as typed. A money value that ReadMoney refuses stops the save before SaveAccount
// is reached.
bool TFmAccountEdit::Ok() {
  AccountEntry edited = entry_;
  edited.name = name_->Text().trimmed();
  edited.bankName = bank_->Text().trimmed();
  edited.account = account_->Text().trimmed();
  edited.cardId = card_->Text().trimmed();
  edited.owner = owner_->Text().trimmed();
  edited.moneyType = moneyType_->Text().trimmed();
  edited.depositType = depositType_->Text().trimmed();
  edited.startDate = startDate_->Date();
  edited.remark = remark_->Text();
  if (!ReadMoney(money_, QStringLiteral("初始额"), edited.money)) return false;
  if (!RunGuarded([&] { SaveAccount(Ledger(), edited); })) {
    (edited.name.isEmpty() ? static_cast<QWidget*>(name_) : startDate_)->setFocus();
    return false;
  }
  // entry_ takes the edited copy only after the save succeeds; Add reads the new account's id from
  // it through Entry().
  entry_ = edited;
  accept();
  return true;
}

// ---- The transfer ----

TFm_AccountTransfer::TFm_AccountTransfer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_AccountTransfer"));
  setWindowTitle(QStringLiteral("帐户转帐"));
  auto* grid = new QGridLayout;
  int row = 0;
  const auto addRow = [&](const QString& caption, QWidget* edit) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row++, 1);
  };
  // A drop-down list that allows only a listed account to be picked, with the account id as each
  // item's data.
  const auto accountBox = [this](const char* name) {
    auto* box = new TKtComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->SetStyle(TComboBoxStyle::cbDropDownList);
    // Deregistered accounts can still take part in a transfer.
    for (const auto& [id, accountName] : AllAccounts()) box->AddItem(accountName, id);
    return box;
  };
  source_ = accountBox("Cbx_SourceAccount");
  addRow(QStringLiteral("源帐户"), source_);
  dest_ = accountBox("Cbx_DestAccount");
  addRow(QStringLiteral("目标帐户"), dest_);
  date_ = new TMyDBDateTimeEdit(this);
  date_->setObjectName(QStringLiteral("Edt_TransferDate"));
  addRow(QStringLiteral("转帐日期"), date_);
  money_ = MakeMoneyBox(this, QStringLiteral("Edt_Money"));
  // Clearing the box here means a transfer never carries the money box's default amount.
  money_->clear();  // nothing is preset: an amount not typed is asked for
  addRow(QStringLiteral("转帐金额"), money_);
  remark_ = new TMemoEdit(this);
  remark_->setObjectName(QStringLiteral("Edt_Remark"));
  remark_->SetMaxLength(255);
  remark_->setFixedHeight(60);
  addRow(QStringLiteral("摘要"), remark_);
  man_ = new TKtEdit(this);
  man_->setObjectName(QStringLiteral("Edt_TransferMan"));
  man_->SetMaxLength(50);
  addRow(QStringLiteral("经办人"), man_);
  grid->setColumnStretch(1, 1);
  new TEnterFocusFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
  setMinimumWidth(340);
}

bool TFm_AccountTransfer::Ok() {
  TransferEntry t;
  // ChosenKey reads the account ids stored as item data by the boxes above.
  t.sourceAccount = ChosenKey(source_);
  t.destAccount = ChosenKey(dest_);
  t.date = date_->Date();
  // The amount is read before the remark and the handler, so an amount that ReadMoney refuses
  // returns at once and the dialog stays open.
  if (!ReadMoney(money_, QStringLiteral("转帐金额"), t.money)) return false;
  t.remark = remark_->Text();
  t.man = man_->Text().trimmed();
  // The dialog closes only when SaveTransfer runs without failing inside RunGuarded.
  if (!RunGuarded([&] { SaveTransfer(Ledger(), t); })) return false;
  accept();
  return true;
}

// ---- The account journal ----

TFm_AccountDetail::TFm_AccountDetail(int accountId, QWidget* parent) : QDialog(parent), accountId_(accountId) {
  setObjectName(QStringLiteral("Fm_AccountDetail"));
  setWindowTitle(QStringLiteral("帐户明细"));
  // The journal's rows are keyed by BalanceID, supplied by the hidden last column.
  list_ = new ListWindow(this, QStringLiteral("BalanceID"));
  list_->AddCommand("TB_Export", "导出(&E)", [this] {
    // The export names its own column and caption pairs and a title, independent of the grid's
    // column layout.
    list_->Export({{"RecID", "序号"},
                   {"BalanceDate", "发生日期"},
                   {"BalanceTypeName", "收支分类"},
                   {"Title", "说明"},
                   {"Income", "收入"},
                   {"Payout", "支出"},
                   {"AccountBalance", "余额"}},
                  QStringLiteral("帐户明细"));
  });
  list_->AddCommand("TB_Print", "打印(&P)", [this] { Print(); });
  // Closing rejects the dialog, so exec() in ShowAccountDetail returns without acceptance.
  list_->AddCommand("TB_Close", "关闭(&C)", [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Export", "TB_Print", "-", "TB_Close"}, Qt::ToolButtonTextOnly);
  DataGrid* grid = list_->Grid();
  const QString total = QString::fromLatin1(GroupedMoneyFormat);
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid->AddColumn("BalanceDate", "发生日期", 80);
  grid->AddColumn("BalanceTypeName", "收支分类", 90).SetFooterLabel(QStringLiteral("合计："));
  grid->AddColumn("Title", "说明", 220);
  grid->AddColumn("Income", "收入", 80, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum).SetSummaryFormat(total);
  grid->AddColumn("Payout", "支出", 80, GridColumnKind::Number).SetSummary(GridSummaryKind::Sum).SetSummaryFormat(total);
  grid->AddColumn("AccountBalance", "余额", 90, GridColumnKind::Number);
  grid->AddColumn("BalanceID", "BalanceID").SetVisible(false);
  grid->SetFooterVisible(true);
  list_->UseLayoutFile(QStringLiteral("Fm_AccountDetail"));
  // While the journal is open, it requeries on money changes just as the account list does.
  list_->RequeryOnChanges(ChangeKind::Money);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  resize(820, 520);
  // The query for this account is set once here; its bound values come with the statement.
  const SqlStatement statement = AccountDetailStatement(accountId);
  list_->SetQuery(statement.sql, statement.values);
}

void TFm_AccountDetail::Print() {
  // The report spec is taken from the grid's own columns under the given title, and only the page
  // sums are turned off.
  ListReportSpec spec = ListReportOfGrid(*list_->Grid(), QStringLiteral("帐户收支明细"));
  spec.pageSums = false;
  Report report = GridListReport(*list_->Grid(), spec);
  PrintReportToScreen(report);
}
