/*
 * Builds the window shared by the reports. A ListWindow supplies the grid, the named commands and
 * the tool bar, and a panel of filter rows with the search button sits above the grid. A derived
 * window adds its filters and calls UseColumns (and optionally UseLinesGrid) in its constructor.
 * On first show the grids are set up, the report's formats and captions are put back, and
 * FirstShow runs. Search results go from a ReportTable into memory models, which printing and
 * export then read with the same column table.
 */
#include "gui/controls/ReportWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ReportPrint.h"
#include "core/reports/ReportFigures.h"
#include "core/reports/ReportQuery.h"
#include "core/reports/ReportSource.h"
#include "core/reports/ReportTemplates.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KitProcedures.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/ShowRegistry.h"
#include "platform/report/ReportPipeline.h"

namespace {

// The table's values in the model's field order (fields the table lacks stay empty).
QList<QVariantList> RecordsFor(const MemoryGridModel& model, const ReportTable& table) {
  // Stored fields are the model's leading columns up to its first calculated one, and source maps
  // each of them to its index in the table. A negative index leaves that value empty. For model
  // fields RecID, GoodsName, Qty and a table holding Qty, GoodsName, source is -1, 1, 0, so each
  // record is an empty value, the name, then the quantity.
  int storedFields = 0;
  while (storedFields < model.columnCount() && !model.IsCalculated(storedFields)) ++storedFields;
  QVector<int> source(storedFields);
  for (int i = 0; i < storedFields; ++i) source[i] = table.Index(model.FieldName(i));
  QList<QVariantList> records;
  records.reserve(table.RowCount());
  for (int r = 0; r < table.RowCount(); ++r) {
    QVariantList record;
    record.reserve(storedFields);
    for (int i = 0; i < storedFields; ++i) record.append(source[i] < 0 ? QVariant() : table.At(r, source[i]));
    records.append(std::move(record));
  }
  return records;
}

// These are the goods' descriptive fields, whose captions follow the user's goods field names;
// every other column keeps the report's caption.
const QStringList& GoodsTextFields() {
  static const QStringList fields{"GoodsName", "GoodCode", "Spec", "Model", "Brand", "GoodsUnitName", "GoodsTypeName"};
  return fields;
}

}  // namespace

