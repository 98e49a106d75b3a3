/*
 * A base dialog for editing one stock-in or stock-out bill. It holds the bill model (bill_), a
 * line grid over an in-memory model, and a popup panel for choosing the counterpart from a partner
 * list or a department list. Derived editors need to call CounterpartRow and FinishLineGrid before
 * Start, and AddLineCommands and AddBillCommands before Arrange, because later steps use the
 * widgets and layouts these calls create. Grid edits collect per line under pendingKey_ and reach
 * the bill only when another line is edited or selected, or on save and post. filling_ mutes the
 * line handlers while the editor writes the grid itself.
 */
#include "gui/bills/BillEditorBase.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/bills/BarCodeEntry.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/bills/BillLists.h"
#include "gui/bills/SelGoodsByBarCode.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DropButton.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/MasterDataProcedures.h"
#include "gui/shell/Main.h"

// Without setAutoDefault(false), Enter in an edit box of the dialog could press one of these
// buttons.
QPushButton* BillButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// bill_ is built from the side and from DM_Main->Bills(), so DM_Main must exist. Only the title,
// the line grid, the counterpart panel and the save, print and close buttons are made here;
// everything else comes from the builder calls of the derived editor.
TBillEditorBase::TBillEditorBase(const TBillSideInfo& side, const QString& windowName, const QString& caption,
                                 QWidget* parent)
    : QDialog(parent), bill_(side, DM_Main->Bills()), windowName_(windowName) {
  setObjectName(windowName);
  setWindowTitle(caption);
  resize(1000, 680);
  lblTitle_ = new QLabel(this);
  lblTitle_->setObjectName(QStringLiteral("LblTitle"));
  lblTitle_->setAlignment(Qt::AlignCenter);
  QFont titleFont = lblTitle_->font();
  titleFont.setPointSize(titleFont.pointSize() + 6);
  titleFont.setBold(true);
  lblTitle_->setFont(titleFont);

  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dxDBGrid1"));
  BuildCounterpartPanel();

  btnSave_ = BillButton(this, "SB_Save", QStringLiteral("保存(&S)"));
  connect(btnSave_, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveBill(true); }); });
  btnPrint_ = BillButton(this, "SB_Print", QStringLiteral("打印(&P)"));
  connect(btnPrint_, &QPushButton::clicked, this, [this] { RunGuarded([this] { Print(); }); });
  btnClose_ = BillButton(this, "SB_Close", QStringLiteral("关闭(&C)"));
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
  // UpdateButtons looks the selection procedures up in the registry, so a registry change
  // re-evaluates whether the pick button is enabled.
  connect(&ShowRegistry::Instance(), &ShowRegistry::Changed, this, [this] { UpdateButtons(); });
}

TBillEditorBase::~TBillEditorBase() = default;

// This stores the derived editor's name edit as edtCustomer_ and puts the drop button and the pick
// button beside it. The caller places the returned row.
QHBoxLayout* TBillEditorBase::CounterpartRow(QWidget* box, TKtEdit* nameEdit) {
  edtCustomer_ = nameEdit;
  lblCustomer_ = new QLabel(box);
  lblCustomer_->setObjectName(QStringLiteral("Lbl_Customer"));
  btnCustomerDrop_ = new QToolButton(box);
  btnCustomerDrop_->setObjectName(QStringLiteral("Btn_CustomerDrop"));
  btnCustomerDrop_->setArrowType(Qt::DownArrow);
  connect(btnCustomerDrop_, &QToolButton::clicked, this, [this] { RunGuarded([this] { ShowCounterpartPanel(); }); });
  btnCustomerPick_ = new QToolButton(box);
  btnCustomerPick_->setObjectName(QStringLiteral("SpeedButton1"));
  btnCustomerPick_->setText(QStringLiteral("…"));
  btnCustomerPick_->setToolTip(QStringLiteral("从弹出窗口中选择"));
  connect(btnCustomerPick_, &QToolButton::clicked, this, [this] { RunGuarded([this] { PickCounterpart(); }); });
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(nameEdit, 1);
  row->addWidget(btnCustomerDrop_);
  row->addWidget(btnCustomerPick_);
  return row;
}

