#pragma once
// "数据恢复": a backup file put in place of the current database; the user signs in again.

#include <QDialog>

class QLabel;
class QListWidget;
class TKtEdit;

// Checks the right again, then creates the dialog, shows it modally and frees it.
void ShowRestore();

class TFm_Restore : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_Restore(QWidget* parent = nullptr);

  TKtEdit* FileEdit() const { return fileEdit_; }
  QListWidget* FileList() const { return fileList_; }
  QLabel* LblDir() const { return lblDir_; }

  // The heading and the list of the backups in AppPath + "Backup".
  void FormCreate();
  // A double click on the list: the file into the box.
  void FileListDblClick();
  // The browse button: the open dialog, its file into the box.
  void BrowseClick();
  // "恢复(&R)": after the checks the backup replaces the database, and in every case the main
  // window is logged out and the database connected again; the dialog closes.
  void BitBtn1Click();

 private:
  TKtEdit* fileEdit_;
  QListWidget* fileList_;
  QLabel* lblDir_;
};
