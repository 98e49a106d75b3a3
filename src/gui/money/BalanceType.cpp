/*
 * Dialog that edits income and expense categories as a two-level tree, with a root per kind (1
 * income, 2 expense) holding that kind's top-level categories from TopBalanceTypes. Selecting a
 * root shows a ListWindow grid of the kind and disables the toolbar edit commands. Selecting a
 * category loads its record into record_ and switches the stacked widget to the edit panel.
 * Toolbar and context-menu actions run through RunGuarded, call the core functions in
 * core/money/BalanceTypes.h and then mirror the change in the tree. record_ is the shared state
 * that Save, Cancel and AddBeside read, and NodeChanged reloads it whenever a category becomes
 * current.
 */
#include "gui/money/BalanceType.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"

namespace {

// IdRole holds a category id, which is 0 on the two roots. KindRole holds the kind, 1 or 2, on
// roots and categories alike.
constexpr int IdRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

}  // namespace

// Builds a temporary modal dialog that is destroyed as soon as exec returns.
void ShowBalanceType() { TFm_BalanceType(QApplication::activeWindow()).exec(); }

TFm_BalanceType::TFm_BalanceType(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_BalanceType"));
  setWindowTitle(QStringLiteral("收支分类"));

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Creates an action owned by owner, with an object name that Command() can find, and runs its
  // command through RunGuarded when it is triggered.
  const auto command = [this](QWidget* owner, const char* name, const QString& caption, std::function<void()> run) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [run] { RunGuarded(run); });
    return action;
  };
  // The toolbar "add" always adds a sibling of the current category. Adding under a root exists
  // only in the context menu.
  add_ = command(this, "TB_Add", QStringLiteral("添加(&A)"), [this] { AddBeside(); });
  up_ = command(this, "TB_Up", QStringLiteral("上移"), [this] { MoveUp(); });
  down_ = command(this, "TB_Down", QStringLiteral("下移"), [this] { MoveDown(); });
  delete_ = command(this, "TB_Delete", QStringLiteral("删除(&D)"), [this] { Delete(); });
  exit_ = command(this, "TB_Exit", QStringLiteral("退出(&X)"), [this] { reject(); });
  for (QAction* action : {add_, up_, down_, delete_}) bar->addAction(action);
  bar->addSeparator();
  bar->addAction(exit_);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PM_Tree"));
  menuAdd_ = command(menu_, "N_Add", QStringLiteral("添加分类"), [this] { AddBeside(); });
  menuAddChild_ = command(menu_, "N_AddChild", QStringLiteral("添加子类"), [this] { AddUnderRoot(); });
  menuUp_ = command(menu_, "N_Up", QStringLiteral("节点上移"), [this] { MoveUp(); });
  menuDown_ = command(menu_, "N_Down", QStringLiteral("节点下移"), [this] { MoveDown(); });
  menuDelete_ = command(menu_, "N_Delete", QStringLiteral("删除"), [this] { Delete(); });
  for (QAction* action : {menuAdd_, menuAddChild_, menuUp_, menuDown_, menuDelete_}) menu_->addAction(action);
  // The menu is adjusted each time it opens. On a root, only "添加子类" is shown and enabled. On a
  // category it is hidden, add, up and down are enabled, and delete is enabled only when the item
  // has no children.
  connect(menu_, &QMenu::aboutToShow, this, [this] {
    const bool root = SelectedRoot() != nullptr;
    menuAddChild_->setVisible(root);
    menuAddChild_->setEnabled(root);
    for (QAction* action : {menuAdd_, menuUp_, menuDown_}) action->setEnabled(!root);
    menuDelete_->setEnabled(!root && tree_->currentItem() && tree_->currentItem()->childCount() == 0);
  });

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TV_Happen"));
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->setMinimumWidth(180);
  // A right-click on empty space does nothing. Clicking an item first makes it current, which runs
  // NodeChanged, so the menu acts on the clicked node with its record loaded.
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QTreeWidgetItem* item = tree_->itemAt(pos);
    if (!item) return;
    tree_->setCurrentItem(item);
    menu_->popup(tree_->viewport()->mapToGlobal(pos));
  });

  // The grid of a kind.
  list_ = new ListWindow(this, QStringLiteral("BalanceTypeID"));
  DataGrid* grid = list_->Grid();
  grid->AddColumn("RecID", "序号", 40, GridColumnKind::Number);
  grid->AddColumn("BalanceTypeName", "分类类目名称", 140);
  grid->AddColumn("TypeName", "类型", 50);
  grid->AddColumn("IsStat", "是否计入统计", 80, GridColumnKind::Check);
  grid->AddColumn("IsSystem", "是否系统分类", 80, GridColumnKind::Check);
  grid->AddColumn("Remark", "说明", 160);
  // The hidden key column keeps BalanceTypeID in the grid's records, because the ListWindow is
  // keyed on it.
  grid->AddColumn("BalanceTypeID", "BalanceTypeID").SetVisible(false);
  list_->UseLayoutFile(QStringLiteral("Fm_BalanceType"));

  // The edit panel.
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Panel_Edit"));
  auto* form = new QGridLayout(panel_);
  name_ = new TKtEdit(panel_);
  name_->setObjectName(QStringLiteral("Edt_BalanceTypeName"));
  // These limits (50 for the name, 255 for the remark) cap what Save can take from the widgets.
  name_->SetMaxLength(50);
  kind_ = new TKtComboBox(panel_);
  kind_->setObjectName(QStringLiteral("Cbx_Type"));
  kind_->SetStyle(TComboBoxStyle::cbDropDownList);
  kind_->AddItem(QStringLiteral("收入"), 1);
  kind_->AddItem(QStringLiteral("支出"), 2);
  // The kind combo and the system check box only display the record. Save never reads them, so the
  // kind and the system flag cannot be changed here.
  kind_->setEnabled(false);
  remark_ = new TMemoEdit(panel_);
  remark_->setObjectName(QStringLiteral("Edt_Remark"));
  remark_->SetMaxLength(255);
  remark_->setFixedHeight(70);
  isStat_ = new QCheckBox(QStringLiteral("是否计入统计"), panel_);
  isStat_->setObjectName(QStringLiteral("CBx_IsStat"));
  isSystem_ = new QCheckBox(QStringLiteral("是否系统分类"), panel_);
  isSystem_->setObjectName(QStringLiteral("CBx_IsSystem"));
  isSystem_->setEnabled(false);
  auto* save = new QPushButton(QStringLiteral("保存(&S)"), panel_);
  save->setObjectName(QStringLiteral("Btn_Save"));
  connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { Save(); }); });
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), panel_);
  cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { Cancel(); }); });
  status_ = new QLabel(panel_);
  status_->setObjectName(QStringLiteral("StatusBar1"));
  status_->setFrameShape(QFrame::StyledPanel);
  form->addWidget(new QLabel(QStringLiteral("分类类目名称"), panel_), 0, 0);
  form->addWidget(name_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("分类类型"), panel_), 1, 0);
  form->addWidget(kind_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("说明"), panel_), 2, 0);
  form->addWidget(remark_, 2, 1);
  form->addWidget(isStat_, 3, 1);
  form->addWidget(isSystem_, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  form->addLayout(buttons, 5, 1);
  form->setRowStretch(6, 1);
  form->addWidget(status_, 7, 0, 1, 2);
  // The tree item's text follows the name as soon as editing finishes, before any save. Cancel
  // puts it back. Roots are skipped so that their fixed captions stay.
  connect(name_, &QLineEdit::editingFinished, this, [this] {
    if (QTreeWidgetItem* item = tree_->currentItem(); item && !SelectedRoot()) item->setText(0, name_->Text());
  });

  stack_ = new QStackedWidget(this);
  // The grid is index 0 and the panel index 1. PanelShown just compares the current widget with
  // panel_.
  stack_->addWidget(grid);
  stack_->addWidget(panel_);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(tree_);
  splitter->addWidget(stack_);
  splitter->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(splitter, 1);
  resize(640, 420);

  NumberBalanceTypes();
  BuildTree();
  // The connection is made only after BuildTree, so clearing and filling the tree does not run
  // NodeChanged for each item. Selecting the first root then shows the income grid.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { RunGuarded([this] { NodeChanged(); }); });
  tree_->setCurrentItem(tree_->topLevelItem(0));
  NodeChanged();
}

