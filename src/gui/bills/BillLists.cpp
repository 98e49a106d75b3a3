/*
 * Runs the stock-out and stock-in bill lists with one class whose side decides every name,
 * caption, field and procedure. The constructor must run BuildCommands first, because the tool
 * bar, the menus, the filter bar's search button and the bill grid's popup all look up commands by
 * name. Searches turn the filter boxes, plus an optional date range, into an SqlStatement for the
 * bill ListWindow and keep it in lastStatement_ for export. A second ListWindow follows the
 * current bill and lists its lines. Each command acts on the current bill through a registered
 * procedure or the bill service, then requeries and relocates the list through RefreshList.
 */
#include "gui/bills/BillLists.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/controls/ExcelImport.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/WaitCursor.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridLayout.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/PartnerGroups.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/BillSettings.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/reports/ReportProcedures.h"
#include "gui/shell/DataCombos.h"
#include "gui/shell/HelpViewer.h"
#include "gui/shell/ReportMenu.h"

namespace {

// The text colour of bills whose IsSent is 1, applied row by row in BuildBillGrid.
const QColor PostedTextColor(0, 102, 0);

// One fixed period: its command name, its caption and the period RunPeriod gets. The same table
// feeds BuildCommands and the search button's menu.
struct PeriodCommand {
  const char* name;
  const char* caption;
  TBillListPeriod period;
};

// The order here is the order of the items in the search button's period menu.
const PeriodCommand PeriodCommands[] = {
    {"M_All", "显示所有记录", TBillListPeriod::All},
    {"M_OneWeek", "显示近一周记录", TBillListPeriod::OneWeek},
    {"M_OneMonth", "显示近一月记录", TBillListPeriod::OneMonth},
    {"M_OneYear", "显示近一年记录", TBillListPeriod::OneYear},
    {"M_ThisWeek", "显示本周记录", TBillListPeriod::ThisWeek},
    {"M_ThisMonth", "显示本月记录", TBillListPeriod::ThisMonth},
    {"M_ThisYear", "显示本年记录", TBillListPeriod::ThisYear},
};

// The highest kind number of the side. The add menu and ApplyKindNames walk kinds 1 through this
// value.
int LastKind(TBillSide side) { return side == TBillSide::StockOut ? LastShipmentBillKind : LastStockBillKind; }

QString KindName(TBillSide side, int kind) {
  return side == TBillSide::StockOut ? ShipmentBillKindName(kind) : StockBillKindName(kind);
}

// Puts a menu behind a tool bar's button: the button runs its command, the arrow opens the menu.
void GiveMenu(QToolBar* bar, QAction* action, QMenu* menu) {
  // Only a bar button that is a QToolButton gets the menu; if the bar made no such widget for the
  // action, nothing changes.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

}  // namespace

// ---- Creation ----

TBillListWindow::TBillListWindow(TBillSide side, QWidget* parent) : QWidget(parent), side_(side) {
  // The object name must be set before BuildBillGrid and BuildLineGrid, since both name their
  // layout file after it.
  setObjectName(IsOut() ? QStringLiteral("Fm_ShipmentManage") : QStringLiteral("Fm_Depositing"));
  setWindowTitle(Text("出库登记", "入库管理"));
  // The bill list, keyed on the side's bill id field; that key is what CurrentBill returns.
  list_ = new ListWindow(this, IsOut() ? QStringLiteral("ShipmentBillID") : QStringLiteral("StockBillID"));
  // Creates every named command and the popup_, addMenu_ and PM_Print/PM_Design menus that the
  // following lines look up.
  BuildCommands();

  // Every name here is a command made in BuildCommands just above.
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Add", "TB_Edit", "TB_Delete", "TBImport", "-", "TB_Print",
                                                     "TB_Export", "TB_Import", "TB_Design", "TB_Set", "-", "TB_Exit"});
  GiveMenu(bar, Command(QStringLiteral("TB_Add")), addMenu_);
  // PM_Design is found among the children because BuildCommands creates it with this window as
  // parent.
  GiveMenu(bar, Command(QStringLiteral("TB_Design")), findChild<QMenu*>(QStringLiteral("PM_Design")));
  // PM_Print exists only on the stock-out side, so only there does the print button get an arrow.
  if (IsOut()) GiveMenu(bar, Command(QStringLiteral("TB_Print")), findChild<QMenu*>(QStringLiteral("PM_Print")));

  // The filter bar comes before the grids because the search button takes the TB_Search command as
  // its default action.
  QWidget* filterBar = BuildFilterBar();
  BuildBillGrid();
  BuildLineGrid();

  auto* linePanel = new QWidget(this);
  auto* lineLayout = new QVBoxLayout(linePanel);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  lineLayout->setSpacing(2);
  // Only stock-out has the tip label; RunSearch checks tip_ for null before writing the shown date
  // range.
  if (IsOut()) {
    tip_ = new QLabel(linePanel);
    tip_->setObjectName(QStringLiteral("TB_Tip"));
    lineLayout->addWidget(tip_);
  }
  lineLayout->addWidget(lines_->Grid(), 1);
  auto* status = new QLabel(Text("出库记录可先保存暂不执行出库操作,记录出库后将不能再做任何修改",
                                 "入库记录可先保存暂不执行出库操作,记录入库后将不能再做任何修改"),
                            linePanel);
  status->setObjectName(QStringLiteral("StatusBar1"));
  lineLayout->addWidget(status);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(Grid());
  splitter->addWidget(linePanel);
  // The bill grid takes three parts of the height for every two parts the line panel takes.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(filterBar);
  layout->addWidget(splitter, 1);

  FillCombos();
  ApplyKindNames();
  ApplyGoodsCaptions();
  // DM_Main may be absent, and then the goods captions stay as built. Otherwise they are shown
  // again whenever the caption settings change.
  if (DM_Main)
    connect(DM_Main->GoodFieldCustom(), &TGoodFieldCaptions::Changed, this, [this] { ApplyGoodsCaptions(); });

  // The period the window opened with last time; a stored text that names none leaves the list
  // empty until the user searches.
  TBillListPeriod period;
  // RunPeriod writes the same key back, so the list reopens on the period last chosen.
  if (BillListPeriodOf(IniRead(IsOut() ? IniKeys::ShipmentListIndex : IniKeys::DepostingListIndex), &period)) {
    RunPeriod(period);
  } else {
    // Even the empty listing is kept in lastStatement_, because ExportBills reads it.
    lastStatement_ = EmptyBillListStatement(side_);
    list_->SetQuery(lastStatement_.sql, lastStatement_.values);
  }

  // Newest bill first, unless the user's layout keeps an order of its own. The order reaches the
  // model once the statement's fields are known, so it is given again after the first listing.
  QString sortField = BillListKeyField(side_);
  Qt::SortOrder sortOrder = Qt::DescendingOrder;
  // When several columns carry a sort order, the last ungrouped one wins. Grouped columns are
  // skipped.
  for (const GridColumn* column : Grid()->Columns())
    if (column->SortOrder() && column->GroupIndex() < 0) {
      sortField = column->FieldName();
      sortOrder = *column->SortOrder();
    }
  Grid()->SortBy(sortField, sortOrder);

  // Bills changed elsewhere (an editor saved, a posting): reload once, on the same bill.
  list_->SetRefresh([this] { RefreshList(0); });
  // The refresh and the reload both pass 0 to RefreshList, so the list comes back on the bill that
  // was current.
  list_->RequeryOnChanges(ChangeKind::Bills);
  list_->SetReload([this] { RefreshList(0); });
  connect(list_, &ListWindow::FirstShown, this, [this] { FirstShown(); });
}

