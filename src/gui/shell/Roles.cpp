/*
 * Lists the roles of the account set and edits one role together with the rights it grants.
 * ShowRoles opens the list only for users holding the role-management right, and the list wires
 * its add, delete and edit commands to handlers. Add and edit run the editor, then reload the list
 * on the saved id. The editor binds name and description to a record and shows every right as a
 * checkable row, ticked where the role holds it. On confirm it checks the entry, saves the record
 * and ticked rights together, and reports the key through SavedID.
 */
#include "gui/shell/Roles.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "core/shell/UserAdmin.h"
#include "gui/controls/CheckListGrid.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/shell/EditListCommands.h"

// ---- Show procedure ----

void ShowRoles() {
  // Checked here too: the menu follows the rights as they were at sign-in.
  if (!HasUserRight(RightRoleManage)) return;
  TFm_RoleManage dialog(QApplication::activeWindow());
  dialog.exec();
}

// ---- TFm_RoleManage ----

TFm_RoleManage::TFm_RoleManage(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_RoleManage"));
  setWindowTitle(QStringLiteral("角色管理"));
  // The list is keyed on the RoleID column, which the grid below keeps hidden.
  list_ = new ListWindow(this, QStringLiteral("RoleID"));
  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("RoleName"), QStringLiteral("角色名"), 140);
  grid->AddColumn(QStringLiteral("Description"), QStringLiteral("角色描述"), 240);
  grid->AddColumn(QStringLiteral("RoleID"), QStringLiteral("RoleID")).SetVisible(false);
  BuildEditList(this, list_, [this] { AddRole(); }, [this] { DeleteRole(); }, [this] { EditRole(); });
  resize(520, 360);
  Reload(0);
}

QAction* TFm_RoleManage::Command(const QString& name) const { return list_->Command(name); }

void TFm_RoleManage::Reload(int currentId) {
  // When the query cannot be set, nothing is fetched and the list is left as it was.
  if (!list_->SetQuery(RoleListStatement())) return;
  // All rows are fetched first, so Locate can find the key in any row.
  list_->Model()->FetchAll();
  list_->Locate(currentId);
}

void TFm_RoleManage::RunEditor(int roleId) {
  TFm_RoleInfo editor(roleId, this);
  editor.exec();
  // SavedID stays 0 after a cancel, so the list is reloaded only after a save, positioned on the
  // saved role.
  if (editor.SavedID() > 0) Reload(editor.SavedID());
}

void TFm_RoleManage::AddRole() { RunEditor(0); }

void TFm_RoleManage::EditRole() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  // A key of 0 or below is not a stored role and opens nothing.
  if (id > 0) RunEditor(id);
}

void TFm_RoleManage::DeleteRole() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  // The row is taken before deleting so the selection can return to the same place, clamped to the
  // new last row; deleting the last row, index 4 of five, selects index 3 of the four left.
  const int row = list_->Grid()->CurrentRecord();
  ::DeleteRole(id);
  Reload(0);
  if (row >= 0 && list_->Model()->rowCount() > 0)
    list_->Grid()->SetCurrentRecord(std::min(row, list_->Model()->rowCount() - 1));
}

// ---- TFm_RoleInfo ----

TFm_RoleInfo::TFm_RoleInfo(int roleId, QWidget* parent) : QDialog(parent), record_(RoleRecord(roleId)) {
  setObjectName(QStringLiteral("Fm_RoleInfo"));
  setWindowTitle(QStringLiteral("角色信息"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));

  auto* page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("TabSheet1"));
  edtRoleName_ = new TKtEdit(page);
  edtRoleName_->setObjectName(QStringLiteral("Edt_RoleName"));
  edtRoleName_->SetMaxLength(50);
  binder_.Bind(QStringLiteral("RoleName"), FieldKind::Text, edtRoleName_, QStringLiteral("角色名称"));
  memoDescription_ = new TMemoEdit(page);
  memoDescription_->setObjectName(QStringLiteral("Memo_Description"));
  memoDescription_->SetMaxLength(255);
  binder_.Bind(QStringLiteral("Description"), FieldKind::Text, memoDescription_, QStringLiteral("角色描述"));
  auto* form = new QFormLayout(page);
  form->setLabelAlignment(Qt::AlignRight);
  form->addRow(QStringLiteral("角色名称:"), edtRoleName_);
  form->addRow(QStringLiteral("角色描述:"), memoDescription_);
  pages_->addTab(page, QStringLiteral("角色"));

  auto* rightPage = new QWidget(pages_);
  rightPage->setObjectName(QStringLiteral("TabSheet2"));
  rights_ = new CheckListGrid(rightPage, QStringLiteral("功能"), QStringLiteral("权限"));
  QVector<CheckListItem> items;
  // A new role has no key yet, so no rights are looked up and every box starts unticked.
  const QVector<int> granted = record_.IsNew() ? QVector<int>() : RoleRightIds(record_.Key());
  for (const CheckRow& right : RightCheckRows()) items.append({right.id, right.name, granted.contains(right.id)});
  rights_->SetItems(items);
  auto* rightLayout = new QVBoxLayout(rightPage);
  rightLayout->addWidget(rights_->Grid());
  pages_->addTab(rightPage, QStringLiteral("权限设置"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(OkCancelButtons(this, [this] { BtnOKClick(); }, QStringLiteral("确定"), QStringLiteral("取消")));
  resize(440, 420);
  // The record is shown last, once every bound control exists.
  binder_.Show(record_);
}

void TFm_RoleInfo::BtnOKClick() {
  // Edits go to a copy, so a refused entry leaves record_ as it was.
  EditRecord edited = record_;
  // When Read fails, the dialog stays open and nothing is saved.
  if (!binder_.Read(edited)) return;
  const RecordRefusal refusal = CheckRoleRecord(edited);
  if (!refusal.IsEmpty()) {
    ShowInfo(refusal.message);
    // The first page is brought forward and the name box focused, so the user can correct the
    // entry there.
    pages_->setCurrentIndex(0);
    edtRoleName_->setFocus();
    return;
  }
  // The record and the ticked right ids go to one save call, and its returned key becomes SavedID,
  // which the list reloads on.
  savedId_ = SaveRoleRecord(edited, rights_->Ticked());
  record_ = edited;
  accept();
}
