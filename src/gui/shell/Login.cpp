/*
 * The login dialog. TFm_Login shows the account sets and users held by a TLoginController and
 * signs in through it. The constructor builds the form and connects the combo and buttons, then
 * has the controller connect to the preselected set and fills the combo and user list. Each
 * command (choosing a set, the new, choose or manage commands, adding a file) changes the
 * controller first, then redraws through ShowAccountSets and ShowUsers. ShowUsers also reveals the
 * set commands whenever the controller is not connected. The filling_ flag keeps index changes
 * made during a refill from reaching the controller.
 */
#include "gui/shell/Login.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/PasswordBox.h"
#include "gui/shell/AccountCoverDialogs.h"

namespace {

// The banner at the top of the dialog.
class LoginBanner : public QWidget {
 public:
  explicit LoginBanner(QWidget* parent) : QWidget(parent) {
    setFixedHeight(64);
    setMinimumWidth(400);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0x2B, 0x5C, 0xA8));
    g.setColorAt(1, QColor(0x4A, 0x8E, 0xE8));
    p.fillRect(rect(), g);
    // The title starts at 68, right of the 40-pixel icon drawn at 16, and leaves 8 pixels free on
    // the right.
    p.drawPixmap(16, 12, AppIcon().pixmap(40, 40));
    QFont title = font();
    title.setPointSize(14);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(68, 0, width() - 76, height()), Qt::AlignVCenter | Qt::AlignLeft, AppTitle);
  }
};

}  // namespace

