/*
 * Shows the partner list of one kind, with a group tree on the left and a partner grid on the
 * right. Both are driven through ListWindow, which owns the commands, grid, model and query.
 * Changing the current tree node lists that group's partners, while quick search, the search
 * dialog and show-all replace the query with statements over the whole kind. Group changes rebuild
 * the tree through LoadTree, naming the node to make current; partner changes run the editor or a
 * core call and then FlushRequery. Dragged grid rows carry their CustomerIDs, joined by newlines,
 * under PartnerMimeType, and dropping them on a group node moves them there. In select mode
 * printing is hidden and SelectPartner stores the chosen key and name for SelectCustomer.
 */
#include "gui/masterdata/CustomerInfo.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/controls/ExcelImport.h"
#include "core/base/MessageService.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/PartnerGroups.h"
#include "core/masterdata/PartnerLinks.h"
#include "core/masterdata/Partners.h"
#include "core/masterdata/SmallLists.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/masterdata/CustomerEdit.h"
#include "gui/shell/GuiServices.h"
#include "platform/Launcher.h"
#include "platform/report/ListReport.h"

namespace {

// Group names are capped at this length both in the tree's in-place rename and by cutting, with
// left(), the names typed into the add and rename prompts.
constexpr int MaxGroupNameLength = 50;

// The commands of the tree's context menu, in menu order.
const QStringList GroupCommands{"N_AddSiblingGroup", "N_AddChildGroup", "N_RenameGroup", "N_DeleteGroup", "N_MoveToRoot"};

}  // namespace

// ---- Creation ----

