/*
 * Wires a modal list dialog. BuildEditList registers the add, delete, edit and exit commands on
 * the ListWindow under tool-bar and menu names, builds the tool bar and the grid's popup menu from
 * them, routes an activated grid record to the edit callback, and lays the bar over the grid. The
 * tool bar and menu share the same add, remove and edit callbacks, so either path runs the same
 * code. OkCancelButtons builds the editor's OK and Cancel pair and returns a layout with no
 * parent, which the caller must add.
 */
#include "gui/shell/EditListCommands.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"

void BuildEditList(QDialog* owner, ListWindow* list, std::function<void()> add, std::function<void()> remove,
                   std::function<void()> edit) {
  // The tool bar and menu below refer to these commands by name only, so each name listed there is
  // registered here first.
  list->AddCommand(QStringLiteral("TB_Add"), QStringLiteral(" 添加(&A) "), add);
  list->AddCommand(QStringLiteral("TB_Delete"), QStringLiteral("删除(&D)"), remove);
  list->AddCommand(QStringLiteral("TB_Edit"), QStringLiteral("修改(&E)"), edit);
  // Exit rejects the owner, so the caller's exec ends with Rejected.
  list->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [owner] { owner->reject(); });
  list->AddCommand(QStringLiteral("N_Add"), QStringLiteral("添加"), add);
  list->AddCommand(QStringLiteral("N_Delete"), QStringLiteral("删除"), remove);
  list->AddCommand(QStringLiteral("N_Edit"), QStringLiteral("修改"), edit);
  QToolBar* bar = list->MakeToolBar(QStringLiteral("ToolBar1"),
                                    {QStringLiteral("TB_Add"), QStringLiteral("TB_Delete"), QStringLiteral("TB_Edit"),
                                     QStringLiteral("TB_Exit")},
                                    Qt::ToolButtonTextOnly);
  list->Grid()->SetUserPopupMenu(list->MakeMenu(
      QStringLiteral("PopupMenu1"), {QStringLiteral("N_Add"), QStringLiteral("N_Delete"), QStringLiteral("N_Edit")}));
  // Activating a record runs the edit callback inside RunGuarded; the dialog is the context, so
  // the connection ends with it.
  QObject::connect(list->Grid(), &DataGrid::RecordActivated, owner, [edit] { RunGuarded(edit); });

  // The layout is installed on the owner, which must not have one yet. Zero margins and spacing
  // keep the bar flush on the grid, and stretch 1 gives the grid all the extra height.
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(list->Grid(), 1);
}

QHBoxLayout* OkCancelButtons(QDialog* dialog, std::function<void()> ok, const QString& okCaption,
                             const QString& cancelCaption) {
  auto* okButton = new QPushButton(okCaption, dialog);
  okButton->setObjectName(QStringLiteral("BtnOK"));
  okButton->setDefault(true);
  auto* cancel = new QPushButton(cancelCaption, dialog);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  // Focus on Cancel never makes it the Enter button, so Enter stays on OK.
  cancel->setAutoDefault(false);
  // Nothing here accepts the dialog, so ok must call accept itself when it succeeds; RunGuarded
  // stops what it throws.
  QObject::connect(okButton, &QPushButton::clicked, dialog, [ok] { RunGuarded(ok); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  return buttons;
}
