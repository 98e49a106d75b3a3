#pragma once
// The employees of the account set: the list "员工信息" (TFm_User), the user editor "用户信息"
// (TFm_UserInfo, with the roles he is given) and the administrator's name dialog "修改用户名"
// (TFm_EditUserName). The work is in core/shell/UserAdmin.h.

#include <QDialog>

#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"

class CheckListGrid;
class ListWindow;
class QAction;
class QTabWidget;
class TKtComboBox;
class TKtEdit;

// Opens the employee list when the signed-in user holds the right to manage employees; otherwise
// nothing opens.
void ShowUsers();

class TFm_User : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_User(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  // "TB_Add", "TB_Delete", "TB_Edit", "TB_Exit", "N_Add", "N_Delete", "N_Edit".
  QAction* Command(const QString& name) const;

  void AddUser();
  // The administrator gets the name dialog, everybody else the user editor.
  void EditUser();
  // An administrator is refused; others are deleted (softly) after a Yes.
  void DeleteUser();
  // Reads the list again on the user of the key (the first when he is gone).
  void Reload(int currentId);

 private:

  ListWindow* list_;
};

class TFm_UserInfo : public QDialog {
  Q_OBJECT
 public:
  // userId 0: a new user.
  explicit TFm_UserInfo(int userId, QWidget* parent = nullptr);

  int SavedID() const { return savedId_; }
  TKtEdit* Edt_UserName() const { return edtUserName_; }
  TKtEdit* Edt_LoginName() const { return edtLoginName_; }
  TKtEdit* Edt_PassWord() const { return edtPassWord_; }
  TKtComboBox* Cbx_Dept() const { return cbxDept_; }
  QTabWidget* Pages() const { return pages_; }
  CheckListGrid* Roles() const { return roles_; }

  // "确定(&O)": refusals name their box and keep the dialog open; otherwise the user and his roles
  // are saved together and the dialog closes.
  void BtnOKClick();

 private:
  EditRecord record_;
  FieldBinder binder_;
  int savedId_ = 0;
  QTabWidget* pages_ = nullptr;
  TKtEdit* edtUserName_ = nullptr;
  TKtEdit* edtLoginName_ = nullptr;
  TKtEdit* edtPassWord_ = nullptr;
  TKtComboBox* cbxDept_ = nullptr;
  CheckListGrid* roles_ = nullptr;
};

class TFm_EditUserName : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_EditUserName(int userId, QWidget* parent = nullptr);

  int SavedID() const { return savedId_; }
  TKtEdit* Edt_UserName() const { return edtUserName_; }
  // "确定(&O)": stores the name and closes.
  void BtnOKClick();

 private:
  EditRecord record_;
  FieldBinder binder_;
  int savedId_ = 0;
  TKtEdit* edtUserName_ = nullptr;
};