TFm_CustomerInfo::TFm_CustomerInfo(int kind, bool selectMode, QWidget* parent)
    : QDialog(parent), kind_(kind), selectMode_(selectMode) {
  setObjectName(QStringLiteral("Fm_CustomerInfo"));
  setWindowTitle(PartnerListCaption(kind));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  list_ = new ListWindow(this, QStringLiteral("CustomerID"));

  // Registers a command with list_ under its name and caption and binds it to a member function.
  // The returned QAction lets the caller add a hint or a shortcut, and Command() fetches it again
  // by name.
  const auto command = [this](const char* name, const char* caption, void (TFm_CustomerInfo::*run)()) {
    return list_->AddCommand(QString::fromLatin1(name), QString::fromUtf8(caption), [this, run] { (this->*run)(); });
  };
  // Groups: the tool buttons show pictures with their names as hints.
  command("TB_AddSiblingGroup", "添加组", &TFm_CustomerInfo::AddSiblingGroup)->setToolTip(QStringLiteral("添加同级"));
  command("TB_AddChildGroup", "添加组", &TFm_CustomerInfo::AddChildGroup)->setToolTip(QStringLiteral("添加下级"));
  command("TB_DeleteGroup", "删除组", &TFm_CustomerInfo::DeleteGroup)->setToolTip(QStringLiteral("删除组"));
  command("N_AddSiblingGroup", "添加同级分组", &TFm_CustomerInfo::AddSiblingGroup);
  command("N_AddChildGroup", "添加下级分组", &TFm_CustomerInfo::AddChildGroup);
  // F2 also renames; BuildGroupPanel narrows this shortcut's context to the tree.
  command("N_RenameGroup", "重命名", &TFm_CustomerInfo::RenameGroup)->setShortcut(Qt::Key_F2);
  command("N_DeleteGroup", "删除组", &TFm_CustomerInfo::DeleteGroup);
  command("N_MoveToRoot", "移到根组", &TFm_CustomerInfo::MoveGroupToRoot);
  // Partners.
  command("TB_Add", "添加(&A)", &TFm_CustomerInfo::AddPartner);
  command("TB_Edit", "修改(&E)", &TFm_CustomerInfo::EditPartner);
  command("TB_Delete", "删除(&D)", &TFm_CustomerInfo::DeletePartner);
  command("TB_Find", "查询(&F)", &TFm_CustomerInfo::FindPartners);
  command("TB_Import", "导入(&I)", &TFm_CustomerInfo::ImportExcel);
  command("N_ImportWab", "导入vCard文件(*.vcf)", &TFm_CustomerInfo::ImportAddressBook);
  command("N_ImportExcel", "导入Excel文件(*.Xls)", &TFm_CustomerInfo::ImportExcel);
  command("TB_Export", "导出(&O)", &TFm_CustomerInfo::ExportAddresses);
  command("TB_Print", "打印(&P)", &TFm_CustomerInfo::PrintList);
  command("TB_Select", "选择(&S)", &TFm_CustomerInfo::SelectPartner);
  command("TB_QuickSearch", "快速检索", &TFm_CustomerInfo::QuickSearch);
  command("TB_ShowAll", "显示全部", &TFm_CustomerInfo::ShowAll);
  command("N_Add", "添加(&A)", &TFm_CustomerInfo::AddPartner);
  command("N_Edit", "修改(&E)", &TFm_CustomerInfo::EditPartner);
  command("N_Delete", "删除(&D)", &TFm_CustomerInfo::DeletePartner);
  command("N_Void", "注销", &TFm_CustomerInfo::VoidPartner);
  command("N_Unvoid", "取消注销", &TFm_CustomerInfo::UnvoidPartner);
  command("N_OpenWeb", "打开网站", &TFm_CustomerInfo::OpenWebPage);
  command("N_SendMail", "发送邮件", &TFm_CustomerInfo::SendMail);
  // Ties the import and export commands to the names of the procedures their handlers run through
  // ShowProcedureOf.
  list_->NeedsProcedure(QStringLiteral("TB_Import"), QString::fromLatin1(ImportPartnersProcedure.name));
  list_->NeedsProcedure(QStringLiteral("N_ImportExcel"), QString::fromLatin1(ImportPartnersProcedure.name));
  list_->NeedsProcedure(QStringLiteral("N_ImportWab"), QString::fromLatin1(ImportAddressBookProcedure.name));
  list_->NeedsProcedure(QStringLiteral("TB_Export"), QString::fromLatin1(ExportAddressProcedure.name));
  // Print and select exclude each other: select mode shows only select, and the plain list shows
  // only print.
  Command(QStringLiteral("TB_Print"))->setVisible(!selectMode);
  Command(QStringLiteral("TB_Select"))->setVisible(selectMode);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  auto* groupPanel = new QWidget(splitter);
  groupPanel->setObjectName(QStringLiteral("Panel_Group"));
  auto* partnerPanel = new QWidget(splitter);
  partnerPanel->setObjectName(QStringLiteral("Panel_Customer"));
  // Both panels are filled before they join the splitter; the partner panel also builds the grid
  // that list_ provides.
  BuildGroupPanel(groupPanel);
  BuildPartnerPanel(partnerPanel);
  splitter->addWidget(groupPanel);
  splitter->addWidget(partnerPanel);
  // On resize only the partner panel grows; of the initial 1000 pixels, 180 go to the tree.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 820});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter, 1);
  resize(1000, 600);

  // Opening: the repairs, the layout, the tree and the first group's partners.
  PreparePartnerList();
  list_->UseLayoutFile(QStringLiteral("Fm_CustomerInfo"));
  list_->RequeryOnChanges(ChangeKind::Partners);
  // A reload rebuilds the tree with 0 as the key to select and then requeries the grid.
  list_->SetReload([this] {
    LoadTree(0);
    list_->Requery();
  });
  LoadTree(0);  // lists the first group's partners
  // When no group is current after loading, QueryGroup runs directly so the grid still gets the
  // statement for group 0.
  if (CurrentGroupID() == 0) QueryGroup();
}