// Finds an action by the object name given in the command lambda, e.g. "TB_Add" or "N_Delete".
QAction* TFm_BalanceType::Command(const QString& name) const { return findChild<QAction*>(name); }

bool TFm_BalanceType::PanelShown() const { return stack_->currentWidget() == panel_; }

// Roots get IdRole 0. That 0 is what SelectedId returns for them and what AddUnderRoot passes as
// the parent id.
void TFm_BalanceType::BuildTree() {
  tree_->clear();
  for (int kind : {1, 2}) {
    auto* root = new QTreeWidgetItem(tree_, {kind == 1 ? QStringLiteral("收入") : QStringLiteral("支出")});
    root->setData(0, IdRole, 0);
    root->setData(0, KindRole, kind);
    for (const BalanceTypeNode& node : TopBalanceTypes(kind)) {
      auto* item = new QTreeWidgetItem(root, {node.name});
      item->setData(0, IdRole, node.id);
      item->setData(0, KindRole, kind);
    }
    root->setExpanded(true);
  }
}

qint64 TFm_BalanceType::SelectedId() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  // 0 when nothing is current, and also when a root is current.
  return item ? item->data(0, IdRole).toLongLong() : 0;
}

QTreeWidgetItem* TFm_BalanceType::SelectedRoot() const {
  QTreeWidgetItem* item = tree_->currentItem();
  // A root is recognised only by having no parent item. With the two-level tree, every other item
  // is a category.
  return item && !item->parent() ? item : nullptr;
}