// Start, ShowLines and every line handler use lines_, so this must run first. The model numbers
// the rows into RecId. Edits and grid moves reach LineCellChanged and CurrentLineChanged only
// while filling_ is false.
void TBillEditorBase::FinishLineGrid(const QStringList& fields) {
  lines_ = new MemoryGridModel(fields, this);
  lines_->SetRowNumberField(QStringLiteral("RecId"));
  grid_->SetModel(lines_);
  grid_->SetFooterVisible(true);
  grid_->UseLayoutFile(GridLayoutFileName(windowName_));
  connect(lines_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
    if (!filling_) RunGuarded([&] { LineCellChanged(topLeft.row(), topLeft.column()); });
  });
  connect(grid_, &DataGrid::CurrentRecordChanged, this, [this](int row) {
    if (!filling_) RunGuarded([&] { CurrentLineChanged(row); });
  });
}

void TBillEditorBase::BuildCounterpartPanel() {
  // With Qt::Popup the frame is a top-level popup, and Qt closes it on a click outside it.
  pnlCustomer_ = new QFrame(this, Qt::Popup);
  pnlCustomer_->setObjectName(QStringLiteral("PnlCustomer"));
  pnlCustomer_->setFrameShape(QFrame::Box);
  pnlCustomer_->resize(520, 300);
  edtSearch_ = new TKtEdit(pnlCustomer_);
  edtSearch_->setObjectName(QStringLiteral("Edt_Search"));
  edtSearch_->SetMaxLength(50);
  // Every change to the search text queries the visible list again.
  connect(edtSearch_, &TKtEdit::OnChange, this, [this] { RunGuarded([this] { SearchCounterparts(edtSearch_->Text()); }); });
  auto* close = BillButton(pnlCustomer_, "Btn_ClosePanel", QStringLiteral("关闭"));
  connect(close, &QPushButton::clicked, pnlCustomer_, &QFrame::hide);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("检索"), pnlCustomer_));
  searchRow->addWidget(edtSearch_, 1);
  searchRow->addWidget(close);

  partners_ = new SqlGridModel(this);
  partnerGrid_ = new DataGrid(pnlCustomer_);
  partnerGrid_->setObjectName(QStringLiteral("dxDBGrid3"));
  partnerGrid_->AddColumn(QStringLiteral("CustomerName"), QStringLiteral("单位名称"), 150);
  partnerGrid_->AddColumn(QStringLiteral("ContactMan"), QStringLiteral("联系人"), 60);
  partnerGrid_->AddColumn(QStringLiteral("ContactPhone"), QStringLiteral("联系电话"), 80);
  partnerGrid_->AddColumn(QStringLiteral("MobilePhone"), QStringLiteral("手机"), 80);
  partnerGrid_->AddColumn(QStringLiteral("Address"), QStringLiteral("地址"), 120);
  // This hidden id column is what SearchCounterparts matches against and what ChooseCounterpart
  // stores.
  partnerGrid_->AddColumn(QStringLiteral("CustomerID"), QStringLiteral("CustomerID")).SetVisible(false);
  partnerGrid_->SetModel(partners_);
  partnerGrid_->UseLayoutFile(GridLayoutFileName(windowName_, GridLayoutSlot::Detail));
  // Both grids call ChooseCounterpart, which picks its model by the bill's kind, not by the grid
  // that fired.
  connect(partnerGrid_, &DataGrid::RecordActivated, this, [this](int row) { RunGuarded([&] { ChooseCounterpart(row); }); });

  depts_ = new SqlGridModel(this);
  deptGrid_ = new DataGrid(pnlCustomer_);
  deptGrid_->setObjectName(QStringLiteral("dxDBGrid4"));
  deptGrid_->AddColumn(QStringLiteral("DeptName"), QStringLiteral("部门名称"), 150);
  deptGrid_->AddColumn(QStringLiteral("DeptCode"), QStringLiteral("部门编码"), 80);
  deptGrid_->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 150);
  deptGrid_->AddColumn(QStringLiteral("DeptID"), QStringLiteral("DeptID")).SetVisible(false);
  deptGrid_->SetModel(depts_);
  deptGrid_->UseLayoutFile(GridLayoutFileName(windowName_, GridLayoutSlot::Detail2));
  connect(deptGrid_, &DataGrid::RecordActivated, this, [this](int row) { RunGuarded([&] { ChooseCounterpart(row); }); });

  auto* layout = new QVBoxLayout(pnlCustomer_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(searchRow);
  layout->addWidget(partnerGrid_, 1);
  layout->addWidget(deptGrid_, 1);
}

