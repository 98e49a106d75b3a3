#include "gui/masterdata/GoodsManage.h"

#include "gui/controls/ExportToExcel.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/controls/GridLayout.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/base/CommandGuard.h"
#include "core/shell/DataModule.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/SetupGrid.h"
#include "gui/shell/AppIcons.h"

TFm_GoodsManage* Fm_GoodsManage = nullptr;

GoodsManageDialogs& GoodsManageHooks() {
  static GoodsManageDialogs hooks;
  return hooks;
}

namespace {

constexpr int TypeIdRole = Qt::UserRole + 1;
constexpr int MaxTypeNameLength = 120;

// In-place renaming of a type: at most the width of the name column.
class TypeNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(MaxTypeNameLength);
    return editor;
  }
};

QToolBar* MakeToolBar(const QString& name, QWidget* parent) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(name);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return bar;
}

}  // namespace

// ---- Creation ----

TFm_GoodsManage::TFm_GoodsManage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_GoodsManage"));
  setWindowTitle(QStringLiteral("商品管理"));

  // Commands. Tool bar captions and menu captions differ, so each place has its own action.
  AddCommand("TB_Find", "查找(&P)", &TFm_GoodsManage::FindGoods);
  AddCommand("TB_CheckRepeat", "商品查重(&R)", &TFm_GoodsManage::CheckRepeat);
  AddCommand("TB_MergeType", "商品分类合并", &TFm_GoodsManage::MergeGoodsType);
  AddCommand("TB_Export", "导出(&E)", &TFm_GoodsManage::ExportGoods);
  AddCommand("TB_Set", "设置(&S)", &TFm_GoodsManage::GoodsSettings);
  AddCommand("TB_Exit", "退出(&X)", &TFm_GoodsManage::CloseWindow);
  AddCommand("TB_Add", " 添加(&A)", &TFm_GoodsManage::AddGoods);
  AddCommand("TB_Delete", "删除(&D)", &TFm_GoodsManage::DeleteGoods);
  AddCommand("TB_Edit", "修改(&E)", &TFm_GoodsManage::EditGoods);
  AddCommand("TB_Import", "导入(&I)", &TFm_GoodsManage::ImportGoods);
  AddCommand("TB_Query", "查询(F)", &TFm_GoodsManage::QuickSearch);
  AddCommand("TB_AddSibling", "添加同级节点", &TFm_GoodsManage::AddSiblingType);
  AddCommand("TB_AddChild", "添加子节点", &TFm_GoodsManage::AddChildType);
  AddCommand("TB_DeleteNode", "删除当前节点", &TFm_GoodsManage::DeleteType);
  AddCommand("N_AddChild", "添加子节点", &TFm_GoodsManage::AddChildType);
  AddCommand("N_AddSibling", "添加同级节点", &TFm_GoodsManage::AddSiblingType);
  AddCommand("N_Rename", "重命名", &TFm_GoodsManage::RenameType);
  AddCommand("N_DeleteNode", "删除节点", &TFm_GoodsManage::DeleteType);
  AddCommand("N_NodeUp", "节点上移", &TFm_GoodsManage::MoveTypeUp);
  AddCommand("N_NodeDown", "节点下移", &TFm_GoodsManage::MoveTypeDown);
  AddCommand("N_UpLevel", "上移一级", &TFm_GoodsManage::MoveTypeUpLevel);
  AddCommand("N_Add", "添加", &TFm_GoodsManage::AddGoods);
  AddCommand("N_CopyAdd", "复制添加", &TFm_GoodsManage::CopyAddGoods);
  AddCommand("N_Delete", "删除", &TFm_GoodsManage::DeleteGoods);
  AddCommand("N_Edit", "修改", &TFm_GoodsManage::EditGoods);
  AddCommand("N_Merge", "合并", &TFm_GoodsManage::MergeGoods);
  // The tree's tool buttons show pictures with the names as hints.
  int picture = 0;
  for (const char* name : {"TB_AddSibling", "TB_AddChild", "TB_DeleteNode"}) {
    QAction* action = Command(QString::fromLatin1(name));
    action->setToolTip(action->text());
    action->setIcon(ToolButtonIcon(picture++, action->text()));
  }

  mainBar_ = MakeToolBar(QStringLiteral("ToolBarMain"), this);
  for (const char* name : {"TB_Find", "TB_CheckRepeat", "TB_MergeType", "TB_Export", "TB_Set", "TB_Exit"})
    mainBar_->addAction(Command(QString::fromLatin1(name)));

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  typePanel_ = new QWidget(splitter);
  typePanel_->setObjectName(QStringLiteral("Panel_Type"));
  auto* goodsPanel = new QWidget(splitter);
  goodsPanel->setObjectName(QStringLiteral("Panel_Goods"));
  BuildTypePanel(typePanel_);
  BuildGoodsPanel(goodsPanel);
  splitter->addWidget(typePanel_);
  splitter->addWidget(goodsPanel);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({190, 800});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(mainBar_);
  layout->addWidget(splitter, 1);

  // Creating: repairs, the first type and the units, the layout, the tree and its first listing.
  RepairGoodsFlags();
  EnsureDefaultGoodsType();
  InitGoodsUnits();
  grid_->UseLayoutFile(GridLayoutFileName(QStringLiteral("Fm_GoodsManage")));
  LoadTree(0);

  if (DM_Main) {
    connect(DM_Main->Changes(), &TChangeNotifier::GoodsChanged, this, [this] { OnGoodsChanged(); });
    connect(DM_Main, &TDM_Main::ConnectionReopened, this, [this] {
      RunGuarded([this] {
        RefreshGoodsType();
        QueryGoods();
      });
    });
    connect(DM_Main->GoodFieldCustom(), &TGoodFieldCaptions::Changed, this, [this] { SetupGrid(grid_); });
  }
  Fm_GoodsManage = this;
}