void TFm_CustomerInfo::BuildGroupPanel(QWidget* panel) {
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBarGroup"), {"TB_AddSiblingGroup", "TB_AddChildGroup", "TB_DeleteGroup"},
                                     Qt::ToolButtonIconOnly);
  bar->setParent(panel);
  // Pictures 0, 1 and 2 follow the three group buttons in order, each paired with its hint text.
  int picture = 0;
  for (const char* name : {"TB_AddSiblingGroup", "TB_AddChildGroup", "TB_DeleteGroup"}) {
    QAction* action = Command(QString::fromLatin1(name));
    action->setIcon(ToolButtonIcon(picture++, action->toolTip()));
  }

  tree_ = new KeyTree(panel);
  tree_->setObjectName(QStringLiteral("TV_CustomerGroup"));
  tree_->SetMaxNameLength(MaxGroupNameLength);
  tree_->SetRenameOnClick(true);
  tree_->SetNodeDrag(true);
  // Accepts the drags that PartnerDragData makes from grid rows; they arrive through DataDropped.
  tree_->AcceptDataDrops(QString::fromLatin1(PartnerMimeType));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Every change of the current node requeries the grid with that group's partners.
  connect(tree_, &KeyTree::CurrentKeyChanged, this, [this] { RunGuarded([this] { QueryGroup(); }); });
  connect(tree_, &KeyTree::Renamed, this, [this](int groupId, const QString& name) {
    // Stored as typed, which the node already shows.
    RunGuarded([&] { RenamePartnerGroup(groupId, name); });
  });
  // DropGroup moves a dragged group node; dropped partner data goes to DropPartners together with
  // the target group.
  connect(tree_, &KeyTree::NodeDropped, this, [this](int groupId, int target) { RunGuarded([&] { DropGroup(groupId, target); }); });
  connect(tree_, &KeyTree::DataDropped, this,
          [this](const QMimeData* data, int target) { RunGuarded([&] { DropPartners(data, target); }); });

  groupMenu_ = list_->MakeMenu(QStringLiteral("PM_Group"), GroupCommands);
  // Adding the action to the tree makes F2 work there; WidgetWithChildrenShortcut then limits it
  // to the times the tree or one of its children has focus.
  tree_->addAction(Command(QStringLiteral("N_RenameGroup")));  // F2 in the tree
  Command(QStringLiteral("N_RenameGroup"))->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(tree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { groupMenu_->popup(tree_->viewport()->mapToGlobal(pos)); });

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(tree_, 1);
}

void TFm_CustomerInfo::BuildPartnerPanel(QWidget* panel) {
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBarCustomer"), {"TB_Add", "TB_Edit", "TB_Delete", "-", "TB_Find", "TB_Import",
                                                                          "TB_Export", "TB_Print", "TB_Select"});
  bar->setParent(panel);
  // "导入(&I)" drops down both imports; the button itself imports a workbook.
  auto* importMenu = list_->MakeMenu(QStringLiteral("PM_Import"), {"N_ImportWab", "N_ImportExcel"});
  // If the action has no tool button, the menu is simply not attached. MenuButtonPopup makes the
  // button run its own action, while its arrow opens the menu.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Command(QStringLiteral("TB_Import"))))) {
    button->setMenu(importMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }

  auto* keyBar = new QWidget(panel);
  keyBar->setObjectName(QStringLiteral("Panel_Key"));
  edtKey_ = new TKtEdit(keyBar);
  edtKey_->setObjectName(QStringLiteral("EdtKey"));
  edtKey_->SetMaxLength(MaxSearchLength);
  // eventFilter below catches Enter and Return in this edit.
  edtKey_->installEventFilter(this);  // Enter searches
  auto* quick = new QToolButton(keyBar);
  quick->setObjectName(QStringLiteral("Btn_QuickSearch"));
  // The buttons carry the commands' actions, so they share text and state with them and run the
  // same handlers.
  quick->setDefaultAction(Command(QStringLiteral("TB_QuickSearch")));
  auto* all = new QToolButton(keyBar);
  all->setObjectName(QStringLiteral("Btn_ShowAll"));
  all->setDefaultAction(Command(QStringLiteral("TB_ShowAll")));
  auto* keyLayout = new QHBoxLayout(keyBar);
  keyLayout->setContentsMargins(4, 2, 4, 2);
  keyLayout->addWidget(edtKey_, 1);
  keyLayout->addWidget(quick);
  keyLayout->addWidget(all);

  BuildGrid();
  // BuildGrid configures the grid that list_ provides; the grid is then moved into this panel.
  Grid()->setParent(panel);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(keyBar);
  layout->addWidget(Grid(), 1);
}