// A billId above 0 opens that stored bill; any other value starts a new bill of the kind.
// KindSetup follows, once the bill knows its kind. ShowLines(0) falls back to the first row unless
// some line's key is 0, and a posted bill opens read-only.
void TBillEditorBase::Start(int kind, int billId) {
  if (billId > 0)
    bill_.Open(kind, billId);
  else
    bill_.StartNew(kind);
  KindSetup();
  LoadLists();
  ShowHeader();
  ShowLines(0);
  SetReadOnly(bill_.IsPosted());
}

namespace {

// Runs the action for Enter in the watched edit (a TKtEdit leaves Enter to its dialog).
class EnterKeyAction : public QObject {
 public:
  EnterKeyAction(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Other events go to the default filter. A key other than Return or Enter returns false, so
    // the edit handles it as usual. Enter runs the action and is consumed, so the dialog never
    // sees it.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    action_();
    return true;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

QPushButton* TBillEditorBase::CommandButton(const BillCommand& command) {
  QPushButton* button = BillButton(this, command.name, command.caption);
  // The lambda keeps its own copy of command.run, so the BillCommand passed in need not outlive
  // the button.
  connect(button, &QPushButton::clicked, this, [run = command.run] { RunGuarded(run); });
  return button;
}

// The buttons join editingCommands_ so that SetReadOnly enables and disables them together with
// the bar-code box.
QList<QPushButton*> TBillEditorBase::AddLineCommands(const QList<BillCommand>& commands, const QString& barCodeHint) {
  QList<QPushButton*> buttons;
  lineCommands_ = new QHBoxLayout;
  for (const BillCommand& command : commands) {
    buttons.append(CommandButton(command));
    lineCommands_->addWidget(buttons.last());
    editingCommands_.append(buttons.last());
  }
  barCodeBox_ = HeaderEdit(this, "Edt_BarCode", 50);
  lineCommands_->addStretch();
  lineCommands_->addWidget(new QLabel(QStringLiteral("条形码"), this));
  lineCommands_->addWidget(barCodeBox_);
  lineCommands_->addWidget(new QLabel(barCodeHint, this));
  barCodeBox_->setEnabled(!readOnly_);
  TKtEdit* box = barCodeBox_;
  // The filter is parented to the box and is deleted with it.
  box->installEventFilter(new EnterKeyAction(box, [this, box] {
    RunGuarded([&] {
      if (!EnterBarCode(box->Text())) return;  // nothing found: nothing happens
      box->Clear();
      box->setFocus();
    });
  }));
  return buttons;
}

QList<QPushButton*> TBillEditorBase::AddBillCommands(const QString& postCaption, const QList<BillCommand>& own) {
  // The post button is built here and is not added to editingCommands_; SetReadOnly disables it by
  // name.
  btnPost_ = CommandButton({"SB_Depos", postCaption, [this] { PostBill(true); }});
  QList<QPushButton*> buttons;
  billCommands_ = new QHBoxLayout;
  billCommands_->addStretch();
  billCommands_->addWidget(btnSave_);
  billCommands_->addWidget(btnPost_);
  for (const BillCommand& command : own) {
    buttons.append(CommandButton(command));
    billCommands_->addWidget(buttons.last());
    editingCommands_.append(buttons.last());
  }
  billCommands_->addWidget(btnPrint_);
  billCommands_->addWidget(btnClose_);
  return buttons;
}

// This lays out lineCommands_ and billCommands_, so AddLineCommands and AddBillCommands must have
// run first.
void TBillEditorBase::Arrange(QWidget* header) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle_);
  layout->addWidget(header);
  layout->addLayout(lineCommands_);
  layout->addWidget(grid_, 1);
  layout->addLayout(billCommands_);