TBillListWindow::~TBillListWindow() = default;

// Picks the stock-out or stock-in text by side and reads it as UTF-8.
QString TBillListWindow::Text(const char* stockOut, const char* stockIn) const { return QString::fromUtf8(IsOut() ? stockOut : stockIn); }

DataGrid* TBillListWindow::Grid() const { return list_->Grid(); }
DataGrid* TBillListWindow::LineGrid() const { return lines_->Grid(); }
SqlGridModel* TBillListWindow::LineModel() const { return lines_->Model(); }
QAction* TBillListWindow::Command(const QString& name) const { return list_->Command(name); }

void TBillListWindow::BuildCommands() {
  // Adds one named command to the bill list; later code finds it again through Command(name).
  const auto command = [this](const QString& name, const QString& caption, std::function<void()> run) {
    return list_->AddCommand(name, caption, std::move(run));
  };
  // The kind that TB_Add and N_Add start, as opposed to the per-kind items of the add menu.
  const int defaultKind = IsOut() ? int(shkSale) : int(sbkPurchase);
  // The procedure keys each command is tied to through NeedsProcedure below.
  const QString newBill = IsOut() ? ShowNewShipmentBillProc.Key() : ShowNewStockBillProc.Key();
  const QString editBill = IsOut() ? ShowEditShipmentBillProc.Key() : ShowEditStockBillProc.Key();
  const QString print = IsOut() ? PrintShipmentBillProc.Key() : PrintStockBillProc.Key();
  const QString design = ShowReportDesignProc.Key();

  command(QStringLiteral("TB_Add"), QStringLiteral("添加(&A)"), [this, defaultKind] { AddBill(defaultKind); });
  command(QStringLiteral("TB_Edit"), QStringLiteral("修改(&E)"), [this] { EditBill(); });
  command(QStringLiteral("TB_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteBill(); });
  command(QStringLiteral("TBImport"), Text("出库(&I)", "入库(&I)"), [this] { PostBill(); });
  // Prints the current bill as its own kind, with report 0.
  command(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintBill(CurrentKind(), 0); });
  command(QStringLiteral("TB_Export"), QStringLiteral("导出(&O)"), [this] { ExportBills(); });
  command(QStringLiteral("TB_Import"), QStringLiteral("导入"), [this] { ImportBills(); });
  command(QStringLiteral("TB_Design"), QStringLiteral("报表设计"), [this] { DesignReport(IsOut() ? int(shkSale) : int(sbkPurchase)); });
  command(QStringLiteral("TB_Set"), Text("出库单设置", "入库单设置"), [this] { BillSettings(); });
  command(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  command(QStringLiteral("N_Add"), QStringLiteral("添加(&A)"), [this, defaultKind] { AddBill(defaultKind); });
  command(QStringLiteral("N_Edit"), QStringLiteral("修改(&E)"), [this] { EditBill(); });
  command(QStringLiteral("N_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteBill(); });
  command(QStringLiteral("N_Post"), Text("出库(&F)", "入库(&F)"), [this] { PostBill(); });
  // Whether this command shows depends on MayCancelPostings, set at the end of this method and
  // again each time the popup opens.
  command(QStringLiteral("N_CancelImport"), Text("取消出库(&C)", "取消入库(&C)"), [this] { CancelPosting(); });
  command(QStringLiteral("TB_Search"), QStringLiteral("检索(&S)"), [this] { SearchByDate(); });
  // Each period command captures its period by value, so every command runs its own table entry.
  for (const PeriodCommand& p : PeriodCommands)
    command(QString::fromLatin1(p.name), QString::fromUtf8(p.caption), [this, period = p.period] { RunPeriod(period); });
  command(QStringLiteral("M_SepcTime"), QStringLiteral("显示特定时间段记录"), [this] { SelectSpecificPeriod(); });
  // Both the tool bar command and the popup command of add and edit are tied to the same
  // procedure.
  for (const char* name : {"TB_Add", "N_Add"}) list_->NeedsProcedure(QString::fromLatin1(name), newBill);
  for (const char* name : {"TB_Edit", "N_Edit"}) list_->NeedsProcedure(QString::fromLatin1(name), editBill);
  list_->NeedsProcedure(QStringLiteral("TB_Print"), print);
  list_->NeedsProcedure(QStringLiteral("TB_Design"), design);
  list_->NeedsProcedure(QStringLiteral("TB_Import"), IsOut() ? ImportShipmentBillsProc.Key() : ImportStockBillsProc.Key());

  // The add menu: one item per kind, captioned with the kind's name when the window is shown.
  addMenu_ = new QMenu(this);
  addMenu_->setObjectName(QStringLiteral("PopAdd"));
  // Each kind gets a command named N_AddKind<kind>. ApplyKindNames relies on that name to set the
  // caption again once the window shows.
  for (int kind = 1; kind <= LastKind(side_); ++kind) {
    const QString name = QStringLiteral("N_AddKind%1").arg(kind);
    command(name, KindName(side_, kind), [this, kind] { AddBill(kind); });
    list_->NeedsProcedure(name, newBill);
    addMenu_->addAction(Command(name));
  }

  // The print menu of the stock-out list: the bill or its delivery note.
  if (IsOut()) {
    command(QStringLiteral("N_PrintBill"), QStringLiteral("出库单"), [this] { PrintBill(CurrentKind(), 0); });
    // The delivery note prints the current bill under the kind shkDeliveryNote instead of the
    // bill's own kind.
    command(QStringLiteral("N_PrintDeliver"), QStringLiteral("送货单"), [this] { PrintBill(shkDeliveryNote, 0); });
    auto* printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("PM_Print"));
    for (const char* name : {"N_PrintBill", "N_PrintDeliver"}) {
      list_->NeedsProcedure(QString::fromLatin1(name), print);
      printMenu->addAction(Command(QString::fromLatin1(name)));
    }
  }

  // The design menu: one item per report kind of the side, then the help.
  static const char* const OutDesign[] = {"采购退货出库报表", "销售提货出库报表", "领用出库报表", "借货出库报表", "借入还出报表", "送货单"};
  // Six captions per side. Item N_Design<n> runs DesignReport(n) and takes its caption from entry
  // n−1 of the side's table.
  static const char* const InDesign[] = {"采购收货入库报表", "销售退货入库报表", "生产产品入库报表", "领用退货入库报表", "借货入库报表", "借出还入报表"};
  auto* designMenu = new QMenu(this);
  designMenu->setObjectName(QStringLiteral("PM_Design"));
  for (int two = 1; two <= 6; ++two) {
    const QString name = QStringLiteral("N_Design%1").arg(two);
    command(name, QString::fromUtf8((IsOut() ? OutDesign : InDesign)[two - 1]), [this, two] { DesignReport(two); });
    list_->NeedsProcedure(name, design);
    designMenu->addAction(Command(name));
  }
  designMenu->addSeparator();
  command(QStringLiteral("N_DesignHelp"), QStringLiteral("报表设计帮助"), [this] { OpenDesignHelp(); });
  designMenu->addAction(Command(QStringLiteral("N_DesignHelp")));

  // The bill menu; its print sub-menu is rebuilt from the templates each time it opens.
  popup_ = list_->MakeMenu(QStringLiteral("PM_EditPopup"), {"N_Add", "N_Edit", "N_Delete", "-", "N_Post", "N_CancelImport"});
  // The print sub-menu starts empty; PreparePopup fills it from the report templates.
  printMenu_ = popup_->addMenu(QStringLiteral("打印(&P)"));
  printMenu_->setObjectName(QStringLiteral("N_Print"));
  printMenu_->menuAction()->setObjectName(QStringLiteral("N_PrintMenu"));
  // The popup's contents depend on the current bill, so the commands and the print menu are
  // brought up to date just before it opens; an error there is handled by RunGuarded.
  connect(popup_, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { PreparePopup(); }); });
  Command(QStringLiteral("N_CancelImport"))->setVisible(TBillService::MayCancelPostings());
}

QWidget* TBillListWindow::BuildFilterBar() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel_Filter"));
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(4, 2, 4, 2);
  // Both helpers add their widget to the bar in the order they are called, which is the order the
  // filter boxes appear.
  const auto label = [&](const QString& text) {
    auto* l = new QLabel(text, panel);
    layout->addWidget(l);
    return l;
  };
  const auto edit = [&](const char* name, int width) {
    auto* e = new TKtEdit(panel);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    layout->addWidget(e);
    return e;
  };

  label(Text("出库方式", "入库方式"));
  kindBox_ = new QComboBox(panel);
  kindBox_->setObjectName(QStringLiteral("Cbx_StockType"));
  kindBox_->setMinimumWidth(110);
  layout->addWidget(kindBox_);
  label(QStringLiteral("原始单号"));
  paperEdit_ = edit("Edt_PaperCode", 90);
  label(Text("客户", "供货商"));
  partnerBox_ = new QComboBox(panel);
  partnerBox_->setObjectName(QStringLiteral("EdtProviderName"));
  // An editable partner box with NoInsert: a typed name filters the list but is never added to the
  // items.
  partnerBox_->setEditable(true);
  partnerBox_->setInsertPolicy(QComboBox::NoInsert);
  partnerBox_->setMinimumWidth(130);
  // The filter catches Enter in the partner box's edit, as it does in the two goods boxes below,
  // to run an undated search.
  partnerBox_->lineEdit()->installEventFilter(this);
  layout->addWidget(partnerBox_);
  goodsNameLabel_ = label(QStringLiteral("商品名称"));
  goodsNameEdit_ = edit("EdtGoodsName", 100);
  goodsNameEdit_->installEventFilter(this);
  goodCodeLabel_ = label(QStringLiteral("商品编码"));
  goodCodeEdit_ = edit("EdtGoodCode", 90);
  goodCodeEdit_->installEventFilter(this);
  label(QStringLiteral("状态"));
  stateBox_ = new QComboBox(panel);
  stateBox_->setObjectName(QStringLiteral("Cbx_State"));
  // Filter casts the current index straight to TBillStateFilter, so these three items must stay in
  // the enum's order.
  stateBox_->addItems({QStringLiteral("全部"), Text("已出库", "已入库"), Text("未出库", "未入库")});
  stateBox_->setCurrentIndex(0);
  layout->addWidget(stateBox_);
  // The receiver box exists only on the stock-out side; Filter reads it only when it was made.
  if (IsOut()) {
    label(QStringLiteral("收货人"));
    receiverEdit_ = edit("Edt_Receiver", 80);
  }

  auto* search = new QToolButton(panel);
  // The button runs the dated search; its arrow opens the fixed periods and the specific-period
  // command.
  search->setDefaultAction(Command(QStringLiteral("TB_Search")));
  search->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* periods = new QMenu(search);
  periods->setObjectName(QStringLiteral("PM_Search"));
  for (const PeriodCommand& p : PeriodCommands) periods->addAction(Command(QString::fromLatin1(p.name)));
  periods->addAction(Command(QStringLiteral("M_SepcTime")));
  search->setMenu(periods);
  search->setPopupMode(QToolButton::MenuButtonPopup);
  if (IsOut()) search->setToolTip(QStringLiteral("点击右边的三角可按时间段显示数据"));
  layout->addWidget(search);
  layout->addStretch(1);
  return panel;
}