void TFm_BalanceType::NodeChanged() {
  // Everything is enabled first and then narrowed, so no disabled state is left over from the
  // previously selected node.
  for (QAction* action : {add_, up_, down_, delete_}) action->setEnabled(true);
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  if (QTreeWidgetItem* root = SelectedRoot()) {
    // A root shows the grid of its kind. record_ is left untouched, which is why the editing
    // commands check SelectedRoot and refuse to run on a root.
    const SqlStatement statement = BalanceTypesOfKindStatement(root->data(0, KindRole).toInt());
    list_->SetQuery(statement.sql, statement.values);
    stack_->setCurrentWidget(list_->Grid());
    for (QAction* action : {add_, up_, down_, delete_}) action->setEnabled(false);
    return;
  }
  record_ = LoadBalanceType(SelectedId());
  ShowRecord();
  stack_->setCurrentWidget(panel_);
  // Only a childless category can be deleted, matching the rule in the context menu.
  delete_->setEnabled(item->childCount() == 0);
}

void TFm_BalanceType::ShowRecord() {
  name_->SetText(record_.name);
  // The names of system categories are locked. Save also skips the name for them.
  name_->setEnabled(!record_.isSystem);
  // Type 1 maps to index 0 (收入), and any other type maps to index 1 (支出).
  kind_->SetItemIndex(record_.type == 1 ? 0 : 1);
  remark_->SetText(record_.remark);
  isStat_->setChecked(record_.isStat);
  isSystem_->setChecked(record_.isSystem);
}

void TFm_BalanceType::AddBeside() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || SelectedRoot()) return;
  // The new row takes the current record's type and parent id, so it is created beside the current
  // category. Making it current runs NodeChanged, which loads the new record into the panel.
  const qint64 id = AddBalanceType(record_.type, record_.parentId);
  auto* node = new QTreeWidgetItem(item->parent(), {QString::fromUtf8(BalanceTypeNewName)});
  node->setData(0, IdRole, id);
  node->setData(0, KindRole, record_.type);
  tree_->setCurrentItem(node);
}

void TFm_BalanceType::AddUnderRoot() {
  QTreeWidgetItem* root = SelectedRoot();
  if (!root) return;
  const int kind = root->data(0, KindRole).toInt();
  // Parent id 0 makes the new category a top-level one of the root's kind.
  const qint64 id = AddBalanceType(kind, 0);
  auto* node = new QTreeWidgetItem(root, {QString::fromUtf8(BalanceTypeNewName)});
  node->setData(0, IdRole, id);
  node->setData(0, KindRole, kind);
  root->setExpanded(true);
  tree_->setCurrentItem(node);
}

void TFm_BalanceType::Move(int delta) {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || SelectedRoot()) return;
  QTreeWidgetItem* parent = item->parent();
  // parent is never null here, because roots were turned away above. Example: moving up from index
  // 2 swaps with index 1, while moving up from index 0 gives -1 and returns.
  const int index = parent->indexOfChild(item);
  const int other = index + delta;
  if (other < 0 || other >= parent->childCount()) return;  // first up, last down: nothing
  // The stored order is swapped first, so when the swap fails the tree is not rearranged.
  SwapBalanceTypeOrder(item->data(0, IdRole).toLongLong(), parent->child(other)->data(0, IdRole).toLongLong());
  // Blocks the tree's signals while the item is taken out and put back, so the temporary change of
  // current item does not run NodeChanged. record_ stays valid because the same item ends up
  // current.
  const QSignalBlocker block(tree_);
  parent->takeChild(index);
  parent->insertChild(other, item);
  tree_->setCurrentItem(item);
}

void TFm_BalanceType::MoveUp() { Move(-1); }
void TFm_BalanceType::MoveDown() { Move(1); }

void TFm_BalanceType::Delete() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || SelectedRoot()) return;
  const qint64 id = SelectedId();
  // A refusal is shown before the question is asked.
  if (!RunGuarded([id] { CheckBalanceTypeDeletable(id); })) return;
  if (!Confirm(QString::fromUtf8(BalanceTypeDeleteQuestion))) return;
  if (!RunGuarded([id] { DeleteBalanceType(id); })) return;
  // The tree item is removed only after the stored category has been deleted. NodeChanged then
  // refreshes the panel for whichever item is current now.
  delete item;
  NodeChanged();
}

void TFm_BalanceType::Save() {
  // Does nothing on a root or on a record without a positive id.
  if (SelectedRoot() || record_.id <= 0) return;
  // Edits a copy, so when SaveBalanceType throws, record_ keeps the last saved values and Cancel
  // can still restore them.
  BalanceTypeRecord edited = record_;
  if (!record_.isSystem) edited.name = name_->Text();
  edited.remark = remark_->Text();
  edited.isStat = isStat_->isChecked();
  SaveBalanceType(edited);
  record_ = edited;
  if (QTreeWidgetItem* item = tree_->currentItem()) item->setText(0, record_.name);
  status_->setText(QStringLiteral("已保存..."));
}

void TFm_BalanceType::Cancel() {
  // ShowRecord restores the widgets from record_, and the tree text is then set back from the
  // restored name.
  ShowRecord();
  if (QTreeWidgetItem* item = tree_->currentItem(); item && !SelectedRoot()) item->setText(0, name_->Text());
  status_->setText(QStringLiteral("已取消..."));
}
