/*
 * Shared windows for stock counts and transfers. DocumentWindows holds each kind's texts,
 * statements and columns, and WindowsOf finds them by type. TStockDocumentList shows documents
 * above and the current document's lines below. It runs add, edit and print through registered
 * show procedures, and delete, post and take-back through the data module's TStockDocuments.
 * TStockDocumentBill holds a document object and mirrors its lines into an in-memory grid model
 * keyed by LineId, sending in-place edits back to the document. TLotPicker lists lots and hands
 * the ticked rows to the bill. Subclasses must call MakeHeader before Arrange and AddCommands
 * before Finish.
 */
#include "gui/stock/StockDocumentBill.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/bills/BillNumbers.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/SetupGrid.h"
#include "gui/stock/StockProcedures.h"

GridRowColors PostedRowColors(const GridDataModel& model, int row, const char* stateField) {
  // A row whose state field is 1 gets the dark green colour paired with a default QColor; any
  // other value gets default colours.
  return IsOne(model.Value(row, QString::fromLatin1(stateField))) ? GridRowColors{QColor(0, 102, 0), QColor()}
                                                                   : GridRowColors{};
}

// Creates a named edit box limited to maxLength characters.
TKtEdit* TextBox(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetMaxLength(maxLength);
  return edit;
}

namespace {

// What differs between the count's windows and the transfer's, stated once; the rest is read from
// the document's kind (core/stock/StockDocuments.h).
struct DocumentWindows {
  // The key WindowsOf matches against.
  TStockDocumentType type;
  // The list: its window (and layout files), its statements and the columns of its lines grid.
  const char* listName;
  const char* listTitle;
  const char* linesCaption;
  const char* status;
  // listSql gives the document list's query; linesStatement builds the lines query for one
  // document id.
  QString (*listSql)();
  SqlStatement (*linesStatement)(qint64 id);
  ReportColumns listLines;
  // The questions before a command of the list, and what a take-back tells.
  const char* deleteQuestion;
  const char* postQuestion;
  // Empty for a count, whose list offers no take-back command.
  const char* takeBackQuestion;
  const char* takenBack;
  ShowProcedureName<void()> add;
  ShowProcedureName<void(int)> edit;
  ShowProcedureName<void(int)> print;
  // The editor: its window, the next number, the captions of the date and the number.
  const char* billName;
  const char* title;
  QString (*newCode)();
  const char* dateLabel;
  const char* codeLabel;
  // The lines grid; the typed quantity is edited in place, the remark too where it says so (a
  // transfer's goes through its line dialog).
  ReportColumns editorLines;
  bool remarkInPlace;
  // The posting button, and what the editor tells after posting (nothing when empty).
  const char* postButton;
  const char* postCaption;
  const char* posted;
  // A posted document may still be saved (unchanged, nothing is stored).
  bool saveWhenPosted;
  // The header's room whose lots are picked, and the refusal without one.
  const char* pickRoom;
  const char* noPickRoom;
};

// Both tables are function-local statics, built once on the first call. A type without an entry
// throws logic_error.
const DocumentWindows& WindowsOf(TStockDocumentType type) {
  static const DocumentWindows count{
      .type = TStockDocumentType::Count,
      .listName = "Fm_StockCheck",
      .listTitle = "库存盘点",
      .linesCaption = "盘点明细",
      .status = "入库记录可先保存暂不执行出库操作,记录入库后将不能再做任何修改",
      .listSql = StockCheckListSql,
      .linesStatement = StockCheckLinesStatement,
      .listLines = {Col("RecID", "序号", 40).Number(), GoodsColumns({140, 80, 70, 0, 40}), Col("ProduceDate", "生产日期", 80),
                    Col("Amount", "数量", 70).Number().Sum(), Col("CheckAmount", "盘点数量", 70).Number().Sum(),
                    Col("Price", "单价", 70).Number(), Col("Balance", "盘点盈亏", 80).Number().Sum(),
                    Col("StorageName", "所在仓库", 80), Col("Remark", "备注", 120)},
      .deleteQuestion = "您确信要删除此盘点单吗?",
      .postQuestion = "您确信要更新库存吗?数据更新后将不能再修改",
      .takeBackQuestion = "",
      .takenBack = "",
      .add = AddStockCheckBillProcedure,
      .edit = EditStockCheckBillProcedure,
      .print = PrintStockCheckProcedure,
      .billName = "Fm_StockCheckBill",
      .title = "库存盘点单",
      .newCode = NewStockCheckCode,
      .dateLabel = "盘点日期",
      .codeLabel = "盘点单号",
      .editorLines = {Col("RecId", "序号", 40).Number(), GoodsColumns(GoodsLineWidths(140)).Hide("Model"),
                      Col("ProduceDate", "生产日期", 80), Col("PeriodOfValidity", "有效期止", 80),
                      Col("StorageName", "所在仓库", 70), Col("Amount", "数量", 70).Number().Sum(),
                      Col("CheckAmount", "盘点数量", 70).Number().Sum(), Col("Price", "进价", 70).Number(),
                      Col("Balance", "盘点盈亏", 80).Number().Sum(), Col("Remark", "备注", 120)},
      .remarkInPlace = true,
      .postButton = "Btn_Update",
      .postCaption = "更新到库存(&U)",
      .posted = "更新成功!",
      .saveWhenPosted = true,
      .pickRoom = "StorageID",
      .noPickRoom = "请先选择盘点仓库!"};
  static const DocumentWindows transfer{
      .type = TStockDocumentType::Transfer,
      .listName = "Fm_GoodsMove",
      .listTitle = "库存调拨",
      .linesCaption = "调拨明细",
      .status = "调拨记录可先保存暂不执行调拨操作,记录调拨后将不能再做任何修改",
      .listSql = GoodsMoveListSql,
      .linesStatement = GoodsMoveLinesStatement,
      .listLines = {Col("RecID", "序号", 40).Number(), GoodsColumns(GoodsLineWidths(140)),
                    Col("Amount", "数量", 70).Number().Sum(), Col("MoveAmount", "调拨数量", 70).Number().Sum(),
                    Col("Price", "单价", 70).Number(), Col("TotalPrice", "总价", 80).Number().Sum(),
                    Col("Remark", "备注", 120)},
      .deleteQuestion = "您确信要删除此入库单吗",
      .postQuestion = "您确信要执行吗?数据执行后将不能再修改",
      .takeBackQuestion = "您确信取消执行吗?",
      .takenBack = "取消执行操作完成!",
      .add = AddGoodsMoveBillProcedure,
      .edit = EditGoodsMoveBillProcedure,
      .print = PrintGoodsMoveProcedure,
      .billName = "Fm_GoodsMoveBill",
      .title = "仓库调拨",
      .newCode = NewGoodsMoveCode,
      .dateLabel = "调拨日期",
      .codeLabel = "调拨单号",
      .editorLines = {Col("RecId", "序号", 40).Number(), GoodsColumns(GoodsLineWidths(140)).Hide("Model"),
                      Col("ProduceDate", "生产日期", 80), Col("PeriodOfValidity", "有效期止", 80),
                      Col("StorageName", "所在仓库", 70).Hidden(), Col("Amount", "数量", 70).Number().Sum(),
                      Col("MoveAmount", "调拨数量", 70).Number().Sum(), Col("Price", "单价", 70).Number(),
                      Col("Remark", "备注", 120)},
      .remarkInPlace = false,
      .postButton = "Btn_Exec",
      .postCaption = "执行(&S)",
      .posted = "",
      .saveWhenPosted = false,
      .pickRoom = "SourceStorageID",
      .noPickRoom = "请先选择源仓库"};
  for (const DocumentWindows* windows : {&count, &transfer})
    if (windows->type == type) return *windows;
  throw std::logic_error("a stock document without windows");
}

// Object and field names go through Latin-1, while captions, which are Chinese text, must go
// through UTF-8.
QString Latin(const char* text) { return QString::fromLatin1(text); }
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The fields of an editor's grid rows: the stored line columns, the goods' texts, the room's name,
// a count line's gain or loss, a transfer line's origin, and the line's own number in the document.
QStringList LineFields(const TStockDocumentKind& kind) {
  // This order defines the model's columns, and RowOf fills every row in the same order. LineId
  // always comes last. For example, a kind with a balance column and no line origin gets 16 + 3 =
  // 19 fields.
  QStringList fields{kind.lineKey,  kind.header.keyColumn, "DetailID",         "GoodsID",   "GoodsName",
                     "GoodCode",    "Spec",                "Model",            "GoodsUnitName", "ProduceDate",
                     "PeriodOfValidity", "StorageID",      "StorageName",      "Amount",    kind.quantityColumn,
                     "Price"};
  if (!kind.balanceColumn.isEmpty()) fields << QStringLiteral("Balance");
  fields << QStringLiteral("Remark");
  if (kind.lineOrigin) fields << QStringLiteral("StockBillID") << QStringLiteral("StockDate") << QStringLiteral("StockPrice");
  return fields << QStringLiteral("LineId");
}

}  // namespace