void TBillListWindow::BuildBillGrid() {
  DataGrid* grid = Grid();
  const auto text = [grid](const char* field, const char* caption, int width) {
    grid->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
  };
  // Money columns show MoneyFormat and sum in the footer in the same format.
  const auto money = [grid](const char* field, const char* caption) {
    grid->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 75, GridColumnKind::Number)
        .SetDisplayFormat(QString::fromLatin1(MoneyFormat))
        .SetSummary(GridSummaryKind::Sum, QString::fromLatin1(MoneyFormat));
  };
  // Hidden columns carry values the window reads, such as the key and the partner id. Their
  // caption is the field name, and they cannot be grouped.
  const auto hidden = [grid](const char* field) {
    grid->AddColumn(QString::fromLatin1(field), QString::fromLatin1(field), 60).SetVisible(false).SetDisableGrouping(true);
  };
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  if (IsOut()) {
    text("ShipmentBillCode", "出库单号", 165);
    text("PaperCode", "原始单号", 90);
    text("ShipmentTypeName", "出库方式", 95);
    text("CustomerName", "单位或部门名称", 150);
    grid->AddColumn(QStringLiteral("ShipmentDate"), QStringLiteral("出库日期"), 80, GridColumnKind::Date);
    text("Manager", "经办人", 60);
    text("UserName", "制单人", 60);
    // CurrentPosted and the row colours both read this IsSent field.
    grid->AddColumn(QStringLiteral("IsSent"), QStringLiteral("是否出库"), 60, GridColumnKind::Check);
    money("ShouldReceive", "应收");
    money("RealReceive", "实收");
    grid->AddColumn(QStringLiteral("PrintNum"), QStringLiteral("打印次数"), 60, GridColumnKind::Number);
    text("Remark", "备注", 120);
    text("Receiver", "收货人", 70);
    text("Director", "主管", 60);
    text("FinanceStaff", "财务", 60);
    text("BookKeeper", "记账", 60);
    text("StoreKeeper", "保管", 60);
    hidden("CustomerID");
  } else {
    text("StockBillCode", "入库单号", 165);
    text("StockTypeName", "入库方式", 95);
    text("PaperCode", "原始单号", 90);
    text("CName", "单位或部门名称", 150);
    grid->AddColumn(QStringLiteral("StockDate"), QStringLiteral("进货日期"), 80, GridColumnKind::Date);
    text("Manager", "经办人", 60);
    text("UserName", "制单人", 60);
    text("StorageName", "收入仓库", 80);
    grid->AddColumn(QStringLiteral("IsSent"), QStringLiteral("是否入库"), 60, GridColumnKind::Check);
    money("ShouldPay", "应付");
    money("RealPay", "实付");
    text("Director", "主管", 60);
    text("FinanceStaff", "财务", 60);
    text("BookKeeper", "记帐", 60);
    text("StoreKeeper", "保管", 60);
    text("Remark", "备注", 120);
    grid->AddColumn(QStringLiteral("PrintNum"), QStringLiteral("打印次数"), 60, GridColumnKind::Number);
    hidden("ProviderID");
  }
  hidden("UserID");
  hidden("StorageID");
  hidden(IsOut() ? "ShipmentBillID" : "StockBillID");
  // popup_ was made in BuildCommands, which is why that method runs first.
  grid->SetUserPopupMenu(popup_);
  grid->SetFooterVisible(true);
  grid->setToolTip(QStringLiteral("本列表默认只显示本月数据，如果查看历史数据，点检索右边的下拉菜单进行检索"));
  // Only the text colour changes, and only for rows whose IsSent is 1.
  grid->SetRowColors([](const GridDataModel& model, int row) {
    GridRowColors colors;
    if (model.Value(row, QStringLiteral("IsSent")).toInt() == 1) colors.text = PostedTextColor;
    return colors;
  });
  // The layout file is named after the object name set in the constructor.
  list_->UseLayoutFile(objectName());
  connect(list_, &ListWindow::CurrentChanged, this, [this] { RunGuarded([this] { UpdateCommands(); }); });
  // Activating a row edits only when TB_Edit is enabled, so it follows the same rules as the
  // button.
  connect(grid, &DataGrid::RecordActivated, this, [this] {
    RunGuarded([this] {
      if (Command(QStringLiteral("TB_Edit"))->isEnabled()) EditBill();
    });
  });
}

