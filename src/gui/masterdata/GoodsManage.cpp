/*
 * Runs the goods management window: a tree of goods types on the left and the goods of the
 * selected type on the right. A ListWindow keyed on GoodsID holds the named commands, the grid,
 * the model and the listing query, and the tool bars and menus are built from those names.
 * Selecting a type, searching or reloading each replace the listing through ListStatement. The
 * goods commands open the editor through its show procedure in OpenEditor and then requery and
 * locate the saved goods. ApplyRights runs at the first showing and sets readOnly_, which the
 * writing commands check before doing anything.
 */
#include "gui/masterdata/GoodsManage.h"

#include <QAction>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/controls/ExcelImport.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"

// Points at the open goods window. The constructor sets it as its last step, and the destructor
// clears it only while it still points at that window.
TFm_GoodsManage* Fm_GoodsManage = nullptr;

namespace {

// Longest type name the tree accepts while a type is renamed in place.
constexpr int MaxTypeNameLength = 120;

// The commands that write, enabled with right 28.
const QStringList TypeCommands{"N_AddChild", "N_AddSibling", "N_Rename", "N_DeleteNode", "N_NodeUp", "N_NodeDown", "N_UpLevel"};

}  // namespace

// ---- Creation ----

TFm_GoodsManage::TFm_GoodsManage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_GoodsManage"));
  setWindowTitle(QStringLiteral("商品管理"));
  list_ = new ListWindow(this, QStringLiteral("GoodsID"));

  // Commands. Tool bar captions and menu captions differ, so each place has its own action.
  const auto command = [this](const char* name, const char* caption, void (TFm_GoodsManage::*slot)(), const char* procedure = "") {
    // Registers the command under its name; the slot is a member pointer, called on this window
    // when the command fires.
    list_->AddCommand(QString::fromLatin1(name), QString::fromUtf8(caption), [this, slot] { (this->*slot)(); });
    // An empty procedure string adds no requirement; otherwise the list is told which show
    // procedure the command depends on.
    if (*procedure) list_->NeedsProcedure(QString::fromLatin1(name), QString::fromLatin1(procedure));
  };
  command("TB_Find", "查找(&P)", &TFm_GoodsManage::FindGoods, SearchGoodsProcedure.name);
  command("TB_CheckRepeat", "商品查重(&R)", &TFm_GoodsManage::CheckRepeat, CheckRepeatProcedure.name);
  command("TB_MergeType", "商品分类合并", &TFm_GoodsManage::MergeGoodsType, MergeGoodsTypeProcedure.name);
  command("TB_Export", "导出(&E)", &TFm_GoodsManage::ExportGoods);
  command("TB_Set", "设置(&S)", &TFm_GoodsManage::GoodsSettings, GoodsSettingsProcedure.name);
  command("TB_Exit", "退出(&X)", &TFm_GoodsManage::CloseWindow);
  command("TB_Add", " 添加(&A)", &TFm_GoodsManage::AddGoods, EditGoodsProcedure.name);
  command("TB_Delete", "删除(&D)", &TFm_GoodsManage::DeleteGoods);
  command("TB_Edit", "修改(&E)", &TFm_GoodsManage::EditGoods, EditGoodsProcedure.name);
  command("TB_Import", "导入(&I)", &TFm_GoodsManage::ImportGoods, ImportGoodsProcedure.name);
  command("TB_Query", "查询(F)", &TFm_GoodsManage::QuickSearch);
  command("TB_AddSibling", "添加同级节点", &TFm_GoodsManage::AddSiblingType);
  command("TB_AddChild", "添加子节点", &TFm_GoodsManage::AddChildType);
  command("TB_DeleteNode", "删除当前节点", &TFm_GoodsManage::DeleteType);
  command("N_AddChild", "添加子节点", &TFm_GoodsManage::AddChildType);
  command("N_AddSibling", "添加同级节点", &TFm_GoodsManage::AddSiblingType);
  command("N_Rename", "重命名", &TFm_GoodsManage::RenameType);
  command("N_DeleteNode", "删除节点", &TFm_GoodsManage::DeleteType);
  command("N_NodeUp", "节点上移", &TFm_GoodsManage::MoveTypeUp);
  command("N_NodeDown", "节点下移", &TFm_GoodsManage::MoveTypeDown);
  command("N_UpLevel", "上移一级", &TFm_GoodsManage::MoveTypeUpLevel);
  command("N_Add", "添加", &TFm_GoodsManage::AddGoods, EditGoodsProcedure.name);
  command("N_CopyAdd", "复制添加", &TFm_GoodsManage::CopyAddGoods, EditGoodsProcedure.name);
  command("N_Delete", "删除", &TFm_GoodsManage::DeleteGoods);
  command("N_Edit", "修改", &TFm_GoodsManage::EditGoods, EditGoodsProcedure.name);
  command("N_Merge", "合并", &TFm_GoodsManage::MergeGoods, MergeGoodsProcedure.name);
  // The tree's tool buttons show pictures with the names as hints.
  int picture = 0;
  // The order matters: picture++ gives index 0 to TB_AddSibling, 1 to TB_AddChild and 2 to
  // TB_DeleteNode.
  for (const char* name : {"TB_AddSibling", "TB_AddChild", "TB_DeleteNode"}) {
    QAction* action = Command(QString::fromLatin1(name));
    action->setToolTip(action->text());
    action->setIcon(ToolButtonIcon(picture++, action->text()));
  }

  // Built only after the commands above are registered, because the bar looks its actions up by
  // name.
  QToolBar* mainBar = list_->MakeToolBar(QStringLiteral("ToolBarMain"), {"TB_Find", "TB_CheckRepeat", "TB_MergeType", "TB_Export", "TB_Set", "TB_Exit"});

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  auto* typePanel = new QWidget(splitter);
  typePanel->setObjectName(QStringLiteral("Panel_Type"));
  auto* goodsPanel = new QWidget(splitter);
  goodsPanel->setObjectName(QStringLiteral("Panel_Goods"));
  BuildTypePanel(typePanel);
  BuildGoodsPanel(goodsPanel);
  splitter->addWidget(typePanel);
  splitter->addWidget(goodsPanel);
  // Only the goods panel takes extra width when the window grows; the type panel starts at 190
  // pixels beside 800 for the goods.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({190, 800});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(mainBar);
  layout->addWidget(splitter, 1);

  // Creating: repairs, the first type and the units, the layout, the tree and its first listing.
  RepairGoodsFlags();
  // Runs before LoadTree(0), so the first load of the tree reads what these calls store.
  EnsureDefaultGoodsType();
  InitGoodsUnits();
  list_->UseLayoutFile(QStringLiteral("Fm_GoodsManage"));
  // Key 0 asks the tree for no particular selection.
  LoadTree(0);

  list_->RequeryOnChanges(ChangeKind::Goods);
  // A reload rebuilds the tree from the database and then lists the goods of whatever type is
  // selected afterwards.
  list_->SetReload([this] {
    RefreshGoodsType();
    QueryGoods();
  });
  // Rights are applied at the first showing, not here.
  connect(list_, &ListWindow::FirstShown, this, [this] { FirstShown(); });
  Fm_GoodsManage = this;
}

