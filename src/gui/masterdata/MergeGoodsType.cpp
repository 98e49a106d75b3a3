/*
 * Offers two drop-down trees over the goods types, a source and a target, and merges the source
 * into the target. Both trees are filled from one GoodsTypeTree read in the constructor. Ok reads
 * both keys and lets CheckGoodsTypeMerge refuse a bad pair under RunGuarded. It then asks for
 * confirmation, and only after that calls MergeGoodsType and has an open goods list refresh its
 * type tree.
 */
#include "gui/masterdata/MergeGoodsType.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/MessageService.h"
#include "core/masterdata/GoodsMerge.h"
#include "core/masterdata/GoodsTypes.h"
#include "core/shell/DataModule.h"
#include "core/shell/Rights.h"
#include "gui/controls/TreeComboBox.h"
#include "gui/masterdata/GoodsManage.h"
#include "gui/shell/EditListCommands.h"

void ShowMergeGoodsType() {
  if (!HasUserRight(RightGoodsManage)) return;
  TFm_MergeGoodsType dialog(QApplication::activeWindow());
  dialog.exec();
}

TFm_MergeGoodsType::TFm_MergeGoodsType(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_MergeGoodsType"));
  setWindowTitle(QStringLiteral("商品分类合并"));
  const GoodsTypeTree types = GoodsTypeTree::Load();
  const auto name = [&types](int id) { return types.Name(id); };
  const auto picker = [&](const char* objectName) {
    auto* box = new TTreeComboBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setMinimumWidth(240);
    // The final false lets a parent type be chosen too, unlike the quick-add picker, which passes
    // true.
    box->Load(types.Shape(), name, false);
    return box;
  };
  source_ = picker("Cbx_SourceType");
  target_ = picker("Cbx_TargetType");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("选择分类"), this), 0, 0);
  grid->addWidget(source_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("合并到"), this), 1, 0);
  grid->addWidget(target_, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(OkCancelButtons(this, [this] { Ok(); }));
}

void TFm_MergeGoodsType::Ok() {
  if (!HasUserRight(RightGoodsManage)) return;
  const int sourceId = source_->CurrentKey(), targetId = target_->CurrentKey();
  // A refused pair leaves the dialog open, with nothing asked and nothing written.
  if (!RunGuarded([=] { CheckGoodsTypeMerge(sourceId, targetId); })) return;
  if (!Confirm(QString::fromUtf8(ConfirmTypeMergeMessage))) return;
  MergeGoodsType(sourceId, targetId);
  if (Fm_GoodsManage) Fm_GoodsManage->RefreshGoodsType();
  accept();
}
