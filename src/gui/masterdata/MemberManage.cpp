/*
 * The member list and the member editor. The list registers its commands, grid columns and four
 * search boxes through ListWindow. QueryMembers builds the statement from the box texts and
 * returns to the member that was current. Add, Edit, Delete and the score commands end with
 * FlushRequery, so partner changes announced meanwhile reload the list once. The editor binds
 * record columns to controls through binder_, shows the record last, and on "确定" reads a copy back
 * and saves it inside RunGuarded. Choosing a customer fills in the phone and address.
 */
#include "gui/masterdata/MemberManage.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/Members.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/CustomerEdit.h"

namespace {

// These two arrays are parallel and are indexed together. A box's object name is "Edt_" plus its
// column, which is what SearchBox matches. Their order is also the order of the texts passed to
// MemberListStatement.
const char* const SearchColumns[] = {"CustomerName", "IDCard", "Address", "ContractPhone"};
const char* const SearchCaptions[] = {"客户名称", "身份证号", "地址", "联系电话"};

// Runs the editor modally over the active window. Id 0 makes the editor start from
// NewMemberRecord. The result is SavedID, which Ok sets to the key it saved.
int RunMemberEdit(int memberId) {
  TFm_MemberEdit editor(memberId, QApplication::activeWindow());
  editor.exec();
  return editor.SavedID();
}

}  // namespace

int AddMember() { return RunMemberEdit(0); }
int EditMember(int memberId) { return RunMemberEdit(memberId); }

// ---- The member list ----

