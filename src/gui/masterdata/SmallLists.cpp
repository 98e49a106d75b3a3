#include "gui/masterdata/SmallLists.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "core/controls/SqlGridModel.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/SetupGrid.h"

namespace {

QString ObjectNameOfClass(const QString& className) { return className.mid(1); }  // "TFm_Dept" -> "Fm_Dept"

}  // namespace

// ---- Show procedures ----

void ShowDept() {
  TFm_Dept dialog(false, QApplication::activeWindow());
  dialog.exec();
}

int SelectDept(QString& deptName) {
  TFm_Dept dialog(true, QApplication::activeWindow());
  dialog.exec();
  deptName = dialog.SelectedName();
  return dialog.SelectedID();
}

void ShowStorage() {
  TFm_Storage dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowGoodsUnit() {
  TFm_GoodsUnit dialog(QApplication::activeWindow());
  dialog.exec();
}

void ShowBrandList() {
  TFm_BrandList dialog(QApplication::activeWindow());
  dialog.exec();
}

// ---- TSmallListEdit ----

TSmallListEdit* TSmallListEdit::Create(SmallListKind kind, int id, QWidget* parent) {
  switch (kind) {
    case SmallListKind::Dept: return new TFm_DeptInfo(id, parent);
    case SmallListKind::Storage: return new TFm_StorageInfo(id, parent);
    case SmallListKind::GoodsUnit: return new TFm_GoodsUnitEdit(id, parent);
    case SmallListKind::Brand: return new TFm_BrandEdit(id, parent);
  }
  return new TSmallListEdit(kind, id, parent);
}

TSmallListEdit::TSmallListEdit(SmallListKind kind, int id, QWidget* parent) : QDialog(parent), kind_(kind), id_(id) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  setObjectName(ObjectNameOfClass(spec.editClass));
  setWindowTitle(spec.editCaption);

  auto* form = new QFormLayout;
  for (const SmallListField& field : spec.fields) {
    QWidget* edit = nullptr;
    if (field.memo) {
      auto* memo = new TMemoEdit(this);
      memo->SetMaxLength(field.maxLength);
      memo->setFixedHeight(70);
      edit = memo;
    } else {
      auto* line = new TKtEdit(this);
      line->SetMaxLength(field.maxLength);
      line->setMinimumWidth(220);
      edit = line;
    }
    edit->setObjectName(QStringLiteral("Edt_") + field.field);
    edits_.insert(field.field, edit);
    form->addRow(field.label, edit);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("Btn_OK"));
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  if (spec.saveAndAdd) {
    auto* saveAdd = new QPushButton(QStringLiteral("保存并添加(&A)"), this);
    saveAdd->setObjectName(QStringLiteral("Btn_SaveAdd"));
    saveAdd->setAutoDefault(false);
    buttons->addWidget(saveAdd);
    connect(saveAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveAndAdd(); }); });
  }
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { Ok(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  if (id_ > 0) ShowRow(LoadSmallListRow(kind_, id_));
}

QString TSmallListEdit::FieldText(const QString& field) const {
  QWidget* edit = FieldEdit(field);
  if (auto* line = qobject_cast<TKtEdit*>(edit)) return line->Text();
  if (auto* memo = qobject_cast<TMemoEdit*>(edit)) return memo->Text();
  return QString();
}

void TSmallListEdit::SetFieldText(const QString& field, const QString& text) {
  QWidget* edit = FieldEdit(field);
  if (auto* line = qobject_cast<TKtEdit*>(edit)) line->SetText(text);
  if (auto* memo = qobject_cast<TMemoEdit*>(edit)) memo->SetText(text);
}

void TSmallListEdit::ShowRow(const SmallListRow& row) {
  for (const SmallListField& field : SmallListSpecOf(kind_).fields) SetFieldText(field.field, row.value(field.field).toString());
}

bool TSmallListEdit::Save() {
  const SmallListSpec& spec = SmallListSpecOf(kind_);
  if (FieldText(spec.nameField).trimmed().isEmpty()) {
    ShowInfo(spec.requiredMessage);
    if (spec.focusNameAfterMessage) FieldEdit(spec.nameField)->setFocus();
    return false;
  }
  SmallListRow row;
  for (const SmallListField& field : spec.fields) row.insert(field.field, FieldText(field.field));
  id_ = SaveSmallListRow(kind_, id_, row);
  savedId_ = id_;
  return true;
}

void TSmallListEdit::Ok() {
  if (Save()) accept();
}

void TSmallListEdit::SaveAndAdd() {
  if (!Save()) return;
  id_ = 0;
  ShowRow({});
  FieldEdit(SmallListSpecOf(kind_).nameField)->setFocus();
}

// ---- TSmallListDialog ----

TSmallListDialog* TSmallListDialog::Create(SmallListKind kind, bool selectMode, QWidget* parent) {
  switch (kind) {
    case SmallListKind::Dept: return new TFm_Dept(selectMode, parent);
    case SmallListKind::Storage: return new TFm_Storage(parent);
    case SmallListKind::GoodsUnit: return new TFm_GoodsUnit(parent);
    case SmallListKind::Brand: return new TFm_BrandList(parent);
  }
  return new TSmallListDialog(kind, selectMode, parent);
}

TSmallListDialog::TSmallListDialog(SmallListKind kind, bool selectMode, QWidget* parent)
    : QDialog(parent), kind_(kind), selectMode_(selectMode) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  setObjectName(ObjectNameOfClass(spec.listClass));
  setWindowTitle(spec.listCaption);

  AddCommand("TB_Add", " 添加(&A) ", &TSmallListDialog::AddRow);
  AddCommand("TB_Delete", "删除(&D)", &TSmallListDialog::DeleteRow);
  AddCommand("TB_Edit", "修改(&E)", &TSmallListDialog::EditRow);
  AddCommand("TB_Select", "选择(&S)", &TSmallListDialog::SelectRow);
  AddCommand("TB_Exit", "退出(&X)", nullptr);
  connect(Command("TB_Exit"), &QAction::triggered, this, &QDialog::reject);
  Command("TB_Select")->setVisible(selectMode_);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* name : {"TB_Add", "TB_Delete", "TB_Edit", "TB_Select", "TB_Exit"}) bar->addAction(Command(QString::fromLatin1(name)));

  model_ = new SqlGridModel(this);
  model_->SetRowNumberField(QStringLiteral("RecID"));
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  // Columns before the model: a grid given a model without columns makes its own.
  grid_->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  for (const SmallListColumn& column : spec.columns) grid_->AddColumn(column.field, column.caption, column.width);
  for (const QString& field : spec.hiddenFields) grid_->AddColumn(field, field).SetVisible(false);
  grid_->SetModel(model_);
  if (spec.popupMenu) {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu_->addAction(AddCommand("N_Add", "添加", &TSmallListDialog::AddRow));
    popupMenu_->addAction(AddCommand("N_Delete", "删除", &TSmallListDialog::DeleteRow));
    popupMenu_->addAction(AddCommand("N_Edit", "修改", &TSmallListDialog::EditRow));
    grid_->SetUserPopupMenu(popupMenu_);
  }
  if (spec.doubleClickEdits)
    connect(grid_, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditRow(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid_, 1);
  int width = 40 + 30;
  for (const SmallListColumn& column : spec.columns) width += column.width;
  resize(std::max(width, 480), 360);

  Reload(0);
}

