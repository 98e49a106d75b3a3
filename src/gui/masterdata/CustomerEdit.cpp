/*
 * Builds the dialogs for a single partner on top of PartnerForm. PartnerForm holds a tab of edits
 * generated from a table, a remark memo and, for customers only, a member check box, all bound
 * through one FieldBinder. TFm_CustomerEdit edits a record the caller owns, held by reference, and
 * remembers the key SavePartner returns. TFm_CustomerInfoView loads a partner and shows it
 * read-only, and TFm_Customersearch turns its boxes into an SqlCondition. Each Show procedure runs
 * its dialog modally on the stack and reads its result after exec returns.
 */
#include "gui/masterdata/CustomerEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/masterdata/Partners.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"

// ---- The boxes ----

PartnerForm::PartnerForm(int kind, bool readOnly, QWidget* parent) : QWidget(parent), readOnly_(readOnly) {
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("PageControl1"));
  auto* page = new QWidget(tabs);
  tabs->addTab(page, PartnerListCaption(kind));
  auto* grid = new QGridLayout(page);

  struct Box {
    const char* column;
    const char* caption;  // null: the name label of the kind
    int maxLength;
    int row, col, span;  // col: 0 or 2, the label's column; the box follows it
  };
  // Each entry gives the grid cell of the label; the edit starts one column to its right and spans
  // span columns. For example, CustomerName at row 0, col 0, span 3 puts its edit across grid
  // columns 1 to 3, and ContactPhone at col 2 puts its edit in column 3.
  const Box boxes[] = {
      {"CustomerName", nullptr, 120, 0, 0, 3}, {"ContactMan", "联系人", 30, 1, 0, 1},  {"ContactPhone", "联系电话", 30, 1, 2, 1},
      {"MobilePhone", "手机", 30, 2, 0, 1},    {"FaxNum", "传真", 30, 2, 2, 1},        {"Address", "地址", 200, 3, 0, 3},
      {"ZipCode", "邮编", 6, 4, 0, 1},         {"Url", "网址", 120, 4, 2, 1},          {"Email", "邮箱", 120, 5, 0, 1},
      {"OICQ", "OICQ", 20, 5, 2, 1},           {"MSN", "MSN", 120, 6, 0, 3},
  };
  for (const Box& box : boxes) {
    const QString column = QString::fromLatin1(box.column);
    // A null caption takes the kind's name label, so the name row reads differently for each kind.
    const QString caption = box.caption ? QString::fromUtf8(box.caption) : PartnerEditorNameLabel(kind);
    auto* label = new QLabel(caption, page);
    auto* edit = new TKtEdit(page);
    edit->setObjectName(QStringLiteral("Edt_") + column);
    edit->SetMaxLength(box.maxLength);
    edit->SetReadOnly(readOnly);
    edit->setMinimumWidth(box.span > 1 ? 380 : 150);
    label->setBuddy(edit);
    grid->addWidget(label, box.row, box.col);
    grid->addWidget(edit, box.row, box.col + 1, 1, box.span);
    binder_.Bind(column, FieldKind::Text, edit, caption);
  }
  // The remark is a multi-line memo, bound by hand, in row 7 across the three edit columns.
  auto* remarkLabel = new QLabel(QStringLiteral("备注"), page);
  auto* remark = new TMemoEdit(page);
  remark->setObjectName(QStringLiteral("Edt_Remark"));
  remark->SetMaxLength(255);
  remark->setReadOnly(readOnly);
  remark->setFixedHeight(64);
  grid->addWidget(remarkLabel, 7, 0, Qt::AlignTop);
  grid->addWidget(remark, 7, 1, 1, 3);
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));

  // member_ is created only here, so it stays null for other kinds, and Show checks for that.
  if (kind == ckCustomer) {
    member_ = new QCheckBox(QStringLiteral("会员"), page);
    member_->setObjectName(QStringLiteral("Cbx_IsMember"));
    grid->addWidget(member_, 8, 1);
    binder_.Bind(QStringLiteral("IsMember"), FieldKind::Check, member_, QStringLiteral("会员"));
  }
  // Only the edit columns 1 and 3 widen with the dialog.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs);
}

void PartnerForm::Show(const EditRecord& record) {
  binder_.Show(record);
  // The box is enabled only in an editable form whose record is not yet a member. IsMember "1"
  // disables it, "0" or empty leaves it usable, and in the view it is always disabled.
  if (member_) member_->setEnabled(!readOnly_ && record.Value(QStringLiteral("IsMember")).toString() != QLatin1String("1"));
}

