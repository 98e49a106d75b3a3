#include "gui/maintenance/BackupFileBox.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "gui/controls/KtEdit.h"

TBackupFileBox AddBackupFileBox(QWidget* parent, QBoxLayout* layout, const QString& caption, int minimumWidth) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QStringLiteral("Label1"));
  TBackupFileBox box{new TKtEdit(parent), new QToolButton(parent)};
  box.edit->setObjectName(QStringLiteral("FileEdit"));
  box.edit->setMinimumWidth(minimumWidth);
  box.browse->setObjectName(QStringLiteral("BtnBrowse"));
  box.browse->setText(QStringLiteral("..."));
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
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
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(run);
  row->addWidget(close);
  layout->addLayout(row);
  return run;
}

QString ChooseBackupSaveFile(QWidget* parent, const QString& proposed) {
  QFileDialog dialog(parent, QString(), proposed, QString::fromUtf8(BackupFileFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("MDB"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return QDir::fromNativeSeparators(dialog.selectedFiles().constFirst());
}

QString ChooseBackupOpenFile(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QString(), folder, QString::fromUtf8(BackupFileFilter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("MDB"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return QDir::fromNativeSeparators(dialog.selectedFiles().constFirst());
}