// ---- The list ----

TStockDocumentList::TStockDocumentList(TStockDocumentType type, QWidget* parent) : QWidget(parent), type_(type) {
  // Both the object name and the title come from the kind's table; the list is keyed by the
  // document header's key column.
  setObjectName(Latin(WindowsOf(type).listName));
  setWindowTitle(Utf8(WindowsOf(type).listTitle));
  list_ = new ListWindow(this, StockDocumentKindOf(type).header.keyColumn);
}

// Each command runs Run with its action. Add, Edit and Print are also tied to their procedure
// names through NeedsProcedure.
void TStockDocumentList::AddCommands(const QList<Command>& commands) {
  const DocumentWindows& windows = WindowsOf(type_);
  for (const Command& command : commands) {
    const QString name = Latin(command.name);
    list_->AddCommand(name, Utf8(command.caption), [this, action = command.action] { Run(action); });
    if (command.action == Action::Add) list_->NeedsProcedure(name, windows.add.name);
    if (command.action == Action::Edit) list_->NeedsProcedure(name, windows.edit.name);
    if (command.action == Action::Print) list_->NeedsProcedure(name, windows.print.name);
  }
}

void TStockDocumentList::Finish(QToolBar* bar) {
  const DocumentWindows& windows = WindowsOf(type_);
  const TStockDocumentKind& kind = StockDocumentKindOf(type_);
  DataGrid* grid = list_->Grid();
  grid->SetFooterVisible(true);
  // The state column name is captured as a QByteArray by value, so the pointer passed on stays
  // valid on every call.
  grid->SetRowColors([state = kind.stateColumn.toLatin1()](const GridDataModel& model, int row) {
    return PostedRowColors(model, row, state.constData());
  });
  list_->UseLayoutFile(Latin(windows.listName));
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { Run(Action::Edit); }); });
  connect(list_, &ListWindow::CurrentChanged, this, [this] { RunGuarded([this] { UpdateCommands(); }); });

  // The lines list uses the kind's line key and the same layout file as the list, in its Detail
  // slot.
  lines_ = new ListWindow(this, kind.lineKey, QStringLiteral("dxDBGrid2"));
  DataGrid* lineGrid = lines_->Grid();
  AddReportColumns(lineGrid, windows.listLines);
  lineGrid->SetFooterVisible(true);
  lines_->UseLayoutFile(Latin(windows.listName), GridLayoutSlot::Detail);
  // The lines statement receives the current document id.
  lines_->SetLines([statement = windows.linesStatement](int id) { return statement(id); });
  lines_->FollowCurrentOf(list_);

  auto* linesBox = new QWidget(this);
  auto* linesLayout = new QVBoxLayout(linesBox);
  linesLayout->setContentsMargins(0, 0, 0, 0);
  linesLayout->addWidget(new QLabel(Utf8(windows.linesCaption), linesBox));
  linesLayout->addWidget(lineGrid, 1);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(grid);
  split->addWidget(linesBox);
  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->showMessage(Utf8(windows.status));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);
  layout->addWidget(statusBar);

  // The list is requeried after changes to bills or to stock; a reload goes through RefreshList.
  list_->RequeryOnChanges(ChangeKind::Bills);
  list_->RequeryOnChanges(ChangeKind::Stock);
  list_->SetReload([this] { RefreshList(); });
  // The command state is set again once the list is first shown, when a current row exists.
  connect(list_, &ListWindow::FirstShown, this, [this] { UpdateCommands(); });
  // The first query runs only after the grid, the lines and the layout exist.
  RefreshList();
}