void TFm_CustomerInfo::BuildGrid() {
  DataGrid* grid = Grid();
  grid->SetMultiSelect(true);
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("CustomerName"), PartnerNameCaption(kind_), 150);
  const auto text = [grid](const char* field, const char* caption, int width) {
    grid->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
  };
  text("ContactMan", "联系人", 70);
  text("ContactPhone", "联系电话", 95);
  text("MobilePhone", "移动电话", 95);
  text("FaxNum", "传真号码", 90);
  text("Address", "地址", 160);
  text("ZipCode", "邮编", 55);
  text("Url", "主页", 110);
  text("Email", "邮箱", 110);
  text("OICQ", "OICQ", 70);
  text("MSN", "MSN", 90);
  // Ticked when IsValid is "0", so this column shows a tick for a voided partner.
  grid->AddColumn(QStringLiteral("IsValid"), QStringLiteral("是否注销"), 60, GridColumnKind::Check).SetCheckedValue(QStringLiteral("0"));
  grid->AddColumn(QStringLiteral("IsMember"), QStringLiteral("是否会员"), 60, GridColumnKind::Check);
  // Hidden but needed: list_ is keyed on CustomerID, and PartnerDragData reads it from the model.
  grid->AddColumn(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"), 60, GridColumnKind::Number).SetVisible(false);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 120).SetVisible(false);
  grid->SetDisCount(true);
  grid->SetRecordDrag([this](const QList<int>& rows) { return PartnerDragData(rows); });

  partnerMenu_ = list_->MakeMenu(QStringLiteral("PM_Customer"),
                                 {"N_Add", "N_Edit", "N_Delete", "-", "N_Void", "N_Unvoid", "-", "N_OpenWeb", "N_SendMail"});
  grid->SetUserPopupMenu(partnerMenu_);
  // Activating a row opens it in the editor.
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditPartner(); }); });
}

bool TFm_CustomerInfo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtKey_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunGuarded([this] { QuickSearch(); });
      // Returning true stops the key here, so Enter only runs the search.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

DataGrid* TFm_CustomerInfo::Grid() const { return list_->Grid(); }
SqlGridModel* TFm_CustomerInfo::Model() const { return list_->Model(); }
QAction* TFm_CustomerInfo::Command(const QString& name) const { return list_->Command(name); }
int TFm_CustomerInfo::CurrentGroupID() const { return tree_->CurrentKey(); }
int TFm_CustomerInfo::CurrentPartnerID() const { return list_->CurrentKey(); }

QMimeData* TFm_CustomerInfo::PartnerDragData(const QList<int>& rows) const {
  QStringList ids;
  // Each dragged row gives its CustomerID as text, so rows with ids 12 and 7 become 12, a newline,
  // then 7. Digits need nothing beyond Latin-1.
  for (int row : rows) ids.append(Model()->Value(row, QStringLiteral("CustomerID")).toString());
  // No rows means no drag data.
  if (ids.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(PartnerMimeType), ids.join(QLatin1Char('\n')).toLatin1());
  return data;
}

// ---- Listing ----

void TFm_CustomerInfo::ListStatement(const QString& sql, const QVariantList& values) { list_->SetQuery(sql, values); }

void TFm_CustomerInfo::QueryGroup() {
  const int groupId = CurrentGroupID();
  const SqlStatement statement = PartnersOfGroupStatement(groupId);
  ListStatement(statement.sql, statement.values);
}