TReportWindow::TReportWindow(const QString& name, const QString& caption, std::optional<ReportKind> templateKind,
                             QWidget* parent, const ReportTools& tools)
    : QWidget(parent), caption_(caption), tools_(tools), templateKind_(templateKind) {
  setObjectName(name);
  setWindowTitle(caption);
  // The list window is made first because the commands, the tool bar and the grid used below all
  // come from it.
  list_ = new ListWindow(this, QStringLiteral("RecID"));

  QStringList bar;
  if (!tools.print.isEmpty()) {
    list_->AddCommand(tools.print, QStringLiteral("打印(&P)"), [this] { PrintReport(); });
    bar << tools.print;
  }
  if (!tools.exportTo.isEmpty()) {
    list_->AddCommand(tools.exportTo, QStringLiteral("导出(&E)"), [this] { ExportReport(); });
    bar << tools.exportTo;
  }
  // The design command needs a template kind as well as a name, and NeedsProcedure ties it to the
  // design procedure.
  if (templateKind_ && !tools.design.isEmpty()) {
    list_->AddCommand(tools.design, QStringLiteral("报表设计(&D)"), [this] { DesignReport(); });
    list_->NeedsProcedure(tools.design, QString::fromLatin1(ShowReportDesignProc.name));
    bar << tools.design;
  }
  list_->AddCommand(tools.exit, QStringLiteral("退出(&X)"), [this] {
    // A report shown inside a dialog closes the dialog.
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && static_cast<QWidget*>(dialog) != this)
      dialog->reject();
    else
      list_->CloseOwner();
  });
  bar << QStringLiteral("-") << tools.exit;
  toolBar_ = list_->MakeToolBar(QStringLiteral("ToolBar1"), bar);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  rows_ = new QVBoxLayout(panel);
  rows_->setContentsMargins(6, 4, 6, 4);
  rows_->setSpacing(4);
  searchButton_ = new QPushButton(QStringLiteral("汇总(&F)"), panel);
  searchButton_->setObjectName(QStringLiteral("Btn_Search"));
  connect(searchButton_, &QPushButton::clicked, this, [this] { RunGuarded([this] { RunSearch(); }); });
  // The first filter row must exist before the button goes in. With no rows yet it gets no leading
  // stretch, and the stretch added after the button closes the row.
  NewFilterRow();
  filters_->addWidget(searchButton_);
  filters_->addStretch(1);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(toolBar_);
  layout_->addWidget(panel);
  layout_->addWidget(list_->Grid(), 1);

  // This runs after the list's own first-show setup and puts the report's kept formats back on the
  // main grid. The lines grid is set up here: its captions are saved, SetupGrid runs, and each
  // column outside the goods text fields gets its saved caption back before the kept formats
  // return.
  connect(list_, &ListWindow::FirstShown, this, [this] {
    KeepReportFormats(list_->Grid(), columns_);
    if (linesGrid_) {
      QHash<QString, QString> captions;
      for (const GridColumn* column : linesGrid_->Columns()) captions.insert(column->FieldName(), column->Caption());
      SetupGrid(linesGrid_);
      for (GridColumn* column : linesGrid_->Columns())
        if (!GoodsTextFields().contains(column->FieldName())) column->SetCaption(captions.value(column->FieldName()));
      KeepReportFormats(linesGrid_, lineColumns_);
    }
    RunGuarded([this] { FirstShow(); });
  });
  // A rename of the goods fields sets the grid up again (the list connected first); the report's
  // own formats stay.
  connect(DM_Main->GoodFieldCustom(), &TGoodFieldCaptions::Changed, this,
          [this] { KeepReportFormats(list_->Grid(), columns_); });
  // Records live in memory: nothing to drop when the connection closes; search again after it reopened.
  connect(DM_Main, &TDM_Main::ConnectionReopened, this, [this] { RunGuarded([this] { Reopened(); }); });
}

DataGrid* TReportWindow::Grid() const { return list_->Grid(); }

TMyDBDateTimeEdit* TReportWindow::AddDateBox(const QString& objectName, const QString& label) {
  auto* box = new TMyDBDateTimeEdit(searchButton_->parentWidget());
  box->setObjectName(objectName);
  AddFilter(label, box);
  return box;
}

void TReportWindow::NewFilterRow() {
  filters_ = new QHBoxLayout;
  filters_->setSpacing(4);
  // On a later row this stretch is the only item. AddFilter inserts before the last item, so the
  // stretch stays at the row's end and the controls sit to its left.
  if (rows_->count() > 0) filters_->addStretch(1);
  rows_->addLayout(filters_);
}

void TReportWindow::AddFilter(const QString& label, QWidget* control) {
  QWidget* panel = searchButton_->parentWidget();
  control->setParent(panel);
  // Before the search button on the first row, before the closing stretch on the others.
  const auto at = [this] {
    const int button = filters_->indexOf(searchButton_);
    return button >= 0 ? button : filters_->count() - 1;
  };
  if (!label.isEmpty()) filters_->insertWidget(at(), new QLabel(label, panel));
  // at() is evaluated again for each insert because each insert moves the button, or the stretch,
  // one place right. Each control is followed by a 10-pixel gap.
  filters_->insertWidget(at(), control);
  filters_->insertSpacing(at(), 10);
}

QPushButton* TReportWindow::AddFilterButton(const QString& objectName, const QString& command) {
  QAction* action = list_->Command(command);
  auto* button = new QPushButton(action->text(), searchButton_->parentWidget());
  button->setObjectName(objectName);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // After the search button and the buttons before this one.
  int at = filters_->indexOf(searchButton_);
  while (at + 1 < filters_->count() && qobject_cast<QPushButton*>(filters_->itemAt(at + 1)->widget())) ++at;
  // Starting at the search button, at skips each push button right after it. With Btn_Search at 3,
  // one added button at 4 and the stretch at 5, at ends at 4 and the new button goes in at 5.
  filters_->insertWidget(at + 1, button);
  return button;
}

