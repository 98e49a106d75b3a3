#pragma once
// "数据备份": the current database backed up to a chosen file.

#include <QDialog>

class TKtEdit;

// Checks the right again, then creates the dialog, shows it modally and frees it.
void ShowBackup();

class TFm_BackUp : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_BackUp(QWidget* parent = nullptr);

  TKtEdit* FileEdit() const { return fileEdit_; }

  // Proposes AppPath + "Backup/" + the account set + today as yyyyMMdd + ".MDB".
  void FormCreate();
  // The browse button: the save dialog, its file into the box.
  void BrowseClick();
  // "确定(&O)": makes the backup; closes when it is made.
  void BitBtn1Click();

 private:
  TKtEdit* fileEdit_;
};
