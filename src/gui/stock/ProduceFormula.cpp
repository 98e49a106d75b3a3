/*
 * Manages production formulas in a master-detail window: the upper list holds the formulas found
 * by Search, and the lower list follows the current formula and shows its lines. The add and edit
 * commands open one of two dialogs over an EditRecord. After OK, the affected list is requeried,
 * and after an add the new row is also made current. Both dialogs share TFormulaGoodsBoxes, which
 * shows the chosen goods and writes GoodsID into the record when the picker returns a choice.
 * Commands started from grid activation, the search controls and the dialog buttons run inside
 * RunGuarded.
 */
#include "gui/stock/ProduceFormula.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/controls/ExcelImport.h"
#include "core/base/Lookups.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/SqlGridModel.h"
#include "core/stock/ProduceFormula.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/StyleEdit.h"
#include "gui/stock/StockProcedures.h"

namespace {

// This name serves as the window's object name and as the layout file name for both grids; the
// lines grid uses the Detail slot of that file.
const char* const WindowName = "Fm_ProduceFormula";

// With autoDefault off, a focused button does not become the dialog's default button, so pressing
// Enter in a field does not trigger OK or Cancel.
QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// ---- The manager ----

TFm_ProduceFormula::TFm_ProduceFormula(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(WindowName));
  setWindowTitle(QStringLiteral("生产配方管理"));

