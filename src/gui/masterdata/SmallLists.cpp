/*
 * Implements the modal list and edit dialogs for the small lookup lists, with every caption,
 * column, field and rule taken from the kind's SmallListSpec. The Show procedures run a dialog on
 * the stack and read its state after exec returns. TSmallListDialog builds its grid, tool bar and
 * optional popup menu from the spec and reads its rows through SmallListStatement. Its add and
 * edit commands open a TSmallListEdit through RunEditor and reload when that editor reports a
 * saved key. TSmallListEdit binds one edit per spec field through FieldBinder, writes with
 * SaveSmallListRecord and shows the record again.
 */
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
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/SetupGrid.h"

namespace {

// Drops the first character whatever it is, so a class name must carry its one-letter prefix; an
// empty name gives an empty object name.
QString ObjectNameOfClass(const QString& className) { return className.mid(1); }  // "TFm_Dept" -> "Fm_Dept"

}  // namespace

// ---- Show procedures ----

void ShowDept() {
  TFm_Dept dialog(false, QApplication::activeWindow());
  dialog.exec();
}

// Both results are read from the dialog after exec, so closing without a selection leaves the
// defaults of -1 and an empty name.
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
  // Each listed kind gets its own subclass so its object name and class match; any other value
  // falls through to the generic base built with the same kind.
  switch (kind) {
    case SmallListKind::Dept: return new TFm_DeptInfo(id, parent);
    case SmallListKind::Storage: return new TFm_StorageInfo(id, parent);
    case SmallListKind::GoodsUnit: return new TFm_GoodsUnitEdit(id, parent);
    case SmallListKind::Brand: return new TFm_BrandEdit(id, parent);
  }
  return new TSmallListEdit(kind, id, parent);
}

TSmallListEdit::TSmallListEdit(SmallListKind kind, int id, QWidget* parent)
    : QDialog(parent), kind_(kind), record_(SmallListRecord(kind, id)) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  setObjectName(ObjectNameOfClass(spec.editClass));
  setWindowTitle(spec.editCaption);

  auto* form = new QFormLayout;
  // One form row per spec field: memo fields get a TMemoEdit 70 pixels high, the others a TKtEdit
  // at least 220 wide, both capped at field.maxLength. The binder keys each edit by its field
  // name, which is how FieldEdit, FieldText and Save find it later.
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
    binder_.Bind(field.field, FieldKind::Text, edit, field.label);
    form->addRow(field.label, edit);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("Btn_OK"));
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  // Only kinds whose spec allows it get the save-and-add button; autoDefault is off so Enter keeps
  // going to the default OK button.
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

  binder_.Show(record_);
}

QString TSmallListEdit::FieldText(const QString& field) const { return binder_.Text(field); }

// FieldEdit returns a plain QWidget, so both edit types are tried; a control of neither type is
// left unchanged.
void TSmallListEdit::SetFieldText(const QString& field, const QString& text) {
  QWidget* edit = FieldEdit(field);
  if (auto* line = qobject_cast<TKtEdit*>(edit)) line->SetText(text);
  if (auto* memo = qobject_cast<TMemoEdit*>(edit)) memo->SetText(text);
}

bool TSmallListEdit::Save() {
  const SmallListSpec& spec = SmallListSpecOf(kind_);
  // The name is trimmed first, so a name of spaces only counts as missing and nothing is written.
  if (FieldText(spec.nameField).trimmed().isEmpty()) {
    ShowInfo(spec.requiredMessage);
    if (spec.focusNameAfterMessage) FieldEdit(spec.nameField)->setFocus();
    return false;
  }
  // Only what was typed is written: a change made meanwhile to another field survives.
  if (!binder_.Read(record_)) return false;
  // savedId_ keeps the key returned by the write, and the record is shown again so the edits
  // reflect what was stored.
  savedId_ = SaveSmallListRecord(kind_, record_);
  binder_.Show(record_);
  return true;
}

void TSmallListEdit::Ok() {
  if (Save()) accept();
}