void TBillListWindow::BuildLineGrid() {
  // The lines get their own ListWindow keyed on DetailID, with its grid named dxDBGrid2.
  lines_ = new ListWindow(this, QStringLiteral("DetailID"), QStringLiteral("dxDBGrid2"));
  DataGrid* grid = lines_->Grid();
  const auto text = [grid](const char* field, const char* caption, int width) {
    grid->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
  };
  // Returns the column so that a caller can still change it, as RecID's width is below.
  const auto number = [grid](const char* field, const char* caption, bool sum = false) -> GridColumn& {
    GridColumn& column = grid->AddColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 70, GridColumnKind::Number);
    if (sum) column.SetSummary(GridSummaryKind::Sum);
    return column;
  };
  number("RecID", "序号").SetWidth(40);
  if (IsOut()) {
    text("StorageName", "出货仓库", 80);
    AddReportColumns(grid, {GoodsColumns(GoodsListWidths)});
    number("Amount", "数量", true);
    number("Price", "单价");
    number("TotalPrice", "总价", true);
    number("Gain", "利润", true);
    text("Remark", "备注", 100);
    number("DeliverPrice", "送货价格");
    number("OtherCharge", "其他费用");
    text("Title", "项目", 80);
    text("SubUnitName", "子单位", 50);
    number("SubUnitAmount", "子单位数量");
  } else {
    AddReportColumns(grid, {GoodsColumns(GoodsListWidths)});
    grid->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 80, GridColumnKind::Date);
    grid->AddColumn(QStringLiteral("PeriodOfValidity"), QStringLiteral("有效期止"), 80, GridColumnKind::Date);
    number("Amount", "数量", true);
    number("Price", "单价");
    number("TotalPrice", "总价", true);
    text("StorageName", "收入仓库", 80);
    text("Remark", "备注", 100);
  }
  // The profit only where the database shows it.
  if (IsOut() && DM_Main)
    grid->Column(QStringLiteral("Gain"))->SetVisible(DM_Main->GetSysParamInt(QStringLiteral("ShipmentDetailListShowGain"), 0) == 1);
  grid->SetFooterVisible(true);
  // The line grid keeps its layout in the Detail slot of the same layout file as the bill grid.
  lines_->UseLayoutFile(objectName(), GridLayoutSlot::Detail);
  // Without a bill the statement of none: no lines, but the grid keeps its columns.
  lines_->SetLines([side = side_](int billId) { return BillLinesStatement(side, billId); });
  // Requeries the lines whenever the bill list's current record changes.
  lines_->FollowCurrentOf(list_);
}

