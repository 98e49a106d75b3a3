/*
 * Implements the template manager and its details dialog over the ReportList rows of one report
 * kind. The constructor builds the commands, grid and kind tree, then fills the tree. The tree's
 * current node picks the kind whose templates the list queries. Each command acts on the list's
 * current ReportID through the core template functions, then Relist requeries and puts the cursor
 * back on the affected row. TFm_ReportDetail edits a copy of the row through a FieldBinder and
 * writes it back only when every check passes.
 */
#include "gui/reports/ReportDesign.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/reports/ReportSource.h"
#include "core/reports/ReportTemplates.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/DialogButtons.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/reports/ReportProcedures.h"

namespace {

// Built once on first use and shared by every TFm_ReportDetail: the ReportList row keyed by
// ReportID, the three editable fields, and the message used when the row is no longer there.
const EditTable& ReportDetailTable() {
  static const EditTable table{QStringLiteral("ReportList"), QStringLiteral("ReportID"),
                               {QStringLiteral("ReportName"), QStringLiteral("PrintRowCount"), QStringLiteral("Remark")},
                               {},
                               QStringLiteral("该报表已被删除!")};
  return table;
}

}  // namespace

// ---- TFm_ReportDesign ----

TFm_ReportDesign::TFm_ReportDesign(int reportTypeId, int twoTypeId, QWidget* parent)
    : QDialog(parent), reportTypeId_(reportTypeId), twoTypeId_(twoTypeId) {
  setObjectName(QStringLiteral("Fm_ReportDesign"));
  setWindowTitle(QStringLiteral("报表设计"));
  resize(900, 520);
  // Done before the tree is filled at the end of the constructor, so ReportTypeNodes and
  // ReportListStatement find the kind's row.
  EnsureReportType(reportTypeId_, twoTypeId_);

  // The list is keyed by ReportID, so CurrentKey and Locate below work with ReportID values.
  list_ = new ListWindow(this, QStringLiteral("ReportID"));
  list_->AddCommand(QStringLiteral("TB_Add"), QStringLiteral("添加(&A)"), [this] { AddReport(); });
  list_->AddCommand(QStringLiteral("TB_Delete"), QStringLiteral("删除(&D)"), [this] { DeleteReport(); });
  list_->AddCommand(QStringLiteral("ToolButton1"), QStringLiteral("编辑报表(&M)"), [this] { DesignReport(); });
  list_->AddCommand(QStringLiteral("TB_Edit"), QStringLiteral("修改备注(&E) "), [this] { EditDetail(); });
  list_->AddCommand(QStringLiteral("ToolButton3"), QStringLiteral("设为默认"), [this] { SetDefault(); });
  list_->AddCommand(QStringLiteral("TB_Close"), QStringLiteral("关闭(&C)"), [this] { close(); });
  // The grid's pop-up menu names the same commands without their keys.
  list_->AddCommand(QStringLiteral("N1"), QStringLiteral("添加"), [this] { AddReport(); });
  list_->AddCommand(QStringLiteral("N10"), QStringLiteral("复制添加"), [this] { CopyReport(); });
  list_->AddCommand(QStringLiteral("N2"), QStringLiteral("删除"), [this] { DeleteReport(); });
  list_->AddCommand(QStringLiteral("N3"), QStringLiteral("编辑报表"), [this] { DesignReport(); });
  list_->AddCommand(QStringLiteral("N4"), QStringLiteral("修改备注"), [this] { EditDetail(); });
  list_->AddCommand(QStringLiteral("N5"), QStringLiteral("设为默认"), [this] { SetDefault(); });
  // Designing needs the layout designer; adding needs a kind whose layout is known.
  list_->NeedsProcedure(QStringLiteral("ToolButton1"), DesignReportLayoutProc.name);
  list_->NeedsProcedure(QStringLiteral("N3"), DesignReportLayoutProc.name);
  // Checked once here, so the add and copy commands keep this state for the dialog's whole life,
  // whichever node becomes current.
  const bool hasSource = HasReportSource(reportTypeId_, twoTypeId_);
  list_->EnableCommands({QStringLiteral("TB_Add"), QStringLiteral("N1"), QStringLiteral("N10")}, hasSource);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"),
                                     {QStringLiteral("TB_Add"), QStringLiteral("TB_Delete"), QStringLiteral("ToolButton1"),
                                      QStringLiteral("TB_Edit"), QStringLiteral("ToolButton3"), QStringLiteral("-"),
                                      QStringLiteral("TB_Close")});
  QMenu* menu = list_->MakeMenu(QStringLiteral("PM_Edit"),
                                {QStringLiteral("N1"), QStringLiteral("N10"), QStringLiteral("N2"), QStringLiteral("N3"),
                                 QStringLiteral("N4"), QStringLiteral("N5")});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number).SetVisible(false);
  grid->AddColumn(QStringLiteral("ReportName"), QStringLiteral("报表名称"), 160);
  grid->AddColumn(QStringLiteral("AddDate"), QStringLiteral("填加日期"), 135);
  grid->AddColumn(QStringLiteral("IsDefault"), QStringLiteral("是否默认"), 70, GridColumnKind::Check);
  grid->AddColumn(QStringLiteral("PrintRowCount"), QStringLiteral("打印行数"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 180);
  // These fields come with each list row but stay hidden.
  for (const char* hidden : {"ReportID", "ReportTypeID", "TwoTypeID", "ReportFilePath"})
    grid->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).SetVisible(false);
  grid->SetUserPopupMenu(menu);
  list_->UseLayoutFile(QStringLiteral("Fm_ReportDesign"));
  // Activating a row opens the details, the same as 修改备注.
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditDetail(); }); });

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TVGroup"));
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Connected once here: the refill blocks the tree's signals while it rebuilds the nodes.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { RunGuarded([this] { ListReports(); }); });

  auto* typeBox = new QGroupBox(QStringLiteral("报表类型"), this);
  (new QVBoxLayout(typeBox))->addWidget(tree_);
  auto* listBox = new QGroupBox(QStringLiteral("报表列表"), this);
  (new QVBoxLayout(listBox))->addWidget(grid);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(typeBox);
  splitter->addWidget(listBox);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({200, 700});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(splitter, 1);

  // Runs last because ListReports needs both list_ and tree_ to exist.
  FillReportTypeTree();
}