void TSmallListEdit::SaveAndAdd() {
  if (!Save()) return;
  // A fresh id-0 record makes the next save create another row, while savedId_ still holds the row
  // just saved for RunEditor's reload.
  record_ = SmallListRecord(kind_, 0);
  binder_.Show(record_);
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
  list_ = new ListWindow(this, spec.keyField);

  list_->AddCommand("TB_Add", " 添加(&A) ", [this] { AddRow(); });
  list_->AddCommand("TB_Delete", "删除(&D)", [this] { DeleteRow(); });
  list_->AddCommand("TB_Edit", "修改(&E)", [this] { EditRow(); });
  list_->AddCommand("TB_Select", "选择(&S)", [this] { SelectRow(); });
  list_->AddCommand("TB_Exit", "退出(&X)", [this] { reject(); });
  // The select command exists in every mode but is shown only in select mode; SelectRow checks
  // selectMode_ again for the shortcut case.
  Command("TB_Select")->setVisible(selectMode_);
  QToolBar* bar = list_->MakeToolBar("ToolBar1", {"TB_Add", "TB_Delete", "TB_Edit", "TB_Select", "TB_Exit"}, Qt::ToolButtonTextOnly);

  DataGrid* grid = Grid();
  // The serial column comes first, then the spec columns; hidden fields are added invisible so
  // their values are in the grid without being shown.
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  QStringList ownCaptions;
  for (const SmallListColumn& column : spec.columns) {
    grid->AddColumn(column.field, column.caption, column.width);
    ownCaptions << column.field;
  }
  for (const QString& field : spec.hiddenFields) grid->AddColumn(field, field).SetVisible(false);
  // A brand's place of origin and manufacturer are the brand's, not goods columns: the goods
  // captions do not apply.
  list_->KeepCaptions(ownCaptions);
  // The N_ commands are created only for kinds with a popup menu, so for the others Command
  // returns null for those names.
  if (spec.popupMenu) {
    list_->AddCommand("N_Add", "添加", [this] { AddRow(); });
    list_->AddCommand("N_Delete", "删除", [this] { DeleteRow(); });
    list_->AddCommand("N_Edit", "修改", [this] { EditRow(); });
    popupMenu_ = list_->MakeMenu("PopupMenu1", {"N_Add", "N_Delete", "N_Edit"});
    grid->SetUserPopupMenu(popupMenu_);
  }
  if (spec.doubleClickEdits)
    connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditRow(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  // The width is 40 for the serial column plus 30 spare plus each column's width, at least 480:
  // columns of 120 and 200 give 390, so 480 is used.
  int width = 40 + 30;
  for (const SmallListColumn& column : spec.columns) width += column.width;
  resize(std::max(width, 480), 360);

  Reload(0);
}

DataGrid* TSmallListDialog::Grid() const { return list_->Grid(); }
SqlGridModel* TSmallListDialog::Model() const { return list_->Model(); }
QAction* TSmallListDialog::Command(const QString& name) const { return list_->Command(name); }

void TSmallListDialog::Reload(int currentId) {
  // A failed query leaves the old rows in place and skips the locate; all rows are fetched before
  // Locate runs.
  if (!list_->SetQuery(SmallListStatement(kind_))) return;
  Model()->FetchAll();
  list_->Locate(currentId);
}

void TSmallListDialog::RunEditor(int id) {
  // The editor is deleted when this method returns, after its saved key has been read.
  std::unique_ptr<TSmallListEdit> editor(TSmallListEdit::Create(kind_, id, this));
  editor->exec();
  // Rows saved before a cancel ("保存并添加(&A)") stay saved.
  if (editor->SavedID() > 0) Reload(editor->SavedID());
}

void TSmallListDialog::AddRow() { RunEditor(0); }

void TSmallListDialog::EditRow() {
  // On an empty list the edit command opens a new row instead, unless the spec says editing needs
  // an existing row; a key of 0 or less is ignored.
  if (!list_->HasRecords()) {
    if (!SmallListSpecOf(kind_).editNeedsRow) RunEditor(0);
    return;
  }
  const int id = list_->CurrentKey();
  if (id > 0) RunEditor(id);
}

void TSmallListDialog::DeleteRow() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  if (!Confirm(SmallListSpecOf(kind_).deleteQuestion)) return;
  // The row index is taken before the delete, because the reload rebuilds the rows. Deleting the
  // last of five rows (index 4) leaves four, so min(4, 3) makes the new last row current. When the
  // guarded delete fails, nothing is reloaded.
  const int row = Grid()->CurrentRecord();
  if (!RunGuarded([this, id] { DeleteSmallListRow(kind_, id); })) return;
  // The row that took the deleted one's place becomes current.
  Reload(0);
  if (row >= 0 && Model()->rowCount() > 0) Grid()->SetCurrentRecord(std::min(row, Model()->rowCount() - 1));
}

void TSmallListDialog::SelectRow() {
  if (!selectMode_ || !list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  selectedId_ = id;
  // The name comes from the spec's name column of the current row, which is what SelectDept hands
  // back.
  selectedName_ = Grid()->CurrentValue(SmallListSpecOf(kind_).nameField).toString();
  accept();
}