// controller_ works on the same list_, so both see the rows that the account-set dialogs append or
// remove.
TFm_Login::TFm_Login(AccountCoverList& list, QWidget* parent) : QDialog(parent), list_(list), controller_(list) {
  setObjectName(QStringLiteral("Fm_Login"));
  setWindowTitle(QStringLiteral("用户登录"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  cbxAccountCover_ = new TKtDBComboBox(this);
  cbxAccountCover_->setObjectName(QStringLiteral("CBx_AccountCover"));
  cbxAccountCover_->SetStyle(TComboBoxStyle::cbDropDown);
  cbxAccountCover_->SetDropDownCount(8);
  cbxAccountCover_->SetListBoxAutoWidth(false);
  // The combo's button indices are 0 新建, 1 选择 and 2 管理; CBx_AccountCoverButtonClick switches on
  // them.
  cbxAccountCover_->SetButtons({QStringLiteral("新建账套 "), QStringLiteral("选择账套 "), QStringLiteral("管理帐套 ")});
  // A set is chosen from the list only: typed keys open the list instead.
  cbxAccountCover_->installEventFilter(this);

  edtUser_ = new QComboBox(this);
  edtUser_->setObjectName(QStringLiteral("Edt_User"));
  edtUser_->setEditable(false);
  edtPass_ = new QLineEdit(this);
  edtPass_->setObjectName(QStringLiteral("Edt_Pass"));
  MakePasswordBox(edtPass_);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(24, 16, 24, 8);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  grid->addWidget(new QLabel(QStringLiteral("选择账套："), this), 0, 0);
  grid->addWidget(cbxAccountCover_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("用户名："), this), 1, 0);
  grid->addWidget(edtUser_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("密  码："), this), 2, 0);
  grid->addWidget(edtPass_, 2, 1);
  grid->setColumnStretch(1, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  buttons->setCenterButtons(true);
  // The button box's accepted signal is not wired to accept; only BitBtn1Click closes the dialog,
  // after a sign-in.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // A set that cannot be opened is no dead end: the chooser's commands in plain sight.
  setCommands_ = new QWidget(this);
  setCommands_->setObjectName(QStringLiteral("Pnl_SetCommands"));
  auto* commandRow = new QHBoxLayout(setCommands_);
  commandRow->setContentsMargins(24, 0, 24, 0);
  auto* hint = new QLabel(QStringLiteral("账套无法打开:"), setCommands_);
  hint->setObjectName(QStringLiteral("Lbl_SetCommands"));
  commandRow->addWidget(hint);
  const struct {
    const char* name;
    const char* caption;
    int index;
  } commands[] = {{"Btn_ChooseSet", "选择账套", 1}, {"Btn_ManageSets", "管理帐套", 2}, {"Btn_NewSet", "新建账套", 0}};
  for (const auto& c : commands) {
    auto* button = new QPushButton(QString::fromUtf8(c.caption), setCommands_);
    button->setObjectName(QString::fromLatin1(c.name));
    button->setAutoDefault(false);
    const int index = c.index;
    connect(button, &QPushButton::clicked, this,
            [this, index] { RunGuarded([this, index] { CBx_AccountCoverButtonClick(index); }); });
    commandRow->addWidget(button);
  }
  commandRow->addStretch();
  setCommands_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->addWidget(new LoginBanner(this));
  layout->addLayout(grid);
  layout->addWidget(setCommands_);
  layout->addWidget(buttons);
  // The dialog is always as large as what it shows: it grows when the set commands appear and
  // shrinks when they go, never clipping the buttons nor leaving a strip under them.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Index changes caused by ShowAccountSets itself are dropped here; only the user's choice
  // reaches CBx_AccountCoverChange.
  connect(cbxAccountCover_, &TKtCustomComboBox::ItemIndexChanged, this, [this](int index) {
    if (!filling_) RunGuarded([this, index] { CBx_AccountCoverChange(index); });
  });
  connect(cbxAccountCover_, &TKtCustomComboBox::OnButtonClick, this,
          [this](int index) { RunGuarded([this, index] { CBx_AccountCoverButtonClick(index); }); });

  // Entering connects to the preselected set (the one in use, or the default) and reads its users;
  // a database without any valid user gets the first administrator.
  RunGuarded([this] {
    // With no current row, 0 is passed.
    const AccountCoverRow* current = list_.Current();
    controller_.FillAccountSets(current ? current->AccountCoverID : 0);
    controller_.EnsureFirstAdministrator();
  });
  // These run outside the guarded block, so a failed connection still shows the lists and the set
  // commands.
  ShowAccountSets();
  ShowUsers();
  // With users listed, focus goes to the password.
  if (edtUser_->count() > 0) edtPass_->setFocus();
}

void TFm_Login::ShowSetCommands() {
  const bool unusable = !controller_.Connected();
  setCommands_->setHidden(!unusable);
  // Focus moves to 选择账套 only when the panel is shown.
  if (unusable) setCommands_->findChild<QPushButton*>(QStringLiteral("Btn_ChooseSet"))->setFocus();
}

void TFm_Login::ShowAccountSets() {
  // ClearItems, AddItem and SetItemIndex may all change the index, so all run under filling_.
  filling_ = true;
  cbxAccountCover_->ClearItems();
  for (const TLoginController::Entry& entry : controller_.Entries()) cbxAccountCover_->AddItem(entry.name, entry.id);
  cbxAccountCover_->SetItemIndex(controller_.SelectedIndex());
  // Index -1 also empties the edit text, so no stale name stays shown.
  if (controller_.SelectedIndex() < 0) cbxAccountCover_->setText(QString());
  filling_ = false;
}

void TFm_Login::ShowUsers() {
  edtUser_->clear();
  edtUser_->addItems(controller_.LoginNames());
  edtUser_->setCurrentIndex(controller_.PreselectedUser());
  ShowSetCommands();
}

void TFm_Login::CBx_AccountCoverChange(int index) {
  controller_.SelectIndex(index);
  ShowUsers();
}

void TFm_Login::BitBtn1Click() {
  // A refusal is shown here, as the button's own command; an unknown name is left without a word.
  RunGuarded([this] {
    // accept is reached only when SignIn returns true; false or an exception keeps the dialog
    // open.
    if (controller_.SignIn(edtUser_->currentText(), edtPass_->text())) accept();
  });
}

void TFm_Login::CBx_AccountCoverButtonClick(int index) {
  // Read before any command, so a failed creation can return to it; 0 means no set was selected.
  const int previousID = controller_.SelectedID();
  switch (index) {
    case 0: {
      // The empty row is appended first, because ShowCreateAccountCover edits the current row.
      list_.Append(AccountCoverRow{});
      QString password;
      if (ShowCreateAccountCover(list_, &password) == 1) {
        const int newID = list_.Current()->AccountCoverID;
        NewAccountCoverID = QString::number(newID);
        // The password is made pending before the set is selected and EnsureFirstUser runs, since
        // the new database's first user is given that password.
        controller_.SetPendingOperatorPassword(password);
        controller_.ReloadAccountSets();
        controller_.SelectAccountSet(newID);
        controller_.EnsureFirstUser();
        controller_.EnsureCompanyInfo();
      } else if (previousID != 0) {
        // A failed creation may have moved the connection to the new file: back to the chosen set.
        controller_.FillAccountSets(previousID);
        controller_.Reconnect();
      }
      break;
    }
    case 1: {
      // A set that did not open is had back from a backup: the chooser starts among them.
      QString folder = DataFolder();
      // Only when not connected does the chooser start in the first backup folder that exists;
      // otherwise, or with none present, it starts in DataFolder.
      if (!controller_.Connected()) {
        for (const QString& backups : BackupFolders()) {
          if (!QFileInfo(backups).isDir()) continue;
          folder = backups;
          break;
        }
      }
      const QString fileName = ChooseOpenFile(QStringLiteral("选择账套"), folder, DatabaseFileFilters());
      // Cancel returns without a refresh. AddAccountSetFile refreshes on its own, so this case
      // returns instead of breaking.
      if (fileName.isEmpty()) return;
      AddAccountSetFile(QDir::fromNativeSeparators(fileName));
      return;
    }
    case 2:
      ShowAccountCoverManage(list_);
      // The manager may delete, edit or change the default set, so the controller rereads the sets
      // afterwards.
      controller_.ReloadAccountSets();
      break;
    default:
      return;
  }
  ShowAccountSets();
  ShowUsers();
}

void TFm_Login::AddAccountSetFile(const QString& fileName) {
  controller_.AddExistingFile(fileName);
  ShowAccountSets();
  ShowUsers();
}

bool TFm_Login::eventFilter(QObject* watched, QEvent* event) {
  // Accepting ShortcutOverride stops a typed key from firing a shortcut, such as a button's &
  // mnemonic; the key then arrives as a KeyPress.
  if (watched == cbxAccountCover_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab and Esc keep their meaning in the dialog; every other key only opens the list.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape) return false;
    // Only a KeyPress opens the list, and only while it is closed; further keys are swallowed.
    if (event->type() == QEvent::KeyPress && !cbxAccountCover_->DroppedDown()) cbxAccountCover_->DropDown();
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowLoginDialog(QWidget* owner, AccountCoverList& list) {
  TFm_Login dialog(list, owner);
  dialog.exec();
}
