#pragma once
// The dialogs of the account-set list: a new set, editing a set, and the manager.

#include <QAbstractTableModel>
#include <QDialog>

#include "core/shell/AccountCover.h"

class QLineEdit;
class QTableView;
class TMyDBDateTimeEdit;

// The list as a table: 帐套名称, 创建日期, 文件路径, 是否默认, 文件是否有效, 备注; rows whose file is
// missing in red.
class TAccountCoverModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TAccountCoverModel(AccountCoverList& list, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reload();

 private:
  AccountCoverList& list_;
};

// "新建账套": edits the row the caller appended to the list (the current row).
class TFm_CreateAccountCover : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_CreateAccountCover(AccountCoverList& list, QWidget* parent = nullptr);
  // 1 when the set was created and connected, -1 otherwise.
  int Result() const { return result_; }
  // The operator's password as typed (for the first user of the new database).
  QString Password() const;
  void BitBtn1Click();  // 确定(&O)

 private:
  AccountCoverList& list_;
  QLineEdit* edtName_;
  QLineEdit* edtCorpName_;
  QLineEdit* edtUserName_;
  QLineEdit* edtPassWord_;
  QLineEdit* edtConfirm_;
  TMyDBDateTimeEdit* edtStartDate_;
  int result_ = -1;
};

// "帐套编辑": the current row of the list.
class TFm_AccountCoverEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_AccountCoverEdit(AccountCoverList& list, QWidget* parent = nullptr);
  void BitBtn1Click();  // 确定(&O)

 private:
  AccountCoverList& list_;
  QLineEdit* edtName_;
  QLineEdit* edtFilePath_;
  QLineEdit* edtRemark_;
};

// "帐套管理".
class TFm_AccountCoverMamage : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_AccountCoverMamage(AccountCoverList& list, QWidget* parent = nullptr);
  QTableView* Grid() const { return grid_; }
  void DeleteClick();
  void EditClick();
  void SetDefaultClick();

 private:
  int CurrentRow() const;

  AccountCoverList& list_;
  TAccountCoverModel* model_;
  QTableView* grid_;
};

// The filters of the file dialogs that choose a database file.
QStringList DatabaseFileFilters();

// Runs the new-set dialog on the row the caller appended; on anything but success the pending row
// is taken out again unless it was already saved. The typed password goes to *password.
int ShowCreateAccountCover(AccountCoverList& list, QString* password = nullptr);
void ShowAccountCoverEdit(AccountCoverList& list);
void ShowAccountCoverManage(AccountCoverList& list);