void TStockDocumentList::RefreshList() { list_->SetQuery(WindowsOf(type_).listSql()); }

// The lines are reloaded for the new current document before the commands are enabled for it.
void TStockDocumentList::CurrentChanged() {
  lines_->ShowLinesOf(list_->CurrentKey());
  UpdateCommands();
}

// Exit closes the owner. Add needs no current row and only requeries. Every other action needs an
// id > 0. Print changes nothing, so it returns without a requery. Edit, delete, post and take-back
// end by requerying and calling CurrentChanged, so the lines and commands follow the changed or
// removed row.
void TStockDocumentList::Run(Action action) {
  const DocumentWindows& windows = WindowsOf(type_);
  if (action == Action::Exit) return list_->CloseOwner();
  if (action == Action::Add) {
    if (const auto add = ShowProcedureOf(windows.add)) add();
    return list_->FlushRequery();
  }
  const int id = list_->CurrentKey();
  if (id <= 0) return;
  if (action == Action::Print) {
    if (const auto print = ShowProcedureOf(windows.print)) print(id);
    return;
  }
  if (action == Action::Edit) {
    if (const auto edit = ShowProcedureOf(windows.edit)) edit(id);
  } else {
    const char* question = action == Action::Delete ? windows.deleteQuestion
                           : action == Action::Post ? windows.postQuestion
                                                    : windows.takeBackQuestion;
    // For example, on a transfer list TakeBack asks "您确信取消执行吗?" first, and stops if the user
    // declines.
    if (!Confirm(Utf8(question))) return;
    TStockDocuments* documents = DM_Main->StockDocuments();
    // RunGuarded reports true only when the call finished. The take-back message appears only on
    // success, but the list is refreshed either way.
    const bool done = RunGuarded([&] {
      if (action == Action::Delete) documents->Delete(type_, id);
      if (action == Action::Post) documents->Post(type_, id);
      if (action == Action::TakeBack) documents->TakeBack(type_, id);
    });
    if (done && action == Action::TakeBack) ShowInfo(Utf8(windows.takenBack));
  }
  list_->FlushRequery();
  CurrentChanged();
}

