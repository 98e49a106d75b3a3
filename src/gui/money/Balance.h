#pragma once
// The journal window "收支管理" (TFm_Balance) with its entry editor "收支编辑" (TFm_BalanceEdit) and
// its settings "设置" (TFm_BalanceSet). The rules are core/money/Journal.h.

#include <QDialog>
#include <QWidget>

#include "core/money/Journal.h"
#include "gui/money/MoneyProcedures.h"

class DataGrid;
class ListWindow;
class QActionGroup;
class QCheckBox;
class QMenu;
class QToolButton;
class TKtComboBox;
class TKtEdit;
class TMemoEdit;
class TMyDBDateTimeEdit;
class TStyleEdit;
class TTreeComboBox;

void ShowBalanceAdd(int kind);
void ShowBalanceEdit(int balanceId);
void ShowBalanceSet();

class TFm_Balance : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_Balance(QWidget* parent = nullptr);

  // Lists the journal of the filters again, on the same row.
  void RefreshList();
  // The filters as the controls hold them.
  JournalFilter Filter() const;

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  TMyDBDateTimeEdit* BeginDateBox() const { return beginDate_; }
  TMyDBDateTimeEdit* EndDateBox() const { return endDate_; }
  TKtEdit* TitleBox() const { return title_; }
  TTreeComboBox* TypeBox() const { return typeBox_; }
  // Chooses the account filter as its menu does (0: all accounts).
  void ChooseAccount(int accountId);
  // Sets a period of the search menu and searches.
  void SetPeriod(JournalPeriod period);

  void AddEntry(int kind);
  void EditEntry();
  void DeleteEntry();
  void Print();
  void Export();

  // Keys of the category box's fixed nodes, above every category key (the tree takes keys above 0).
  static constexpr int NoTypeKey = 2147483645;
  static constexpr int IncomeRootKey = 2147483646;
  static constexpr int ExpenseRootKey = 2147483647;

 private:
  void BuildAccountMenu();
  void BuildTypeTree();

  ListWindow* list_ = nullptr;
  TMyDBDateTimeEdit* beginDate_ = nullptr;
  TMyDBDateTimeEdit* endDate_ = nullptr;
  TKtEdit* title_ = nullptr;
  TTreeComboBox* typeBox_ = nullptr;
  QToolButton* accountButton_ = nullptr;
  QMenu* accountMenu_ = nullptr;
  QActionGroup* accountGroup_ = nullptr;
  int accountId_ = 0;
};

class TFm_BalanceEdit : public QDialog {
  Q_OBJECT
 public:
  // balanceId 0: a new row of the kind.
  TFm_BalanceEdit(int kind, int balanceId, QWidget* parent = nullptr);

  TMyDBDateTimeEdit* DateBox() const { return date_; }
  TKtComboBox* TypeBox() const { return type_; }
  TKtComboBox* OwnerBox() const { return owner_; }
  TStyleEdit* MoneyBox() const { return money_; }
  TKtComboBox* AccountBox() const { return account_; }
  TMemoEdit* TitleBox() const { return title_; }
  const JournalEntry& Entry() const { return entry_; }

  // "确定(&O)" and "保存并添加(&A)"; false when refused.
  bool Ok();
  bool SaveAndAdd();

 private:
  bool Save();
  void ShowEntry();

  JournalEntry entry_;
  TMyDBDateTimeEdit* date_ = nullptr;
  TKtComboBox* type_ = nullptr;
  TKtComboBox* owner_ = nullptr;
  TStyleEdit* money_ = nullptr;
  TKtComboBox* account_ = nullptr;
  TMemoEdit* title_ = nullptr;
};

class TFm_BalanceSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_BalanceSet(QWidget* parent = nullptr);
  QCheckBox* ShowTransInfoBox() const { return showTransInfo_; }
  void Ok();

 private:
  QCheckBox* showTransInfo_ = nullptr;
};
