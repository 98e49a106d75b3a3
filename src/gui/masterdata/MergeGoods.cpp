/*
 * Shows two goods in one list and, when confirmed, merges the goods that is not selected into the
 * selected one. ShowMergeGoods checks the goods-manage right, builds the dialog, fills its list
 * through LoadGoods and runs it modally. Ok checks the right again, takes the current row's
 * GoodsID as the goods to keep, and passes it, the other ID and the stock engine to MergeGoods. It
 * then has an open goods list requery and move to the kept goods.
 */
#include "gui/masterdata/MergeGoods.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/GoodsMerge.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/shell/EditListCommands.h"

void ShowMergeGoods(int goodsId1, int goodsId2) {
  if (!HasUserRight(RightGoodsManage)) return;
  TFm_MergeGoods dialog(goodsId1, goodsId2, QApplication::activeWindow());
  // LoadGoods has to run before exec, because the constructor builds the grid but sets no query.
  dialog.LoadGoods();
  dialog.exec();
}

TFm_MergeGoods::TFm_MergeGoods(int goodsId1, int goodsId2, QWidget* parent)
    : QDialog(parent), GoodsID1(goodsId1), GoodsID2(goodsId2) {
  setObjectName(QStringLiteral("Fm_MergeGoods"));
  setWindowTitle(QStringLiteral("合并商品"));
  resize(760, 260);

  auto* notice = new QLabel(QStringLiteral("    选中的记录会被保留，未选中的会被删除，请慎重选择，防止\n造成误删！"), this);
  notice->setObjectName(QStringLiteral("Label1"));
  notice->setStyleSheet(QStringLiteral("QLabel { color: red; }"));

  auto* group = new QGroupBox(QStringLiteral("选择要保留的记录"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  list_ = new ListWindow(this, QStringLiteral("GoodsID"));
  AddReportColumns(list_->Grid(), GoodsListColumns());
  list_->Grid()->setParent(group);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(list_->Grid());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(notice);
  layout->addWidget(group, 1);
  layout->addLayout(OkCancelButtons(this, [this] { Ok(); }));
}

void TFm_MergeGoods::LoadGoods() {
  const SqlStatement statement = GoodsListStatement(GoodsWithIdsCondition({GoodsID1, GoodsID2}));
  list_->SetQuery(statement.sql, statement.values);
}

void TFm_MergeGoods::Ok() {
  if (!HasUserRight(RightGoodsManage)) return;
  // CurrentKey is the selected row's GoodsID; zero or below means no row, and the dialog stays
  // open with nothing merged.
  const int kept = list_->CurrentKey();
  if (kept <= 0) return;
  MergeGoods(kept, kept == GoodsID1 ? GoodsID2 : GoodsID1, *DM_Main->StockEngine());
  // The goods list is requeried before LocateGoods, so the search runs over rows read after the
  // merge.
  if (Fm_GoodsManage) {
    Fm_GoodsManage->FlushRequery();
    Fm_GoodsManage->LocateGoods(kept);
  }
  accept();
}
