#pragma once
// What the backup, restore and data initialisation dialogs share: the file box under its label
// with the browse button, the row of their two buttons, and their requests to the file chooser.

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QToolButton;
class QWidget;
class TKtEdit;

// The filter of both dialogs; ".MDB" matches in any case.
inline constexpr const char* BackupFileFilter = "数据库备份文件(*.MDB)";

// Adds to the layout the label "Label1" with the caption, then the box "FileEdit" with the button
// "BtnBrowse" beside it.
struct TBackupFileBox {
  TKtEdit* edit;
  QToolButton* browse;
};
TBackupFileBox AddBackupFileBox(QWidget* parent, QBoxLayout* layout, const QString& caption, int minimumWidth);

// The row of the dialog's buttons "BitBtn1" (the action) and "BitBtn2" (cancel: closes), at the
// right; returns the action's button.
QPushButton* AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& action, const QString& cancel);

// The save dialog of the backup, starting at the proposed file; empty when cancelled.
QString ChooseBackupSaveFile(const QString& proposed);
// The open dialog of the restore, starting in the folder; empty when cancelled.
QString ChooseBackupOpenFile(const QString& folder);
