#pragma once
// The member list TFm_MemberManage ("会员管理") and the member editor TFm_MemberEdit ("会员信息").
// The work without widgets is core/masterdata/Members.h.

#include <QDialog>
#include <QWidget>

#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"
#include "gui/masterdata/MasterDataProcedures.h"

class DataGrid;
class ListWindow;
class SqlGridModel;
class TKtComboBox;
class TKtEdit;


// The member editor for a new member / on one member, modal; the saved MemberID or 0.
int AddMember();
int EditMember(int memberId);

class TFm_MemberManage : public QWidget {
  Q_OBJECT
 public:
  explicit TFm_MemberManage(QWidget* parent = nullptr);

  // Lists the members matching the search boxes and returns to the member that was current.
  void QueryMembers();

  ListWindow* List() const { return list_; }
  DataGrid* Grid() const;
  SqlGridModel* Model() const;
  TKtEdit* SearchBox(const QString& column) const;
  int CurrentMemberID() const;

 private:
  void Add();
  void Edit();
  void Delete();
  int CurrentCustomerID() const;

  ListWindow* list_ = nullptr;
  QList<TKtEdit*> boxes_;  // 客户名称, 身份证号, 地址, 联系电话
};

class TFm_MemberEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_MemberEdit(int memberId, QWidget* parent = nullptr);
  FieldBinder& Binder() { return binder_; }
  TKtComboBox* CustomerBox() const { return customer_; }
  int SavedID() const { return savedId_; }
  // Chooses the customer as the list would: fills the telephone and the address.
  void ChooseCustomer(int customerId);
  // "…": the telephone only.
  void TakePhone();
  void Ok();

 private:
  int ChosenCustomer() const;

  EditRecord record_;
  FieldBinder binder_;
  TKtComboBox* customer_ = nullptr;
  int savedId_ = 0;
};