  // The grid, the counterpart panel and the bar-code box are excluded from the dialog-wide Enter
  // filter, so their own Enter handling stays in effect; for the bar-code box that handling is
  // EnterKeyAction.
  auto* enter = new TEnterFocusFilter(this);
  enter->Exclude(grid_);
  enter->Exclude(CounterpartPanel());
  if (barCodeBox_) enter->Exclude(barCodeBox_);
}

// It returns false when the editor is read-only or the code matches nothing, and the box then
// keeps its text. Otherwise the bill's side chooses the selection dialog, and the lines are shown
// again with the bill's current line selected.
bool TBillEditorBase::EnterBarCode(const QString& code) {
  if (readOnly_) return false;
  const QVector<TBarCodeRow> rows = BarCodeLookup(bill_.Side(), code);
  if (rows.isEmpty()) return false;
  ChangeLines([&] {
    if (bill_.Side() == TBillSide::StockOut)
      ShowSelGoodsByBarCode(bill_, rows);
    else
      ShowSelGoodsByBarCode2(bill_, rows);
    // The merged or appended line becomes the current one.
    ShowLines(bill_.LineCount() > 0 ? bill_.Lines()[bill_.CurrentLine()].lineKey : 0);
  });
  return true;
}

DataGrid* TBillEditorBase::CounterpartGrid() const {
  return KindInfo().CounterpartIsDepartment() ? deptGrid_ : partnerGrid_;
}

void TBillEditorBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The grids are set up only on the first show, not each time the dialog is shown again.
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupGrid(grid_);
  SetupGrid(partnerGrid_);
  SetupGrid(deptGrid_);
}

void TBillEditorBase::closeEvent(QCloseEvent* event) {
  // Closing never asks: an unsaved header edit and a line edit not yet written are dropped.
  pendingKey_ = 0;
  QDialog::closeEvent(event);
}

// ---- Kind and the header ----

void TBillEditorBase::KindSetup() {
  // Only the grid of the current kind is shown. Signals are blocked while the box is cleared so
  // that OnChange does not start a second search before the explicit one with empty text.
  const TBillKindInfo& info = KindInfo();
  lblCustomer_->setText(info.counterpartLabel);
  lblTitle_->setText(TitleText());
  const bool dept = info.CounterpartIsDepartment();
  partnerGrid_->setVisible(!dept);
  deptGrid_->setVisible(dept);
  edtSearch_->blockSignals(true);
  edtSearch_->Clear();
  edtSearch_->blockSignals(false);
  SearchCounterparts(QString());
}

bool TBillEditorBase::TakeHeader() {
  // A read-only editor does not read its boxes and reports success. A false from binder_.Read
  // makes every caller stop before changing the bill.
  if (readOnly_) return true;
  if (!binder_.Read(bill_.Header())) return false;
  TakeCounterpartText();
  return true;
}

void TBillEditorBase::ShowHeader() {
  binder_.Show(bill_.Header());
  edtCustomer_->SetText(CounterpartText());
  HeaderShown();
}

// ---- Lines ----

void TBillEditorBase::ShowLines(qint64 currentKey) {
  // The whole model is rebuilt from bill_ with filling_ set, so neither the reset nor
  // SetCurrentRecord fires the line handlers. The row whose LineKey equals currentKey is chosen,
  // else row 0, else none: with keys [5, 8, 9], key 8 gives row 1 and key 7 gives row 0. The
  // bill's current line is set from that row's key only after filling_ is cleared.
  QList<QVariantList> records;
  records.reserve(bill_.LineCount());
  for (const TBillEditLine& line : bill_.Lines()) records.append(LineRecord(line));
  filling_ = true;
  lines_->SetRecords(records);
  int current = -1;
  for (int row = 0; row < lines_->rowCount(); ++row)
    if (lines_->Value(row, QStringLiteral("LineKey")).toLongLong() == currentKey) current = row;
  if (current < 0 && lines_->rowCount() > 0) current = 0;
  if (current >= 0) grid_->SetCurrentRecord(current);
  filling_ = false;
  if (current >= 0) bill_.SetCurrentLine(bill_.RowOfKey(lines_->Value(current, QStringLiteral("LineKey")).toLongLong()));
}

