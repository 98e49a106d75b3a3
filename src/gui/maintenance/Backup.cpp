/*
 * A backup dialog. ShowBackup checks the maintenance right, then runs the dialog modally on the
 * stack. The constructor builds the shared file box and buttons, wires them, and proposes a file
 * name. OK runs the backup inside RunGuarded and closes the dialog only when the outcome is Done.
 */
#include "gui/maintenance/Backup.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/maintenance/BackupRestore.h"
#include "gui/controls/KtEdit.h"
#include "gui/maintenance/BackupFileBox.h"
#include "gui/maintenance/MaintenanceRights.h"

void ShowBackup() {
  if (!MaintenanceCommandAllowed(QStringLiteral("M_DBBackup"))) return;
  // The dialog lives on the stack and is freed when ShowBackup returns.
  TFm_BackUp dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_BackUp::TFm_BackUp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BackUp"));
  setWindowTitle(QStringLiteral("数据备份"));

  auto* layout = new QVBoxLayout(this);
  const TBackupFileBox box = AddBackupFileBox(this, layout, QStringLiteral("当前数据库备份为"), 380);
  fileEdit_ = box.edit;
  layout->addSpacing(8);
  QPushButton* ok = AddDialogButtons(this, layout, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
  ok->setDefault(true);

  connect(box.browse, &QToolButton::clicked, this, &TFm_BackUp::BrowseClick);
  connect(ok, &QPushButton::clicked, this, &TFm_BackUp::BitBtn1Click);
  // FormCreate runs last because it writes into fileEdit_, which is assigned above.
  FormCreate();
}

void TFm_BackUp::FormCreate() { fileEdit_->SetText(ProposedBackupFile(AccountCoverName, Clock::Today())); }

void TFm_BackUp::BrowseClick() {
  const QString chosen = ChooseBackupSaveFile(fileEdit_->Text());
  // A cancelled chooser returns an empty string, which keeps the current name.
  if (!chosen.isEmpty()) fileEdit_->SetText(chosen);
}

void TFm_BackUp::BitBtn1Click() {
  RunGuarded([this] {
    // Any other outcome leaves the dialog open, so the user can change the file and try again.
    if (BackupDatabaseTo(fileEdit_->Text()).outcome == TBackupOutcome::Done) accept();
  });
}