TFm_MemberManage::TFm_MemberManage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_MemberManage"));
  setWindowTitle(QStringLiteral("会员管理"));
  list_ = new ListWindow(this, QStringLiteral("MemberID"));

  list_->AddCommand("TB_Find", "查询(&F)", [this] { QueryMembers(); });
  list_->AddCommand("TB_Add", " 添加(&A) ", [this] { Add(); });
  list_->AddCommand("TB_Edit", "修改(&E)", [this] { Edit(); });
  list_->AddCommand("TB_Delete", "删除(&D)", [this] { Delete(); });
  // FlushRequery runs whether or not the score window opened, so a requery left pending by
  // announced changes is applied once.
  list_->AddCommand("TB_Consume", "积分消费", [this] {
    if (list_->HasRecords() && CurrentMemberID() > 0)
      ShowProcedureOf(ScoreConsumeProcedure)(CurrentMemberID(), list_->Grid()->CurrentValue("CustomerName").toString());
    list_->FlushRequery();
  });
  list_->AddCommand("TB_ScoreChange", "积分变化明细", [this] {
    if (list_->HasRecords() && CurrentCustomerID() > 0) ShowProcedureOf(ScoreChangeProcedure)(CurrentCustomerID());
  });
  list_->AddCommand("TB_CustomerDetail", "购买商品明细", [this] {
    if (list_->HasRecords() && CurrentCustomerID() > 0) ShowProcedureOf(CustomerDetailProcedure)(CurrentCustomerID());
  });
  list_->AddCommand("TB_ConsumeDetail", "积分消费明细", [] { ShowProcedureOf(ScoreConsumeDetailProcedure)(); });
  list_->AddCommand("TB_CustomerInfo", "客户信息", [this] {
    if (list_->HasRecords() && CurrentCustomerID() > 0) ShowProcedureOf(CustomerInfoViewProcedure)(CurrentCustomerID());
  });
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { list_->CloseOwner(); });
  // Each command is tied to the procedure it opens, so it stays disabled when that procedure is
  // not registered.
  list_->NeedsProcedure("TB_Consume", ScoreConsumeProcedure.name);
  list_->NeedsProcedure("TB_ScoreChange", ScoreChangeProcedure.name);
  list_->NeedsProcedure("TB_CustomerDetail", CustomerDetailProcedure.name);
  list_->NeedsProcedure("TB_ConsumeDetail", ScoreConsumeDetailProcedure.name);
  list_->NeedsProcedure("TB_CustomerInfo", CustomerInfoViewProcedure.name);
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Add", "TB_Edit", "TB_Delete", "-", "TB_Consume", "TB_ScoreChange",
                                                  "TB_CustomerDetail", "TB_ConsumeDetail", "TB_CustomerInfo", "-", "TB_Exit"},
                                     Qt::ToolButtonTextOnly);
  // The popup menu uses its own command names but runs the same actions as the toolbar buttons.
  list_->AddCommand("N_Add", "添加(&A)", [this] { Add(); });
  list_->AddCommand("N_Edit", "修改(&E)", [this] { Edit(); });
  list_->AddCommand("N_Delete", "删除(&D)", [this] { Delete(); });
  QMenu* menu = list_->MakeMenu("PopupMenu1", {"N_Add", "N_Edit", "N_Delete"});

  DataGrid* grid = list_->Grid();
  // With the footer shown, this column's Count summary gives the number of listed members.
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number).SetSummary(GridSummaryKind::Count);
  grid->AddColumn("CustomerName", "客户名称", 140);
  grid->AddColumn("InitScore", "初始积分", 70, GridColumnKind::Number);
  grid->AddColumn("IncomeScore", "累计收入积分", 90, GridColumnKind::Number);
  grid->AddColumn("PayoutScore", "累计支出积分", 90, GridColumnKind::Number);
  grid->AddColumn("ScoreSum", "可用积分", 70, GridColumnKind::Number);
  grid->AddColumn("IDCard", "身份证号", 140);
  grid->AddColumn("ContractPhone", "联系电话", 100);
  grid->AddColumn("Address", "地址", 180);
  grid->AddColumn("AddDate", "录入时间", 90);
  grid->AddColumn("Remark", "备注", 150);
  // These columns are hidden but must stay. MemberID is the ListWindow key behind CurrentKey, and
  // CurrentCustomerID reads CustomerID through CurrentValue.
  grid->AddColumn("MemberID", "MemberID").SetVisible(false);
  grid->AddColumn("CustomerID", "CustomerID").SetVisible(false);
  grid->SetUserPopupMenu(menu);
  grid->SetFooterVisible(true);
  list_->UseLayoutFile("Fm_MemberManage");
  // Activating a row edits it. RunGuarded handles any failure as it would for a command.
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { Edit(); }); });

  // Announced partner changes lead to a requery, and QueryMembers is the reload that performs it.
  list_->RequeryOnChanges(ChangeKind::Partners);
  list_->SetReload([this] { QueryMembers(); });
  connect(list_, &ListWindow::FirstShown, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });

  // The search boxes and "查询(&F)".
  auto* search = new QHBoxLayout;
  search->setContentsMargins(6, 4, 6, 4);
  // The loop bound of 4 matches both arrays. QueryMembers reads texts[0] to texts[3] in this same
  // order.
  for (int i = 0; i < 4; ++i) {
    auto* box = new TKtEdit(this);
    box->setObjectName(QStringLiteral("Edt_") + QLatin1String(SearchColumns[i]));
    box->SetMaxLength(MaxSearchLength);
    box->setMinimumWidth(110);
    search->addWidget(new QLabel(QString::fromUtf8(SearchCaptions[i]), this));
    search->addWidget(box, 1);
    connect(box, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { QueryMembers(); }); });
    boxes_ << box;
  }
  auto* find = new QToolButton(this);
  find->setObjectName(QStringLiteral("Btn_Find"));
  find->setDefaultAction(list_->Command("TB_Find"));
  search->addWidget(find);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(search);
  layout->addWidget(grid, 1);
  // The first query runs with all boxes empty.
  QueryMembers();
}

DataGrid* TFm_MemberManage::Grid() const { return list_->Grid(); }
SqlGridModel* TFm_MemberManage::Model() const { return list_->Model(); }