TFm_GoodsManage::~TFm_GoodsManage() {
  // A window destroyed after another one has registered itself leaves that window's pointer alone.
  if (Fm_GoodsManage == this) Fm_GoodsManage = nullptr;
}

DataGrid* TFm_GoodsManage::Grid() const { return list_->Grid(); }
SqlGridModel* TFm_GoodsManage::Model() const { return list_->Model(); }
QAction* TFm_GoodsManage::Command(const QString& name) const { return list_->Command(name); }
QTreeView* TFm_GoodsManage::TypeTree() const { return tree_; }

void TFm_GoodsManage::BuildTypePanel(QWidget* panel) {
  // Icon-only bar, moved into the type panel so that the panel's layout places it.
  typeBar_ = list_->MakeToolBar(QStringLiteral("ToolBarType"), {"TB_AddSibling", "TB_AddChild", "TB_DeleteNode"}, Qt::ToolButtonIconOnly);
  typeBar_->setParent(panel);

  tree_ = new KeyTree(panel);
  tree_->setObjectName(QStringLiteral("TV_GoodsType"));
  tree_->SetMaxNameLength(MaxTypeNameLength);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Listing runs under the command guard, so a failing query is reported instead of escaping the
  // tree's signal.
  connect(tree_, &KeyTree::CurrentKeyChanged, this, [this] { RunGuarded([this] { QueryGoods(); }); });
  connect(tree_, &KeyTree::Renamed, this, [this](int typeId, const QString& name) { OnTypeRenamed(typeId, name); });

  typeMenu_ = list_->MakeMenu(QStringLiteral("PM_GoodsType"), TypeCommands);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // A read-only window shows no type menu at all, even for commands that would be disabled
    // anyway.
    if (readOnly_) return;
    typeMenu_->popup(tree_->viewport()->mapToGlobal(pos));
  });

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(typeBar_);
  layout->addWidget(tree_, 1);
}