TFm_GoodsManage::~TFm_GoodsManage() {
  if (Fm_GoodsManage == this) Fm_GoodsManage = nullptr;
}

QAction* TFm_GoodsManage::AddCommand(const QString& name, const QString& caption, void (TFm_GoodsManage::*slot)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  commands_.insert(name, action);
  if (slot) connect(action, &QAction::triggered, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
  return action;
}

QAction* TFm_GoodsManage::Command(const QString& name) const { return commands_.value(name); }

void TFm_GoodsManage::BuildTypePanel(QWidget* panel) {
  typeBar_ = MakeToolBar(QStringLiteral("ToolBarType"), panel);
  typeBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (const char* name : {"TB_AddSibling", "TB_AddChild", "TB_DeleteNode"}) typeBar_->addAction(Command(QString::fromLatin1(name)));

  treeModel_ = new QStandardItemModel(this);
  tree_ = new QTreeView(panel);
  tree_->setObjectName(QStringLiteral("TV_GoodsType"));
  tree_->setModel(treeModel_);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setItemDelegate(new TypeNameDelegate(tree_));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnTypeSelected(); });
  connect(treeModel_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) { OnTypeRenamed(item); });

  typeMenu_ = new QMenu(this);
  typeMenu_->setObjectName(QStringLiteral("PM_GoodsType"));
  for (const char* name : {"N_AddChild", "N_AddSibling", "N_Rename", "N_DeleteNode", "N_NodeUp", "N_NodeDown", "N_UpLevel"})
    typeMenu_->addAction(Command(QString::fromLatin1(name)));
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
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
  goodsBar_ = MakeToolBar(QStringLiteral("ToolBarGoods"), panel);
  for (const char* name : {"TB_Add", "TB_Delete", "TB_Edit", "TB_Import"}) goodsBar_->addAction(Command(QString::fromLatin1(name)));
  goodsBar_->addSeparator();
  edtKey_ = new TKtEdit(goodsBar_);
  edtKey_->setObjectName(QStringLiteral("EdtKey"));
  edtKey_->setFixedWidth(180);
  // Enter in the box searches (the edit hands Enter on to its window).
  edtKey_->installEventFilter(this);
  goodsBar_->addWidget(edtKey_);
  goodsBar_->addAction(Command(QStringLiteral("TB_Query")));

  BuildGrid();
  grid_->setParent(panel);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(goodsBar_);
  layout->addWidget(grid_, 1);
}