void TBillEditorBase::ShowBill() {
  // The lines are shown again while the grid stays on the line it stands on.
  ChangeLines([this] { ShowLines(CurrentLineKey()); });
}

qint64 TBillEditorBase::CurrentLineKey() const {
  const int row = grid_->CurrentRecord();
  return row >= 0 ? lines_->Value(row, QStringLiteral("LineKey")).toLongLong() : 0;
}

void TBillEditorBase::LineCellChanged(int row, int column) {
  const qint64 key = lines_->Value(row, QStringLiteral("LineKey")).toLongLong();
  // Another line's edits not yet written go first, so that none is lost.
  if (pendingKey_ != 0 && pendingKey_ != key) CommitPendingLine();
  CellEdited(row, column);
  pendingKey_ = key;
  // A cell of the column the lines are sorted by moves its line: the grid stays on that line.
  for (const GridSortKey& sortKey : lines_->SortKeys())
    if (sortKey.column == column && grid_->CurrentRecord() != row) grid_->SetCurrentRecord(row);
  // In Edit mode the line stays pending, and only its TotalPrice cell is refreshed, from a copy
  // that has the grid's cells taken in. In any other mode the line is written at once.
  if (bill_.Mode() == TBillEditMode::Edit) {
    // Written when the grid leaves the line; its total shows at once (unless the lines are sorted
    // by it: showing the lines again would drop the cells not yet written).
    const int line = bill_.RowOfKey(key);
    // A key the bill no longer has leaves the grid as it is.
    if (line < 0) return;
    TBillEditLine shown = bill_.Lines()[line];
    TakeCells(row, shown);
    const int total = lines_->FieldIndex(QStringLiteral("TotalPrice"));
    PutCell(row, total, LineRecord(shown)[total]);
    return;
  }
  CommitPendingLine();
}

// pendingKey_ is cleared before anything can throw, so a failed write is not tried again on the
// next move. If either the grid row or the bill line of the key is gone, the edit is dropped.
void TBillEditorBase::CommitPendingLine() {
  if (pendingKey_ == 0) return;
  const qint64 key = pendingKey_;
  pendingKey_ = 0;
  int modelRow = -1;
  for (int row = 0; row < lines_->rowCount() && modelRow < 0; ++row)
    if (lines_->Value(row, QStringLiteral("LineKey")).toLongLong() == key) modelRow = row;
  const int line = bill_.RowOfKey(key);
  if (modelRow < 0 || line < 0) return;
  TBillEditLine changed = bill_.Lines()[line];
  TakeCells(modelRow, changed);
  try {
    // The header is read before the line is written. If it cannot be read, the line stays
    // unwritten and its cells stay in the grid.
    if (!TakeHeader()) return;
    bill_.UpdateLine(line, changed);
  } catch (...) {
    // On a failure the grid shows the bill's version of the line again, and the error is thrown on
    // to the caller.
    ShowLines(key);  // the line as it stands
    throw;
  }
  // Only the cells that differ are put back, and the header is then shown again.
  PutLine(modelRow, bill_.Lines()[line]);
  ShowHeader();
}

// Only what differs is put back: this runs while the grid writes a cell or changes its current
// line, where a reset of the model (a changed sort column) would pull the rows from under the
// view; such a line is shown again once the grid is done (ShowLinesLater).
bool TBillEditorBase::PutCell(int modelRow, int column, const QVariant& value) {
  // An equal value writes nothing. A changed value in a sort column is not written here; the true
  // return tells PutLine to show the lines again later.
  if (lines_->Value(modelRow, column) == value) return false;
  for (const GridSortKey& sortKey : lines_->SortKeys())
    if (sortKey.column == column) return true;
  filling_ = true;
  lines_->SetValue(modelRow, column, value);
  filling_ = false;
  return false;
}

