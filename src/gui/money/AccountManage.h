/*
 * Declares the account list widget and three account dialogs that sit on top of
 * core/money/AccountManage.h. The list widget keeps its rows in a ListWindow and has a show-all
 * flag, and its actions are public methods. Each dialog hands out its input controls through
 * accessors and offers an Ok method. The editor also keeps the AccountEntry it edits, and the
 * journal dialog keeps the account id it was built with.
 */
#pragma once
// The account list "帐户管理" (TFm_AccountManage) with the account editor "帐户信息"
// (TFmAccountEdit), the transfer "帐户转帐" (TFm_AccountTransfer) and the account journal
// "帐户明细" (TFm_AccountDetail). The rules are core/money/AccountManage.h.

#include <QDialog>
#include <QWidget>

#include "core/money/AccountManage.h"
#include "gui/money/MoneyProcedures.h"

class DataGrid;
class ListWindow;
class QAction;
class TKtComboBox;
class TKtEdit;
class TMemoEdit;
class TMyDBDateTimeEdit;
class TStyleEdit;

void ShowAccountTransfer();
void ShowAccountDetail(int accountId);

class TFm_AccountManage : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_AccountManage(QWidget* parent = nullptr);

  // Lists the accounts again, on the same one.
  void RefreshList();
  ListWindow* List() const { return list_; }

  void Add();
  void Edit();
  void Delete();
  void Transfer();
  void Detail();
  void ShowAll();
  void SetDeregistered(bool deregistered);
  void Print();

 private:
  ListWindow* list_ = nullptr;
  // Starts false when the widget is built.
  bool showAll_ = false;
};

class TFmAccountEdit : public QDialog {
  Q_OBJECT
 public:
  // accountId 0: a new account.
  explicit TFmAccountEdit(int accountId, QWidget* parent = nullptr);

  TKtEdit* NameBox() const { return name_; }
  TMyDBDateTimeEdit* StartDateBox() const { return startDate_; }
  TStyleEdit* MoneyBox() const { return money_; }
  TKtEdit* OwnerBox() const { return owner_; }
  // Returns a reference into the dialog, so the caller may use it only while the dialog object
  // lives.
  const AccountEntry& Entry() const { return entry_; }
  bool Ok();

 private:
  // The editor's own copy of the account, the one Entry() hands out.
  AccountEntry entry_;
  TKtEdit* name_ = nullptr;
  TKtComboBox* bank_ = nullptr;
  TKtEdit* account_ = nullptr;
  TKtEdit* card_ = nullptr;
  TKtEdit* owner_ = nullptr;
  TKtComboBox* moneyType_ = nullptr;
  TKtComboBox* depositType_ = nullptr;
  TMyDBDateTimeEdit* startDate_ = nullptr;
  TStyleEdit* money_ = nullptr;
  TMemoEdit* remark_ = nullptr;
};

class TFm_AccountTransfer : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_AccountTransfer(QWidget* parent = nullptr);

  TKtComboBox* SourceBox() const { return source_; }
  TKtComboBox* DestBox() const { return dest_; }
  TMyDBDateTimeEdit* DateBox() const { return date_; }
  TStyleEdit* MoneyBox() const { return money_; }
  TKtEdit* ManBox() const { return man_; }
  bool Ok();

 private:
  TKtComboBox* source_ = nullptr;
  TKtComboBox* dest_ = nullptr;
  TMyDBDateTimeEdit* date_ = nullptr;
  TStyleEdit* money_ = nullptr;
  TMemoEdit* remark_ = nullptr;
  TKtEdit* man_ = nullptr;
};

class TFm_AccountDetail : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_AccountDetail(int accountId, QWidget* parent = nullptr);
  ListWindow* List() const { return list_; }
  void Print();

 private:
  ListWindow* list_ = nullptr;
  int accountId_ = 0;
};