void TFm_GoodsManage::BuildGrid() {
  model_ = new SqlGridModel(this);
  model_->SetRowNumberField(QStringLiteral("RecID"));
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  grid_->SetModel(model_);
  grid_->SetMultiSelect(true);
  const auto text = [this](const char* field, const char* caption, int width) {
    return &grid_->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
  };
  const auto number = [this](const char* field, const char* caption, int width) {
    return &grid_->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width, GridColumnKind::Number);
  };
  const auto hidden = [this](const char* field, const char* caption, GridColumnKind kind = GridColumnKind::Text) {
    grid_->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 70, kind).SetVisible(false);
  };
  number("RecID", "序号", 40);
  text("GoodsName", "商品名称", 130);
  text("GoodCode", "商品编码", 90);
  text("Spec", "商品规格", 80);
  text("Model", "商品型号", 80);
  text("GoodsUnitName", "单位", 45);
  text("Color", "颜色", 50);
  text("ProducingArea", "产地", 70);
  text("ProduceDate", "生产日期", 80);
  number("KeepQualityTerm", "保质期", 50);
  number("LowerStorage", "最低库存", 65);
  number("TopStorage", "最高库存", 65);
  number("StockPrice", "参考进价", 70);
  text("Brand", "商品品牌", 70);
  number("UnitPrice", "单价", 70);
  number("SalePrice", "预设售价", 70);
  text("Manufacturer", "厂商", 90);
  text("Remark", "备注", 100);
  hidden("IsValid", "IsValid", GridColumnKind::Number);
  hidden("GoodsUnitID", "GoodsUnitID", GridColumnKind::Number);
  hidden("GoodsID", "GoodsID", GridColumnKind::Number);
  hidden("SalePrice1", "SalePrice1", GridColumnKind::Number);
  hidden("SalePrice2", "预设售价2", GridColumnKind::Number);
  hidden("SalePrice3", "预设售价3", GridColumnKind::Number);
  hidden("SalePrice4", "预设售价4", GridColumnKind::Number);
  hidden("SalePrice5", "预设售价5", GridColumnKind::Number);
  hidden("AddDate", "AddDate");
  hidden("GoodsTypeID", "GoodsTypeID", GridColumnKind::Number);
  hidden("ProviderID", "ProviderID", GridColumnKind::Number);
  text("BarCode", "条形码", 100);
  text("GoodsTypeName", "商品分类", 80);
  grid_->AddColumn(QStringLiteral("IsWarn"), QStringLiteral("是否预警提醒"), 80, GridColumnKind::Check);
  for (int i = 1; i <= 10; ++i) grid_->AddColumn(QStringLiteral("CustomField%1").arg(i), QStringLiteral("CustomField%1").arg(i), 90);

  goodsMenu_ = new QMenu(this);
  goodsMenu_->setObjectName(QStringLiteral("PM_Goods"));
  for (const char* name : {"N_Add", "N_CopyAdd", "N_Delete", "N_Edit", "N_Merge"}) goodsMenu_->addAction(Command(QString::fromLatin1(name)));
  moveToMenu_ = goodsMenu_->addMenu(QStringLiteral("将商品移动到"));
  moveToMenu_->setObjectName(QStringLiteral("N_MoveTo"));
  connect(goodsMenu_, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { OnGoodsMenuShown(); }); });
  grid_->SetUserPopupMenu(goodsMenu_);
  connect(grid_, &DataGrid::RecordActivated, this, [this] {
    if (!readOnly_) RunGuarded([this] { EditGoods(); });
  });
}

void TFm_GoodsManage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  SetupGrid(grid_);
  ApplyRights();
}

