/*
 * Implements the income and payout journal window, its entry editor and its settings dialog.
 * TFm_Balance wraps a ListWindow with commands, toolbar, popup menu, grid columns and a filter
 * bar. Every requery goes through RefreshList: Filter() turns the account menu, date boxes, title
 * box and category tree into a JournalFilter, and JournalListStatement turns that into SQL against
 * the data module's ledger. TFm_BalanceEdit loads or creates a JournalEntry, copies it into its
 * boxes, and writes an edited copy back only after SaveJournalEntry succeeds. TFm_BalanceSet
 * stores the show-transfers switch in the ini file and requeries an open journal, which reads that
 * switch on each refresh.
 */
#include "gui/money/Balance.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/ReportPrint.h"
#include "core/masterdata/ParentTree.h"
#include "core/money/Accounts.h"
#include "core/money/BalanceTypes.h"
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
#include "gui/controls/TreeComboBox.h"
#include "gui/money/MoneyBoxes.h"
#include "gui/shell/Main.h"

namespace {

// Dereferences DM_Main's ledger without a check, so the data module must already hold one before
// any journal query or save runs here.
TLedger& Ledger() { return *DM_Main->Ledger(); }


}  // namespace

// ---- Show procedures ----

void ShowBalanceAdd(int kind) { TFm_BalanceEdit(kind, 0, QApplication::activeWindow()).exec(); }
// Kind 0 is passed because the editor loads an existing row by id and takes its kind from that
// row; the kind argument is used only for new rows.
void ShowBalanceEdit(int balanceId) { TFm_BalanceEdit(0, balanceId, QApplication::activeWindow()).exec(); }
void ShowBalanceSet() { TFm_BalanceSet(QApplication::activeWindow()).exec(); }

// ---- The journal window ----