// Clears the bar and refills it from the list's commands by name, so a command left out of names
// is no longer shown.
void TReportWindow::ArrangeToolBar(const QStringList& names) {
  toolBar_->clear();
  for (const QString& name : names) {
    if (name == QLatin1String("-"))
      toolBar_->addSeparator();
    else
      toolBar_->addAction(list_->Command(name));
  }
}

void TReportWindow::UseColumns(const ReportColumns& columns, bool totalLabel, bool keepLayout) {
  DataGrid* grid = list_->Grid();
  columns_ = columns;
  AddReportColumns(grid, columns);
  // Records are numbered in the table's row-number field, or in RecID when the table names none.
  const QString rowNumber = columns.RowNumberField().isEmpty() ? QStringLiteral("RecID") : columns.RowNumberField();
  records_ = list_->UseMemoryRecords(columns.RecordFields(), rowNumber);
  // The "合计：" label needs a GoodsName column. Without one nothing is labelled, but the footer
  // still shows when totalLabel is set.
  if (totalLabel)
    if (GridColumn* name = grid->Column(QStringLiteral("GoodsName")))
      name->SetFooterLabel(QStringLiteral("合计："));
  grid->SetFooterVisible(!columns.FooterSums().isEmpty() || totalLabel);
  // The goods' own fields take the user's captions; the figures keep the report's (成本价 is not
  // the goods' reference price).
  QStringList kept;
  // Each column except the goods text fields goes to KeepCaptions, so the figures keep the
  // report's own captions.
  for (const GridColumn* column : grid->Columns())
    if (!GoodsTextFields().contains(column->FieldName())) kept << column->FieldName();
  list_->KeepCaptions(kept);
  if (keepLayout) list_->UseLayoutFile(objectName());
}

DataGrid* TReportWindow::UseLinesGrid(const ReportColumns& columns, const QString& caption) {
  lineColumns_ = columns;
  linesGrid_ = new DataGrid(this);
  linesGrid_->setObjectName(QStringLiteral("dxDBGrid2"));
  // The two grids share the window's height; the user moves the border.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  // The main grid moves out of the window's layout into a vertical splitter, which takes its place
  // with the same stretch. The two grids start at a 3:2 height ratio.
  layout_->removeWidget(list_->Grid());
  splitter->addWidget(list_->Grid());
  if (caption.isEmpty()) {
    splitter->addWidget(linesGrid_);
  } else {
    auto* panel = new QWidget(splitter);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(caption, panel);
    title->setObjectName(QStringLiteral("PnlLinesCaption"));
    title->setContentsMargins(6, 3, 6, 3);
    column->addWidget(title);
    column->addWidget(linesGrid_, 1);
    splitter->addWidget(panel);
  }
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout_->addWidget(splitter, 1);

  AddReportColumns(linesGrid_, columns);
  // The lines have their own memory model numbered in RecID and their own detail layout file under
  // the window's name.
  lines_ = new MemoryGridModel(columns.RecordFields(), this);
  lines_->SetRowNumberField(QStringLiteral("RecID"));
  linesGrid_->SetModel(lines_);
  linesGrid_->UseLayoutFile(GridLayoutFileName(objectName(), GridLayoutSlot::Detail));
  // Each change of the main grid's current record reloads the lines, inside RunGuarded.
  connect(list_->Grid(), &DataGrid::CurrentRecordChanged, this, [this] { RunGuarded([this] { ReloadLines(); }); });
  return linesGrid_;
}

void TReportWindow::FollowBills() {
  // One search per burst of postings, from the event loop, with the filters as they stand.
  list_->SetRefresh([this] { RunSearch(); });
  list_->RequeryOnChanges(ChangeKind::Bills);
}

