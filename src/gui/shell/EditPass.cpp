/*
 * Shows the password-change dialog for the signed-in user. ShowEditPass opens it modally only when
 * LoggedIn is set. The constructor builds a form with the read-only user name and three masked
 * edits. BtnOKClick hands UserID and the old, new and confirmation texts to ChangeOwnPassword.
 */
#include "gui/shell/EditPass.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/shell/UserAdmin.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/PasswordBox.h"

void ShowEditPass() {
  // Nothing is shown before sign-in.
  if (!LoggedIn) return;
  TFm_EditPass dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_EditPass::TFm_EditPass(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_EditPass"));
  setWindowTitle(QStringLiteral("修改密码"));

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  const auto add = [&](const char* name, const QString& caption, bool masked) {
    auto* box = new TKtEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(180);
    if (masked) {
      MakePasswordBox(box);
      // Only the three password edits are limited to 30 characters; the user name edit keeps its
      // default length.
      box->SetMaxLength(30);
    }
    form->addRow(caption, box);
    return box;
  };
  edtUserName_ = add("Edt_UserName", QStringLiteral("用户名:"), false);
  edtUserName_->SetText(UserName);
  edtUserName_->SetReadOnly(true);
  // The user name is shown but takes no focus, so Tab moves only between the password edits.
  edtUserName_->setFocusPolicy(Qt::NoFocus);
  edtOldPass_ = add("Edt_OldPass", QStringLiteral("旧密码:"), true);
  edtNewPass_ = add("Edt_NewPass", QStringLiteral("新密码:"), true);
  edtNewPass2_ = add("Edt_NewPass2", QStringLiteral("确认新密码:"), true);

  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(ok, &QPushButton::clicked, this, &TFm_EditPass::BtnOKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  new TEnterFocusFilter(this);
  edtOldPass_->setFocus();
}

void TFm_EditPass::BtnOKClick() {
  // A false from RunGuarded means ChangeOwnPassword threw; the dialog then stays open with what
  // was typed, so the user can correct it.
  if (!RunGuarded([this] { ChangeOwnPassword(UserID, edtOldPass_->Text(), edtNewPass_->Text(), edtNewPass2_->Text()); }))
    return;
  // The confirmation comes before accept, so it appears while the dialog is still on screen.
  ShowInfo(QString::fromUtf8(PasswordChangedMessage));
  accept();
}