void TBillEditorBase::PutLine(int modelRow, const TBillEditLine& line) {
  const QVariantList record = LineRecord(line);
  bool reorder = false;
  // The call comes before "|| reorder", so every column is still put after one of them has
  // returned true.
  for (int column = 0; column < record.size(); ++column) reorder = PutCell(modelRow, column, record[column]) || reorder;
  if (reorder) ShowLinesLater(line.lineKey);
}

void TBillEditorBase::ShowLinesLater(qint64 key) {
  // The queued call runs after the grid's current write or move has returned.
  QMetaObject::invokeMethod(this, [this, key] { RunGuarded([&] { ShowLines(key); }); }, Qt::QueuedConnection);
}

void TBillEditorBase::CurrentLineChanged(int row) {
  // Row -1 gives key 0: pending edits are still written, but no current line is set.
  const qint64 key = row >= 0 ? lines_->Value(row, QStringLiteral("LineKey")).toLongLong() : 0;
  if (pendingKey_ != 0 && key != pendingKey_) CommitPendingLine();
  if (key != 0) bill_.SetCurrentLine(bill_.RowOfKey(key));
}

void TBillEditorBase::DeleteLine() {
  const int row = grid_->CurrentRecord();
  // Nothing is deleted while the editor is read-only, when there is no current row, or when the
  // bill has no lines.
  if (readOnly_ || row < 0 || bill_.LineCount() == 0) return;
  if (!Confirm(QStringLiteral("您确认删除吗?"))) return;
  ChangeLines([this, row] {
    const auto keyAt = [this](int r) { return lines_->Value(r, QStringLiteral("LineKey")).toLongLong(); };
    // The grid stands on the next line afterwards, or on the one before it.
    const qint64 nextKey = row + 1 < lines_->rowCount() ? keyAt(row + 1) : (row > 0 ? keyAt(row - 1) : 0);
    bill_.DeleteLine(bill_.RowOfKey(keyAt(row)));
    ShowLines(nextKey);
  });
}

// ---- Counterpart ----

void TBillEditorBase::PickCounterpart() {
  const TBillKindInfo& info = KindInfo();
  QString name;
  int id = -1;
  // Without a registered selection procedure nothing happens. An id of -1 from the dialog leaves
  // the bill as it was.
  if (info.CounterpartIsDepartment()) {
    const auto select = ShowProcedureOf(SelectDeptProcedure);
    if (!select) return;
    id = select(name);
  } else {
    const auto select = ShowProcedureOf(SelectCustomerProcedure);
    if (!select) return;
    id = select(info.CustomerKind(), name);
  }
  if (id == -1) return;
  if (!TakeHeader()) return;
  bill_.SetCounterpart(id, name);
  ShowHeader();
  // The list is queried again so that it highlights the new counterpart.
  SearchCounterparts(edtSearch_->Text());
}

void TBillEditorBase::ShowCounterpartPanel() {
  pnlCustomer_->move(PopupPosition(edtCustomer_, pnlCustomer_->size()));
  pnlCustomer_->show();
  edtSearch_->setFocus();
}

void TBillEditorBase::SearchCounterparts(const QString& text) {
  const TBillKindInfo& info = KindInfo();
  // CounterpartListStatement supplies both the SQL and its bound values. The department list gets
  // no highlight.
  const SqlStatement list = CounterpartListStatement(info, text);
  if (info.CounterpartIsDepartment()) {
    depts_->SetQuery(list.sql, list.values);
    return;
  }
  partners_->SetQuery(list.sql, list.values);
  // The list stands on the bill's counterpart when it shows it.
  const int id = bill_.CounterpartID();
  // The id > 0 test in the loop condition skips the scan for a bill without a counterpart.
  for (int row = 0; id > 0 && row < partners_->rowCount(); ++row)
    if (partners_->Value(row, QStringLiteral("CustomerID")).toInt() == id) {
      partnerGrid_->SetCurrentRecord(row);
      break;
    }
}