QAction* TSmallListDialog::AddCommand(const QString& name, const QString& caption, void (TSmallListDialog::*slot)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  commands_.insert(name, action);
  if (slot) connect(action, &QAction::triggered, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
  return action;
}

void TSmallListDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupGrid(grid_);
  // The brand list's place of origin and manufacturer are the brand's, not goods columns: they keep
  // their own captions.
  for (const SmallListColumn& column : SmallListSpecOf(kind_).columns)
    if (GridColumn* gridColumn = grid_->Column(column.field)) gridColumn->SetCaption(column.caption);
}

int TSmallListDialog::CurrentID() const { return grid_->CurrentValue(SmallListSpecOf(kind_).keyField).toInt(); }

void TSmallListDialog::Reload(int currentId) {
  if (!model_->SetQuery(SmallListStatement(kind_))) {
    ShowError(model_->LastError());
    return;
  }
  model_->FetchAll();
  const QString key = SmallListSpecOf(kind_).keyField;
  int row = model_->rowCount() > 0 ? 0 : -1;
  for (int r = 0; currentId > 0 && r < model_->rowCount(); ++r) {
    if (model_->Value(r, key).toInt() == currentId) {
      row = r;
      break;
    }
  }
  if (row >= 0) grid_->SetCurrentRecord(row);
}

void TSmallListDialog::RunEditor(int id) {
  std::unique_ptr<TSmallListEdit> editor(TSmallListEdit::Create(kind_, id, this));
  editor->exec();
  // Rows saved before a cancel ("保存并添加(&A)") stay saved.
  if (editor->SavedID() > 0) Reload(editor->SavedID());
}

void TSmallListDialog::AddRow() { RunEditor(0); }

void TSmallListDialog::EditRow() {
  if (model_->rowCount() == 0) {
    if (!SmallListSpecOf(kind_).editNeedsRow) RunEditor(0);
    return;
  }
  const int id = CurrentID();
  if (id > 0) RunEditor(id);
}

void TSmallListDialog::DeleteRow() {
  if (model_->rowCount() == 0) return;
  const int id = CurrentID();
  if (id <= 0) return;
  if (!Confirm(SmallListSpecOf(kind_).deleteQuestion)) return;
  const int row = grid_->CurrentRecord();
  const SmallListDeleteResult result = DeleteSmallListRow(kind_, id);
  if (result == SmallListDeleteResult::InUse) {
    ShowInfo(QString::fromUtf8(RecordInUseMessage));
    return;
  }
  // The row that took the deleted one's place becomes current.
  Reload(0);
  if (row >= 0 && model_->rowCount() > 0) grid_->SetCurrentRecord(std::min(row, model_->rowCount() - 1));
}

void TSmallListDialog::SelectRow() {
  if (!selectMode_ || model_->rowCount() == 0) return;
  const int id = CurrentID();
  if (id <= 0) return;
  selectedId_ = id;
  selectedName_ = grid_->CurrentValue(SmallListSpecOf(kind_).nameField).toString();
  accept();
}
