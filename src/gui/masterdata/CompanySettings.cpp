/*
 * Edits single records of basic data. Three dialogs derive from TRowEditDialog. Each constructor
 * calls AddEdit for every column in display order and then calls Finish once, which lays the edits
 * out in columns, adds the buttons and shows the record. On OK the base reads the edits into a
 * copy of the record and hands it to the subclass's Save; only a true result updates record_ and
 * closes the dialog. The stock-type editor is a TKindNameEdit configured entirely by a table.
 */
#include "gui/masterdata/CompanySettings.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/CompanySettings.h"
#include "core/shell/GoodFieldCaptions.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/shell/EditListCommands.h"
#include "gui/shell/GuiServices.h"

// ---- Show procedures ----

void ShowCompanyInfo() {
  TFm_CompanyInfo dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowCustomField() {
  TFm_CustomField dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowGoodFieldCustom() {
  TFm_GoodFieldCustom dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowStockTypeEdit() {
  // Checked here too: the main window offers it only to user 1.
  if (!IsUserOne()) return;
  TFm_StockTypeEdit dialog(QApplication::activeWindow());
  dialog.exec();
}

// ---- TRowEditDialog ----

TRowEditDialog::TRowEditDialog(EditRecord record, const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), record_(std::move(record)) {
  setObjectName(objectName);
  setWindowTitle(caption);
}

// Returns null both when the column has no bound control and when the bound control is not a
// TKtEdit.
TKtEdit* TRowEditDialog::Edit(const QString& column) const { return qobject_cast<TKtEdit*>(binder_.Control(column)); }

TKtEdit* TRowEditDialog::AddEdit(const QString& column, const QString& label, int maxLength) {
  auto* edit = new TKtEdit(this);
  edit->setObjectName(QStringLiteral("Edt_") + column);
  edit->SetMaxLength(maxLength);
  edit->setMinimumWidth(160);
  binder_.Bind(column, FieldKind::Text, edit, label);
  // rows_ keeps the order of the AddEdit calls, and Finish places the edits in that order.
  rows_.append({label, edit});
  return edit;
}

void TRowEditDialog::Finish(int columns) {
  auto* grid = new QGridLayout;
  // Rows per column, rounded up: 10 edits in 2 columns give 5, 14 in 2 give 7, and 8 in 1 give 8.
  // columns must be at least 1.
  const int perColumn = (rows_.size() + columns - 1) / columns;
  for (int i = 0; i < rows_.size(); ++i) {
    // Fills the grid column by column: with 5 per column, edits 0 to 4 go left and 5 to 9 go
    // right. Each logical column takes two grid columns, the label and then the edit.
    const int column = i / perColumn;
    const int row = i % perColumn;
    auto* label = new QLabel(rows_[i].label + QStringLiteral(":"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(rows_[i].edit, row, column * 2 + 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(OkCancelButtons(this, [this] { BtnOKClick(); }));
  new TEnterFocusFilter(this);
  // Called after every Bind so that each edit receives its value.
  binder_.Show(record_);
}

void TRowEditDialog::BtnOKClick() {
  // Works on a copy, so a failed read or a refused Save leaves record_ as it was and keeps the
  // dialog open.
  EditRecord edited = record_;
  if (!binder_.Read(edited)) return;
  if (!Save(edited)) return;
  record_ = edited;
  accept();
}

// ---- TFm_CompanyInfo ----

TFm_CompanyInfo::TFm_CompanyInfo(QWidget* parent)
    : TRowEditDialog(CompanyRecord(), QStringLiteral("Fm_CompanyInfo"), QStringLiteral("公司信息"), parent) {
  AddEdit(QStringLiteral("ShortName"), QStringLiteral("公司简称"), 50);
  AddEdit(QStringLiteral("FullName"), QStringLiteral("公司全称"), 100)->setMinimumWidth(320);
  AddEdit(QStringLiteral("Address"), QStringLiteral("公司地址"), 100);
  AddEdit(QStringLiteral("LegalMan"), QStringLiteral("法人代表"), 30);
  AddEdit(QStringLiteral("ContactPhone"), QStringLiteral("电话号码"), 30);
  AddEdit(QStringLiteral("FaxNum"), QStringLiteral("传真号码"), 30);
  AddEdit(QStringLiteral("ZipCode"), QStringLiteral("邮政编码"), 6);
  AddEdit(QStringLiteral("Remark"), QStringLiteral("备注"), 255);
  Finish(1);
}

bool TFm_CompanyInfo::Save(EditRecord& record) {
  // A name made only of blanks counts as empty; focus then goes to the name box, and returning
  // false keeps the dialog open.
  if (record.Value(QStringLiteral("ShortName")).toString().trimmed().isEmpty()) {
    ShowInfo(QString::fromUtf8(CompanyShortNameRequiredMessage));
    Edit(QStringLiteral("ShortName"))->setFocus();
    return false;
  }
  SaveCompanyRecord(record);
  return true;
}

// ---- TFm_CustomField ----

TFm_CustomField::TFm_CustomField(QWidget* parent)
    : TRowEditDialog(CustomFieldRecord(), QStringLiteral("Fm_CustomField"), QStringLiteral("自定义字段维护"), parent) {
  // Captions for FieldName1 to FieldName10; index i gives column i + 1, so the ten entries match
  // the loop count.
  static const char* const numbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  for (int i = 0; i < 10; ++i)
    AddEdit(QStringLiteral("FieldName%1").arg(i + 1),
            QStringLiteral("自定义字段") + QString::fromUtf8(numbers[i]) + QStringLiteral("名称"), 50);
  Finish(2);
}

bool TFm_CustomField::Save(EditRecord& record) {
  SaveCustomFieldRecord(record);
  return true;
}

// ---- TFm_GoodFieldCustom ----

TFm_GoodFieldCustom::TFm_GoodFieldCustom(QWidget* parent)
    : TRowEditDialog(GoodFieldCaptionRecord(), QStringLiteral("Fm_GoodFieldCustom"), QStringLiteral("商品字段名称维护"),
                     parent) {
  // Pairs of column and caption, which Finish(2) lays out in 2 columns of 7.
  static const char* const fields[][2] = {
      {"GoodsName", "商品名称"},   {"GoodCode", "商品编码"},      {"Spec", "商品规格"},
      {"Model", "商品型号"},       {"Brand", "商品品牌"},         {"ProduceDate", "生产日期"},
      {"Color", "颜色"},           {"Manufacturer", "生产厂家"},  {"ProducingArea", "产地"},
      {"KeepQualityTerm", "保质期"}, {"LowerStorage", "最低库存"}, {"TopStorage", "最高库存"},
      {"StockPrice", "参考进价"},  {"SalePrice", "预设售价"},
  };
  for (const auto& field : fields) AddEdit(QString::fromLatin1(field[0]), QString::fromUtf8(field[1]), 50);
  Finish(2);
}

bool TFm_GoodFieldCustom::Save(EditRecord& record) {
  SaveGoodFieldCaptionRecord(record);
  return true;
}

// ---- TFm_StockTypeEdit ----

namespace {
// Everything that sets this editor apart is in this table; TFm_StockTypeEdit adds no code of its
// own.
const KindNameTable StockKindNames{"Fm_StockTypeEdit", "入库类别名称维护", "StockTypeID", "StockTypeName",
                                   "入库类别名称", &StockTypeStatement, &RenameStockType};
}  // namespace

TFm_StockTypeEdit::TFm_StockTypeEdit(QWidget* parent) : TKindNameEdit(StockKindNames, parent) {}