void TReportWindow::AddPeriodBoxes(const QString& beginLabel, const QString& endLabel) {
  periodBegin_ = AddDateBox(QStringLiteral("BeginDate"), beginLabel);
  periodEnd_ = AddDateBox(QStringLiteral("EndDate"), endLabel);
}

void TReportWindow::AddReportDate() {
  reportDate_ = AddDateBox(QStringLiteral("dtReportDate"), QStringLiteral("报表日期"));
}

// Shows its message and returns false while the report-date box is empty.
bool TReportWindow::HasReportDate() const {
  if (!reportDate_->IsEmpty()) return true;
  ShowInfo(QStringLiteral("请选择报表日期!"));
  return false;
}

void TReportWindow::SetMonthToDate() {
  const QDate today = Clock::Today();
  periodBegin_->SetDate(QDate(today.year(), today.month(), 1));
  periodEnd_->SetDate(today);
}

void TReportWindow::AddMonthBoxes() {
  cbxYear_ = new QComboBox(this);
  cbxYear_->setObjectName(QStringLiteral("CbxReportYear"));
  cbxMonth_ = new QComboBox(this);
  cbxMonth_->setObjectName(QStringLiteral("CbxReportMonth"));
  for (int month = 1; month <= 12; ++month) cbxMonth_->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
  AddFilter(QStringLiteral("年份"), cbxYear_);
  AddFilter(QStringLiteral("月份"), cbxMonth_);
}

void TReportWindow::SetCurrentMonth() {
  const QDate today = Clock::Today();
  // The year list is rebuilt on each call, so it ends at the current year.
  cbxYear_->clear();
  for (int year = 2006; year <= today.year(); ++year) cbxYear_->addItem(QString::number(year));
  cbxYear_->setCurrentText(QString::number(today.year()));
  // Month items 01 to 12 sit at indexes 0 to 11, so month 3 selects index 2.
  cbxMonth_->setCurrentIndex(today.month() - 1);
}

// Both return 0 when AddMonthBoxes has not run. ReportMonth is the index plus one, so "03" at
// index 2 gives 3.
int TReportWindow::ReportYear() const { return cbxYear_ ? cbxYear_->currentText().toInt() : 0; }

int TReportWindow::ReportMonth() const { return cbxMonth_ ? cbxMonth_->currentIndex() + 1 : 0; }

QString TReportWindow::MonthText() const {
  return cbxYear_->currentText() + QStringLiteral("年") + cbxMonth_->currentText() + QStringLiteral("月");
}

TKtEdit* TReportWindow::AddTextFilter(const QString& objectName, const QString& label) {
  auto* edit = new TKtEdit(this);
  edit->setObjectName(objectName);
  edit->SetMaxLength(MaxSearchLength);
  edit->setMinimumWidth(100);
  AddFilter(label, edit);
  return edit;
}

QAction* TReportWindow::AddToolCommand(const QString& name, const QString& caption, std::function<void()> run) {
  QAction* action = list_->AddCommand(name, caption, std::move(run));
  toolBar_->insertAction(list_->Command(tools_.exit), action);
  return action;
}

void TReportWindow::UsePrintPopupMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PopupMenu2"));
  // The menu entry borrows the print command's icon and runs the same PrintReport, inside
  // RunGuarded.
  menu->addAction(list_->Command(tools_.print)->icon(), QStringLiteral("打印"), this,
                  [this] { RunGuarded([this] { PrintReport(); }); });
  list_->Grid()->SetUserPopupMenu(menu);
}

void TReportWindow::RunSearch() { Search(); }

void TReportWindow::FirstShow() {
  // The opening presets the filters before the search. Today needs AddReportDate to have run, and
  // the month and period choices need their boxes.
  if (opening_ == Opening::MonthToDate) SetMonthToDate();
  if (opening_ == Opening::CurrentMonth) SetCurrentMonth();
  if (opening_ == Opening::Today) reportDate_->SetDate(Clock::Today());
  if (opening_ != Opening::NoSearch) RunSearch();
}

void TReportWindow::Reopened() { RunSearch(); }