// ---- The editor ----

TStockDocumentBill::TStockDocumentBill(TStockDocumentType type, int id, QWidget* parent)
    : QDialog(parent), document_(type, DM_Main->StockDocuments()) {
  // id > 0 opens the stored document; 0 starts a new one under the next number from newCode.
  const DocumentWindows& windows = WindowsOf(type);
  setObjectName(Latin(windows.billName));
  setWindowTitle(Utf8(windows.title));
  resize(980, 620);
  if (id > 0)
    document_.Open(id);
  else
    document_.StartNew(windows.newCode());
  // The model's columns are exactly fields_; RowOf and the column indexes used below depend on
  // this.
  fields_ = LineFields(document_.Kind());
  lines_ = new MemoryGridModel(fields_, this);
  // The editor's row numbers live in "RecId", which is not the list's "RecID".
  lines_->SetRowNumberField(QStringLiteral("RecId"));
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  // Any cell change is routed to LinesDataChanged; writingLines_ makes the bill's own writes pass
  // through without effect.
  connect(lines_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            RunGuarded([&] { LinesDataChanged(topLeft, bottomRight); });
          });
  // The header panel exists before the subclass constructor runs, so the subclass can build its
  // boxes on it before calling MakeHeader.
  headerPanel_ = new QWidget(this);
  headerPanel_->setObjectName(QStringLiteral("Panel1"));
}

TStockDocumentBill::~TStockDocumentBill() = default;