TFm_Balance::TFm_Balance(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_Balance"));
  setWindowTitle(QStringLiteral("收支管理"));
  // The key column name matches the hidden BalanceID grid column added below, so CurrentKey and
  // Locate work with journal row ids.
  list_ = new ListWindow(this, QStringLiteral("BalanceID"));

  // The plain add button adds a payout (kind 2); income (kind 1) is reached through its drop-down
  // menu or the popup menu.
  list_->AddCommand("TB_Add", " 添加(&A) ", [this] { AddEntry(2); });
  list_->AddCommand("N_AddIncome", "添加收入(&I)", [this] { AddEntry(1); });
  list_->AddCommand("N_AddPayout", "添加支出(&P)", [this] { AddEntry(2); });
  list_->AddCommand("TB_Edit", "修改(&E)", [this] { EditEntry(); });
  list_->AddCommand("TB_Delete", "删除(&D)", [this] { DeleteEntry(); });
  list_->AddCommand("TB_BalanceType", "收支分类(&T)", [] {
    if (const auto show = ShowProcedureOf(ShowBalanceTypeProc)) show();
  });
  // The list is requeried after this command even when the settings procedure is unavailable or
  // its dialog is cancelled.
  list_->AddCommand("TB_Set", "设置(&S)", [this] {
    if (const auto show = ShowProcedureOf(ShowBalanceSetProc)) show();
    RefreshList();
  });
  list_->AddCommand("TB_Print", "打印(&P)", [this] { Print(); });
  list_->AddCommand("TB_Export", "导出", [this] { Export(); });
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { list_->CloseOwner(); });
  list_->AddCommand("TB_Find", "检索(&S)", [this] { RefreshList(); });
  list_->AddCommand("PM_AddIncome", "添加收入", [this] { AddEntry(1); });
  list_->AddCommand("PM_AddPayout", "添加支出", [this] { AddEntry(2); });
  list_->AddCommand("PM_Edit", "修改", [this] { EditEntry(); });
  list_->AddCommand("PM_Delete", "删除", [this] { DeleteEntry(); });
  // Only the add, edit, category and settings commands are tied to procedure keys; delete, print,
  // export, exit and find have no such binding.
  for (const char* name : {"TB_Add", "N_AddIncome", "N_AddPayout", "PM_AddIncome", "PM_AddPayout"})
    list_->NeedsProcedure(name, ShowBalanceAddProc.Key());
  for (const char* name : {"TB_Edit", "PM_Edit"}) list_->NeedsProcedure(name, ShowBalanceEditProc.Key());
  list_->NeedsProcedure("TB_BalanceType", ShowBalanceTypeProc.Key());
  list_->NeedsProcedure("TB_Set", ShowBalanceSetProc.Key());

  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Add", "TB_Edit", "TB_Delete", "-", "TB_BalanceType", "TB_Set", "-",
                                                  "TB_Print", "TB_Export", "-", "TB_Exit"},
                                     Qt::ToolButtonTextOnly);
  auto* addMenu = new QMenu(this);
  addMenu->setObjectName(QStringLiteral("PM_Add"));
  addMenu->addAction(list_->Command("N_AddIncome"));
  addMenu->addAction(list_->Command("N_AddPayout"));
  // The cast guards against the toolbar not giving a QToolButton for TB_Add; in that case the add
  // menu is simply not attached. When it is attached, the button becomes a split button: its body
  // runs TB_Add and its arrow opens the income/payout menu.
  if (auto* add = qobject_cast<QToolButton*>(bar->widgetForAction(list_->Command("TB_Add")))) {
    add->setMenu(addMenu);
    add->setPopupMode(QToolButton::MenuButtonPopup);
  }
  QMenu* menu = list_->MakeMenu("PopupMenu1", {"PM_AddIncome", "PM_AddPayout", "PM_Edit", "PM_Delete"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid->AddColumn("BalanceDate", "发生日期", 80);
  grid->AddColumn("AccountName", "所属帐户", 100);
  grid->AddColumn("BalanceTypeName", "收支分类", 90);
  // Income and Payout get footer sums in the same money format as their cells, shown because the
  // footer is switched on below.
  grid->AddColumn("Income", "收入", 80, GridColumnKind::Number)
      .SetDisplayFormat(QString::fromLatin1(MoneyFormat))
      .SetSummary(GridSummaryKind::Sum)
      .SetSummaryFormat(QString::fromLatin1(MoneyFormat));
  grid->AddColumn("Payout", "支出", 80, GridColumnKind::Number)
      .SetDisplayFormat(QString::fromLatin1(MoneyFormat))
      .SetSummary(GridSummaryKind::Sum)
      .SetSummaryFormat(QString::fromLatin1(MoneyFormat));
  // One of the two running balances is selected, by the account filter; the other is not shown.
  grid->AddColumn("TotalBalance", "余额", 90, GridColumnKind::Number);
  grid->AddColumn("AccountBalance", "余额", 90, GridColumnKind::Number);
  grid->AddColumn("Owner", "收支人员", 70);
  grid->AddColumn("Title", "说明", 240);
  grid->AddColumn("Money", "Money", 60, GridColumnKind::Number).SetVisible(false);
  grid->AddColumn("Flag", "Flag", 40).SetVisible(false);
  // Hidden, but it is the ListWindow's key column, so it must stay in the grid.
  grid->AddColumn("BalanceID", "BalanceID").SetVisible(false);
  grid->SetUserPopupMenu(menu);
  grid->SetFooterVisible(true);
  list_->UseLayoutFile(QStringLiteral("Fm_Balance"));
  // Activating a row edits it, run through RunGuarded like the other signal handlers in this file.
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditEntry(); }); });
  list_->RequeryOnChanges(ChangeKind::Money);
  // Reloads go through RefreshList so that the current row is found again after the requery.
  list_->SetReload([this] { RefreshList(); });
  // Only when the widget is hosted in an MDI sub-window is that window maximized on first show;
  // otherwise nothing happens.
  connect(list_, &ListWindow::FirstShown, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });

  // The filter bar: account, period, title, category, search with its periods.
  auto* filter = new QHBoxLayout;
  filter->setContentsMargins(6, 4, 6, 4);
  accountButton_ = new QToolButton(this);
  accountButton_->setObjectName(QStringLiteral("TB_Account"));
  accountButton_->setPopupMode(QToolButton::InstantPopup);
  accountButton_->setMinimumWidth(110);
  accountMenu_ = new QMenu(this);
  accountMenu_->setObjectName(QStringLiteral("PM_Account"));
  accountButton_->setMenu(accountMenu_);
  accountGroup_ = new QActionGroup(this);
  accountGroup_->setExclusive(true);
  beginDate_ = new TMyDBDateTimeEdit(this);
  beginDate_->setObjectName(QStringLiteral("BeginDate"));
  endDate_ = new TMyDBDateTimeEdit(this);
  endDate_->setObjectName(QStringLiteral("EndDate"));
  title_ = new TKtEdit(this);
  title_->setObjectName(QStringLiteral("EdtTitle"));
  title_->SetMaxLength(MaxSearchLength);
  typeBox_ = new TTreeComboBox(this);
  typeBox_->setObjectName(QStringLiteral("dxTV"));
  typeBox_->setMinimumWidth(140);
  auto* find = new QToolButton(this);
  find->setObjectName(QStringLiteral("TB_Search"));
  find->setDefaultAction(list_->Command("TB_Find"));
  // Clicking the button body runs TB_Find, which is a plain RefreshList; the arrow opens the
  // period menu, whose items set dates and then search.
  find->setPopupMode(QToolButton::MenuButtonPopup);
  auto* periods = new QMenu(this);
  periods->setObjectName(QStringLiteral("PM_Period"));
  const QList<QPair<QString, JournalPeriod>> periodItems = {
      {QStringLiteral("显示所有记录"), JournalPeriod::All},
      {QStringLiteral("显示近一周记录"), JournalPeriod::LastWeek},
      {QStringLiteral("显示近一月记录"), JournalPeriod::LastMonth},
      {QStringLiteral("显示近一年记录"), JournalPeriod::LastYear},
      {QStringLiteral("显示本周所有记录"), JournalPeriod::ThisWeek},
      {QStringLiteral("显示本月所有记录"), JournalPeriod::ThisMonth},
      {QStringLiteral("显示本年所有记录"), JournalPeriod::ThisYear}};
  for (const auto& [caption, period] : periodItems) {
    // The period is copied into a plain variable because a lambda cannot capture a structured
    // binding under C++17.
    const JournalPeriod p = period;
    connect(periods->addAction(caption), &QAction::triggered, this, [this, p] { RunGuarded([this, p] { SetPeriod(p); }); });
  }
  find->setMenu(periods);
  filter->addWidget(accountButton_);
  filter->addSpacing(8);
  filter->addWidget(new QLabel(QStringLiteral("入帐时间从"), this));
  filter->addWidget(beginDate_);
  filter->addWidget(new QLabel(QStringLiteral("到"), this));
  filter->addWidget(endDate_);
  filter->addSpacing(8);
  filter->addWidget(new QLabel(QStringLiteral("说明"), this));
  filter->addWidget(title_, 1);
  filter->addWidget(new QLabel(QStringLiteral("收支分类"), this));
  filter->addWidget(typeBox_);
  filter->addWidget(find);
  // Enter in the title box searches, just like the find button.
  connect(title_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { RefreshList(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(filter);
  layout->addWidget(grid, 1);

  // Opening: the current month, then the account menu and the category tree (built once).
  BuildAccountMenu();
  BuildTypeTree();
  SetPeriod(JournalPeriod::ThisMonth);
}

DataGrid* TFm_Balance::Grid() const { return list_->Grid(); }

// The menu is emptied and its actions removed from the exclusive group first, so a rebuild does
// not pile old items into the group. Each item's data holds its account id, and the item matching
// accountId_ starts checked.
void TFm_Balance::BuildAccountMenu() {
  accountMenu_->clear();
  for (QAction* action : accountGroup_->actions()) accountGroup_->removeAction(action);
  // Id 0 is the all-accounts entry and is always first, ahead of the active accounts.
  QList<AccountChoice> accounts{{0, QStringLiteral("所有帐户")}};
  accounts += ActiveAccounts();
  for (const AccountChoice& account : accounts) {
    QAction* item = accountMenu_->addAction(account.name);
    item->setCheckable(true);
    item->setData(account.accountId);
    item->setChecked(account.accountId == accountId_);
    accountGroup_->addAction(item);
    const int id = account.accountId;
    connect(item, &QAction::triggered, this, [this, id] { RunGuarded([this, id] { ChooseAccount(id); }); });
  }
  accountButton_->setText(QStringLiteral("所有帐户"));
}

// Checks the menu item whose data equals the id and copies its caption to the button. If no item
// matches, the check and caption stay as they were, but accountId_ still changes and the list is
// still requeried. For example, ChooseAccount(0) checks the all-accounts item and lists every
// account.
void TFm_Balance::ChooseAccount(int accountId) {
  for (QAction* item : accountGroup_->actions())
    if (item->data().toInt() == accountId) {
      item->setChecked(true);
      accountButton_->setText(item->text());
    }
  accountId_ = accountId;
  RefreshList();
}

// Builds (key, parent) rows: the three fixed nodes have parent 0. Top categories (parentId 0) of
// type 1 go under the income root and those of type 2 under the expense root, incomes first; other
// types are left out. Below each top only two levels are listed, a parentId equal to the row's own
// id is skipped, and a grandchild equal to its top is skipped. For example, income top 5 with
// child 7 and grandchild 9 gives (5, IncomeRootKey), (7, 5), (9, 7).
void TFm_Balance::BuildTypeTree() {
  // The four-blank root (no filter), the kind roots, and three levels of categories in table order.
  QVector<QPair<int, int>> rows{{NoTypeKey, 0}, {IncomeRootKey, 0}, {ExpenseRootKey, 0}};
  QHash<int, QString> names{{NoTypeKey, QStringLiteral("    ")},
                            {IncomeRootKey, QStringLiteral("收入")},
                            {ExpenseRootKey, QStringLiteral("支出")}};
  QHash<int, QVector<int>> children;
  QHash<int, int> kinds;
  QVector<int> tops;
  for (const BalanceTypeLink& type : AllBalanceTypes()) {
    const int id = static_cast<int>(type.id);
    names.insert(id, type.name);
    kinds.insert(id, type.type);
    const int parent = static_cast<int>(type.parentId);
    if (parent == 0)
      tops.push_back(id);
    else if (parent != id)
      children[parent].push_back(id);
  }
  for (int kind : {1, 2})
    for (int top : tops) {
      if (kinds.value(top) != kind) continue;
      rows.push_back({top, kind == 1 ? IncomeRootKey : ExpenseRootKey});
      for (int child : children.value(top)) {
        rows.push_back({child, top});
        for (int grandChild : children.value(child))
          if (grandChild != top) rows.push_back({grandChild, child});
      }
    }
  typeBox_->Load(ParentTree(rows), [names](int key) { return names.value(key); }, false);
  typeBox_->SetCurrentKey(NoTypeKey);
}

// The transfer switch is read from the ini file on every call, so a settings change takes effect
// at the next refresh.
JournalFilter TFm_Balance::Filter() const {
  JournalFilter f;
  f.accountId = accountId_;
  f.showTransfers = IniReadBool(IniKeys::ShowTransInfo);
  f.from = beginDate_->Date();
  f.to = endDate_->Date();
  f.title = title_->Text();
  const int key = typeBox_->CurrentKey();
  // A root node filters by kind, and a real category key (positive, not the blank root) filters by
  // that one category. The blank root and keys of 0 or below leave the category at its default.
  if (key == IncomeRootKey)
    f.category = JournalCategory::Income;
  else if (key == ExpenseRootKey)
    f.category = JournalCategory::Expense;
  else if (key > 0 && key != NoTypeKey) {
    f.category = JournalCategory::One;
    f.balanceTypeId = key;
  }
  return f;
}

// The current key is taken only when there are rows. If SetQuery refuses the query, the method
// returns without locating; otherwise a previous row such as BalanceID 42 is located again after
// the requery.
void TFm_Balance::RefreshList() {
  const int current = list_->HasRecords() ? list_->CurrentKey() : 0;
  const SqlStatement statement = JournalListStatement(Ledger(), Filter());
  if (!list_->SetQuery(statement.sql, statement.values)) return;
  if (current > 0) list_->Locate(current);
}

// All clears both dates and the title text but keeps the account and category. Every other period
// sets the start to PeriodStart(period, today) and the end to today, leaving the title as typed.
void TFm_Balance::SetPeriod(JournalPeriod period) {
  if (period == JournalPeriod::All) {
    beginDate_->Clear();
    endDate_->Clear();
    title_->SetText(QString());
  } else {
    const QDate today = Clock::Today();
    beginDate_->SetDate(PeriodStart(period, today));
    endDate_->SetDate(today);
  }
  RefreshList();
}

void TFm_Balance::AddEntry(int kind) {
  // The add procedure runs only if it is available; the list is requeried either way.
  if (const auto add = ShowProcedureOf(ShowBalanceAddProc)) add(kind);
  if (kind == 1) {
    // As designed: after an income entry the list starts again at its first row.
    const SqlStatement statement = JournalListStatement(Ledger(), Filter());
    list_->SetQuery(statement.sql, statement.values);
    return;
  }
  RefreshList();
}

void TFm_Balance::EditEntry() {
  // Does nothing on an empty list or a row without a positive key, so the editor is never opened
  // for a non-existent row.
  if (!list_->HasRecords() || list_->CurrentKey() <= 0) return;
  if (const auto edit = ShowProcedureOf(ShowBalanceEditProc)) edit(list_->CurrentKey());
  RefreshList();
}

void TFm_Balance::DeleteEntry() {
  if (!list_->HasRecords() || list_->CurrentKey() <= 0) return;
  // Deletes only after the user confirms; a refusal leaves the list unchanged.
  if (!Confirm(QString::fromUtf8(JournalDeleteQuestion))) return;
  DeleteJournalEntry(Ledger(), list_->CurrentKey());
  RefreshList();
}

void TFm_Balance::Export() {
  // Picks the same running balance the grid shows: below 1 means all accounts and uses
  // TotalBalance, otherwise AccountBalance is used. Both are exported under the one caption "余额".
  const QString balance = accountId_ < 1 ? QStringLiteral("TotalBalance") : QStringLiteral("AccountBalance");
  // The caption "所司帐户" is kept as designed.
  list_->Export({{"RecID", "序号"},
                 {"BalanceDate", "发生日期"},
                 {"AccountName", "所司帐户"},
                 {"BalanceTypeName", "收支分类"},
                 {"Income", "收入"},
                 {"Payout", "支出"},
                 {balance, "余额"},
                 {"Owner", "收支人员"},
                 {"Title", "说明"}},
                QString());
}

// Turns off page sums and report totals and adds its own 8-unit summary band instead. In that
// band, a label spans 0–22 and an Income sum spans 22–56, then a label spans 60–82 and a Payout
// sum spans 82–116. The sums use the grouped money format, while the cells use the plain one. The
// six columns take 10+22+20+20+24+70 = 166 units.
void TFm_Balance::Print() {
  ListReportSpec spec;
  spec.title = QStringLiteral("收支明细");
  spec.page = PageSetup::A4(PageOrientation::Portrait, 6.35);
  spec.pageSums = false;
  spec.totals = false;
  const QString sumFormat = QString::fromLatin1(MoneyFormat);
  spec.columns.push_back({"RecID", "序 号", 10, ReportHAlign::Right, QString(), false});
  spec.columns.push_back({"BalanceDate", "日  期", 22, ReportHAlign::Left, QString::fromLatin1(ShortDateFormat), false});
  spec.columns.push_back({"Income", "收入", 20, ReportHAlign::Right, sumFormat, false});
  spec.columns.push_back({"Payout", "支出", 20, ReportHAlign::Right, sumFormat, false});
  spec.columns.push_back({"BalanceTypeName", "收支分类", 24, ReportHAlign::Left, QString(), false});
  spec.columns.push_back({"Title", "说  明", 70, ReportHAlign::Left, QString(), false});
  Report report = GridListReport(*list_->Grid(), spec);
  ReportBand& summary = report.Layout().AddBand(BandKind::Summary, 8);
  const QString totalFormat = QString::fromLatin1(GroupedMoneyFormat);
  summary.AddLabel(QRectF(0, 1, 22, 6), QStringLiteral("收入总计：")).SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  summary.AddSum(QRectF(22, 1, 34, 6), spec.pipeline, QStringLiteral("Income"), totalFormat)
      .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  summary.AddLabel(QRectF(60, 1, 22, 6), QStringLiteral("支出总计：")).SetAlign(ReportHAlign::Right, ReportVAlign::Center);
  summary.AddSum(QRectF(82, 1, 34, 6), spec.pipeline, QStringLiteral("Payout"), totalFormat)
      .SetAlign(ReportHAlign::Left, ReportVAlign::Center);
  PrintReportToScreen(report);
}

// ---- The entry editor ----

TFm_BalanceEdit::TFm_BalanceEdit(int kind, int balanceId, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BalanceEdit"));
  setWindowTitle(QStringLiteral("收支编辑"));
  // An existing row is loaded by id and the kind argument is ignored; a new row of the kind is
  // dated today.
  entry_ = balanceId > 0 ? LoadJournalEntry(balanceId) : NewJournalEntry(kind, Clock::Today());

  auto* grid = new QGridLayout;
  int row = 0;
  // Each call places a label and its editor on the next grid row, advancing the captured row
  // counter.
  const auto addRow = [&](const QString& caption, QWidget* edit) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row++, 1);
  };
  date_ = new TMyDBDateTimeEdit(this);
  date_->setObjectName(QStringLiteral("Edt_BalanceDate"));
  addRow(QStringLiteral("发生日期"), date_);
  type_ = new TKtComboBox(this);
  type_->setObjectName(QStringLiteral("Cbx_BalanceType"));
  type_->SetStyle(TComboBoxStyle::cbDropDownList);
  // Only categories of the entry's own kind are offered; SaveAndAdd keeps the kind, so this list
  // stays valid for the next row.
  for (const auto& [id, name] : BalanceTypesOfKind(entry_.type)) type_->AddItem(name, id);
  addRow(QStringLiteral("收支分类"), type_);
  owner_ = new TKtComboBox(this);
  owner_->setObjectName(QStringLiteral("Cbx_Owner"));
  // An editable drop-down: earlier owner names are offered, but any text up to 50 characters can
  // be typed.
  owner_->SetStyle(TComboBoxStyle::cbDropDown);
  owner_->SetMaxLength(50);
  owner_->SetItems(JournalOwnerNames());
  addRow(QStringLiteral("收支人员"), owner_);
  money_ = MakeMoneyBox(this, QStringLiteral("Edt_Money"));
  addRow(QStringLiteral("金额"), money_);
  account_ = new TKtComboBox(this);
  account_->setObjectName(QStringLiteral("Cbx_Account"));
  account_->SetStyle(TComboBoxStyle::cbDropDownList);
  // Only active accounts are offered, which is why Save keeps the stored account when nothing is
  // chosen.
  for (const AccountChoice& account : ActiveAccounts()) account_->AddItem(account.name, account.accountId);
  addRow(QStringLiteral("所属帐户"), account_);
  title_ = new TMemoEdit(this);
  title_->setObjectName(QStringLiteral("Edt_Title"));
  title_->SetMaxLength(255);
  title_->setFixedHeight(70);
  addRow(QStringLiteral("说明"), title_);
  grid->setColumnStretch(1, 1);
  new TEnterFocusFilter(this);

  auto* buttons = new QHBoxLayout;
  auto* saveAdd = new QPushButton(QStringLiteral("保存并添加(&A)"), this);
  saveAdd->setObjectName(QStringLiteral("Btn_SaveAdd"));
  // Without auto-default, Enter does not fire save-and-add when this button has focus.
  saveAdd->setAutoDefault(false);
  connect(saveAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveAndAdd(); }); });
  buttons->addWidget(saveAdd);
  buttons->addLayout(OkCancelRow(this, [this] { Ok(); }));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setMinimumWidth(380);
  // Runs last, after the category and account boxes hold their items, so ChooseKey can find the
  // entry's keys.
  ShowEntry();
}