  formulas_ = new ListWindow(this, QStringLiteral("FormulaID"));
  formulas_->AddCommand(QStringLiteral("TB_Add"), QStringLiteral("新增(&A) "), [this] { AddFormula(); });
  formulas_->AddCommand(QStringLiteral("TB_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteFormula(); });
  formulas_->AddCommand(QStringLiteral("TB_Edit"), QStringLiteral("修改(&E)"), [this] { EditFormula(); });
  formulas_->AddCommand(QStringLiteral("TB_Budget"), QStringLiteral("物料预算"), [this] { Budget(); });
  formulas_->AddCommand(QStringLiteral("TB_ExportOne"), QStringLiteral("导出单个配方"), [this] { ExportFormula(); });
  formulas_->AddCommand(QStringLiteral("TB_ExportAll"), QStringLiteral("导出所有配方"), [this] { ExportAll(); });
  formulas_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { formulas_->CloseOwner(); });
  formulas_->NeedsProcedure(QStringLiteral("TB_Budget"), GoodsRequireBudgetProc.Key());
  QToolBar* bar = formulas_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Add", "TB_Delete", "TB_Edit", "-", "TB_Budget",
                                                                       "TB_ExportOne", "TB_ExportAll", "-", "TB_Exit"});

  // Per its caption, the RecID column's footer counts the listed formulas.
  DataGrid* grid = formulas_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Count);
  grid->AddColumn(QStringLiteral("FormulaName"), QStringLiteral("配方名称"), 160);
  AddReportColumns(grid, {FormulaProductColumns(90)});
  grid->AddColumn(QStringLiteral("AddDate"), QStringLiteral("添加日期"), 90, GridColumnKind::Date);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
  formulas_->UseLayoutFile(QString::fromLatin1(WindowName));
  // Double-clicking or otherwise activating a formula row opens the same edit dialog as the
  // toolbar command.
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditFormula(); }); });

  // The lines get their own ListWindow keyed on DetailID, with a separate grid name, so each list
  // keeps its own current row and layout.
  lines_ = new ListWindow(this, QStringLiteral("DetailID"), QStringLiteral("dxDBGrid2"));
  lines_->AddCommand(QStringLiteral("TB_DetailAdd"), QStringLiteral("新增"), [this] { AddLine(); });
  lines_->AddCommand(QStringLiteral("TB_DetailDelete"), QStringLiteral("删除"), [this] { DeleteLine(); });
  lines_->AddCommand(QStringLiteral("TB_DetailEdit"), QStringLiteral("修改"), [this] { EditLine(); });
  lines_->AddCommand(QStringLiteral("TB_Import"), QStringLiteral("导入(&I)"), [this] { ImportLines(); });
  lines_->NeedsProcedure(QStringLiteral("TB_Import"), ImportFormulaProc.Key());
  QToolBar* lineBar =
      lines_->MakeToolBar(QStringLiteral("ToolBar2"), {"TB_DetailAdd", "TB_DetailDelete", "TB_DetailEdit", "TB_Import"});
  DataGrid* lineGrid = lines_->Grid();
  lineGrid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  AddReportColumns(lineGrid, {FormulaMaterialColumns()});
  lineGrid->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 80, GridColumnKind::Number);
  lineGrid->AddColumn(QStringLiteral("Percentage"), QStringLiteral("百分比"), 70, GridColumnKind::Number);
  lineGrid->AddColumn(QStringLiteral("IsPrint"), QStringLiteral("是否打印"), 60, GridColumnKind::Check);
  lineGrid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
  lines_->UseLayoutFile(QString::fromLatin1(WindowName), GridLayoutSlot::Detail);
  // No formula current: an empty list (no formula has the id 0).
  lines_->SetLines([](int formulaId) { return FormulaLinesStatement(formulaId); });
  // A change of the current formula reloads the lines through the statement given to SetLines.
  lines_->FollowCurrentOf(formulas_);
  connect(lineGrid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditLine(); }); });

  edtKey_ = new TKtEdit(this);
  edtKey_->setObjectName(QStringLiteral("Edt_Key"));
  edtKey_->SetMaxLength(MaxSearchLength);
  // Enter in the key box and the search button take the same guarded path.
  connect(edtKey_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Search(); }); });
  auto* search = DialogButton(this, "Btn_Search", QStringLiteral("检索(&S)"));
  connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(6, 4, 6, 4);
  searchRow->addWidget(new QLabel(QStringLiteral("关键字"), this));
  searchRow->addWidget(edtKey_);
  searchRow->addWidget(search);
  searchRow->addStretch(1);

  auto* linePane = new QWidget(this);
  auto* lineLayout = new QVBoxLayout(linePane);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  lineLayout->setSpacing(0);
  auto* lineHead = new QHBoxLayout;
  auto* lineTitle = new QLabel(QStringLiteral("配方明细   "), linePane);
  lineTitle->setObjectName(QStringLiteral("Lbl_Detail"));
  lineHead->addWidget(lineTitle);
  lineHead->addWidget(lineBar, 1);
  lineLayout->addLayout(lineHead);
  lineLayout->addWidget(lineGrid, 1);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("Splitter1"));
  split->addWidget(grid);
  split->addWidget(linePane);
  // Equal stretch factors split the height evenly between the formulas and the lines when the
  // window is resized.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(searchRow);
  layout->addWidget(split, 1);

  // Names come from joins: goods renamed or added elsewhere show at the next reload.
  formulas_->RequeryOnChanges(ChangeKind::Goods);
  lines_->RequeryOnChanges(ChangeKind::Goods);
  // A reload requeries with the statement and values last given by Search, so the active filter is
  // kept.
  formulas_->SetReload([this] { formulas_->Requery(); });
  connect(formulas_, &ListWindow::FirstShown, this, [this] { FirstShown(); });
  // The initial list comes from whatever the key box holds at construction.
  Search();
}