void TStockDocumentBill::PlaceInHeader(int row, int column, const QString& label, QWidget* box) {
  // Each logical column takes two grid columns, the label at 2c and the box at 2c+1; column 2, for
  // example, uses grid columns 4 and 5. form_ exists only after MakeHeader.
  form_->addWidget(new QLabel(label, box->parentWidget()), row, column * 2);
  form_->addWidget(box, row, column * 2 + 1);
  form_->setColumnStretch(column * 2 + 1, 1);
}

void TStockDocumentBill::MakeHeader(const QString& caption, const HeaderBox& first, const HeaderBox& second) {
  const DocumentWindows& windows = WindowsOf(document_.Type());
  const TStockDocumentKind& kind = document_.Kind();
  form_ = new QGridLayout(headerPanel_);
  auto* title = new QLabel(caption, headerPanel_);
  QFont big = title->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  // The title spans all six grid columns, that is the three logical columns.
  form_->addWidget(title, 0, 0, 1, 6);

  auto* date = new TMyDBDateTimeEdit(headerPanel_);
  date->setObjectName(QStringLiteral("Edt_") + kind.dateColumn);
  TKtEdit* code = TextBox(headerPanel_, "", 50);
  code->setObjectName(QStringLiteral("Edt_") + kind.codeColumn);
  // The number is never typed: it comes from newCode or from the stored document.
  code->setReadOnly(true);
  TKtEdit* paper = TextBox(headerPanel_, "Edt_PaperCode", 50);
  TKtEdit* manager = TextBox(headerPanel_, "Edt_Manager", 50);
  TKtEdit* remark = TextBox(headerPanel_, "Edt_Remark", 250);
  // The creator is shown by name and is not bound, so it is never written back to the header.
  auto* user = new QLabel(UserNameOf(document_.Header().Value(QStringLiteral("UserID"))), headerPanel_);
  user->setObjectName(QStringLiteral("Lbl_UserName"));
  const QList<HeaderBox> boxes{first,
                               second,
                               {windows.dateLabel, date, kind.dateColumn, FieldKind::Date},
                               {windows.codeLabel, code, kind.codeColumn, FieldKind::Text},
                               {"原始单号", paper, "PaperCode", FieldKind::Text},
                               {"经办人", manager, "Manager", FieldKind::Text},
                               {"备注", remark, "Remark", FieldKind::Text}};
  // Box i goes to row 1 + i/3, column i%3. The seven boxes fill rows 1 and 2 and row 3 column 0;
  // for example, the remark (i = 6) lands at row 3, column 0.
  for (int i = 0; i < boxes.size(); ++i) PlaceInHeader(1 + i / 3, i % 3, Utf8(boxes[i].label), boxes[i].box);
  PlaceInHeader(3, 1, QStringLiteral("制单人"), user);
  // Every header box is bound to its column, so TakeInput reads all of them into the document
  // header.
  for (const HeaderBox& box : boxes) binder_.Bind(box.column, box.kind, box.box, Utf8(box.label));
}

QPushButton* TStockDocumentBill::MakeButton(const Command& command) {
  auto* button = new QPushButton(Utf8(command.caption), this);
  button->setObjectName(Latin(command.name));
  button->setAutoDefault(false);
  // A command without run becomes a close button that rejects the dialog; the others run their
  // action under RunGuarded.
  if (command.run)
    connect(button, &QPushButton::clicked, this, [run = command.run] { RunGuarded(run); });
  else
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
  return button;
}