void TFm_CustomerInfo::ShowAll() {
  const SqlStatement statement = PartnersOfKindStatement(kind_);
  ListStatement(statement.sql, statement.values);
}

void TFm_CustomerInfo::QuickSearch() {
  // When SearchLimitMessage objects to the search text, a warning is shown and the list stays as
  // it was.
  const QString text = SearchText(edtKey_->Text());
  const QString tooMuch = SearchLimitMessage(text);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  // Quick search covers the whole kind, not only the current group.
  const SqlStatement statement = PartnersOfKindStatement(kind_, PartnerQuickSearchCondition(text));
  ListStatement(statement.sql, statement.values);
}

void TFm_CustomerInfo::FindPartners() {
  // Closing the dialog without "确定(&O)" gives the empty condition: every partner of the kind.
  const SqlStatement statement = PartnersOfKindStatement(kind_, ShowCustomerSearch(kind_));
  ListStatement(statement.sql, statement.values);
}

// ---- Groups ----

void TFm_CustomerInfo::LoadTree(int selectId) {
  // Loads the group tree anew on every call; selectId names the node to make current.
  const PartnerGroupTree groups = PartnerGroupTree::Load(kind_);
  tree_->Load(groups.Shape(), [&groups](int id) { return groups.Find(id)->name; }, selectId);
}

void TFm_CustomerInfo::AddGroup(int parentId) {
  QString name;
  // Cancelling adds nothing. Otherwise the name is cut to 50 characters, and the new group, whose
  // key AddPartnerGroup returns, becomes current after the reload.
  if (!InputQueryEx(QStringLiteral("添加新组"), QStringLiteral("请输入新组名"), name, false)) return;
  LoadTree(AddPartnerGroup(kind_, parentId, name.left(MaxGroupNameLength)));
}

void TFm_CustomerInfo::AddSiblingGroup() { AddGroup(SiblingGroupParent(CurrentGroupID())); }
void TFm_CustomerInfo::AddChildGroup() { AddGroup(ChildGroupParent(CurrentGroupID())); }

void TFm_CustomerInfo::RenameGroup() {
  const int groupId = CurrentGroupID();
  // Without a current group (a key of 0 or below), renaming does nothing.
  if (groupId <= 0) return;
  const PartnerGroupTree groups = PartnerGroupTree::Load(kind_);
  const PartnerGroupRow* row = groups.Find(groupId);
  // The prompt starts with the current name, or empty when the group is no longer in the freshly
  // loaded tree.
  QString name = row ? row->name : QString();
  if (!InputQueryEx(QStringLiteral("重命名"), QStringLiteral("请输入新组名"), name, false)) return;
  RenamePartnerGroup(groupId, name.left(MaxGroupNameLength));
  LoadTree(groupId);
}

void TFm_CustomerInfo::DeleteGroup() {
  const int groupId = CurrentGroupID();
  if (groupId <= 0) return;
  if (!Confirm(QString::fromUtf8(DeleteGroupQuestion))) return;
  // A failed delete leaves the tree as it is; only success reloads it.
  if (!RunGuarded([groupId] { DeletePartnerGroup(groupId); })) return;
  LoadTree(0);
}

void TFm_CustomerInfo::MoveGroupToRoot() {
  const int groupId = CurrentGroupID();
  // The tree is reloaded, keeping the group current, only when the move reports true.
  if (groupId > 0 && MovePartnerGroupToRoot(groupId)) LoadTree(groupId);
}

void TFm_CustomerInfo::DropGroup(int groupId, int targetGroupId) {
  // Any result but Rejected reloads the tree and keeps the dropped group current.
  if (DropPartnerGroup(groupId, targetGroupId) != GroupDropResult::Rejected) LoadTree(groupId);
}