// ---- The editor ----

TFm_CustomerEdit::TFm_CustomerEdit(EditRecord& record, QWidget* parent) : QDialog(parent), record_(record) {
  setObjectName(QStringLiteral("Fm_CustomerEdit"));
  // The record's CustomerKind decides the captions and whether the member box exists.
  const int kind = record.Value(QStringLiteral("CustomerKind")).toInt();
  setWindowTitle(PartnerListCaption(kind));
  form_ = new PartnerForm(kind, false, this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(form_);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));

  form_->Show(record_);
  form_->NameEdit()->setFocus();
}

void TFm_CustomerEdit::Ok() {
  // Checks the box's text before anything is read: a name of blanks is refused and focus returns
  // to the name box.
  if (form_->Binder().Text(QStringLiteral("CustomerName")).trimmed().isEmpty()) {
    ShowInfo(QString::fromUtf8(PartnerNameRequiredMessage));
    form_->NameEdit()->setFocus();
    return;
  }
  // Only what was typed goes into the record; an untouched column is not written.
  EditRecord edited = record_;
  if (!form_->Binder().Read(edited)) return;
  // savedId_ is set only here, so a cancelled dialog leaves it at 0. The caller's record is
  // overwritten only after the save returns.
  savedId_ = SavePartner(edited);
  record_ = edited;
  accept();
}

int ShowCustomerEdit(EditRecord& record) {
  TFm_CustomerEdit editor(record, QApplication::activeWindow());
  editor.exec();
  return editor.SavedID();
}

// ---- The view ----

TFm_CustomerInfoView::TFm_CustomerInfoView(int customerId, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_CustomerInfoView"));
  const EditRecord record = LoadPartnerRecord(customerId);
  const int kind = record.Value(QStringLiteral("CustomerKind")).toInt();
  setWindowTitle(PartnerListCaption(kind));
  form_ = new PartnerForm(kind, true, this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
  close->setObjectName(QStringLiteral("Btn_Close"));
  close->setDefault(true);
  buttons->addWidget(close);
  // The view saves nothing, so closing simply accepts.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(form_);
  layout->addLayout(buttons);
  form_->Show(record);
}

void ShowCustomerInfoView(int customerId) {
  TFm_CustomerInfoView view(customerId, QApplication::activeWindow());
  view.exec();
}

// ---- The search dialog ----

TFm_Customersearch::TFm_Customersearch(int kind, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_Customersearch"));
  setWindowTitle(PartnerSearchCaption(kind));
  auto* grid = new QGridLayout;
  // Column name and caption of each search box; only the name caption depends on the kind.
  const QPair<const char*, QString> boxes[] = {{"CustomerName", PartnerNameCaption(kind)},
                                               {"ContactMan", QStringLiteral("联系人")},
                                               {"ContactPhone", QStringLiteral("联系电话")},
                                               {"MobilePhone", QStringLiteral("移动电话")},
                                               {"FaxNum", QStringLiteral("传真号码")}};
  int row = 0;
  for (const auto& [column, caption] : boxes) {
    auto* edit = new TKtEdit(this);
    edit->setObjectName(QStringLiteral("Edt_") + QLatin1String(column));
    edit->SetMaxLength(MaxSearchLength);
    edit->setMinimumWidth(220);
    grid->addWidget(new QLabel(caption, this), row, 0);
    // row++ after use puts the five boxes in rows 0 to 4.
    grid->addWidget(edit, row++, 1);
    binder_.Bind(QLatin1String(column), FieldKind::Text, edit, caption);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
}

void TFm_Customersearch::Ok() {
  PartnerSearchFields fields;
  // Each box goes through SearchText before PartnerSearchCondition builds the condition from the
  // five fields.
  fields.customerName = SearchText(binder_.Text(QStringLiteral("CustomerName")));
  fields.contactMan = SearchText(binder_.Text(QStringLiteral("ContactMan")));
  fields.contactPhone = SearchText(binder_.Text(QStringLiteral("ContactPhone")));
  fields.mobilePhone = SearchText(binder_.Text(QStringLiteral("MobilePhone")));
  fields.faxNum = SearchText(binder_.Text(QStringLiteral("FaxNum")));
  // condition_ is set only here, so closing without OK leaves the default SqlCondition for
  // ShowCustomerSearch to return.
  condition_ = PartnerSearchCondition(fields);
  accept();
}

SqlCondition ShowCustomerSearch(int kind) {
  TFm_Customersearch dialog(kind, QApplication::activeWindow());
  dialog.exec();
  return dialog.Condition();
}