void TStockDocumentBill::Arrange(const QList<Command>& ownLineCommands) {
  const DocumentWindows& windows = WindowsOf(document_.Type());
  const QString quantity = document_.Kind().quantityColumn;
  AddReportColumns(grid_, windows.editorLines);
  // Only the quantity column is edited in place; the remark is editable only where the kind's
  // table says so, limited to 250 characters.
  grid_->Column(quantity)->SetEditable(true);
  grid_->Column(QStringLiteral("Remark"))->SetMaxLength(250).SetEditable(windows.remarkInPlace);
  grid_->SetModel(lines_);
  grid_->SetFooterVisible(true);
  grid_->UseLayoutFile(GridLayoutFileName(Latin(windows.billName)));
  // The grid starts with the document's lines in document order.
  for (int line = 0; line < document_.LineCount(); ++line) lines_->AppendRecord(RowOf(line));

  // Beside the grid: 选择, 删除 and the window's own; below: the posting, 保存, 打印, 关闭.
  QList<QPushButton*> side{MakeButton({"Btn_Select", "选择(&S)", [this] { PickLots(); }}),
                           MakeButton({"Btn_Delete", "删除(&D)", [this] { DeleteLine(); }})};
  for (const Command& command : ownLineCommands) side.append(MakeButton(command));
  QPushButton* post = MakeButton({windows.postButton, windows.postCaption, [this] { PostBill(); }});
  QPushButton* save = MakeButton({"Btn_Save", "保存(&O)", [this] { SaveBill(true); }});
  saveButton_ = save;
  // Both buttons are kept so that SaveBill and PostBill can move the focus onto them.
  postButton_ = post;
  QPushButton* print = MakeButton({"Btn_Print", "打印(&S)", [this] { PrintBill(); }});
  QPushButton* close = MakeButton({"Btn_Close", "关闭(&C)", nullptr});
  alwaysEnabled_ = {print, close};
  // Print and close stay enabled on a posted document; save stays enabled too where saveWhenPosted
  // is set, as on a count.
  if (windows.saveWhenPosted) alwaysEnabled_.prepend(save);

  auto* sideLayout = new QVBoxLayout;
  for (QPushButton* button : side) sideLayout->addWidget(button);
  sideLayout->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(grid_, 1);
  middle->addLayout(sideLayout);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  for (QPushButton* button : {post, save, print, close}) bottom->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(headerPanel_);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);

  ShowHeader();
  LinesChanged();
  // A posted document opens read-only.
  if (document_.IsPosted()) SetEditable(false);
}

void TStockDocumentBill::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // SetupGrid runs on the first show only; later shows skip it.
  SetupGrid(grid_);
}

QVariantList TStockDocumentBill::RowOf(int line) const {
  QVariantList row;
  for (const QString& field : fields_)
    row.append(field == QLatin1String("LineId") ? QVariant(document_.Lines()[line].id) : document_.LineValue(line, field));
  return row;
}

int TStockDocumentBill::LineOfRow(int modelRow) const {
  // The grid may be sorted, so a model row is mapped to its document line through LineId and never
  // by position.
  return document_.RowOfId(lines_->Value(modelRow, QStringLiteral("LineId")).toLongLong());
}

void TStockDocumentBill::ShowLineValues(int onlyLine) {
  const int idColumn = lines_->FieldIndex(QStringLiteral("LineId"));
  // A negative onlyLine writes every line. Only cells whose value differs are written.
  QHash<qint64, int> rows;  // line id -> grid row, found again when a value moved a row of a sorted grid
  const auto findRows = [&] {
    rows.clear();
    for (int modelRow = 0; modelRow < lines_->rowCount(); ++modelRow)
      rows.insert(lines_->Value(modelRow, idColumn).toLongLong(), modelRow);
  };
  findRows();
  // Writes made here must not come back as edits through LinesDataChanged.
  writingLines_ = true;
  for (int line = 0; line < document_.LineCount(); ++line) {
    if (onlyLine >= 0 && line != onlyLine) continue;
    const qint64 id = document_.Lines()[line].id;
    const QVariantList values = RowOf(line);
    for (int column = 0; column < values.size(); ++column) {
      int modelRow = rows.value(id, -1);
      if (modelRow < 0 || lines_->Value(modelRow, column) == values[column]) continue;
      lines_->SetValue(modelRow, column, values[column]);
      // A write can move the row in a sorted grid. For example, with the grid sorted by amount,
      // changing one line's amount may move it from row 2 to row 0. The map is then rebuilt before
      // the next column is written.
      if (lines_->Value(modelRow, idColumn).toLongLong() != id) findRows();
    }
  }
  writingLines_ = false;
  LinesChanged();
}

