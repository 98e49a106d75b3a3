/*
 * Lets the user pick a backup and restore the database from it. ShowRestore checks the M_DBRestore
 * right before any widget exists. The dialog lists the backups found in BackupFolder(); a double
 * click or the browse dialog copies a file into the edit, which can also be typed into. The
 * restore button passes the edit's text to RestoreDatabaseFrom inside RunGuarded. A refused
 * restore changes nothing; any other outcome logs the session out, reconnects the database and
 * closes the dialog.
 */
#include "gui/maintenance/Restore.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/maintenance/BackupRestore.h"
#include "core/shell/DataModule.h"
#include "gui/controls/KtEdit.h"
#include "gui/maintenance/BackupFileBox.h"
#include "gui/maintenance/MaintenanceRights.h"
#include "gui/shell/Main.h"

void ShowRestore() {
  if (!MaintenanceCommandAllowed(QStringLiteral("M_DBRestore"))) return;
  TFm_Restore dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_Restore::TFm_Restore(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_Restore"));
  setWindowTitle(QStringLiteral("数据恢复"));

  auto* layout = new QVBoxLayout(this);
  const TBackupFileBox box = AddBackupFileBox(this, layout, QStringLiteral("选择备份文件"), 420);
  fileEdit_ = box.edit;
  lblDir_ = new QLabel(this);
  lblDir_->setObjectName(QStringLiteral("LblDir"));
  fileList_ = new QListWidget(this);
  fileList_->setObjectName(QStringLiteral("FileList"));
  fileList_->setMinimumHeight(180);

  layout->addWidget(lblDir_);
  layout->addWidget(fileList_, 1);
  QPushButton* restore = AddDialogButtons(this, layout, QStringLiteral("恢复(&R)"), QStringLiteral("取消(&C)"));

  connect(box.browse, &QToolButton::clicked, this, &TFm_Restore::BrowseClick);
  connect(fileList_, &QListWidget::itemDoubleClicked, this, &TFm_Restore::FileListDblClick);
  connect(restore, &QPushButton::clicked, this, &TFm_Restore::BitBtn1Click);
  // Runs last, since it fills lblDir_ and fileList_, which must already exist.
  FormCreate();
}

void TFm_Restore::FormCreate() {
  lblDir_->setText(QStringLiteral("\"") + BackupFolder() + QStringLiteral("\"下的备份文件:"));
  fileList_->clear();
  fileList_->addItems(ListBackupFiles(BackupFolder()));
}

void TFm_Restore::FileListDblClick() {
  // Without a current item the double click changes nothing.
  if (QListWidgetItem* item = fileList_->currentItem()) fileEdit_->SetText(item->text());
}

void TFm_Restore::BrowseClick() {
  const QString chosen = ChooseBackupOpenFile(BackupFolder());
  // An empty result, as when the open dialog is cancelled, keeps what the edit already held.
  if (!chosen.isEmpty()) fileEdit_->SetText(chosen);
}

void TFm_Restore::BitBtn1Click() {
  RunGuarded([this] {
    const TRestoreResult result = RestoreDatabaseFrom(fileEdit_->Text());
    // A refusal keeps the session and the open dialog, so another file can be chosen.
    if (result.outcome == TRestoreOutcome::Refused) return;
    // Once the checks passed, the sign-in ends in every case and the database is connected again
    // (which upgrades a restored file).
    LoggedIn = false;
    if (Fm_Main) Fm_Main->SetLoggedOutState();
    if (DM_Main) DM_Main->Connect();
    accept();
  });
}