// Searches by object name and returns null for a column that is not one of the four.
TKtEdit* TFm_MemberManage::SearchBox(const QString& column) const {
  for (TKtEdit* box : boxes_)
    if (box->objectName() == QStringLiteral("Edt_") + column) return box;
  return nullptr;
}

int TFm_MemberManage::CurrentMemberID() const { return list_->CurrentKey(); }
int TFm_MemberManage::CurrentCustomerID() const { return list_->Grid()->CurrentValue("CustomerID").toInt(); }

void TFm_MemberManage::QueryMembers() {
  // The current key is remembered only when there are rows. 0 means there is no row to return to.
  const int current = list_->HasRecords() ? list_->CurrentKey() : 0;
  QStringList texts;
  for (TKtEdit* box : boxes_) {
    const QString text = SearchText(box->Text());
    const QString limit = SearchLimitMessage(text);
    // The first box whose text exceeds the limit shows the message and takes focus. No query runs,
    // so the list keeps its previous statement.
    if (!limit.isEmpty()) {
      ShowInfo(limit);
      box->setFocus();
      return;
    }
    texts << text;
  }
  const SqlStatement statement = MemberListStatement({texts[0], texts[1], texts[2], texts[3]});
  // When SetQuery fails, the method stops before locating anything.
  if (!list_->SetQuery(statement.sql, statement.values)) return;
  if (current > 0) list_->Locate(current);
}

void TFm_MemberManage::Add() {
  const int saved = AddMember();
  // The flush comes before Locate so that the newly saved row is already loaded. A result of 0
  // means nothing was saved, and the current row is left as it is.
  list_->FlushRequery();
  if (saved > 0) list_->Locate(saved);
}

void TFm_MemberManage::Edit() {
  // An empty list or a key that is not positive makes this do nothing. Delete below uses the same
  // guard.
  if (!list_->HasRecords() || CurrentMemberID() <= 0) return;
  EditMember(CurrentMemberID());
  list_->FlushRequery();
}

void TFm_MemberManage::Delete() {
  if (!list_->HasRecords() || CurrentMemberID() <= 0) return;
  if (!Confirm(QString::fromUtf8(DeleteMemberQuestion))) return;
  DeleteMember(CurrentMemberID());
  list_->FlushRequery();
}

// ---- The member editor ----