bool TStockDocumentBill::TakeInput() {
  // A header value the binder refuses stops the save or the posting.
  if (!binder_.Read(document_.Header())) return false;
  if (IsAddMode()) {
    QVector<qint64> ids;
    for (int modelRow = 0; modelRow < lines_->rowCount(); ++modelRow)
      ids.append(lines_->Value(modelRow, QStringLiteral("LineId")).toLongLong());
    // A new document takes its line order from the grid as it is now shown.
    document_.OrderLines(ids);
  }
  return true;
}

bool TStockDocumentBill::SaveBill(bool showMessage) {
  // The focus moves on, so that a number still being typed in a cell is taken over: the button's
  // shortcut leaves the focus in the cell.
  saveButton_->setFocus();
  if (!TakeInput()) return false;
  document_.Save();
  // After saving, the lines and header are shown again with whatever the document now holds after
  // the save.
  ShowLineValues();
  ShowHeader();
  // The message appears only when asked for, and only after a successful save.
  if (showMessage) ShowInfo(QStringLiteral("保存成功"));
  return true;
}

void TStockDocumentBill::PostBill() {
  postButton_->setFocus();  // as in SaveBill
  // A posted, read-only bill ignores the command, as does one whose header input is refused.
  if (!editable_ || !TakeInput()) return;
  try {
    document_.Post();
  } catch (...) {
    // The save before the posting may have been stored.
    ShowLineValues();
    ShowHeader();
    // The exception is passed on so the guard around the button reports the failure.
    throw;
  }
  ShowLineValues();
  ShowHeader();
  SetEditable(false);
  // An empty posted text, as on a transfer, shows no message.
  if (const char* posted = WindowsOf(document_.Type()).posted; *posted) ShowInfo(Utf8(posted));
}

void TStockDocumentBill::DeleteLine() {
  const int row = grid_->CurrentRecord();
  if (!editable_ || lines_->rowCount() == 0 || row < 0) return;
  if (!Confirm(QStringLiteral("您确认删除吗?"))) return;
  // The document line is removed first, through its LineId, then the grid row; LinesChanged
  // updates the totals.
  document_.DeleteLine(LineOfRow(row));
  lines_->RemoveRecord(row);
  LinesChanged();
}

void TStockDocumentBill::AddLines(const GridDataModel& lots, const QList<int>& rows) {
  const int first = document_.LineCount();
  document_.AppendLots(lots, rows);
  writingLines_ = true;
  // Only the lines appended past the old count are added to the grid, with writingLines_ set so
  // they are not taken as edits.
  for (int line = first; line < document_.LineCount(); ++line) lines_->AppendRecord(RowOf(line));
  writingLines_ = false;
  LinesChanged();
}

void TStockDocumentBill::ChangeLine(int modelRow, const QVariant& quantity, const QVariant& remark) {
  const int line = LineOfRow(modelRow);
  try {
    document_.UpdateLine(line, quantity, remark);
  } catch (...) {
    // On failure the line's stored values are written back over the typed ones before the error is
    // passed on.
    ShowLineValues(line);
    throw;
  }
  // On success the grid shows the document's current values for the line, including any it
  // derived.
  ShowLineValues(line);
}

void TStockDocumentBill::LinesDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  // Writes made by the bill itself and changes without a valid index are ignored.
  if (writingLines_ || !topLeft.isValid()) return;
  const int quantity = lines_->FieldIndex(document_.Kind().quantityColumn);
  const int remark = lines_->FieldIndex(QStringLiteral("Remark"));
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    const bool edited = (quantity >= topLeft.column() && quantity <= bottomRight.column()) ||
                        (remark >= topLeft.column() && remark <= bottomRight.column());
    // Only changes touching the quantity or the remark column count, and both values are sent
    // together. For example, editing the remark of row 3 calls ChangeLine with row 3's quantity
    // cell and its new remark.
    if (edited) ChangeLine(row, lines_->Value(row, quantity), lines_->Value(row, remark));
  }
}

void TStockDocumentBill::PickLots() {
  if (!editable_) return;
  const DocumentWindows& windows = WindowsOf(document_.Type());
  // The room is the header's text for the kind's room column, StorageID on a count and
  // SourceStorageID on a transfer.
  const QString room = binder_.Text(Latin(windows.pickRoom));
  if (room.isEmpty()) {
    ShowInfo(Utf8(windows.noPickRoom));
    return;
  }
  ShowLotPicker(room.toInt());
  // Totals are refreshed after the picker closes, whether or not lots were added.
  LinesChanged();
}