void TReportWindow::ShowRecords(const ReportTable& table) {
  // With new records, the first row becomes current and the lines are reloaded for it directly; an
  // empty result clears the lines instead.
  records_->SetRecords(RecordsFor(*records_, table));
  if (records_->rowCount() > 0) {
    list_->Grid()->SetCurrentRecord(0);
    if (linesGrid_) ReloadLines();
  } else if (lines_) {
    lines_->Clear();
  }
}

void TReportWindow::ShowLines(const ReportTable& table) {
  lines_->SetRecords(RecordsFor(*lines_, table));
}

void TReportWindow::ReloadLines() {
  if (!lines_) return;
  const int row = list_->Grid()->CurrentRecord();
  // With no current record (row below 0), the lines are emptied and LoadLines is not called.
  if (row < 0) {
    lines_->Clear();
    return;
  }
  LoadLines(row);
}

void TReportWindow::KeepDates() {
  // An empty box leaves its kept date as it was, starting from the field's default.
  if (!PeriodBegin()->IsEmpty()) keptBegin_ = PeriodBegin()->Date();
  if (!PeriodEnd()->IsEmpty()) keptEnd_ = PeriodEnd()->Date();
}

QString TReportWindow::PeriodText(const TMyDBDateTimeEdit* begin, const TMyDBDateTimeEdit* end) {
  return begin->Text() + QStringLiteral("至") + end->Text();
}

QSize TReportWindow::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  int columns = 0;
  // The width sums each visible column of the frozen view and the scrolling view.
  for (const QTreeView* view : {Grid()->FrozenView(), Grid()->View()}) {
    const QHeaderView* header = view->header();
    for (int i = 0; i < header->count(); ++i)
      if (!header->isSectionHidden(i)) columns += header->sectionSize(i);
  }
  // The frame and room for the vertical scroll bar of a long list.
  columns += 2 * Grid()->View()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // No wider than the workspace (or the screen) it opens in.
  int room = screen() ? screen()->availableGeometry().width() : columns;
  // The nearest enclosing QMdiArea limits the width to its viewport. Without one, the screen's
  // available width does, and with no screen the column width itself does.
  for (const QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
    if (const auto* area = qobject_cast<const QMdiArea*>(parent)) {
      room = area->viewport()->width();
      break;
    }
  }
  // The result is never narrower than the layout's own hint: columns of 919 pixels in an 800-pixel
  // workspace give max(hint, 800).
  hint.setWidth(std::max(hint.width(), std::min(columns, room)));
  return hint;
}

ListReportSpec TReportWindow::PrintLayout() const {
  return ReportPrintSpec(caption_, QString(), columns_.PrintColumns());
}

void TReportWindow::PrintReport() {
  const ListReportSpec spec = PrintLayout();
  // The built-in list report reads the window's memory records through a model pipeline.
  Report report(BuildListReport(spec));
  report.Data().Add(std::make_shared<ModelPipeline>(spec.pipeline, records_));
  if (templateKind_) {
    // The kind's default template when one is marked; one that cannot be used stops the print.
    if (const auto chosen = ChooseReportTemplate(templateKind_->reportTypeId, templateKind_->twoTypeId, 0)) {
      const ReportSource source = MakeReportSource(templateKind_->reportTypeId, templateKind_->twoTypeId);
      LoadSourceTemplate(report, chosen->content, source);
    }
  }
  // The spec's sub-title is set once the template step is done, and then the report is previewed
  // on screen.
  report.SetLabelText(QString::fromLatin1(ListReportSubTitleName), spec.subTitle);
  PrintReportToScreen(report);
}

void TReportWindow::ExportReport() { list_->Export(ExportColumns(), ExportTitle()); }

// Does nothing without a template kind or when the design procedure lookup returns nothing.
void TReportWindow::DesignReport() {
  if (!templateKind_) return;
  if (const auto design = ShowProcedureOf(ShowReportDesignProc))
    design(templateKind_->reportTypeId, templateKind_->twoTypeId);
}
