#pragma once
// The roles of the account set: the list "角色管理" (TFm_RoleManage) and the role editor "角色信息"
// (TFm_RoleInfo, with the rights the role grants). The work is in core/shell/UserAdmin.h.

#include <QDialog>

#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"

class CheckListGrid;
class ListWindow;
class QAction;
class QTabWidget;
class TKtEdit;
class TMemoEdit;

// Opens the role list when the signed-in user holds the right to manage roles; otherwise nothing
// opens.
void ShowRoles();

class TFm_RoleManage : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_RoleManage(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  // "TB_Add", "TB_Delete", "TB_Edit", "TB_Exit", "N_Add", "N_Delete", "N_Edit".
  QAction* Command(const QString& name) const;

  void AddRole();
  void EditRole();
  // Deletes the current role with its rights, without asking.
  void DeleteRole();
  void Reload(int currentId);

 private:
  void RunEditor(int roleId);

  ListWindow* list_;
};

class TFm_RoleInfo : public QDialog {
  Q_OBJECT
 public:
  // roleId 0: a new role.
  explicit TFm_RoleInfo(int roleId, QWidget* parent = nullptr);

  int SavedID() const { return savedId_; }
  TKtEdit* Edt_RoleName() const { return edtRoleName_; }
  TMemoEdit* Memo_Description() const { return memoDescription_; }
  QTabWidget* Pages() const { return pages_; }
  CheckListGrid* Rights() const { return rights_; }

  // "确定": an empty name is refused; otherwise the role and its rights are saved together.
  void BtnOKClick();

 private:
  EditRecord record_;
  FieldBinder binder_;
  int savedId_ = 0;
  QTabWidget* pages_ = nullptr;
  TKtEdit* edtRoleName_ = nullptr;
  TMemoEdit* memoDescription_ = nullptr;
  CheckListGrid* rights_ = nullptr;
};