void TFm_BalanceEdit::ShowEntry() {
  date_->SetDate(entry_.date);
  ChooseKey(type_, entry_.balanceTypeId);
  owner_->SetText(entry_.owner);
  money_->setText(MoneyText(entry_.money));
  ChooseKey(account_, entry_.accountId);
  title_->SetText(entry_.title);
}

bool TFm_BalanceEdit::Save() {
  // Works on a copy, so entry_ changes only once the save has gone through. A money text that
  // ReadMoney refuses returns false before anything is written.
  JournalEntry edited = entry_;
  edited.date = date_->Date();
  edited.balanceTypeId = ChosenKey(type_);
  edited.owner = owner_->Text().trimmed();
  if (!ReadMoney(money_, QStringLiteral("金额"), edited.money)) return false;
  const int accountIndex = account_->ItemIndex();
  // An account no longer offered (deregistered meanwhile) is kept when the box was not changed.
  edited.accountId = accountIndex >= 0 ? ChosenKey(account_) : entry_.accountId;
  edited.title = title_->Text();
  // On a failed save, focus goes to the date box when the date is invalid and to the account box
  // otherwise.
  if (!RunGuarded([&] { SaveJournalEntry(Ledger(), edited); })) {
    (edited.date.isValid() ? static_cast<QWidget*>(account_) : date_)->setFocus();
    return false;
  }
  entry_ = edited;
  return true;
}

