/*
 * Lists the employees of the account set and edits them. ShowUsers opens the list only for holders
 * of the employee-management right. A row with UserType 0 opens a dialog that changes only the
 * name and cannot be deleted. Other rows open the full editor, with name, login, password,
 * department and a check list of roles. Each editor saves through its record on confirm and
 * reports the key in SavedID, and the list reloads positioned on it.
 */
#include "gui/shell/Users.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "core/shell/UserAdmin.h"
#include "gui/controls/CheckListGrid.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/PasswordBox.h"
#include "gui/shell/EditListCommands.h"

namespace {

// Widths of the stored texts, in characters.
constexpr int NameLength = 30;
constexpr int PasswordLength = 30;

// Each text box gets its object name, a length limit and a shared minimum width.
TKtEdit* NewEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetMaxLength(maxLength);
  edit->setMinimumWidth(180);
  return edit;
}

}  // namespace

// ---- Show procedure ----

void ShowUsers() {
  // Checked here too: the menu follows the rights as they were at sign-in.
  if (!HasUserRight(RightEmployeeManage)) return;
  TFm_User dialog(QApplication::activeWindow());
  dialog.exec();
}

// ---- TFm_User ----

TFm_User::TFm_User(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_User"));
  setWindowTitle(QStringLiteral("员工信息"));
  // The list is keyed on the hidden UserID column. UserType is also kept hidden, because edit and
  // delete branch on it.
  list_ = new ListWindow(this, QStringLiteral("UserID"));
  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("UserName"), QStringLiteral("用户名"), 120);
  grid->AddColumn(QStringLiteral("LoginName"), QStringLiteral("登录名"), 120);
  grid->AddColumn(QStringLiteral("DeptName"), QStringLiteral("所在部门"), 140);
  grid->AddColumn(QStringLiteral("UserID"), QStringLiteral("UserID")).SetVisible(false);
  grid->AddColumn(QStringLiteral("DeptID"), QStringLiteral("DeptID")).SetVisible(false);
  grid->AddColumn(QStringLiteral("UserType"), QStringLiteral("UserType")).SetVisible(false);
  BuildEditList(this, list_, [this] { AddUser(); }, [this] { DeleteUser(); }, [this] { EditUser(); });
  resize(520, 360);
  Reload(0);
}

QAction* TFm_User::Command(const QString& name) const { return list_->Command(name); }

void TFm_User::Reload(int currentId) {
  if (!list_->SetQuery(UserListStatement())) return;
  list_->Model()->FetchAll();
  list_->Locate(currentId);
}

void TFm_User::AddUser() {
  TFm_UserInfo editor(0, this);
  editor.exec();
  // SavedID is 0 after a cancel, so only a save reloads the list.
  if (editor.SavedID() > 0) Reload(editor.SavedID());
}

void TFm_User::EditUser() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  int saved = 0;
  // A row with UserType 0 gets the name-only dialog, and any other value gets the full editor.
  if (list_->Grid()->CurrentValue(QStringLiteral("UserType")).toInt() == 0) {
    TFm_EditUserName editor(id, this);
    editor.exec();
    saved = editor.SavedID();
  } else {
    TFm_UserInfo editor(id, this);
    editor.exec();
    saved = editor.SavedID();
  }
  if (saved > 0) Reload(saved);
}

void TFm_User::DeleteUser() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  // A key of 0 or below is not a stored user.
  if (id <= 0) return;
  if (list_->Grid()->CurrentValue(QStringLiteral("UserType")).toInt() == 0) {
    // A UserType 0 row is refused before any confirmation is asked.
    ShowInfo(QString::fromUtf8(AdminDeleteRefusedMessage));
    return;
  }
  if (!Confirm(QStringLiteral("您确认要删除当前记录吗?"))) return;
  // The row is taken before the delete so the selection stays in place, clamped to the new last
  // row; deleting index 2 of three rows selects index 1.
  const int row = list_->Grid()->CurrentRecord();
  // An administrator is refused there too, should the list be out of date.
  RunGuarded([id] { ::DeleteUser(id); });
  Reload(0);
  if (row >= 0 && list_->Model()->rowCount() > 0)
    list_->Grid()->SetCurrentRecord(std::min(row, list_->Model()->rowCount() - 1));
}

// ---- TFm_UserInfo ----