TFm_MemberEdit::TFm_MemberEdit(int memberId, QWidget* parent)
    : QDialog(parent), record_(memberId > 0 ? LoadMemberRecord(memberId) : NewMemberRecord()) {
  setObjectName(QStringLiteral("Fm_MemberEdit"));
  setWindowTitle(QStringLiteral("会员信息"));
  auto* grid = new QGridLayout;
  int row = 0;
  // The row counter is captured by reference and advances once per call. Without an extra widget,
  // the edit spans columns 1 and 2. With one, the edit takes column 1 and the extra widget takes
  // column 2.
  auto addRow = [&](const QString& caption, QWidget* edit, QWidget* extra = nullptr) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row, 1, 1, extra ? 1 : 2);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };

  customer_ = new TKtComboBox(this);
  customer_->setObjectName(QStringLiteral("Cbx_Customer"));
  customer_->SetStyle(TComboBoxStyle::cbDropDownList);
  customer_->SetDropDownCount(16);
  // Each item carries its CustomerID as item data, which ChosenCustomer and ChooseCustomer read.
  for (const MemberCustomerChoice& choice : MemberCustomerChoices()) customer_->AddItem(choice.name, choice.customerId);
  customer_->setMinimumWidth(260);
  binder_.Bind("CustomerID", FieldKind::Item, customer_, "客户名称");
  addRow(QStringLiteral("客户名称"), customer_);

  auto text = [&](const char* column, const char* caption, int maxLength, QWidget* extra = nullptr) {
    auto* edit = new TKtEdit(this);
    edit->setObjectName(QStringLiteral("Edt_") + QLatin1String(column));
    edit->SetMaxLength(maxLength);
    binder_.Bind(QLatin1String(column), FieldKind::Text, edit, QString::fromUtf8(caption));
    addRow(QString::fromUtf8(caption), edit, extra);
  };
  text("IDCard", "身份证号", 50);
  auto* phoneButton = new QPushButton(QStringLiteral("…"), this);
  phoneButton->setObjectName(QStringLiteral("Btn_Phone"));
  phoneButton->setToolTip(QStringLiteral("提取联系电话"));
  phoneButton->setAutoDefault(false);
  phoneButton->setFixedWidth(28);
  connect(phoneButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { TakePhone(); }); });
  // The phone row passes phoneButton as its extra widget, so the button sits beside the edit in
  // column 2.
  text("ContractPhone", "联系电话", 20, phoneButton);
  text("Address", "通讯地址", 200);

  auto* init = new TStyleEdit(this);
  init->setObjectName(QStringLiteral("Edt_InitScore"));
  init->SetInputStyle(TSetInputStyles::stInteger);
  binder_.Bind("InitScore", FieldKind::Integer, init, "初始积分");
  addRow(QStringLiteral("初始积分"), init);

  auto* remark = new TMemoEdit(this);
  remark->setObjectName(QStringLiteral("Edt_Remark"));
  remark->SetMaxLength(255);
  remark->setFixedHeight(64);
  binder_.Bind("Remark", FieldKind::Text, remark, "备注");
  addRow(QStringLiteral("备注"), remark);
  // Only column 1 stretches, so the labels and the phone button keep their width.
  grid->setColumnStretch(1, 1);

  connect(customer_, &TKtCustomComboBox::ItemIndexChanged, this, [this](int index) {
    // Changes made while binder_ shows the record are ignored, so loading a stored member does not
    // overwrite its saved phone and address. An index of -1 is ignored too.
    if (binder_.Showing() || index < 0) return;
    RunGuarded([this] { ChooseCustomer(ChosenCustomer()); });
  });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
  // The record is shown last, after every control is bound and the signal is connected.
  binder_.Show(record_);
}

// Returns 0 when no item is selected.
int TFm_MemberEdit::ChosenCustomer() const {
  const int index = customer_->ItemIndex();
  return index < 0 ? 0 : customer_->ItemData(index).toInt();
}

// Example: customer 7 is chosen while another item is selected. SetItemIndex fires
// ItemIndexChanged, which calls this method again with 7. That call finds the item already
// selected, breaks out of the loop and fills the phone and address, so they are filled only once.
// An id that is not in the list skips the loop and fills the contact directly.
void TFm_MemberEdit::ChooseCustomer(int customerId) {
  for (int i = 0; i < customer_->ItemCount(); ++i) {
    if (customer_->ItemData(i).toInt() != customerId) continue;
    if (customer_->ItemIndex() != i) {
      customer_->SetItemIndex(i);  // comes back here through ItemIndexChanged
      return;
    }
    break;
  }
  const MemberContact contact = MemberContactOf(customerId);
  static_cast<TKtEdit*>(binder_.Control("ContractPhone"))->SetText(contact.phone);
  static_cast<TKtEdit*>(binder_.Control("Address"))->SetText(contact.address);
}

// Refreshes only the phone from the chosen customer and leaves the address alone. It does nothing
// when no customer is chosen.
void TFm_MemberEdit::TakePhone() {
  const int customerId = ChosenCustomer();
  if (customerId <= 0) return;
  static_cast<TKtEdit*>(binder_.Control("ContractPhone"))->SetText(MemberContactOf(customerId).phone);
}

// Works on a copy, so record_ stays unchanged when reading or saving fails. In both failure cases
// the dialog stays open. A failed save puts focus on the customer box, and only a successful save
// updates record_ and savedId_.
void TFm_MemberEdit::Ok() {
  EditRecord edited = record_;
  if (!binder_.Read(edited)) return;
  if (!RunGuarded([&] { SaveMember(edited); })) {
    customer_->setFocus();
    return;
  }
  record_ = edited;
  savedId_ = record_.Key();
  accept();
}