void TStockDocumentBill::PrintBill() {
  // In add mode there is nothing to print, and the command does nothing.
  if (IsAddMode()) return;
  if (const auto print = ShowProcedureOf(WindowsOf(document_.Type()).print)) print(document_.Id());
}

void TStockDocumentBill::SetEditable(bool editable) {
  editable_ = editable;
  for (QWidget* child : headerPanel_->findChildren<QWidget*>()) child->setEnabled(editable);
  // Every button of the dialog is disabled, subclass buttons included; the ones in alwaysEnabled_
  // are enabled again right after.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(editable);
  for (QWidget* widget : alwaysEnabled_) widget->setEnabled(true);
  // The grid's in-place editing follows the same flag.
  for (const QString& field : {document_.Kind().quantityColumn, QStringLiteral("Remark")})
    if (GridColumn* column = grid_->Column(field)) column->SetEditable(editable);
}

// ---- The lot pickers ----

TLotPicker::TLotPicker(TStockDocumentBill& bill, const char* name, const char* title, QWidget* parent)
    : QDialog(parent), bill_(bill) {
  setObjectName(Latin(name));
  setWindowTitle(Utf8(title));
  resize(960, 560);
  // The grid is built later, in Arrange, so that a subclass can create its filters first.
  lots_ = new MemoryGridModel(LotPickerFields(), this);
}

QPushButton* TLotPicker::MakeQueryButton() {
  auto* query = new QPushButton(QStringLiteral("查询(&F)"), this);
  query->setObjectName(QStringLiteral("Btn_Query"));
  query->setAutoDefault(false);
  // Query is called under RunGuarded, so a failing query is reported and the picker stays open.
  connect(query, &QPushButton::clicked, this, [this] { RunGuarded([this] { Query(); }); });
  return query;
}

void TLotPicker::Arrange(QHBoxLayout* filters) {
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  // The tick column is the only editable one; PickedLotRows reads the ticks when the user
  // confirms.
  grid_->AddColumn(QStringLiteral("IsSel"), QStringLiteral("选择"), 40, GridColumnKind::Check).SetEditable(true);
  grid_->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  AddReportColumns(grid_, {GoodsColumns(GoodsLineWidths(130))});
  grid_->AddColumn(QStringLiteral("StockTypeName"), QStringLiteral("入库方式"), 70);
  grid_->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在仓库"), 70);
  grid_->AddColumn(QStringLiteral("Amount"), QStringLiteral("入库数量"), 70, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("RetainAmount"), QStringLiteral("剩余数量"), 70, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("Price"), QStringLiteral("进价"), 70, GridColumnKind::Number);
  grid_->AddColumn(QStringLiteral("ProduceDate"), QStringLiteral("生产日期"), 80);
  grid_->AddColumn(QStringLiteral("PeriodOfValidity"), QStringLiteral("有效期止"), 80);
  grid_->AddColumn(QStringLiteral("AddDate"), QStringLiteral("入库日期"), 80);
  lots_->SetRowNumberField(QStringLiteral("RecId"));
  grid_->SetModel(lots_);
  SetupGrid(grid_);

  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { HandOver(); }); });
  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
  close->setObjectName(QStringLiteral("BitBtn2"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  // The first query runs as the picker opens. Arrange is called at the end of the subclass
  // constructor, so this virtual call reaches the subclass's Query, whose filter widgets already
  // exist by then.
  Query();
}

// Stops at the first word that is too long, with a warning, and returns false.
bool TLotPicker::WordsFit(const QStringList& words) {
  for (const QString& text : words) {
    const QString tooMuch = SearchLimitMessage(text);
    if (!tooMuch.isEmpty()) {
      ShowWarning(tooMuch);
      return false;
    }
  }
  return true;
}

void TLotPicker::HandOver() {
  // If AddLines throws, accept is skipped and the picker stays open with its ticks.
  bill_.AddLines(*lots_, PickedLotRows(*lots_));
  accept();
}
