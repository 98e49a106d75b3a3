#pragma once
// The sign-in dialog "用户登录": account set, user and password. Choosing an account set connects
// to its database (which also upgrades it); a successful sign-in fills the signed-in user's
// globals. The work is done by TLoginController; this dialog shows it.

#include <QDialog>

#include "core/shell/LoginController.h"

class QComboBox;
class QLineEdit;
class TKtDBComboBox;


class TFm_Login : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_Login(AccountCoverList& list, QWidget* parent = nullptr);

  TLoginController& Controller() { return controller_; }
  TKtDBComboBox* AccountCoverBox() const { return cbxAccountCover_; }
  // The account-set commands offered while the chosen set cannot be opened.
  QWidget* SetCommands() const { return setCommands_; }
  QComboBox* UserBox() const { return edtUser_; }
  QLineEdit* PassBox() const { return edtPass_; }

  // 确定(&O): checks the password and closes on success.
  void BitBtn1Click();
  // The chooser's buttons: 0 新建账套, 1 选择账套, 2 管理帐套.
  void CBx_AccountCoverButtonClick(int index);
  // Adds an existing database file (what "选择账套 " does once a file is chosen).
  void AddAccountSetFile(const QString& fileName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowAccountSets();
  void ShowUsers();
  // Shows the account-set commands, with the focus, while the chosen set did not connect.
  void ShowSetCommands();
  void CBx_AccountCoverChange(int index);

  AccountCoverList& list_;
  TLoginController controller_;
  TKtDBComboBox* cbxAccountCover_;
  QComboBox* edtUser_;
  QLineEdit* edtPass_;
  QWidget* setCommands_;
  bool filling_ = false;
};

// Creates the sign-in dialog over the main window's account-set list, runs it and frees it.
void ShowLoginDialog(QWidget* owner, AccountCoverList& list);