TFm_UserInfo::TFm_UserInfo(int userId, QWidget* parent) : QDialog(parent), record_(UserRecord(userId)) {
  setObjectName(QStringLiteral("Fm_UserInfo"));
  setWindowTitle(QStringLiteral("用户信息"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));

  auto* page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("TabSheet1"));
  // The form has no parent yet; the page's layout further down takes it over.
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  edtUserName_ = NewEdit(page, "Edt_UserName", NameLength);
  binder_.Bind(QStringLiteral("UserName"), FieldKind::Text, edtUserName_, QStringLiteral("用户姓名"));
  form->addRow(QStringLiteral("用户姓名:"), edtUserName_);
  edtLoginName_ = NewEdit(page, "Edt_LoginName", NameLength);
  binder_.Bind(QStringLiteral("LoginName"), FieldKind::Text, edtLoginName_, QStringLiteral("登录名"));
  form->addRow(QStringLiteral("登录名:"), edtLoginName_);
  edtPassWord_ = NewEdit(page, "Edt_PassWord", PasswordLength);
  MakePasswordBox(edtPassWord_);
  auto* passwordRow = new QHBoxLayout;
  passwordRow->addWidget(edtPassWord_, 1);
  // The password box starts empty, and its text goes to the save call separately from the bound
  // fields.
  auto* note = new QLabel(QStringLiteral("如不修改,可不添写"), page);
  note->setObjectName(QStringLiteral("Label5"));
  passwordRow->addWidget(note);
  form->addRow(QStringLiteral("密码:"), passwordRow);
  cbxDept_ = new TKtComboBox(page);
  cbxDept_->setObjectName(QStringLiteral("Cbx_Dept"));
  cbxDept_->SetStyle(TComboBoxStyle::cbDropDownList);
  cbxDept_->AddItem(QString(), QVariant());  // no department
  try {
    for (const KeyName& row : Departments()) cbxDept_->AddItem(row.name, static_cast<int>(row.key));
  } catch (const DbError& e) {
    // As a filter box: a department list that cannot be read leaves "no department" only.
    qWarning().noquote() << "Departments:" << e.Message();
  }
  binder_.Bind(QStringLiteral("DeptID"), FieldKind::Item, cbxDept_, QStringLiteral("所在部门"));
  form->addRow(QStringLiteral("所在部门:"), cbxDept_);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addLayout(form);
  pageLayout->addStretch();
  pages_->addTab(page, QStringLiteral("用户信息"));

  auto* rolePage = new QWidget(pages_);
  rolePage->setObjectName(QStringLiteral("TabSheet2"));
  roles_ = new CheckListGrid(rolePage, QStringLiteral("角色名称"), QStringLiteral("选择"));
  QVector<CheckListItem> items;
  // A new user has no key yet, so no roles are looked up and all of them start unticked.
  const QVector<int> given = record_.IsNew() ? QVector<int>() : UserRoleIds(record_.Key());
  for (const CheckRow& role : RoleCheckRows()) items.append({role.id, role.name, given.contains(role.id)});
  roles_->SetItems(items);
  auto* roleLayout = new QVBoxLayout(rolePage);
  roleLayout->addWidget(roles_->Grid());
  pages_->addTab(rolePage, QStringLiteral("角色设置"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(OkCancelButtons(this, [this] { BtnOKClick(); }));
  auto* enter = new TEnterFocusFilter(this);
  enter->Exclude(roles_->Grid());
  resize(440, 340);
  // The record is shown last, once every bound control exists.
  binder_.Show(record_);
}

void TFm_UserInfo::BtnOKClick() {
  EditRecord edited = record_;
  // When Read fails, the dialog stays open and nothing is saved.
  if (!binder_.Read(edited)) return;
  const RecordRefusal refusal = CheckUserRecord(edited);
  if (!refusal.IsEmpty()) {
    ShowInfo(refusal.message);
    pages_->setCurrentIndex(0);
    // The refusal names a column; when a box is bound to it, that box takes the focus on the first
    // page, where all bound boxes sit.
    if (QWidget* box = binder_.Control(refusal.column)) box->setFocus();
    return;
  }
  // The typed password goes to the save call beside the record and the ticked role ids; how an
  // empty password is treated is decided by SaveUserRecord.
  savedId_ = SaveUserRecord(edited, edtPassWord_->Text(), roles_->Ticked());
  record_ = edited;
  accept();
}

// ---- TFm_EditUserName ----

TFm_EditUserName::TFm_EditUserName(int userId, QWidget* parent) : QDialog(parent), record_(UserRecord(userId)) {
  setObjectName(QStringLiteral("Fm_EditUserName"));
  setWindowTitle(QStringLiteral("修改用户名"));
  edtUserName_ = NewEdit(this, "Edt_UserName", NameLength);
  binder_.Bind(QStringLiteral("UserName"), FieldKind::Text, edtUserName_, QStringLiteral("用户名"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("用户名:"), edtUserName_);
  auto* note = new QLabel(QStringLiteral("管理员只能修改用户名"), this);
  note->setObjectName(QStringLiteral("Label2"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(OkCancelButtons(this, [this] { BtnOKClick(); }));
  binder_.Show(record_);
}

void TFm_EditUserName::BtnOKClick() {
  EditRecord edited = record_;
  if (!binder_.Read(edited)) return;
  // Unlike the full editor, this runs no check: the name that was read is saved straight through
  // the record.
  edited.Save();
  record_ = edited;
  // The key is read from the record after the save, so the list can reload on it.
  savedId_ = record_.Key();
  accept();
}