void TBillEditorBase::ChooseCounterpart(int row) {
  // The panel stays open when the click is ignored: while read-only, for a row outside the model,
  // or when the header cannot be read.
  if (readOnly_ || row < 0) return;
  const bool dept = KindInfo().CounterpartIsDepartment();
  SqlGridModel* model = dept ? depts_ : partners_;
  if (row >= model->rowCount()) return;
  if (!TakeHeader()) return;
  if (dept)
    bill_.SetCounterpart(model->Value(row, QStringLiteral("DeptID")).toInt(),
                         model->Value(row, QStringLiteral("DeptName")).toString());
  else
    bill_.SetCounterpart(model->Value(row, QStringLiteral("CustomerID")).toInt(),
                         model->Value(row, QStringLiteral("CustomerName")).toString());
  ShowHeader();
  pnlCustomer_->hide();
}

// ---- Save, post, print ----

bool TBillEditorBase::SaveBill(bool withMessage) {
  // The focus moves on, so that an edit in a box or a cell is taken over.
  btnSave_->setFocus();
  // Pending grid edits are written before the header is read and the bill is saved.
  CommitPendingLine();
  if (!TakeHeader()) return false;
  bool saved = false;
  // A failure is shown before the editor shows the bill again.
  RunGuarded([&] { saved = bill_.Save(withMessage); });
  ShowHeader();
  // The bill's current line is kept when the grid had a current row. QList::value returns a
  // default-built line for an index out of range.
  ShowLines(grid_->CurrentRecord() >= 0 ? bill_.Lines().value(bill_.CurrentLine()).lineKey : 0);
  UpdateButtons();
  // Only after a successful save is an open list window of the bill's side, if one is found,
  // refreshed at this bill's id.
  if (saved) ShowSavedInList();
  return saved;
}

void TBillEditorBase::ShowSavedInList() {
  TBillListWindow* list = nullptr;
  if (bill_.Side() == TBillSide::StockOut)
    list = FindMDIChild<TFm_ShipmentManage>(QString(), false);
  else
    list = FindMDIChild<TFm_Depositing>(QString(), false);
  if (list) list->RefreshList(static_cast<int>(bill_.BillID()));
}

// This follows the same steps as SaveBill. A successful post makes the editor read-only, and no
// list window is refreshed here.
bool TBillEditorBase::PostBill(bool withMessage) {
  btnPost_->setFocus();
  CommitPendingLine();
  if (!TakeHeader()) return false;
  bool posted = false;
  RunGuarded([&] { posted = bill_.Post(withMessage); });
  ShowHeader();
  ShowLines(bill_.Lines().value(bill_.CurrentLine()).lineKey);
  if (posted) SetReadOnly(true);
  UpdateButtons();
  return posted;
}

void TBillEditorBase::Print() {
  // A bill that is not stored prints nothing. UpdateButtons disables the print button in that case
  // too.
  if (bill_.IsStored()) PrintStored();
}

// ---- Read-only state ----

TKtEdit* TBillEditorBase::HeaderEdit(QWidget* box, const char* name, int maxLength) {
  auto* edit = new TKtEdit(box);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetMaxLength(maxLength);
  return edit;
}

TStyleEdit* TBillEditorBase::HeaderMoneyEdit(QWidget* box, const char* name) {
  auto* edit = new TStyleEdit(box);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetInputStyle(TSetInputStyles::stFloat);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return edit;
}

// The user name box is read-only because ShowUserName fills it from the header's UserID.
void TBillEditorBase::MakeHeaderTail(QWidget* box) {
  cbxManager_ = new TKtComboBox(box);
  cbxManager_->setObjectName(QStringLiteral("DBCbx_Manager"));
  edtUserName_ = HeaderEdit(box, "DBEdt_UserName", 0);
  edtUserName_->SetReadOnly(true);
  edtDirector_ = HeaderEdit(box, "DBEdt_Director", 50);
  edtFinanceStaff_ = HeaderEdit(box, "DBEdt_FinanceStaff", 50);
  edtBookKeeper_ = HeaderEdit(box, "DBEdt_BookKeeper", 50);
  edtStoreKeeper_ = HeaderEdit(box, "DBEdt_StoreKeeper", 50);
  edtRemark_ = HeaderEdit(box, "DBEdt_Remark", 250);
}

