/*
 * Edits the mail settings used for a mailed database backup, and can mail a backup at once. The
 * constructor loads the settings under RunGuarded and fills five edit boxes from them. When
 * LoadMailSettings reports a kept password, the password box shows a fixed mask instead. When
 * focus leaves the sender box, ServerForSender may rewrite the server box. Any change in the
 * password box sets passwordTyped_, so BtnOKClick passes the typed text to SaveMailSettings, or
 * std::nullopt when the box was untouched. settings_ takes the edited copy only after a successful
 * save.
 */
#include "gui/maintenance/DBUpSet.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/maintenance/MailSettings.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/PasswordBox.h"
#include "gui/maintenance/MaintenanceRights.h"

namespace {

// Stands in the password box for a stored password, which the dialog never holds.
const QString KeptPasswordMask = QStringLiteral("********");

}  // namespace

void ShowDBUpSet() {
  // Where the database is mailed is a backup of it: the right of 数据库备份, checked again here.
  if (!MaintenanceCommandAllowed(QStringLiteral("N_DBUpSet"))) return;
  // The dialog lives on the stack, and exec blocks until it closes. The active window becomes its
  // parent.
  TFm_DBUpSet dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_DBUpSet::TFm_DBUpSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_DBUpSet"));
  setWindowTitle(QStringLiteral("数据库上传设置"));
  // settings_ is assigned only if LoadMailSettings returns. A guarded failure leaves settings_ at
  // its defaults, so the boxes open empty.
  bool kept = false;
  // A table without a row gets one only at "确定(&O)".
  RunGuarded([&] { settings_ = LoadMailSettings(&kept); });
  // The mask is only displayed text. It reaches SaveMailSettings only if the user edits the box
  // afterwards.
  const QString password = kept ? KeptPasswordMask : QString();

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // Builds one captioned row whose box is capped at MailSettingsMaxLength and is at least 260
  // wide. It returns the box so each field pointer can be read at save time.
  const auto add = [&](const char* name, const QString& caption, const QString& text) {
    auto* box = new TKtEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->SetMaxLength(MailSettingsMaxLength);
    box->SetText(text);
    box->setMinimumWidth(260);
    form->addRow(caption, box);
    return box;
  };
  edtMailAddress_ = add("Edt_MailAddress", QStringLiteral("发送邮件地址:"), settings_.mailAddress);
  edtSmtpAddress_ = add("Edt_SmtpAddress", QStringLiteral("发送服务器:"), settings_.mailServer);
  edtUserName_ = add("Edt_UserName", QStringLiteral("账号:"), settings_.mailUser);
  // The mask is set here, before OnChange is connected further down, so filling the box does not
  // mark the password as typed.
  edtPass_ = add("Edt_Pass", QStringLiteral("密码:"), password);
  MakePasswordBox(edtPass_);
  edtMailAddress2_ = add("Edt_MailAddress2", QStringLiteral("接收邮件地址:"), settings_.receiveMailAddress);
  // The dialog watches the sender box's events so that eventFilter can act when it loses focus.
  edtMailAddress_->installEventFilter(this);
  // Typing replaces the kept password (another server or user needs it typed again: the save
  // says so).
  connect(edtPass_, &TKtEdit::OnChange, this, [this] { passwordTyped_ = true; });

  auto* buttons = new QHBoxLayout;
  auto* upload = new QPushButton(QStringLiteral("现在上传"), this);
  upload->setObjectName(QStringLiteral("BitBtn1"));
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(upload);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(upload, &QPushButton::clicked, this, &TFm_DBUpSet::BitBtn1Click);
  connect(ok, &QPushButton::clicked, this, &TFm_DBUpSet::BtnOKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFm_DBUpSet::eventFilter(QObject* watched, QEvent* event) {
  // Only FocusOut on the sender box is acted on, and every event still goes on to QDialog's own
  // filtering.
  if (watched == edtMailAddress_ && event->type() == QEvent::FocusOut) Edt_MailAddressExit();
  return QDialog::eventFilter(watched, event);
}

void TFm_DBUpSet::Edt_MailAddressExit() {
  const QString server = ServerForSender(edtMailAddress_->Text(), edtSmtpAddress_->Text());
  // The box is written only when ServerForSender returns something other than what it already
  // holds.
  if (server != edtSmtpAddress_->Text()) edtSmtpAddress_->SetText(server);
}

void TFm_DBUpSet::BtnOKClick() {
  // Starts from the loaded settings, so any field the dialog does not show is saved as it was
  // loaded.
  TMailSettings edited = settings_;
  edited.mailAddress = edtMailAddress_->Text();
  edited.mailServer = edtSmtpAddress_->Text();
  edited.mailUser = edtUserName_->Text();
  edited.receiveMailAddress = edtMailAddress2_->Text();
  // Example: the dialog opens with a kept password and only the server is changed. Then typed is
  // nullopt, and the mask text is never handed over as a password.
  const std::optional<QString> typed = passwordTyped_ ? std::optional<QString>(edtPass_->Text()) : std::nullopt;
  // When the save fails, RunGuarded returns false and the dialog stays open with the boxes as
  // typed.
  if (!RunGuarded([&] { SaveMailSettings(edited, typed); })) return;
  settings_ = edited;
  accept();
}

void TFm_DBUpSet::BitBtn1Click() {
  // The right is checked again at the moment of mailing, not only when the dialog opened.
  if (!MaintenanceCommandAllowed(QStringLiteral("N_DBUpSet"))) return;
  bool sent = false;
  // sent stays false if MailDatabaseBackup throws, so a guarded failure leaves the dialog open,
  // just as a false return does.
  RunGuarded([&] { sent = MailDatabaseBackup(); });
  if (!sent) return;
  ShowInfo(QStringLiteral("上传数据库备份成功！"));
  // Closing keeps the boxes' unconfirmed changes out, as any closing without "确定(&O)" does.
  close();
}