void TFm_GoodsManage::BuildGoodsPanel(QWidget* panel) {
  QToolBar* goodsBar = list_->MakeToolBar(QStringLiteral("ToolBarGoods"), {"TB_Add", "TB_Delete", "TB_Edit", "TB_Import", "-"});
  goodsBar->setParent(panel);
  // The quick-search box sits in the goods bar ahead of the TB_Query action added below.
  edtKey_ = new TKtEdit(goodsBar);
  edtKey_->setObjectName(QStringLiteral("EdtKey"));
  edtKey_->setFixedWidth(180);
  // Enter in the box searches (the edit hands Enter on to its window).
  edtKey_->installEventFilter(this);
  goodsBar->addWidget(edtKey_);
  goodsBar->addAction(Command(QStringLiteral("TB_Query")));

  BuildGrid();
  // The grid belongs to list_; it is only reparented into this panel for layout.
  Grid()->setParent(panel);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(goodsBar);
  layout->addWidget(Grid(), 1);
}

void TFm_GoodsManage::BuildGrid() {
  DataGrid* grid = Grid();
  // Multi-selection lets delete, move and merge act on several rows at once.
  grid->SetMultiSelect(true);
  AddReportColumns(grid, GoodsListColumns());

  goodsMenu_ = list_->MakeMenu(QStringLiteral("PM_Goods"), {"N_Add", "N_CopyAdd", "N_Delete", "N_Edit", "N_Merge"});
  // Left empty here; OnGoodsMenuShown fills it each time the menu opens.
  moveToMenu_ = goodsMenu_->addMenu(QStringLiteral("将商品移动到"));
  moveToMenu_->setObjectName(QStringLiteral("N_MoveTo"));
  connect(goodsMenu_, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { OnGoodsMenuShown(); }); });
  grid->SetUserPopupMenu(goodsMenu_);
  // Activating a row edits that goods unless the window is read-only.
  connect(grid, &DataGrid::RecordActivated, this, [this] {
    if (!readOnly_) RunGuarded([this] { EditGoods(); });
  });
}

void TFm_GoodsManage::FirstShown() {
  // Maximises only when the window is hosted in an MDI subwindow.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  ApplyRights();
}