void TFm_ProduceFormula::FirstShown() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// When the key exceeds the search limit, a warning is shown and the current list stays as it is.
// Otherwise the key goes to the statement as a bound value through statement.values.
void TFm_ProduceFormula::Search() {
  const QString key = SearchText(edtKey_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(key);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  const SqlStatement statement = FormulaListStatement(key);
  formulas_->SetQuery(statement.sql, statement.values);
}

// Passes 0 when the formula list is empty; since no formula has id 0, the lines list becomes
// empty.
void TFm_ProduceFormula::LoadLines() { lines_->ShowLinesOf(formulas_->HasRecords() ? formulas_->CurrentKey() : 0); }

// A new formula starts with today's AddDate. After OK, the requery and Locate use the key held by
// the dialog's saved record, so the new formula becomes current and its lines follow.
void TFm_ProduceFormula::AddFormula() {
  EditRecord record(ProduceFormulaTable());
  record.SetValue(QStringLiteral("AddDate"), Clock::Today());
  TFm_U_ProduceFormulaEdit dialog(record, this);
  if (dialog.exec() != QDialog::Accepted) return;
  formulas_->Requery();
  formulas_->Locate(dialog.Record().Key());
}

// A key of 0 or less means no formula row is current. The record is loaded from storage by id, so
// the dialog edits the stored values rather than the grid's cells.
void TFm_ProduceFormula::EditFormula() {
  const int formulaId = formulas_->CurrentKey();
  if (formulaId <= 0) return;
  EditRecord record(ProduceFormulaTable());
  record.Load(formulaId);
  TFm_U_ProduceFormulaEdit dialog(record, this);
  if (dialog.exec() != QDialog::Accepted) return;
  formulas_->Requery();
}

void TFm_ProduceFormula::DeleteFormula() {
  const int formulaId = formulas_->CurrentKey();
  // Because of the short-circuit, the confirmation is asked only when a formula is current.
  if (formulaId <= 0 || !Confirm(QStringLiteral("您确信要删除此记录吗"))) return;
  DeleteProduceFormula(formulaId);
  formulas_->Requery();
}

void TFm_ProduceFormula::Budget() {
  const int formulaId = formulas_->CurrentKey();
  if (formulaId <= 0) return;
  // The procedure is looked up on each call; when it is unavailable, nothing happens.
  const auto budget = ShowProcedureOf(GoodsRequireBudgetProc);
  if (!budget) return;
  DataGrid* grid = formulas_->Grid();
  // The budget receives the formula id together with the GoodsID, name and code read from the
  // current formula row.
  budget(formulaId, grid->CurrentValue(QStringLiteral("GoodsID")).toInt(),
         grid->CurrentValue(QStringLiteral("GoodsName")).toString(),
         grid->CurrentValue(QStringLiteral("GoodsCode")).toString());
}

// Reads the rows into a local model first; if the query fails, no workbook is written.
void TFm_ProduceFormula::Export(int formulaId, const QString& title) {
  SqlGridModel records;
  const SqlStatement statement = FormulaExportStatement(formulaId);
  if (!records.SetQuery(statement.sql, statement.values)) return;
  // Field names and captions are paired by position, eleven of each. The first pair of goods
  // fields holds the product and the second pair holds the material.
  ExportToExcel({"FormulaName", "GoodsName1", "GoodCode1", "GoodsName", "GoodCode", "Spec", "Model", "GoodsUnitName",
                 "Amount", "Percentage", "Remark"},
                {QStringLiteral("配方名称"), QStringLiteral("生产商品名称"), QStringLiteral("生产商品编码"), QStringLiteral("原材料名称"), QStringLiteral("原材料编码"), QStringLiteral("原材料规格"),
                 QStringLiteral("原材料型号"), QStringLiteral("原材料单位"), QStringLiteral("原材料数量"), QStringLiteral("原材料百分比"), QStringLiteral("备注")},
                records, title);
}

void TFm_ProduceFormula::ExportFormula() {
  const int formulaId = formulas_->CurrentKey();
  if (formulaId <= 0) return;
  // The workbook title is the current formula's name followed by 配方明细.
  Export(formulaId, formulas_->Grid()->CurrentValue(QStringLiteral("FormulaName")).toString() + QStringLiteral("配方明细"));
}

void TFm_ProduceFormula::ExportAll() {
  if (!formulas_->HasRecords()) return;
  // The all-formulas export passes 0 instead of a formula id, with the plain title, and it runs
  // only when the list has rows.
  Export(0, QStringLiteral("配方明细"));
}

// A line can be added only while a formula is current. The new record is preset with that
// FormulaID and with IsPrint set to 1, so the dialog opens with the box ticked.
void TFm_ProduceFormula::AddLine() {
  const int formulaId = formulas_->HasRecords() ? formulas_->CurrentKey() : 0;
  if (formulaId <= 0) return;
  EditRecord record(ProduceFormulaDetailTable());
  record.SetValue(QStringLiteral("FormulaID"), formulaId);
  record.SetValue(QStringLiteral("IsPrint"), 1);
  TFm_ProduceFormulaDetailEdit dialog(record, this);
  if (dialog.exec() != QDialog::Accepted) return;
  lines_->Requery();
  lines_->Locate(dialog.Record().Key());
}

void TFm_ProduceFormula::EditLine() {
  const int detailId = lines_->CurrentKey();
  if (detailId <= 0) return;
  EditRecord record(ProduceFormulaDetailTable());
  record.Load(detailId);
  TFm_ProduceFormulaDetailEdit dialog(record, this);
  // The lines are requeried only after OK, so cancelling leaves the grid's position untouched.
  if (dialog.exec() == QDialog::Accepted) lines_->Requery();
}

void TFm_ProduceFormula::DeleteLine() {
  const int detailId = lines_->CurrentKey();
  if (detailId <= 0 || !Confirm(QStringLiteral("您确信要删除此记录吗"))) return;
  DeleteFormulaLine(detailId);
  lines_->Requery();
}

// The import needs its procedure and a chosen file; an empty file name means the choice was
// cancelled. Lines go to the current formula, or to 0 when the list is empty. LoadLines then
// reloads the lines, because the import writes them outside this window's lists.
void TFm_ProduceFormula::ImportLines() {
  const auto import = ShowProcedureOf(ImportFormulaProc);
  if (!import) return;
  const QString file = ChooseWorkbookFile(QStringLiteral("导入"), {QStringLiteral("Excel文件(*.xls)"), QStringLiteral("(*.xlsx)")});
  if (file.isEmpty()) return;
  import(file, formulas_->HasRecords() ? formulas_->CurrentKey() : 0);
  LoadLines();
}

// ---- The goods of the dialogs ----

TFormulaGoodsBoxes::TFormulaGoodsBoxes(QWidget* parent) {
  // Each box is read-only and parented to the dialog; the goods can change only through Pick, and
  // never by typing.
  const auto box = [parent](const char* name) {
    auto* edit = new TKtEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetReadOnly(true);
    return edit;
  };
  name_ = box("Edt_GoodsName");
  code_ = box("Edt_GoodsCode");
  spec_ = box("Edt_Spec");
  button_ = DialogButton(parent, "Btn_SelectGoods", QStringLiteral("…"));
  button_->setToolTip(QStringLiteral("选择商品"));
  button_->setFixedWidth(32);
  // The button is enabled according to the picker's availability at construction, and Pick checks
  // that availability again.
  button_->setEnabled(static_cast<bool>(ShowProcedureOf(SelectSingleGoodProcedure)));
}

// Places the name row (with the button), the code row and the spec row at row, row+1 and row+2,
// and returns row+3. The header dialog passes 1 and gets 4, where it places the date; the line
// dialog passes 0 and places the amount at 3.
int TFormulaGoodsBoxes::LayOut(QGridLayout* form, int row) {
  QWidget* parent = name_->parentWidget();
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(name_, 1);
  nameRow->addWidget(button_);
  form->addWidget(new QLabel(QStringLiteral("商品名称"), parent), row, 0);
  form->addLayout(nameRow, row, 1);
  form->addWidget(new QLabel(QStringLiteral("商品编码"), parent), row + 1, 0);
  form->addWidget(code_, row + 1, 1);
  form->addWidget(new QLabel(QStringLiteral("商品规格"), parent), row + 2, 0);
  form->addWidget(spec_, row + 2, 1);
  return row + 3;
}

void TFormulaGoodsBoxes::Show(int goodsId) {
  const GoodsTexts goods = GoodsTextsOf(goodsId);
  name_->SetText(goods.name);
  code_->SetText(goods.code);
  spec_->SetText(goods.spec);
}

// A GoodsID of -1 from the picker means nothing was chosen. In that case the record and boxes stay
// unchanged; otherwise both are updated together.
void TFormulaGoodsBoxes::Pick(EditRecord& record) {
  const auto pick = ShowProcedureOf(SelectSingleGoodProcedure);
  if (!pick) return;
  const TSelectedGoods goods = pick();
  if (goods.GoodsID == -1) return;
  record.SetValue(QStringLiteral("GoodsID"), goods.GoodsID);
  name_->SetText(goods.GoodsName);
  code_->SetText(goods.GoodCode);
  spec_->SetText(goods.Spec);
}

// ---- The header dialog ----

TFm_U_ProduceFormulaEdit::TFm_U_ProduceFormulaEdit(const EditRecord& record, QWidget* parent)
    : QDialog(parent), record_(record), goods_(this) {
  setObjectName(QStringLiteral("Fm_U_ProduceFormulaEdit"));
  setWindowTitle(QStringLiteral("配方编辑"));
  resize(460, 300);

  edtName_ = new TKtEdit(this);
  edtName_->setObjectName(QStringLiteral("DBEdt_FormulaName"));
  edtName_->SetMaxLength(100);
  auto* date = new TMyDBDateTimeEdit(this);
  date->setObjectName(QStringLiteral("DBDate_AddDate"));
  auto* remark = new TMemoEdit(this);
  remark->setObjectName(QStringLiteral("DBMemo_Remark"));
  remark->SetMaxLength(255);
  remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Pick writes GoodsID straight into record_. Save then starts its copy from record_, so the
  // chosen goods are included in the write.
  connect(goods_.Button(), &QPushButton::clicked, this, [this] { RunGuarded([this] { goods_.Pick(record_); }); });
  auto* ok = DialogButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
  connect(ok, &QPushButton::clicked, this, [this] {
    RunGuarded([this] {
      if (Save()) accept();
    });
  });
  auto* cancel = DialogButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QGridLayout;
  form->addWidget(new QLabel(QStringLiteral("配方名称"), this), 0, 0);
  form->addWidget(edtName_, 0, 1);
  goods_.LayOut(form, 1);
  form->addWidget(new QLabel(QStringLiteral("添加时间"), this), 4, 0);
  form->addWidget(date, 4, 1);
  form->addWidget(new QLabel(QStringLiteral("备注"), this), 5, 0, Qt::AlignTop);
  form->addWidget(remark, 5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form, 1);
  layout->addLayout(buttons);
  // The filter is parented to the dialog, so Qt deletes it with the dialog.
  new TEnterFocusFilter(this);

  binder_.Bind(QStringLiteral("FormulaName"), FieldKind::Text, edtName_, QStringLiteral("配方名称"));
  binder_.Bind(QStringLiteral("AddDate"), FieldKind::Date, date, QStringLiteral("添加时间"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));
  binder_.Show(record_);
  // GoodsID has no binding, so its texts are shown through the goods boxes instead of the binder.
  goods_.Show(record_.Value(QStringLiteral("GoodsID")).toInt());
  edtName_->setFocus();
}

// A blank or whitespace-only name is refused before anything is read. The edits go into a copy, so
// when Read fails record_ stays as opened. record_ takes the saved copy only after Save, so
// Record().Key() then holds the key used for Locate.
bool TFm_U_ProduceFormulaEdit::Save() {
  if (edtName_->Text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请输入配方名称!"));
    edtName_->setFocus();
    return false;
  }
  EditRecord written = record_;
  if (!binder_.Read(written)) return false;
  written.Save();
  record_ = written;
  return true;
}

// ---- The line dialog ----

TFm_ProduceFormulaDetailEdit::TFm_ProduceFormulaDetailEdit(const EditRecord& record, QWidget* parent)
    : QDialog(parent), record_(record), goods_(this) {
  setObjectName(QStringLiteral("Fm_ProduceFormulaDetailEdit"));
  setWindowTitle(QStringLiteral("配方明细维护"));
  resize(440, 280);

  connect(goods_.Button(), &QPushButton::clicked, this, [this] { RunGuarded([this] { goods_.Pick(record_); }); });
  edtAmount_ = new TStyleEdit(this);
  edtAmount_->setObjectName(QStringLiteral("DBEdt_Amount"));
  edtAmount_->SetInputStyle(TSetInputStyles::stFloat);
  edtPercent_ = new TStyleEdit(this);
  edtPercent_->setObjectName(QStringLiteral("DBEdt_Percentage"));
  edtPercent_->SetInputStyle(TSetInputStyles::stFloat);
  auto* remark = new TKtEdit(this);
  remark->setObjectName(QStringLiteral("DBEdt_Remark"));
  remark->SetMaxLength(255);
  cbxPrint_ = new QCheckBox(QStringLiteral("是否打印"), this);
  cbxPrint_->setObjectName(QStringLiteral("DBCbx_IsPrint"));
  auto* ok = DialogButton(this, "BitBtn1", QStringLiteral("确定"));
  connect(ok, &QPushButton::clicked, this, [this] {
    RunGuarded([this] {
      if (Save()) accept();
    });
  });
  auto* cancel = DialogButton(this, "BitBtn2", QStringLiteral("取消"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QGridLayout;
  goods_.LayOut(form, 0);
  form->addWidget(new QLabel(QStringLiteral("数量"), this), 3, 0);
  form->addWidget(edtAmount_, 3, 1);
  form->addWidget(new QLabel(QStringLiteral("百分比"), this), 4, 0);
  form->addWidget(edtPercent_, 4, 1);
  form->addWidget(new QLabel(QStringLiteral("备注"), this), 5, 0);
  form->addWidget(remark, 5, 1);
  form->addWidget(cbxPrint_, 6, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  new TEnterFocusFilter(this);

  binder_.Bind(QStringLiteral("Amount"), FieldKind::Number, edtAmount_, QStringLiteral("数量"));
  binder_.Bind(QStringLiteral("Percentage"), FieldKind::Number, edtPercent_, QStringLiteral("百分比"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));
  binder_.Show(record_);
  // An empty IsPrint prints; the box shows it ticked and only a change by the user is written.
  const QVariant isPrint = record_.Value(QStringLiteral("IsPrint"));
  // A null, empty or non-zero IsPrint shows a ticked box; a stored 0 shows it unticked, and the
  // preset 1 of a new line shows it ticked.
  printShown_ = isPrint.isNull() || isPrint.toString().isEmpty() || isPrint.toInt() != 0;
  cbxPrint_->setChecked(printShown_);
  goods_.Show(record_.Value(QStringLiteral("GoodsID")).toInt());
  edtAmount_->setFocus();
  edtAmount_->selectAll();
}

bool TFm_ProduceFormulaDetailEdit::Save() {
  // The goods are checked before the amount; the percentage and the remark may stay empty.
  if (record_.Value(QStringLiteral("GoodsID")).toInt() <= 0) {
    ShowInfo(QStringLiteral("请选择商品!"));
    return false;
  }
  if (edtAmount_->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请输入数量!"));
    edtAmount_->setFocus();
    return false;
  }
  EditRecord written = record_;
  if (!binder_.Read(written)) return false;
  // IsPrint is written only when the user changed the box, so a stored empty value stays empty
  // unless the box is toggled.
  if (cbxPrint_->isChecked() != printShown_) written.SetValue(QStringLiteral("IsPrint"), cbxPrint_->isChecked() ? 1 : 0);
  written.Save();
  record_ = written;
  return true;
}