void TFm_ReportDesign::FillReportTypeTree() {
  // Blocking stops clear and setCurrentItem from each running ListReports through
  // currentItemChanged; the list is queried once, explicitly, at the end.
  const QSignalBlocker blocker(tree_);
  tree_->clear();
  QTreeWidgetItem* last = nullptr;
  for (const auto& [recordId, name] : ReportTypeNodes(reportTypeId_, twoTypeId_)) {
    last = new QTreeWidgetItem(tree_, {name});
    // The node's record id is read back by ListReports to find the node's own kind.
    last->setData(0, Qt::UserRole, recordId);
  }
  if (last) last->setExpanded(true);
  if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
  // With no nodes, the list falls back to the dialog's own kind.
  ListReports();
}

void TFm_ReportDesign::ListReports() {
  // Every node is a row of this kind; the list shows the templates of the node's kind.
  int family = reportTypeId_, sub = twoTypeId_;
  if (QTreeWidgetItem* node = tree_->currentItem())
    ReportTypeOfNode(node->data(0, Qt::UserRole).toLongLong(), &family, &sub);
  const SqlStatement list = ReportListStatement(family, sub);
  list_->SetQuery(list.sql, list.values);
}

QString TFm_ReportDesign::DesignerCaption() const {
  const QTreeWidgetItem* node = tree_->currentItem();
  // A node captioned "X" gives "X设计"; without a node the kind's own name is used.
  return (node ? node->text(0) : ReportTypeName(reportTypeId_, twoTypeId_)) + QStringLiteral("设计");
}

// After a delete, 0 is passed, so there is nothing to locate and the cursor stays wherever the
// requery leaves it.
void TFm_ReportDesign::Relist(int reportId) {
  list_->Requery();
  if (reportId > 0) list_->Locate(reportId);
}

// The new template is stored under the dialog's kind, while the designer caption follows the
// current node.
void TFm_ReportDesign::AddReport() {
  const ReportSource source = MakeReportSource(reportTypeId_, twoTypeId_);
  QByteArray content = SaveReportTemplate(source.builtInLayout);
  // The designer edits content in place; when no designer is registered, the built-in layout is
  // stored as it is.
  if (const auto design = ShowProcedureOf(DesignReportLayoutProc)) design(reportTypeId_, twoTypeId_, DesignerCaption(), content);
  // AddReportTemplate returns the new id, which Relist locates so that the new row becomes
  // current.
  Relist(static_cast<int>(AddReportTemplate(reportTypeId_, twoTypeId_, content)));
}