bool TFm_GoodsManage::eventFilter(QObject* watched, QEvent* event) {
  // Enter or keypad Enter in the search box starts a quick search; returning true consumes the key
  // so the edit does not pass it on.
  if (watched == edtKey_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunGuarded([this] { QuickSearch(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFm_GoodsManage::ApplyRights() {
  // The type merge writes to the database, so it needs the right like every other writing command.
  readOnly_ = !list_->RequireRight(RightGoodsManage, QStringList{"TB_Add", "N_Add", "TB_Edit", "N_Edit", "N_CopyAdd",
                                                                  "TB_Delete", "N_Delete", "TB_Import", "TB_MergeType"} +
                                                         TypeCommands);
  // The type bar is disabled as a whole when the right is missing.
  typeBar_->setEnabled(!readOnly_);
  // Without the right, the grid gets no popup menu at all.
  Grid()->SetUserPopupMenu(readOnly_ ? nullptr : goodsMenu_);
}

// ---- The type tree ----

int TFm_GoodsManage::SelectedTypeID() const { return tree_->CurrentKey(); }

void TFm_GoodsManage::LoadTree(int selectId) {
  // types_ is replaced by a fresh load; the tree's name callback reads from it, so both are
  // reloaded together.
  types_ = GoodsTypeTree::Load();
  tree_->Load(types_.Shape(), [this](int id) { return types_.Name(id); }, selectId);
}

void TFm_GoodsManage::RefreshGoodsType() { LoadTree(0); }

void TFm_GoodsManage::OnTypeRenamed(int typeId, const QString& newName) {
  const QString oldName = types_.Name(typeId);
  // An unchanged name writes nothing.
  if (newName == oldName) return;
  RunGuarded([&] {
    bool stored = false;
    // A blank or whitespace-only name is refused with a message, and the old name is put back
    // below.
    if (newName.trimmed().isEmpty()) {
      ShowInfo(QStringLiteral("类别名称不能为空！"));
    } else {
      stored = RenameGoodsType(typeId, newName);
    }
    // The tree shows what is stored.
    types_ = GoodsTypeTree::Load();
    // The text shown is the name read back after storing, or the old name when storing was
    // refused.
    tree_->SetKeyText(typeId, stored ? types_.Name(typeId) : oldName);
    FlushRequery();  // the type names of the list
  });
}

void TFm_GoodsManage::AddSiblingType() {
  if (readOnly_) return;
  const int selected = SelectedTypeID();
  // With no type selected the new type goes to the top level (parent 0).
  const int parent = selected > 0 ? types_.ShownParent(selected) : 0;
  // AddGoodsType returns the new key, which LoadTree selects, so RenameType opens the in-place
  // editor on the new type.
  LoadTree(AddGoodsType(parent));
  // A new type is named "新类别": the user types its real name at once.
  RenameType();
}

void TFm_GoodsManage::AddChildType() {
  if (readOnly_) return;
  LoadTree(AddGoodsType(SelectedTypeID()));
  RenameType();
}

void TFm_GoodsManage::RenameType() {
  if (readOnly_) return;
  tree_->EditCurrent();
}

void TFm_GoodsManage::DeleteType() {
  if (readOnly_) return;
  const int id = SelectedTypeID();
  if (id <= 0) return;
  if (!Confirm(QStringLiteral("您确定要删除当前类别吗?"))) return;
  // When the delete fails inside the guard, the tree keeps its current state and selection.
  if (!RunGuarded([id] { ::DeleteGoodsType(id); })) return;
  // The neighbour takes the selection: the type above it, else below it, else the parent.
  int next = types_.ShownParent(id);
  const QVector<int> siblings = types_.Children(next);
  const int at = siblings.indexOf(id);
  if (at > 0)
    next = siblings[at - 1];
  else if (at + 1 < siblings.size())
    next = siblings[at + 1];
  LoadTree(next);
}

void TFm_GoodsManage::MoveType(TypeMoveDirection direction) {
  if (readOnly_) return;
  const int id = SelectedTypeID();
  // The tree is reloaded only when a move happened, and it keeps the moved type selected.
  if (id > 0 && MoveTypeNode(id, direction)) LoadTree(id);
}

void TFm_GoodsManage::MoveTypeUp() { MoveType(TypeMoveDirection::Up); }
void TFm_GoodsManage::MoveTypeDown() { MoveType(TypeMoveDirection::Down); }

void TFm_GoodsManage::MoveTypeUpLevel() {
  if (readOnly_) return;
  const int id = SelectedTypeID();
  // The global scope picks the free function rather than this member of the same name.
  if (id > 0 && ::MoveTypeUpLevel(id)) LoadTree(id);
}

// ---- Listing ----

void TFm_GoodsManage::QueryGoods() {
  const int id = SelectedTypeID();
  // With no type selected, the current listing stays as it is.
  if (id <= 0) return;
  QVector<int> typeIds{id};
  // With the DisplaySubType setting on, the goods of every type below the selected one are listed
  // as well.
  if (IniReadBool(IniKeys::DisplaySubType)) typeIds += types_.Descendants(id);
  // Records which type the listing shows; ListGoodsWhere sets it to 0 for searches.
  listedTypeId_ = id;
  ListStatement(GoodsOfTypesCondition(typeIds));
}

void TFm_GoodsManage::ListGoodsWhere(const SqlCondition& condition) {
  listedTypeId_ = 0;
  ListStatement(condition);
}

void TFm_GoodsManage::ListStatement(const SqlCondition& condition) {
  const SqlStatement statement = GoodsListStatement(condition);
  // The SQL and its values are handed over separately, so the values are bound rather than pasted
  // into the text.
  list_->SetQuery(statement.sql, statement.values);
}

void TFm_GoodsManage::FlushRequery() { list_->FlushRequery(); }
void TFm_GoodsManage::RequeryGoods() { list_->Requery(); }
int TFm_GoodsManage::CurrentGoodsID() const { return list_->CurrentKey(); }
bool TFm_GoodsManage::LocateGoods(int goodsId) { return list_->Locate(goodsId); }
bool TFm_GoodsManage::MoveCurrentGoods(int delta) { return list_->MoveCurrent(delta); }

// ---- Goods commands ----

void TFm_GoodsManage::OpenEditor(GoodsEditRequest& request) {
  request.list = this;
  // The editor returns the key of the goods saved last, or 0 when none was. Callers check that the
  // procedure exists before reaching this point.
  const int saved = ShowProcedureOf(EditGoodsProcedure)(request);
  // The requery is flushed before locating, so a newly added goods is already in the listing.
  FlushRequery();
  if (saved > 0) LocateGoods(saved);
}

void TFm_GoodsManage::AddGoods() {
  // Checks that the editor procedure exists before anything else is tested.
  if (readOnly_ || !ShowProcedureOf(EditGoodsProcedure)) return;
  const int typeId = SelectedTypeID();
  if (typeId <= 0) {
    ShowInfo(QStringLiteral("请先添加分类！"));
    return;
  }
  // The new goods is preset with the selected type.
  GoodsEditRequest request{GoodsEditMode::Add, TGoodsRecord::ForAdd(typeId), this};
  OpenEditor(request);
}

void TFm_GoodsManage::CopyAddGoods() {
  if (readOnly_ || !ShowProcedureOf(EditGoodsProcedure) || !list_->HasRecords()) return;
  if (!list_->SingleSelection(QStringLiteral("请选择单条记录复制添加!"))) return;
  // Copying needs at least one type to exist, even though the copy comes from an existing goods.
  if (types_.IsEmpty()) {
    ShowInfo(QStringLiteral("请先添加分类！"));
    return;
  }
  const int id = CurrentGoodsID();
  if (id <= 0) return;
  GoodsEditRequest request{GoodsEditMode::CopyAdd, TGoodsRecord::CopyOf(id), this};
  OpenEditor(request);
}

void TFm_GoodsManage::EditGoods() {
  if (readOnly_ || !ShowProcedureOf(EditGoodsProcedure) || !list_->HasRecords()) return;
  if (!list_->SingleSelection(QStringLiteral("请选择单条记录进行修改!"))) return;
  const int id = CurrentGoodsID();
  if (id <= 0) return;
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(id), this};
  OpenEditor(request);
}

void TFm_GoodsManage::DeleteGoods() {
  if (readOnly_ || !list_->HasRecords()) return;
  if (!Confirm(QStringLiteral("您确认要删除所选记录吗?"))) return;
  QVector<GoodsRef> goods;
  // Takes the selected rows, or the current row when none is selected, and collects key and name
  // pairs before anything is deleted.
  for (int row : list_->SelectedOrCurrentRows())
    goods.append({Model()->Value(row, QStringLiteral("GoodsID")).toInt(), Model()->Value(row, QStringLiteral("GoodsName")).toString()});
  // Returns the goods that were kept because they are in use; the others are deleted.
  const QVector<GoodsRef> inUse = ::DeleteGoods(goods);
  FlushRequery();
  if (!inUse.isEmpty()) ShowInfo(GoodsInUseMessage(inUse));
}

void TFm_GoodsManage::MoveGoodsToType(int goodsTypeId) {
  if (readOnly_ || !list_->HasRecords()) return;
  // A false result means the target type is gone. Only the tree is reloaded then, and the listing
  // is not requeried.
  if (!::MoveGoodsToType(list_->SelectedOrCurrentKeys(), goodsTypeId)) {
    // The type went away meanwhile.
    RefreshGoodsType();
    return;
  }
  ShowInfo(GoodsMovedMessage(types_.Name(goodsTypeId)));
  FlushRequery();
}

void TFm_GoodsManage::MergeGoods() {
  const QList<int> rows = Grid()->SelectedRecords();
  const auto merge = ShowProcedureOf(MergeGoodsProcedure);
  // Needs exactly two selected rows; they are passed in the order SelectedRecords returns them.
  if (readOnly_ || rows.size() != 2 || !merge) return;
  merge(Model()->Value(rows[0], QStringLiteral("GoodsID")).toInt(), Model()->Value(rows[1], QStringLiteral("GoodsID")).toInt());
}

void TFm_GoodsManage::OnGoodsMenuShown() {
  // Merging is offered only for a writable window with exactly two rows selected.
  list_->EnableCommands({QStringLiteral("N_Merge")}, !readOnly_ && Grid()->SelectedRecords().size() == 2);
  // Rebuilt on every opening so the menu follows types_; with no records it stays empty.
  moveToMenu_->clear();
  if (!list_->HasRecords()) return;
  // Built from the tree as loaded: no query per type.
  FillMoveMenu(moveToMenu_, 0);
}

void TFm_GoodsManage::FillMoveMenu(QMenu* menu, int parentId) {
  for (int id : types_.Children(parentId)) {
    const QString name = types_.Name(id);
    // A type with children becomes a submenu, and only types without children get move actions.
    // Example: A{B, C} and D give a submenu A holding B and C, plus an action D.
    if (!types_.Children(id).isEmpty()) {
      FillMoveMenu(menu->addMenu(name), id);
      continue;
    }
    QAction* action = menu->addAction(name);
    connect(action, &QAction::triggered, this, [this, id] { RunGuarded([this, id] { MoveGoodsToType(id); }); });
  }
}

// ---- Searching and the other commands ----

void TFm_GoodsManage::QuickSearch() {
  const QString text = SearchText(edtKey_->text());
  const QStringList words = QuickSearchWords(text);
  // A non-empty message means the text exceeds the search limit, so nothing is listed.
  const QString tooMuch = SearchLimitMessage(text, words.size());
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  // With no words, the whole goods list is listed only after the user confirms.
  if (words.isEmpty() && !Confirm(QStringLiteral("您没有输入任何检索关键字，确认检索所有数据吗？"))) return;
  ListGoodsWhere(QuickSearchCondition(words));
}

void TFm_GoodsManage::FindGoods() {
  const auto search = ShowProcedureOf(SearchGoodsProcedure);
  if (!search) return;
  const SqlCondition condition = search();
  // An empty condition, such as a cancelled dialog, leaves the current listing in place.
  if (!condition.IsEmpty()) ListGoodsWhere(condition);
}

void TFm_GoodsManage::CheckRepeat() {
  const auto checkRepeat = ShowProcedureOf(CheckRepeatProcedure);
  if (!checkRepeat) return;
  const SqlCondition condition = checkRepeat();
  if (!condition.IsEmpty()) ListGoodsWhere(condition);
}

void TFm_GoodsManage::ImportGoods() {
  const auto import = ShowProcedureOf(ImportGoodsProcedure);
  if (readOnly_ || !import) return;
  const QString fileName = ChooseWorkbookFile(QString(), {QStringLiteral("Excel文件(*.xls *.xlsx)")});
  if (fileName.isEmpty()) return;
  // The tree is reloaded only when the import reports true; the goods are listed again either way.
  if (import(fileName, SelectedTypeID())) RefreshGoodsType();
  QueryGoods();
}

void TFm_GoodsManage::GoodsSettings() {
  if (const auto settings = ShowProcedureOf(GoodsSettingsProcedure)) settings();
}

void TFm_GoodsManage::MergeGoodsType() {
  const auto merge = ShowProcedureOf(MergeGoodsTypeProcedure);
  // Merging types writes to the database, so it is skipped when the window is read-only.
  if (!readOnly_ && merge) merge();
}

// The goods export goes to the export wizard; it stays available without the goods right.
void TFm_GoodsManage::ExportGoods() { list_->Export(GoodsExportColumns(), QString::fromUtf8(GoodsExportTitle)); }

// Closing goes through the list, which closes the window that owns it.
void TFm_GoodsManage::CloseWindow() { list_->CloseOwner(); }