bool TFm_GoodsManage::eventFilter(QObject* watched, QEvent* event) {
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
  readOnly_ = !(DM_Main && DM_Main->HasRight(RightGoodsManage));
  const GoodsManageDialogs& hooks = GoodsManageHooks();
  const bool canEdit = !readOnly_;
  const bool editor = canEdit && static_cast<bool>(hooks.editGoods);
  typeBar_->setEnabled(canEdit);
  for (const char* name : {"TB_Add", "N_Add", "TB_Edit", "N_Edit", "N_CopyAdd"}) Command(QString::fromLatin1(name))->setEnabled(editor);
  for (const char* name : {"TB_Delete", "N_Delete"}) Command(QString::fromLatin1(name))->setEnabled(canEdit);
  Command(QStringLiteral("TB_Import"))->setEnabled(canEdit && hooks.importGoods);
  // The type merge writes to the database, so it needs the right like every other writing command.
  Command(QStringLiteral("TB_MergeType"))->setEnabled(canEdit && hooks.mergeGoodsType);
  Command(QStringLiteral("TB_Find"))->setEnabled(static_cast<bool>(hooks.searchGoods));
  Command(QStringLiteral("TB_CheckRepeat"))->setEnabled(static_cast<bool>(hooks.checkRepeat));
  Command(QStringLiteral("TB_Set"))->setEnabled(static_cast<bool>(hooks.goodsSettings));
  for (const char* name : {"N_AddChild", "N_AddSibling", "N_Rename", "N_DeleteNode", "N_NodeUp", "N_NodeDown", "N_UpLevel"})
    Command(QString::fromLatin1(name))->setEnabled(canEdit);
  grid_->SetUserPopupMenu(readOnly_ ? nullptr : goodsMenu_);
}

// ---- The type tree ----

int TFm_GoodsManage::SelectedTypeID() const {
  const QModelIndex index = tree_->selectionModel()->currentIndex();
  return index.isValid() ? index.data(TypeIdRole).toInt() : 0;
}