void TFm_CustomerInfo::DropPartners(const QMimeData* data, int groupId) {
  QVector<int> ids;
  // toInt gives 0 for text that is not a number, so empty or broken parts are skipped: the data
  // 12, an empty part, then 7 yields 12 and 7.
  for (const QByteArray& id : data->data(QString::fromLatin1(PartnerMimeType)).split('\n'))
    if (id.toInt() > 0) ids.append(id.toInt());
  // Nothing moves without ids, or when the target key is 0 or below.
  if (ids.isEmpty() || groupId <= 0) return;
  if (!MovePartnerToGroup(ids, groupId)) {
    LoadTree(0);  // the group went away meanwhile
    return;
  }
  // The list shows the group the partners went to.
  if (CurrentGroupID() == groupId)
    QueryGroup();
  else
    tree_->Select(groupId);
}

// ---- Partners ----

bool TFm_CustomerInfo::NeedGroup() {
  // Partners need a group, so with an empty tree AddPartner and both imports stop here with a
  // message.
  if (!tree_->IsEmpty()) return true;
  ShowInfo(QString::fromUtf8(AddGroupFirstMessage));
  return false;
}

void TFm_CustomerInfo::RunEditor(EditRecord& record) {
  // The list is requeried whatever the editor did; only a saved key above 0 is located.
  const int saved = ShowCustomerEdit(record);
  list_->FlushRequery();
  if (saved > 0) list_->Locate(saved);
}

void TFm_CustomerInfo::AddPartner() {
  if (!NeedGroup()) return;
  EditRecord record = NewPartnerRecord(kind_, CurrentGroupID());
  RunEditor(record);
}

void TFm_CustomerInfo::EditPartner() {
  if (!list_->HasRecords()) return;
  // Editing refuses a multiple selection with a message.
  if (!list_->SingleSelection(QString::fromUtf8(EditOneRecordMessage))) return;
  const int id = CurrentPartnerID();
  if (id <= 0) return;
  EditRecord record = LoadPartnerRecord(id);
  RunEditor(record);
}

void TFm_CustomerInfo::DeletePartner() {
  if (!list_->HasRecords()) return;
  // Deletes the selected keys, or the current one alone, after a single confirmation for all of
  // them.
  const QVector<int> ids = list_->SelectedOrCurrentKeys();
  if (ids.isEmpty() || !Confirm(QString::fromUtf8(DeletePartnersQuestion))) return;
  const PartnerDeleteOutcome outcome = DeletePartners(ids);
  list_->FlushRequery();
  // The list is requeried first; when the outcome names a partner still in use (inUseId above 0),
  // a message follows.
  if (outcome.inUseId > 0) ShowInfo(QString::fromUtf8(RecordInUseMessage));
}

void TFm_CustomerInfo::VoidPartner() {
  const int id = CurrentPartnerID();
  // The list is requeried only when SetPartnerValid reports true.
  if (id > 0 && SetPartnerValid(id, false)) list_->FlushRequery();
}

void TFm_CustomerInfo::UnvoidPartner() {
  const int id = CurrentPartnerID();
  if (id > 0 && SetPartnerValid(id, true)) list_->FlushRequery();
}

void TFm_CustomerInfo::OpenWebPage() {
  if (!list_->HasRecords()) return;
  const QString stored = Grid()->CurrentValue(QStringLiteral("Url")).toString().trimmed();
  if (stored.isEmpty()) return;
  // PartnerWebPageUrl turns the stored text into a URL; an invalid one is refused with a message
  // instead of being opened.
  const QUrl url = PartnerWebPageUrl(stored);
  if (!url.isValid()) {
    ShowInfo(QString::fromUtf8(WebPageRefusedMessage));
    return;
  }
  AppLauncher().OpenUrl(url);
}

void TFm_CustomerInfo::SendMail() {
  const QString stored = Grid()->CurrentValue(QStringLiteral("Email")).toString().trimmed();
  if (stored.isEmpty()) return;
  // Follows the same pattern as OpenWebPage, here for the Email column.
  const QUrl url = PartnerMailUrl(stored);
  if (!url.isValid()) {
    ShowInfo(QString::fromUtf8(MailRefusedMessage));
    return;
  }
  AppLauncher().OpenUrl(url);
}

