#pragma once
// The dialogs around the partner list: the partner editor TFm_CustomerEdit, the read-only view
// TFm_CustomerInfoView and the search dialog TFm_Customersearch.

#include <QDialog>

#include "core/base/SqlCondition.h"
#include "core/controls/EditRecord.h"
#include "gui/controls/FieldBinder.h"
#include "gui/masterdata/MasterDataProcedures.h"

class QCheckBox;
class QTabWidget;

// ---- Show procedures ----
// The partner editor on a record (NewPartnerRecord or LoadPartnerRecord of core/masterdata/
// Partners.h), run modally; the record's key after "确定(&O)" saved it, 0 when nothing was saved.
int ShowCustomerEdit(EditRecord& record);
// The read-only view of one partner (the member list opens it).
void ShowCustomerInfoView(int customerId);
// The search dialog of the kind: the condition of its filled boxes after "确定(&O)", an empty one
// (every partner of the kind) when it is closed otherwise.
SqlCondition ShowCustomerSearch(int kind);

// The boxes of a partner, shown in the editor and in the view: a tab titled by the kind with the
// name, contact, telephones, fax, address, zip code, web page, mail, OICQ, MSN and remark, and for
// customers the "会员" box.
class PartnerForm : public QWidget {
  Q_OBJECT
 public:
  PartnerForm(int kind, bool readOnly, QWidget* parent = nullptr);
  FieldBinder& Binder() { return binder_; }
  QWidget* NameEdit() const { return binder_.Control(QStringLiteral("CustomerName")); }
  // "会员"; null for other kinds than customers.
  QCheckBox* MemberBox() const { return member_; }
  // Shows the record; a customer who is a member already has the box checked and disabled.
  void Show(const EditRecord& record);

 private:
  FieldBinder binder_;
  QCheckBox* member_ = nullptr;
  bool readOnly_;
};

class TFm_CustomerEdit : public QDialog {
  Q_OBJECT
 public:
  TFm_CustomerEdit(EditRecord& record, QWidget* parent = nullptr);
  PartnerForm* Form() const { return form_; }
  // The key saved by "确定(&O)"; 0 until then.
  int SavedID() const { return savedId_; }
  // "确定(&O)": a name is needed; stores the record and closes.
  void Ok();

 private:
  EditRecord& record_;
  PartnerForm* form_ = nullptr;
  int savedId_ = 0;
};

class TFm_CustomerInfoView : public QDialog {
  Q_OBJECT
 public:
  // Raises VarloError when the partner is gone.
  explicit TFm_CustomerInfoView(int customerId, QWidget* parent = nullptr);
  PartnerForm* Form() const { return form_; }

 private:
  PartnerForm* form_ = nullptr;
};

class TFm_Customersearch : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_Customersearch(int kind, QWidget* parent = nullptr);
  // The condition of the filled boxes, set by "确定(&O)"; empty until then.
  SqlCondition Condition() const { return condition_; }
  void Ok();

 private:
  FieldBinder binder_;
  SqlCondition condition_;
};
