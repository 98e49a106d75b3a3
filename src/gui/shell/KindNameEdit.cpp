/*
 * Backs the rename-only dialogs for bill kind names. The constructor builds a ListWindow and grid
 * from the field names and captions of a KindNameTable and fills the grid from table.statement().
 * EditName asks for a new name, stores it through table.rename and requeries.
 */
#include "gui/shell/KindNameEdit.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/shell/GuiServices.h"

// table_ is a reference, so the KindNameTable must outlive the dialog.
TKindNameEdit::TKindNameEdit(const KindNameTable& table, QWidget* parent) : QDialog(parent), table_(table) {
  setObjectName(QString::fromLatin1(table.objectName));
  setWindowTitle(QString::fromUtf8(table.caption));
  list_ = new ListWindow(this, QString::fromLatin1(table.keyField));
  list_->AddCommand(QStringLiteral("TB_Edit"), QStringLiteral("修改(&E)"), [this] { EditName(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {QStringLiteral("TB_Edit"), QStringLiteral("TB_Exit")},
                                     Qt::ToolButtonTextOnly);
  DataGrid* grid = list_->Grid();
  grid->AddColumn(QString::fromLatin1(table.keyField), QStringLiteral("序号"), 50, GridColumnKind::Number);
  grid->AddColumn(QString::fromLatin1(table.nameField), QString::fromUtf8(table.nameCaption), 200);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  resize(320, 280);
  // Rows are fetched only when the query could be set; otherwise the grid stays empty.
  if (list_->SetQuery(table.statement())) list_->Model()->FetchAll();
}

QAction* TKindNameEdit::Command(const QString& name) const { return list_->Command(name); }

void TKindNameEdit::EditName() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  // A zero or negative key is never renamed.
  if (id <= 0) return;
  QString name = list_->Grid()->CurrentValue(QString::fromLatin1(table_.nameField)).toString();
  if (!InputQueryEx(QStringLiteral("请输入"), QString::fromUtf8(table_.nameCaption), name, false)) return;
  table_.rename(id, name);
  // After the requery the grid shows the stored name, not just the typed one.
  list_->Requery();
}