void TBillListWindow::FillCombos() {
  // Item 0 of the kind box is not a kind: Filter ignores index 0 and ApplyKindNames starts at 1.
  FillComboFromTable(kindBox_, [side = side_] { return BillKindRows(side); });
  FillComboFromTable(partnerBox_, [kind = IsOut() ? ckCustomer : ckProvider] { return PartnersOfKind(kind); });
  kindBox_->setCurrentIndex(0);
  // No partner is chosen and the text is blank, so the first search does not filter by partner.
  partnerBox_->setCurrentIndex(-1);
  partnerBox_->setEditText(QString());
}

void TBillListWindow::ApplyKindNames() {
  // An unnamed kind shows its built-in name, in the kind box and in the add menu.
  for (int i = 1; i < kindBox_->count(); ++i) {
    const int kind = kindBox_->itemData(i).toInt();
    // Only a kind whose stored name is blank gets the built-in name; named kinds keep theirs.
    if (kindBox_->itemText(i).trimmed().isEmpty()) kindBox_->setItemText(i, KindName(side_, kind));
  }
  // Every add-menu item is captioned again with the kind's name, whether or not the kind box names
  // it.
  for (int kind = 1; kind <= LastKind(side_); ++kind)
    Command(QStringLiteral("N_AddKind%1").arg(kind))->setText(KindName(side_, kind));
}