QStandardItem* TFm_GoodsManage::ItemOfType(int typeId) const {
  if (typeId <= 0) return nullptr;
  const QModelIndexList found =
      treeModel_->match(treeModel_->index(0, 0), TypeIdRole, typeId, 1, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : treeModel_->itemFromIndex(found.first());
}

void TFm_GoodsManage::LoadTree(int selectId) {
  const int before = SelectedTypeID();
  if (selectId <= 0) selectId = before;
  const bool firstLoad = treeModel_->rowCount() == 0;
  QSet<int> expanded;
  const auto collect = [&](const auto& self, const QStandardItem* parent) -> void {
    for (int r = 0; r < parent->rowCount(); ++r) {
      const QStandardItem* item = parent->child(r);
      if (!item->hasChildren()) continue;
      if (tree_->isExpanded(item->index())) expanded.insert(item->data(TypeIdRole).toInt());
      self(self, item);
    }
  };
  collect(collect, treeModel_->invisibleRootItem());

  types_ = GoodsTypeTree::Load();
  loadingTree_ = true;
  tree_->setUpdatesEnabled(false);
  treeModel_->clear();
  const auto build = [this](const auto& self, QStandardItem* parentItem, int parentId) -> void {
    for (int id : types_.Children(parentId)) {
      auto* item = new QStandardItem(types_.Name(id));
      item->setData(id, TypeIdRole);
      item->setEditable(true);
      parentItem->appendRow(item);
      self(self, item, id);
    }
  };
  build(build, treeModel_->invisibleRootItem(), 0);
  if (firstLoad) {
    tree_->expandAll();
  } else {
    for (int id : expanded)
      if (QStandardItem* item = ItemOfType(id)) tree_->expand(item->index());
  }
  if (!ItemOfType(selectId) && treeModel_->rowCount() > 0) selectId = treeModel_->item(0)->data(TypeIdRole).toInt();
  SelectType(selectId);
  tree_->setUpdatesEnabled(true);
  loadingTree_ = false;
  if (SelectedTypeID() != before) QueryGoods();
}

void TFm_GoodsManage::SelectType(int typeId) {
  QStandardItem* item = ItemOfType(typeId);
  if (!item) return;
  for (QStandardItem* up = item->parent(); up; up = up->parent()) tree_->expand(up->index());
  tree_->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
  tree_->scrollTo(item->index());
}

void TFm_GoodsManage::RefreshGoodsType() { LoadTree(0); }

void TFm_GoodsManage::OnTypeSelected() {
  if (loadingTree_) return;
  RunGuarded([this] { QueryGoods(); });
}

void TFm_GoodsManage::OnTypeRenamed(QStandardItem* item) {
  if (loadingTree_ || !item) return;
  const int id = item->data(TypeIdRole).toInt();
  const QString oldName = types_.Name(id);
  const QString newName = item->text();
  if (newName == oldName) return;
  RunGuarded([&] {
    bool stored = false;
    if (newName.trimmed().isEmpty()) {
      ShowInfo(QStringLiteral("类别名称不能为空！"));
    } else {
      stored = RenameGoodsType(id, newName);
    }
    // The tree shows what is stored.
    types_ = GoodsTypeTree::Load();
    loadingTree_ = true;
    item->setText(stored ? types_.Name(id) : oldName);
    loadingTree_ = false;
    FlushRequery();  // the type names of the list
  });
}

void TFm_GoodsManage::AddSiblingType() {
  if (readOnly_) return;
  const int selected = SelectedTypeID();
  const int parent = selected > 0 ? types_.ShownParent(selected) : 0;
  LoadTree(AddGoodsType(parent));
}

void TFm_GoodsManage::AddChildType() {
  if (readOnly_) return;
  LoadTree(AddGoodsType(SelectedTypeID()));
}

void TFm_GoodsManage::RenameType() {
  if (readOnly_) return;
  const QModelIndex index = tree_->selectionModel()->currentIndex();
  if (index.isValid()) tree_->edit(index);
}

void TFm_GoodsManage::DeleteType() {
  if (readOnly_) return;
  const int id = SelectedTypeID();
  if (id <= 0) return;
  if (!Confirm(QStringLiteral("您确定要删除当前类别吗?"))) return;
  const GoodsTypeDeleteResult result = ::DeleteGoodsType(id);
  const QString refusal = GoodsTypeDeleteRefusal(result);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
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
  if (id > 0 && MoveTypeNode(id, direction)) LoadTree(id);
}

void TFm_GoodsManage::MoveTypeUp() { MoveType(TypeMoveDirection::Up); }
void TFm_GoodsManage::MoveTypeDown() { MoveType(TypeMoveDirection::Down); }

void TFm_GoodsManage::MoveTypeUpLevel() {
  if (readOnly_) return;
  const int id = SelectedTypeID();
  if (id > 0 && ::MoveTypeUpLevel(id)) LoadTree(id);
}

// ---- Listing ----

void TFm_GoodsManage::QueryGoods() {
  if (treeModel_->rowCount() == 0) return;
  const int id = SelectedTypeID();
  if (id <= 0) return;
  QVector<int> typeIds{id};
  if (IniReadBool(IniKeys::DisplaySubType)) typeIds += types_.Descendants(id);
  listedTypeId_ = id;
  ListStatement(GoodsOfTypesCondition(typeIds));
}

void TFm_GoodsManage::ListGoodsWhere(const SqlCondition& condition) {
  listedTypeId_ = 0;
  ListStatement(condition);
}

void TFm_GoodsManage::ListStatement(const SqlCondition& condition) {
  requeryPending_ = false;
  const SqlStatement statement = GoodsListStatement(condition);
  // A failure is shown; the list stays usable for the next listing.
  if (!model_->SetQuery(statement.sql, statement.values)) ShowError(model_->LastError());
  AfterListing();
}

void TFm_GoodsManage::AfterListing() {
  if (model_->rowCount() > 0) grid_->SetCurrentRecord(0);
}

void TFm_GoodsManage::OnGoodsChanged() {
  if (requeryPending_) return;
  requeryPending_ = true;
  QTimer::singleShot(0, this, [this] { FlushRequery(); });
}

void TFm_GoodsManage::FlushRequery() {
  if (requeryPending_) RequeryGoods();
}

void TFm_GoodsManage::RequeryGoods() {
  requeryPending_ = false;
  if (model_->Sql().isEmpty()) return;
  const int current = CurrentGoodsID();
  const int row = grid_->CurrentRecord();
  if (!model_->Requery()) {
    ShowError(model_->LastError());
    return;
  }
  // Stay on the goods when it is still listed among the records loaded before.
  if (row >= 0) model_->EnsureFetched(row);
  const int column = model_->FieldIndex(QStringLiteral("GoodsID"));
  for (int r = 0; current > 0 && column >= 0 && r < model_->rowCount(); ++r) {
    if (model_->Value(r, column).toInt() == current) {
      grid_->SetCurrentRecord(r);
      return;
    }
  }
  AfterListing();
}

bool TFm_GoodsManage::HasRows() const { return model_->rowCount() > 0; }

int TFm_GoodsManage::CurrentGoodsID() const { return grid_->CurrentValue(QStringLiteral("GoodsID")).toInt(); }

bool TFm_GoodsManage::LocateGoods(int goodsId) {
  const int column = model_->FieldIndex(QStringLiteral("GoodsID"));
  if (goodsId <= 0 || column < 0) return false;
  int from = 0;
  for (;;) {
    for (int r = from; r < model_->rowCount(); ++r) {
      if (model_->Value(r, column).toInt() == goodsId) {
        grid_->SetCurrentRecord(r);
        return true;
      }
    }
    if (model_->AllFetched()) return false;
    from = model_->rowCount();
    model_->EnsureFetched(from);
    if (model_->rowCount() == from) return false;
  }
}

bool TFm_GoodsManage::MoveCurrentGoods(int delta) {
  const int target = grid_->CurrentRecord() + delta;
  if (target < 0) return false;
  model_->EnsureFetched(target);
  if (target >= model_->rowCount()) return false;
  grid_->SetCurrentRecord(target);
  return true;
}

bool TFm_GoodsManage::SingleSelection(const QString& refusal) const {
  if (grid_->SelectedRecords().size() <= 1) return true;
  ShowWarning(refusal);
  return false;
}

// ---- Goods commands ----

void TFm_GoodsManage::OpenEditor(GoodsEditRequest& request) {
  request.list = this;
  const int saved = GoodsManageHooks().editGoods(request);
  FlushRequery();
  if (saved > 0) LocateGoods(saved);
}

void TFm_GoodsManage::AddGoods() {
  if (readOnly_ || !GoodsManageHooks().editGoods) return;
  const int typeId = SelectedTypeID();
  if (typeId <= 0) {
    ShowInfo(QStringLiteral("请先添加分类！"));
    return;
  }
  GoodsEditRequest request{GoodsEditMode::Add, TGoodsRecord::ForAdd(typeId), this};
  OpenEditor(request);
}

void TFm_GoodsManage::CopyAddGoods() {
  if (readOnly_ || !GoodsManageHooks().editGoods || !HasRows()) return;
  if (!SingleSelection(QStringLiteral("请选择单条记录复制添加!"))) return;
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
  if (readOnly_ || !GoodsManageHooks().editGoods || !HasRows()) return;
  if (!SingleSelection(QStringLiteral("请选择单条记录进行修改!"))) return;
  const int id = CurrentGoodsID();
  if (id <= 0) return;
  GoodsEditRequest request{GoodsEditMode::Edit, TGoodsRecord::Load(id), this};
  OpenEditor(request);
}

void TFm_GoodsManage::DeleteGoods() {
  if (readOnly_ || !HasRows()) return;
  if (!Confirm(QStringLiteral("您确认要删除所选记录吗?"))) return;
  QList<int> rows = grid_->SelectedRecords();
  if (rows.isEmpty() && grid_->CurrentRecord() >= 0) rows.append(grid_->CurrentRecord());
  QVector<GoodsRef> goods;
  for (int row : rows)
    goods.append({model_->Value(row, QStringLiteral("GoodsID")).toInt(), model_->Value(row, QStringLiteral("GoodsName")).toString()});
  const QVector<GoodsRef> inUse = ::DeleteGoods(goods);
  FlushRequery();
  if (!inUse.isEmpty()) ShowInfo(GoodsInUseMessage(inUse));
}

void TFm_GoodsManage::MoveGoodsToType(int goodsTypeId) {
  if (readOnly_ || !HasRows()) return;
  QList<int> rows = grid_->SelectedRecords();
  if (rows.isEmpty() && grid_->CurrentRecord() >= 0) rows.append(grid_->CurrentRecord());
  QVector<int> ids;
  for (int row : rows) ids.append(model_->Value(row, QStringLiteral("GoodsID")).toInt());
  if (!::MoveGoodsToType(ids, goodsTypeId)) {
    // The type went away meanwhile.
    RefreshGoodsType();
    return;
  }
  ShowInfo(GoodsMovedMessage(types_.Name(goodsTypeId)));
  FlushRequery();
}

void TFm_GoodsManage::MergeGoods() {
  const QList<int> rows = grid_->SelectedRecords();
  if (readOnly_ || rows.size() != 2 || !GoodsManageHooks().mergeGoods) return;
  GoodsManageHooks().mergeGoods(model_->Value(rows[0], QStringLiteral("GoodsID")).toInt(),
                                model_->Value(rows[1], QStringLiteral("GoodsID")).toInt());
}

void TFm_GoodsManage::OnGoodsMenuShown() {
  Command(QStringLiteral("N_Merge"))
      ->setEnabled(!readOnly_ && GoodsManageHooks().mergeGoods && grid_->SelectedRecords().size() == 2);
  moveToMenu_->clear();
  if (!HasRows()) return;
  // Built from the tree as loaded: no query per type.
  FillMoveMenu(moveToMenu_, 0);
}

void TFm_GoodsManage::FillMoveMenu(QMenu* menu, int parentId) {
  for (int id : types_.Children(parentId)) {
    const QString name = types_.Name(id);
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
  const QString tooMuch = SearchLimitMessage(text, words.size());
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  if (words.isEmpty() && !Confirm(QStringLiteral("您没有输入任何检索关键字，确认检索所有数据吗？"))) return;
  ListGoodsWhere(QuickSearchCondition(words));
}

void TFm_GoodsManage::FindGoods() {
  if (!GoodsManageHooks().searchGoods) return;
  const SqlCondition condition = GoodsManageHooks().searchGoods();
  if (!condition.IsEmpty()) ListGoodsWhere(condition);
}

void TFm_GoodsManage::CheckRepeat() {
  if (!GoodsManageHooks().checkRepeat) return;
  const SqlCondition condition = GoodsManageHooks().checkRepeat();
  if (!condition.IsEmpty()) ListGoodsWhere(condition);
}

void TFm_GoodsManage::ImportGoods() {
  if (readOnly_ || !GoodsManageHooks().importGoods) return;
  const QString fileName = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel文件(*.xls *.xlsx)"));
  if (fileName.isEmpty()) return;
  if (GoodsManageHooks().importGoods(fileName, SelectedTypeID())) RefreshGoodsType();
  QueryGoods();
}

void TFm_GoodsManage::GoodsSettings() {
  if (GoodsManageHooks().goodsSettings) GoodsManageHooks().goodsSettings();
}

void TFm_GoodsManage::MergeGoodsType() {
  if (readOnly_ || !GoodsManageHooks().mergeGoodsType) return;
  GoodsManageHooks().mergeGoodsType();
}

// The goods export goes to the export wizard; it stays available without the goods right.

void TFm_GoodsManage::ExportGoods() {
  QStringList fields;
  QStringList captions;
  for (const auto& column : GoodsExportColumns()) {
    fields << column.first;
    captions << column.second;
  }
  ExportToExcel(fields, captions, *model_, QString::fromUtf8(GoodsExportTitle));
}

void TFm_GoodsManage::CloseWindow() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}