void TFm_CustomerInfo::PrintList() {
  ListReportSpec spec;
  spec.title = PartnerListCaption(kind_);
  spec.page = PageSetup::Letter(PageOrientation::Landscape, 6.35);
  // The printout has neither page sums nor totals, and its columns are a subset of the grid's.
  spec.pageSums = false;
  spec.totals = false;
  const auto column = [&spec](const char* field, const QString& caption, double width) {
    spec.columns.push_back({QString::fromLatin1(field), caption, width, ReportHAlign::Left, QString(), false});
  };
  column("RecID", QStringLiteral("序号"), 8);
  column("CustomerName", PartnerNameCaption(kind_), 36);
  column("ContactMan", QStringLiteral("联系人"), 16);
  column("ContactPhone", QStringLiteral("联系电话"), 22);
  column("MobilePhone", QStringLiteral("移动电话"), 22);
  column("Address", QStringLiteral("地址"), 44);
  column("ZipCode", QStringLiteral("邮编"), 12);
  column("Url", QStringLiteral("主页"), 28);
  column("Email", QStringLiteral("Email"), 28);
  list_->Print(spec);
}

void TFm_CustomerInfo::ImportExcel() {
  // A missing procedure stops the import before NeedGroup, so the group message appears only when
  // the import could actually run.
  const auto import = ShowProcedureOf(ImportPartnersProcedure);
  if (!import || !NeedGroup()) return;
  const QString fileName = ChooseWorkbookFile(QString(), {QStringLiteral("Excel文件(*.xls *.xlsx)")});
  // A cancelled file dialog imports nothing.
  if (fileName.isEmpty()) return;
  import(fileName, kind_, CurrentGroupID());
  list_->FlushRequery();
}

void TFm_CustomerInfo::ImportAddressBook() {
  const auto import = ShowProcedureOf(ImportAddressBookProcedure);
  if (!import || !NeedGroup()) return;
  import(kind_, CurrentGroupID());
  list_->FlushRequery();
}

void TFm_CustomerInfo::ExportAddresses() {
  // The export receives the whole model and the current partner's key.
  if (const auto exportAddresses = ShowProcedureOf(ExportAddressProcedure)) exportAddresses(*Model(), CurrentPartnerID());
}

void TFm_CustomerInfo::SelectPartner() {
  // The checks run in order: no records, more than one row selected, no current row. Each shows
  // its own message and keeps the window open.
  if (!list_->HasRecords()) {
    ShowInfo(QString::fromUtf8(NoRecordMessage));
    return;
  }
  if (Grid()->SelectedRecords().size() > 1) {
    ShowInfo(QString::fromUtf8(ChooseOneRecordMessage));
    return;
  }
  if (Grid()->CurrentRecord() < 0) {
    ShowInfo(QString::fromUtf8(ChooseInGroupMessage));
    return;
  }
  // Key and name are stored before accept so that SelectCustomer can read them after exec.
  selectedId_ = CurrentPartnerID();
  selectedName_ = Grid()->CurrentValue(QStringLiteral("CustomerName")).toString();
  accept();
}

// ---- Show procedures ----

void ShowCustomerInfo(int kind) {
  // An unknown kind opens nothing.
  if (!IsCustomerKind(kind)) return;
  TFm_CustomerInfo window(kind, false, QApplication::activeWindow());
  window.exec();
}

int SelectCustomer(int kind, QString& customerName) {
  // The name is cleared first so the caller finds it empty on every path; an unknown kind gives
  // -1.
  customerName.clear();
  if (!IsCustomerKind(kind)) return -1;
  TFm_CustomerInfo window(kind, true, QApplication::activeWindow());
  window.exec();
  customerName = window.SelectedName();
  return window.SelectedID();
}