// The tail fills two grid rows: manager, user and remark go in columns 0 to 5 of the given row,
// and the four signature boxes share one layout that spans all six columns of the next row.
void TBillEditorBase::LayOutHeaderTail(QGridLayout* grid, int row) {
  QWidget* box = grid->parentWidget();
  const auto label = [box](const QString& text) { return new QLabel(text, box); };
  grid->addWidget(label(QStringLiteral("经办人")), row, 0);
  grid->addWidget(cbxManager_, row, 1);
  grid->addWidget(label(QStringLiteral("制单人")), row, 2);
  grid->addWidget(edtUserName_, row, 3);
  grid->addWidget(label(QStringLiteral("备注")), row, 4);
  grid->addWidget(edtRemark_, row, 5);
  auto* signatures = new QHBoxLayout;
  const std::pair<const char*, TKtEdit*> signed_[] = {
      {"主任", edtDirector_}, {"财务", edtFinanceStaff_}, {"记帐", edtBookKeeper_}, {"保管", edtStoreKeeper_}};
  for (const auto& [caption, edit] : signed_) {
    signatures->addWidget(label(QString::fromUtf8(caption)));
    signatures->addWidget(edit, 1);
  }
  grid->addLayout(signatures, row + 1, 0, 1, 6);
}

// MakeHeaderTail must have run first. Once bound, these widgets are covered by the binder_.Read in
// TakeHeader and by the Show in ShowHeader.
void TBillEditorBase::BindHeaderTail() {
  binder_.Bind(QStringLiteral("Manager"), FieldKind::Text, cbxManager_, QStringLiteral("经办人"));
  binder_.Bind(QStringLiteral("Director"), FieldKind::Text, edtDirector_, QStringLiteral("主任"));
  binder_.Bind(QStringLiteral("FinanceStaff"), FieldKind::Text, edtFinanceStaff_, QStringLiteral("财务"));
  binder_.Bind(QStringLiteral("BookKeeper"), FieldKind::Text, edtBookKeeper_, QStringLiteral("记帐"));
  binder_.Bind(QStringLiteral("StoreKeeper"), FieldKind::Text, edtStoreKeeper_, QStringLiteral("保管"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, edtRemark_, QStringLiteral("备注"));
}

void TBillEditorBase::ShowUserName() {
  edtUserName_->SetText(UserNameOf(bill_.Header().Value("UserID")));
}

void TBillEditorBase::LoadManagers() {
  cbxManager_->SetItems(BillManagers(bill_.SideInfo()));
}

void TBillEditorBase::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Every widget listed is used without a null check, so the derived editor must have built the
  // header tail and called CounterpartRow and AddBillCommands.
  for (QWidget* control : std::initializer_list<QWidget*>{edtCustomer_, btnCustomerDrop_, btnCustomerPick_, btnSave_,
                                                          btnPost_, cbxManager_, edtDirector_, edtFinanceStaff_,
                                                          edtBookKeeper_, edtStoreKeeper_, edtRemark_})
    control->setEnabled(!readOnly);
  for (QWidget* command : editingCommands_) command->setEnabled(!readOnly);
  ApplyReadOnly(readOnly);
  if (barCodeBox_) barCodeBox_->setEnabled(!readOnly);
  UpdateButtons();
}

void TBillEditorBase::UpdateButtons() {
  // Printing needs a stored bill and CanPrint.
  btnPrint_->setEnabled(bill_.IsStored() && CanPrint());
  const bool canPick = KindInfo().CounterpartIsDepartment() ? static_cast<bool>(ShowProcedureOf(SelectDeptProcedure))
                                                            : static_cast<bool>(ShowProcedureOf(SelectCustomerProcedure));
  // The pick button needs an editable bill and a registered selection procedure for the kind's
  // counterpart.
  btnCustomerPick_->setEnabled(!readOnly_ && canPick);
}
