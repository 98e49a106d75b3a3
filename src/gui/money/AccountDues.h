#pragma once
// The twin windows "应收管理" (TFm_AccountReceivable) and "应付管理" (TFm_AccountPayable) with their
// editors "应收编辑" / "应付编辑" and the registration dialogs "收款登记" / "付款登记". Each twin pair
// is one implementation driven by its side; the rules are core/money/ReceivablePayable.h.

#include <QDialog>
#include <QWidget>

#include "core/money/ReceivablePayable.h"
#include "gui/money/MoneyProcedures.h"

class DataGrid;
class ListWindow;
class QAction;
class QLabel;
class TKtComboBox;
class TKtEdit;
class TMemoEdit;
class TMyDBDateTimeEdit;
class TStyleEdit;

// The show procedures: each creates its dialog, runs it modally and frees it.
void ShowReceivableAdd();
void ShowReceivableEdit(int receivableId);
void ShowReceiveRegAdd(int receivableId, int accountId);
void ShowReceiveRegEdit(int regId);
void ShowPayableAdd();
void ShowPayableEdit(int payableId);
void ShowPayRegAdd(int payableId, int accountId);
void ShowPayRegEdit(int regId);

// ---- The list windows ----
class TDueListWindow : public QWidget {
  Q_OBJECT
 public:
  TDueListWindow(DueSide side, QWidget* parent);

  // Lists the rows of the filters again, on the same row, then its registrations.
  void RefreshList();
  // Lists the registrations of the current row, on the same registration.
  void RefreshRegList();

  ListWindow* List() const { return list_; }
  ListWindow* RegList() const { return regs_; }
  DataGrid* Grid() const;
  DataGrid* RegGrid() const;
  TMyDBDateTimeEdit* BeginDateBox() const { return beginDate_; }
  TMyDBDateTimeEdit* EndDateBox() const { return endDate_; }
  TKtEdit* PartnerBox() const { return partner_; }
  TKtEdit* GoodsBox() const { return goods_; }
  // Enables the context menu's commands for the current row (as the menu does when it opens).
  void UpdateMenuCommands();

  // The commands (public for the tests; the tool bars and menus run them).
  void Add();
  void Edit();
  void Delete();
  void BatchDelete();
  void Examine(bool examine);
  void ViewBill();
  void Print();
  void RegAdd();
  void RegEdit();
  void RegDelete();

 private:
  int CurrentID() const;
  bool CurrentExamined() const;

  DueSide side_;
  ListWindow* list_ = nullptr;
  ListWindow* regs_ = nullptr;
  TMyDBDateTimeEdit* beginDate_ = nullptr;
  TMyDBDateTimeEdit* endDate_ = nullptr;
  TKtEdit* partner_ = nullptr;
  TKtEdit* goods_ = nullptr;
  QAction* showAll_ = nullptr;
};

class TFm_AccountReceivable : public TDueListWindow {
  Q_OBJECT
 public:
  explicit TFm_AccountReceivable(QWidget* parent = nullptr) : TDueListWindow(DueSide::Receivable, parent) {}
};

class TFm_AccountPayable : public TDueListWindow {
  Q_OBJECT
 public:
  explicit TFm_AccountPayable(QWidget* parent = nullptr) : TDueListWindow(DueSide::Payable, parent) {}
};

// ---- The editors ----
class TDueEdit : public QDialog {
  Q_OBJECT
 public:
  // dueId 0: a new row.
  TDueEdit(DueSide side, int dueId, QWidget* parent);

  // Leaving an amount box: the oddment 0 when empty, and the balance of a new row.
  void PreviewBalance();
  // "…": SelectCustomer of the side's kind.
  void PickPartner();
  // "确定": false when refused (the dialog stays open).
  bool Ok();
  int SavedID() const { return entry_.id; }

  TMyDBDateTimeEdit* HappenDateBox() const { return happenDate_; }
  TMyDBDateTimeEdit* MoneyDateBox() const { return moneyDate_; }
  TKtComboBox* PartnerBox() const { return partner_; }
  TKtComboBox* AccountBox() const { return account_; }
  TStyleEdit* ShouldBox() const { return should_; }
  TStyleEdit* RealBox() const { return real_; }
  TStyleEdit* OddmentBox() const { return oddment_; }
  TStyleEdit* BalanceBox() const { return balance_; }

 private:
  void FillPartners();
  void ShowEntry();
  bool ReadEntry(DueEntry& entry);

  DueSide side_;
  DueEntry entry_;
  TMyDBDateTimeEdit* happenDate_ = nullptr;
  TMyDBDateTimeEdit* moneyDate_ = nullptr;
  TKtEdit* billNo_ = nullptr;
  TKtComboBox* partner_ = nullptr;
  TStyleEdit* should_ = nullptr;
  TStyleEdit* real_ = nullptr;
  TStyleEdit* oddment_ = nullptr;
  TStyleEdit* balance_ = nullptr;
  TKtComboBox* account_ = nullptr;
  TKtEdit* manager_ = nullptr;
  TMemoEdit* remark_ = nullptr;
  bool partnerChanged_ = false;
};

class TFm_AcountReceivableEdit : public TDueEdit {
  Q_OBJECT
 public:
  explicit TFm_AcountReceivableEdit(int receivableId, QWidget* parent = nullptr)
      : TDueEdit(DueSide::Receivable, receivableId, parent) {}
};

class TFm_AccountPayableEdit : public TDueEdit {
  Q_OBJECT
 public:
  explicit TFm_AccountPayableEdit(int payableId, QWidget* parent = nullptr)
      : TDueEdit(DueSide::Payable, payableId, parent) {}
};

// ---- The registration dialogs ----
class TDueRegEdit : public QDialog {
  Q_OBJECT
 public:
  // regId 0: a new registration against dueId (mode 1), else that registration (mode 2).
  TDueRegEdit(DueSide side, int dueId, int accountId, int regId, QWidget* parent);

  bool Ok();
  int Mode() const { return adding_ ? 1 : 2; }
  int SavedID() const { return saved_ ? entry_.regId : 0; }

  TMyDBDateTimeEdit* DateBox() const { return date_; }
  TKtComboBox* AccountBox() const { return account_; }
  TStyleEdit* MoneyBox() const { return money_; }

 private:
  DueSide side_;
  DueRegEntry entry_;
  bool adding_ = false;
  bool saved_ = false;
  TMyDBDateTimeEdit* date_ = nullptr;
  TKtComboBox* account_ = nullptr;
  TStyleEdit* money_ = nullptr;
  TKtEdit* man_ = nullptr;
  TMemoEdit* remark_ = nullptr;
};

class TFm_ReceiveReg : public TDueRegEdit {
  Q_OBJECT
 public:
  TFm_ReceiveReg(int receivableId, int accountId, int regId, QWidget* parent = nullptr)
      : TDueRegEdit(DueSide::Receivable, receivableId, accountId, regId, parent) {}
};

class TFm_PayReg : public TDueRegEdit {
  Q_OBJECT
 public:
  TFm_PayReg(int payableId, int accountId, int regId, QWidget* parent = nullptr)
      : TDueRegEdit(DueSide::Payable, payableId, accountId, regId, parent) {}
};