void TBillListWindow::ApplyGoodsCaptions() {
  if (!DM_Main) return;
  goodsNameLabel_->setText(DM_Main->GoodFieldCustom()->Caption(QStringLiteral("GoodsName")));
  goodCodeLabel_->setText(DM_Main->GoodFieldCustom()->Caption(QStringLiteral("GoodCode")));
}

void TBillListWindow::FirstShown() {
  // Inside an MDI area the list opens maximized; as a plain window it keeps its size.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  ApplyKindNames();
}

bool TBillListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter in the partner, goods name or goods code box runs the undated search and is consumed,
    // so it goes no further.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (watched == partnerBox_->lineEdit() || watched == goodsNameEdit_ || watched == goodCodeEdit_)) {
      RunGuarded([this] { BtnSearchClick(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Searching ----

TBillListFilter TBillListWindow::Filter() const {
  TBillListFilter filter;
  // A kind is set only when a real kind row (index above 0) with a non-blank text is chosen;
  // otherwise the filter has no kind.
  if (!kindBox_->currentText().trimmed().isEmpty() && kindBox_->currentIndex() > 0)
    filter.kind = kindBox_->currentData().toInt();
  filter.paperCode = paperEdit_->text();
  filter.partner = partnerBox_->currentText();
  filter.goodsName = goodsNameEdit_->text();
  filter.goodCode = goodCodeEdit_->text();
  // With no item current the index is −1, and qMax turns that into 0, the first state.
  filter.state = static_cast<TBillStateFilter>(qMax(0, stateBox_->currentIndex()));
  if (receiverEdit_) filter.receiver = receiverEdit_->text();
  return filter;
}

void TBillListWindow::RunPeriod(TBillListPeriod period) {
  // Stores the period as its number; the constructor reads it back through BillListPeriodOf.
  IniWrite(IsOut() ? IniKeys::ShipmentListIndex : IniKeys::DepostingListIndex, QString::number(static_cast<int>(period)));
  // The range is computed from today, so the same period gives new dates on another day.
  const TBillListRange range = BillListPeriodRange(period, Clock::Today());
  from_ = range.from;
  to_ = range.to;
  SearchByDate();
}

void TBillListWindow::SelectSpecificPeriod() {
  QDate from = from_;
  QDate to = to_;
  // The dialog edits copies; when it is cancelled, from_ and to_ keep their values and no search
  // runs.
  if (!SelectDateRange(from, to)) return;
  from_ = from;
  to_ = to;
  SearchByDate();
}

// The search command and the period commands filter by from_ and to_.
void TBillListWindow::SearchByDate() { RunSearch(true); }

// Enter in a filter box searches without the dates, across every date.
void TBillListWindow::BtnSearchClick() { RunSearch(false); }

void TBillListWindow::RunSearch(bool withDates) {
  const TBillListFilter filter = Filter();
  const TBillListRange range{from_, to_};
  const SqlStatement st = BillListStatement(side_, filter, withDates ? &range : nullptr);
  // The tip changes only on dated searches. When neither date is valid it says all records are
  // shown.
  if (withDates && tip_) {
    tip_->setText(from_.isValid() || to_.isValid()
                      ? QStringLiteral("当前显示记录时间从：") + from_.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" -- ") + to_.toString(QStringLiteral("yyyy-MM-dd"))
                      : QStringLiteral("当前显示所有记录"));
  }
  // Kept for ExportBills, which exports what the last search listed and not what the filter boxes
  // hold now.
  lastStatement_ = st;
  list_->SetQuery(st.sql, st.values);
}

void TBillListWindow::RefreshList(int billId) {
  // A positive id is the bill to return to; 0 means the bill current before the requery.
  const int keep = billId > 0 ? billId : CurrentBill();
  list_->Requery();
  if (keep > 0) list_->Locate(keep);
}

// ---- The current bill ----

int TBillListWindow::CurrentBill() const { return list_->HasRecords() ? list_->CurrentKey() : 0; }

int TBillListWindow::CurrentKind() const {
  return Grid()->CurrentValue(IsOut() ? QStringLiteral("ShipmentTypeID") : QStringLiteral("StockTypeID")).toInt();
}

bool TBillListWindow::CurrentPosted() const { return Grid()->CurrentValue(QStringLiteral("IsSent")).toInt() == 1; }

void TBillListWindow::UpdateCommands() {
  const bool any = CurrentBill() > 0;
  const bool posted = any && CurrentPosted();
  // Deleting and posting need a current bill that is not posted yet.
  list_->EnableCommands({QStringLiteral("TB_Delete"), QStringLiteral("TBImport"), QStringLiteral("N_Delete"), QStringLiteral("N_Post")}, any && !posted);
  // Cancelling needs a posted bill and a user allowed to cancel postings.
  list_->EnableCommands({QStringLiteral("N_CancelImport")}, posted && TBillService::MayCancelPostings());
  // Editing and printing need only a current bill, posted or not.
  list_->EnableCommands({QStringLiteral("TB_Edit"), QStringLiteral("N_Edit"), QStringLiteral("TB_Print"), QStringLiteral("N_PrintBill"), QStringLiteral("N_PrintDeliver")}, any);
}

void TBillListWindow::PreparePopup() {
  UpdateCommands();
  Command(QStringLiteral("N_CancelImport"))->setVisible(TBillService::MayCancelPostings());
  // Clears the report items left from the last opening before the check, so a disabled sub-menu
  // shows no stale items.
  FreeMenuSubItems(printMenu_, false);
  // Printing needs a current bill and a registered print procedure for the side.
  const bool printable = CurrentBill() > 0 &&
                         ShowRegistry::Instance().IsRegistered(IsOut() ? PrintShipmentBillProc.Key() : PrintStockBillProc.Key());
  printMenu_->menuAction()->setEnabled(printable);
  if (!printable) return;
  const int kind = CurrentKind();
  // Report group 2 lists stock-out templates and 1 stock-in, the same numbers DesignReport passes.
  // Each item prints the current bill with its report id.
  BuildReportMenu(printMenu_, IsOut() ? 2 : 1, kind, [this, kind](int reportId) {
    RunGuarded([this, kind, reportId] { PrintBill(kind, reportId); });
  });
}

// ---- Commands ----

void TBillListWindow::AddBill(int kind) {
  if (IsOut()) {
    // When the procedure is not registered, ShowProcedureOf gives nothing and the command does
    // nothing.
    if (const auto show = ShowProcedureOf(ShowNewShipmentBillProc)) show(kind);
  } else if (const auto show = ShowProcedureOf(ShowNewStockBillProc)) {
    show(kind);
  }
}

void TBillListWindow::EditBill() {
  const int id = CurrentBill();
  if (id <= 0) return;
  const int kind = CurrentKind();
  if (IsOut()) {
    // The editor gets the row's kind as well as the bill id.
    if (const auto show = ShowProcedureOf(ShowEditShipmentBillProc)) show(kind, id);
  } else if (const auto show = ShowProcedureOf(ShowEditStockBillProc)) {
    show(kind, id);
  }
}

void TBillListWindow::DeleteBill() {
  const int id = CurrentBill();
  if (id <= 0) return;
  if (!Confirm(Text("您确信要删除此出库单吗", "您确信要删除此入库单吗"))) return;
  // Passing 0 makes RefreshList return to whatever bill is current after the requery.
  DeleteListedBill(side_, id);
  RefreshList(0);
}

void TBillListWindow::PostBill() {
  const int id = CurrentBill();
  if (id <= 0) return;
  if (!Confirm(Text("您确信出库吗?数据出库后将不能再修改", "您确信入库吗?数据入库后将不能再修改"))) return;
  // Stays false unless RunGuarded reports that the posting ran without error.
  bool posted = false;
  {
    // The wait cursor ends with this block, before the list reloads and any message appears.
    WaitCursor wait;
    // The service checks the bill's state again; why a posting failed is shown before the list
    // reloads.
    posted = RunGuarded([&] {
      if (IsOut())
        DM_Main->Bills()->PostStockOut(id);
      else
        DM_Main->Bills()->PostStockIn(id);
    });
  }
  // The list reloads on the bill whether or not the posting went through, so its IsSent state
  // shows again.
  RefreshList(id);
  // Only stock-out shows a message after a successful posting.
  if (posted && IsOut()) ShowInfo(QString::fromUtf8(ShipmentPostedMessage));
}

void TBillListWindow::CancelPosting() {
  const int id = CurrentBill();
  if (id <= 0) return;
  if (!Confirm(Text("您确信取消出库吗?取消出库后将会改变商品库存", "您确信取消入库吗?数据取消入库后将会影响库存数量"))) return;
  bool cancelled = false;
  {
    WaitCursor wait;
    // The service checks the user and the bill again; its refusal is shown before the list reloads.
    cancelled = RunGuarded([&] {
      if (IsOut())
        DM_Main->Bills()->CancelStockOut(id);
      else
        DM_Main->Bills()->CancelStockIn(id);
    });
  }
  RefreshList(id);
  if (cancelled && IsOut()) ShowInfo(QString::fromUtf8(ShipmentCancelledMessage));
}

void TBillListWindow::PrintBill(int kind, int reportId) {
  const int id = CurrentBill();
  if (id <= 0) return;
  if (IsOut()) {
    // Stock-out printing passes the kind, which lets the delivery note print under
    // shkDeliveryNote; stock-in printing takes only the bill and the report.
    if (const auto print = ShowProcedureOf(PrintShipmentBillProc)) print(id, kind, reportId);
  } else if (const auto print = ShowProcedureOf(PrintStockBillProc)) {
    print(id, reportId);
  }
  // Requeries so that the bill's print count shows the new value.
  RefreshList(0);  // the print count
}

void TBillListWindow::ExportBills() {
  if (!list_->HasRecords()) return;
  // The lines are read once, as the workbook is written, not held all at once.
  ExcelExportStatement records;
  {
    WaitCursor wait;
    // The records come from the last listed statement, read while the cursor waits.
    records = BillExportRecords(side_, lastStatement_);
  }
  ExportToExcel(BillExportFields(side_), BillExportCaptions(side_), records, Text("出库清单", "入库清单"));
}

void TBillListWindow::ImportBills() {
  const QString file =
      ChooseWorkbookFile(QStringLiteral("导入"), {QStringLiteral("Excel文件(*.xls)"), QStringLiteral("(*.xlsx)")});
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  if (IsOut()) {
    if (const auto import = ShowProcedureOf(ImportShipmentBillsProc)) import(file);
  } else if (const auto import = ShowProcedureOf(ImportStockBillsProc)) {
    import(file);
  }
}

void TBillListWindow::DesignReport(int twoTypeId) {
  // Report group 2 for stock-out and 1 for stock-in, with the report kind within the group.
  if (const auto design = ShowProcedureOf(ShowReportDesignProc)) design(IsOut() ? 2 : 1, twoTypeId);
}

// Built from the program's own folder, so the guide must sit beside the executable.
QString TBillListWindow::DesignHelpFileName() {
  // The report designer's guide, read only beside the program as the user's guide is.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/ReportCustom.html");
}

void TBillListWindow::OpenDesignHelp() { OpenHelpPage(this, DesignHelpFileName()); }

void TBillListWindow::BillSettings() {
  // Each side opens its own settings window.
  if (IsOut())
    ShowShipmentBillSet();
  else
    ShowStockBillSet();
}

// ---- The twins ----

TFm_ShipmentManage::TFm_ShipmentManage(QWidget* parent) : TBillListWindow(TBillSide::StockOut, parent) {}

// Both twins only fix the side; everything else is shared by TBillListWindow.
TFm_Depositing::TFm_Depositing(QWidget* parent) : TBillListWindow(TBillSide::StockIn, parent) {}
