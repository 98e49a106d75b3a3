/*
 * Builds the widgets shared by the backup-style dialogs. These are a caption label followed by a
 * row with a stretching edit and a browse button, and a right-aligned row with an action button
 * and a cancel button. It also provides the file-chooser calls using the backup filter. Every
 * widget gets a fixed object name so it can be found by name.
 */
#include "gui/maintenance/BackupFileBox.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/base/FileChooser.h"
#include "gui/controls/KtEdit.h"

TBackupFileBox AddBackupFileBox(QWidget* parent, QBoxLayout* layout, const QString& caption, int minimumWidth) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QStringLiteral("Label1"));
  // Both widgets are created with parent as their parent, which owns them.
  TBackupFileBox box{new TKtEdit(parent), new QToolButton(parent)};
  box.edit->setObjectName(QStringLiteral("FileEdit"));
  box.edit->setMinimumWidth(minimumWidth);
  box.browse->setObjectName(QStringLiteral("BtnBrowse"));
  box.browse->setText(QStringLiteral("..."));
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  // A stretch factor of 1 gives the edit all spare width, while the browse button keeps its own
  // size.
  row->addWidget(box.edit, 1);
  row->addWidget(box.browse);
  layout->addWidget(label);
  layout->addLayout(row);
  return box;
}

QPushButton* AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& action, const QString& cancel) {
  auto* run = new QPushButton(action, dialog);
  run->setObjectName(QStringLiteral("BitBtn1"));
  auto* close = new QPushButton(cancel, dialog);
  close->setObjectName(QStringLiteral("BitBtn2"));
  // Only cancel is wired here; the caller connects the action button that is returned.
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  // The leading stretch pushes both buttons to the right edge.
  row->addStretch();
  row->addWidget(run);
  row->addWidget(close);
  layout->addLayout(row);
  return run;
}

QString ChooseBackupSaveFile(const QString& proposed) {
  // The chooser starts in the proposed file's folder and uses MDB as the default suffix.
  return ChooseSaveFile(QString(), QFileInfo(proposed).absolutePath(), proposed, {QString::fromUtf8(BackupFileFilter)},
                        QStringLiteral("MDB"));
}

QString ChooseBackupOpenFile(const QString& folder) {
  return ChooseOpenFile(QString(), folder, {QString::fromUtf8(BackupFileFilter)});
}
