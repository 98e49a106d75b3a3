/*
 * Shows one goods' stock movements as an in-memory list, numbered from 1, with in, out and
 * remaining quantities and footer sums of the in and out columns. BuildChangeList turns the core
 * entries into rows in the order of Fields and replaces the model's contents. When the dialog gets
 * a navigator, Prior and Next move the summary's current row and then Follow reads that row's
 * goods and rebuilds. The room in storageId_ is set once in the constructor and kept for every
 * rebuild.
 */
#include "gui/stock/GoodsStockChange.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/controls/MemoryGridModel.h"
#include "core/stock/GoodsStockChange.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/stock/GoodsStock.h"

namespace {

// The values appended in BuildChangeList are matched to these names by position, so both lists
// must keep the same order.
const QStringList Fields{"RecId",    "ChangeDate",     "TypeName",     "StockIn",  "StockOut", "RetainAmount",
                         "Remark",   "StorageName",    "DeliverAddress", "CustomerName", "PaperCode"};

// Returns a null QVariant when the movement is of the other kind, so that cell stays empty instead
// of showing 0.
QVariant Quantity(bool set, double value) { return set ? QVariant(value) : QVariant(); }

}  // namespace

TFm_GoodsStockChange::TFm_GoodsStockChange(qint64 storageId, qint64 goodsId, const QString& goodsName,
                                           TStockSummaryNavigator* navigator, QWidget* parent)
    : QDialog(parent), storageId_(storageId), goodsId_(goodsId), goodsName_(goodsName), navigator_(navigator) {
  setObjectName(QStringLiteral("Fm_GoodsStockChange"));
  setWindowTitle(QStringLiteral("出入库明细"));
  list_ = new ListWindow(this, QStringLiteral("RecId"));
  list_->AddCommand(QStringLiteral("TB_Prior"), QStringLiteral("上一条(&P)"), [this] { Prior(); });
  list_->AddCommand(QStringLiteral("TB_Next"), QStringLiteral("下一条(&N)"), [this] { Next(); });
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral(" 导出(&E) "), [this] { ExportList(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { reject(); });
  // Prior and Next also return early without a navigator, so these commands are disabled rather
  // than left to do nothing.
  list_->EnableCommands({"TB_Prior", "TB_Next"}, navigator_ != nullptr);
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Prior", "TB_Next", "-", "TB_Export", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("ChangeDate"), QStringLiteral("日期"), 80);
  grid->AddColumn(QStringLiteral("TypeName"), QStringLiteral("操作"), 80);
  grid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("操作仓库"), 80);
  grid->AddColumn(QStringLiteral("StockIn"), QStringLiteral("入库"), 110, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum, QStringLiteral("入库合计：,0.00;-,0.00"))
      .SetTextColor(Qt::blue);
  grid->AddColumn(QStringLiteral("StockOut"), QStringLiteral("出库"), 110, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum, QStringLiteral("出库合计：,0.00;-,0.00"))
      .SetTextColor(Qt::blue);
  grid->AddColumn(QStringLiteral("RetainAmount"), QStringLiteral("剩余库存"), 80, GridColumnKind::Number)
      .SetDisplayFormat(QString::fromLatin1(MoneyFormat))
      .SetTextColor(Qt::blue);
  grid->AddColumn(QStringLiteral("CustomerName"), QStringLiteral("单位或部门名称"), 140);
  grid->AddColumn(QStringLiteral("DeliverAddress"), QStringLiteral("送货地址"), 120).SetVisible(false);
  grid->AddColumn(QStringLiteral("PaperCode"), QStringLiteral("原始单号"), 90);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 140);
  grid->SetFooterVisible(true);
  // The key RecId is the running counter set in BuildChangeList, not a stored id; it restarts at 1
  // on each rebuild.
  rows_ = list_->UseMemoryRecords(Fields, QStringLiteral("RecId"));
  list_->UseLayoutFile(QStringLiteral("Fm_GoodsStockChange"));

  auto* statusBar = new QStatusBar(this);
  status_ = new QLabel(statusBar);
  status_->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->addWidget(status_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  layout->addWidget(statusBar);
  resize(900, 500);
  // Filling the list here means the dialog opens already showing the history of the goods passed
  // in.
  BuildChangeList();
}

DataGrid* TFm_GoodsStockChange::Grid() const { return list_->Grid(); }

QString TFm_GoodsStockChange::StatusText() const { return status_->text(); }

void TFm_GoodsStockChange::BuildChangeList() {
  // The status text is recomputed on every rebuild, so after Prior or Next it names the newly
  // followed goods.
  status_->setText(StockChangeStatusText(storageId_, goodsName_));
  QList<QVariantList> records;
  int recId = 0;
  // The leading :: calls the free core function of the same name instead of recursing into this
  // member.
  for (const TStockChangeEntry& e : ::BuildChangeList(storageId_, goodsId_)) {
    // Only type 1 fills StockIn and only type 2 fills StockOut; an entry of any other type leaves
    // both cells empty. For entries of types 1, 2, 1 the RecIds are 1, 2, 3.
    records.append({++recId, e.changeDate.toString(QStringLiteral("yyyy-MM-dd")), e.typeName,
                    Quantity(e.changeType == 1, e.stockIn), Quantity(e.changeType == 2, e.stockOut), e.retainAmount,
                    e.remark, e.storageName, e.deliverAddress, e.customerName, e.paperCode});
  }
  // Replaces every row at once, so rows of the previously followed goods do not remain.
  rows_->SetRecords(records);
}

// Takes the goods of the navigator's current row and keeps the room; callers must check navigator_
// first, as Prior and Next do.
void TFm_GoodsStockChange::Follow() {
  goodsId_ = navigator_->CurrentGoodsID();
  goodsName_ = navigator_->CurrentGoodsName();
  BuildChangeList();
}

void TFm_GoodsStockChange::Prior() {
  if (!navigator_) return;
  navigator_->Prev();  // at the first row it stays there; the list is rebuilt all the same
  Follow();
}

void TFm_GoodsStockChange::Next() {
  if (!navigator_) return;
  // The result of Next is ignored, so at the last row the same goods are reloaded.
  navigator_->Next();
  Follow();
}

// Exports only these seven columns under their own captions; the room, customer, address and paper
// code are left out.
void TFm_GoodsStockChange::ExportList() {
  list_->Export({{"RecId", "序号"},
                 {"ChangeDate", "日期"},
                 {"TypeName", "操作"},
                 {"StockIn", "入库数量"},
                 {"StockOut", "出库数量"},
                 {"RetainAmount", "剩余库存"},
                 {"Remark", "备注"}},
                QStringLiteral("出入库明细"));
}

// The dialog has no parent and exec blocks until it closes; it is destroyed when this function
// returns.
void ShowGoodsStockChange(qint64 storageId, qint64 goodsId, const QString& goodsName, TStockSummaryNavigator* navigator) {
  TFm_GoodsStockChange dialog(storageId, goodsId, goodsName, navigator);
  dialog.exec();
}