bool TFm_BalanceEdit::Ok() {
  if (!Save()) return false;
  // The dialog closes only after a successful save; a refusal keeps it open with the input intact.
  accept();
  return true;
}

bool TFm_BalanceEdit::SaveAndAdd() {
  if (!Save()) return false;
  // The next row keeps only the kind; its date starts empty.
  const int kind = entry_.type;
  // entry_ is replaced as a whole, so no field of the saved row, its key included, carries over to
  // the next one.
  entry_ = JournalEntry();
  entry_.type = kind;
  ShowEntry();
  // Focus goes to the date box because the fresh entry's date is empty.
  date_->setFocus();
  return true;
}

// ---- Settings ----

TFm_BalanceSet::TFm_BalanceSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BalanceSet"));
  setWindowTitle(QStringLiteral("设置"));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  auto* pageLayout = new QVBoxLayout(page);
  showTransInfo_ = new QCheckBox(QStringLiteral("显示所有帐户数据时，显示转帐记录"), page);
  showTransInfo_->setObjectName(QStringLiteral("CBx_ShowTransInfo"));
  // The checkbox starts from the stored ini value, the same one Filter() reads.
  showTransInfo_->setChecked(IniReadBool(IniKeys::ShowTransInfo));
  pageLayout->addWidget(showTransInfo_);
  pageLayout->addStretch(1);
  tabs->addTab(page, QStringLiteral("系统"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
  resize(360, 180);
}

void TFm_BalanceSet::Ok() {
  // The value is written before the refresh because RefreshList reads it back through Filter();
  // the open journal, if any, lists with the new switch at once.
  IniWriteBool(IniKeys::ShowTransInfo, showTransInfo_->isChecked());
  // The journal follows at once when it is open.
  if (auto* journal = FindMDIChild<TFm_Balance>(QString(), false)) journal->RefreshList();
  accept();
}
