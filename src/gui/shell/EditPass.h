#pragma once
// "修改密码": the signed-in user changes his own password (core/shell/UserAdmin.h does the work).

#include <QDialog>

class TKtEdit;

// Creates the dialog, shows it modally and frees it.
void ShowEditPass();

class TFm_EditPass : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_EditPass(QWidget* parent = nullptr);

  TKtEdit* Edt_UserName() const { return edtUserName_; }
  TKtEdit* Edt_OldPass() const { return edtOldPass_; }
  TKtEdit* Edt_NewPass() const { return edtNewPass_; }
  TKtEdit* Edt_NewPass2() const { return edtNewPass2_; }

  // "确定(&O)": checks the old password and the confirmation, stores the new one and closes;
  // after a refusal the dialog stays open and nothing is written.
  void BtnOKClick();

 private:
  TKtEdit* edtUserName_ = nullptr;
  TKtEdit* edtOldPass_ = nullptr;
  TKtEdit* edtNewPass_ = nullptr;
  TKtEdit* edtNewPass2_ = nullptr;
};
