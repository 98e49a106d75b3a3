#pragma once
// "数据库上传设置": the mail settings of the mailed backup (the one row of DBUpSet, the password in
// the password store) and "现在上传", which mails a backup at once with the stored settings.

#include <QDialog>

#include "core/shell/MailBackup.h"

class TKtEdit;

// Creates the dialog, shows it modally and frees it.
void ShowDBUpSet();

class TFm_DBUpSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_DBUpSet(QWidget* parent = nullptr);

  TKtEdit* Edt_MailAddress() const { return edtMailAddress_; }
  TKtEdit* Edt_SmtpAddress() const { return edtSmtpAddress_; }
  TKtEdit* Edt_UserName() const { return edtUserName_; }
  TKtEdit* Edt_Pass() const { return edtPass_; }
  TKtEdit* Edt_MailAddress2() const { return edtMailAddress2_; }

  // Leaving the sender box: an address with a domain fills an empty server box with "Smtp." + domain.
  void Edt_MailAddressExit();
  // "确定(&O)": saves the row and closes; on failure the error shows and the dialog stays.
  void BtnOKClick();
  // "现在上传": mails a backup with the stored settings (not what is typed and not yet confirmed);
  // closes after "上传数据库备份成功！", stays after a failure.
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:

  TMailSettings settings_;
  bool passwordTyped_ = false;  // the password box holds what the user typed, not the mask
  TKtEdit* edtMailAddress_ = nullptr;
  TKtEdit* edtSmtpAddress_ = nullptr;
  TKtEdit* edtUserName_ = nullptr;
  TKtEdit* edtPass_ = nullptr;
  TKtEdit* edtMailAddress2_ = nullptr;
};