void TFm_ReportDesign::DesignReport() {
  const auto design = ShowProcedureOf(DesignReportLayoutProc);
  // Returns quietly when no designer is registered or the list is empty.
  if (!design || !list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  QByteArray content = ReportContentOf(id);
  design(reportTypeId_, twoTypeId_, DesignerCaption(), content);
  // Whatever the designer left in content is stored, even if it changed nothing.
  StoreReportContent(id, content);
  Relist(id);
}

void TFm_ReportDesign::EditDetail() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  // The list is requeried only when the details dialog was accepted.
  if (ShowReportDetail(id, this)) Relist(id);
}

void TFm_ReportDesign::SetDefault() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  SetDefaultReport(id);
  // The requery refreshes the 是否默认 check column.
  Relist(id);
}

void TFm_ReportDesign::CopyReport() {
  if (!list_->HasRecords()) return;
  Relist(static_cast<int>(CopyReportTemplate(list_->CurrentKey())));
}

void TFm_ReportDesign::DeleteReport() {
  if (!list_->HasRecords()) return;
  const int id = list_->CurrentKey();
  // The id is taken before the prompt, so the row being deleted is the one that was current when
  // the command was chosen.
  if (!Confirm(QStringLiteral("您确认删除当前记录吗?"))) return;
  DeleteReportTemplate(id);
  Relist(0);
}

// ---- TFm_ReportDetail ----

TFm_ReportDetail::TFm_ReportDetail(int reportId, QWidget* parent) : QDialog(parent), record_(ReportDetailTable()) {
  setObjectName(QStringLiteral("Fm_ReportDetail"));
  setWindowTitle(QStringLiteral("报表详细"));
  // Loaded before the controls exist; binder_.Show at the end copies the values into them.
  record_.Load(reportId);

  auto* name = new TKtEdit(this);
  name->setObjectName(QStringLiteral("Edt_ReportName"));
  name->SetMaxLength(255);
  auto* rows = new TStyleEdit(this);
  rows->setObjectName(QStringLiteral("Edt_PrintRowCount"));
  rows->SetInputStyle(TSetInputStyles::stInteger);
  auto* remark = new TMemoEdit(this);
  remark->setObjectName(QStringLiteral("Memo_Remark"));
  remark->SetMaxLength(255);
  remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Each field name is bound to its control and a caption that matches the label laid out beside
  // it.
  binder_.Bind(QStringLiteral("ReportName"), FieldKind::Text, name, QStringLiteral("报表名称"));
  binder_.Bind(QStringLiteral("PrintRowCount"), FieldKind::Integer, rows, QStringLiteral("打印记录行数"));
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("报表备注"));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("报表名称"), this), 0, 0);
  grid->addWidget(name, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("打印记录行数"), this), 1, 0);
  grid->addWidget(rows, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("报表备注"), this), 2, 0, Qt::AlignTop);
  grid->addWidget(remark, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(this, [this] { Ok(); }));
  resize(420, 260);
  binder_.Show(record_);
}

void TFm_ReportDetail::Ok() {
  // Edits go to a copy, so a failed read or a refused row count leaves record_ as it was.
  EditRecord edited = record_;
  if (!binder_.Read(edited)) return;
  const QVariant rows = edited.Value(QStringLiteral("PrintRowCount"));
  // An empty count is accepted; otherwise the value must lie from 0 to MaxPrintRowCount.
  if (!rows.isNull() && (rows.toInt() < 0 || rows.toInt() > MaxPrintRowCount)) {
    ShowWarning(QStringLiteral("打印记录行数不能大于%1!").arg(MaxPrintRowCount));
    binder_.Control(QStringLiteral("PrintRowCount"))->setFocus();
    return;
  }
  edited.Save();
  // record_ is replaced only after Save has returned.
  record_ = edited;
  accept();
}

void ShowReportDesign(int reportTypeId, int twoTypeId) {
  // Modal over the active window; the dialog lives on the stack and is gone once exec returns.
  TFm_ReportDesign dialog(reportTypeId, twoTypeId, QApplication::activeWindow());
  dialog.exec();
}

bool ShowReportDetail(int reportId, QWidget* parent) {
  TFm_ReportDetail dialog(reportId, parent);
  // Only Ok calls accept, so closing or cancelling gives false.
  return dialog.exec() == QDialog::Accepted;
}
