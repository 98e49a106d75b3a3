/*
 * A modal picker for one goods. Choosing a tree type with a positive id lists that type's goods in
 * the right grid, and a keyword search replaces that list with the search result. A double click
 * or the choose button copies the current row into selected_ and accepts. showEvent resets
 * selected_ each time the dialog appears, so a cancelled picker hands back a default
 * TSelectedGoods. Quick add calls the registered quick-add procedure for the current type and then
 * lists that type again. Every user action runs through RunGuarded.
 */
#include "gui/stock/SelectSingleGood.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridLayout.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsTypes.h"
#include "core/stock/StockDocuments.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/masterdata/MasterDataProcedures.h"

namespace {

// This one constant is both the dialog's object name and the key of its saved grid layout file, so
// changing it changes which saved layout is loaded.
const char* const WindowName = "Fm_SelectSingelGood";

}  // namespace

// The dialog is parented to whichever window is active. Selected() is read after exec returns,
// whatever way the dialog was closed.
TSelectedGoods ShowSelectSingleGood() {
  TFm_SelectSingelGood picker(QApplication::activeWindow());
  picker.exec();
  return picker.Selected();
}

TFm_SelectSingelGood::TFm_SelectSingelGood(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::fromLatin1(WindowName));
  setWindowTitle(QStringLiteral("选择商品"));
  resize(900, 560);

  tree_ = new KeyTree(this);
  tree_->setObjectName(QStringLiteral("dxDBTreeView1"));
  const GoodsTypeTree types = GoodsTypeTree::Load();
  tree_->Load(types.Shape(), [&types](int id) { return types.Name(id); });
  // The tree starts with no current type, so the grid stays empty until a type is chosen or a
  // search runs, and QuickAdd falls back to the first root type.
  tree_->setCurrentIndex(QModelIndex());
  connect(tree_, &KeyTree::CurrentKeyChanged, this, [this](int typeId) {
    RunGuarded([&] {
      // A non-positive key, as when the selection is cleared, leaves the current list as it is.
      if (typeId > 0) ListType(typeId);
    });
  });
  auto* treeBox = new QGroupBox(QStringLiteral("商品分类"), this);
  auto* treeLayout = new QVBoxLayout(treeBox);
  treeLayout->addWidget(tree_);

  goods_ = new ListWindow(this, QStringLiteral("GoodsID"));
  DataGrid* grid = goods_->Grid();
  AddReportColumns(grid, {GoodsColumns(GoodsLineWidths(130)), GoodsCol("Color", 40), GoodsCol("ProducingArea", 60),
                          GoodsCol("ProduceDate", 80), GoodsCol("KeepQualityTerm", 50), GoodsCol("LowerStorage", 60),
                          GoodsCol("StockPrice", 60), GoodsCol("Brand", 60), GoodsCol("SalePrice", 60),
                          GoodsCol("Manufacturer", 80), GoodsCol("Remark", 100)});
  grid->AddColumn(QStringLiteral("GoodsID"), QStringLiteral("GoodsID")).SetVisible(false);
  // The goods grid uses the Detail slot of the dialog's layout file.
  goods_->UseLayoutFile(QString::fromLatin1(WindowName), GridLayoutSlot::Detail);
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { Choose(); }); });

  edtKey_ = new TKtEdit(this);
  edtKey_->setObjectName(QStringLiteral("Edt_Key"));
  edtKey_->SetMaxLength(MaxSearchLength);
  connect(edtKey_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Search(); }); });
  auto* search = new QPushButton(QStringLiteral("检索"), this);
  search->setObjectName(QStringLiteral("Btn_Search"));
  // None of the buttons is an auto-default button, so Enter in the keyword box triggers only the
  // returnPressed search and never presses a button.
  search->setAutoDefault(false);
  connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
  btnQuickAdd_ = new QPushButton(QStringLiteral("添加新商品"), this);
  btnQuickAdd_->setObjectName(QStringLiteral("Btn_QuickAdd"));
  btnQuickAdd_->setAutoDefault(false);
  connect(btnQuickAdd_, &QPushButton::clicked, this, [this] { RunGuarded([this] { QuickAdd(); }); });
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("关键字"), this));
  searchRow->addWidget(edtKey_, 1);
  searchRow->addWidget(search);
  searchRow->addWidget(btnQuickAdd_);
  auto* goodsBox = new QGroupBox(QStringLiteral("商品列表(双击选择商品)"), this);
  auto* goodsLayout = new QVBoxLayout(goodsBox);
  goodsLayout->addLayout(searchRow);
  goodsLayout->addWidget(grid, 1);

  auto* choose = new QPushButton(QStringLiteral("选择(&S)"), this);
  choose->setObjectName(QStringLiteral("BitBtn1"));
  choose->setAutoDefault(false);
  connect(choose, &QPushButton::clicked, this, [this] { RunGuarded([this] { Choose(); }); });
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  cancel->setAutoDefault(false);
  // Cancel only rejects; selected_ keeps the value that showEvent gave it, which is GoodsID -1.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(choose);
  buttons->addWidget(cancel);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(treeBox);
  split->addWidget(goodsBox);
  split->setStretchFactor(1, 1);
  // Initial widths of 200 and 700 fill the 900-wide dialog; the stretch factor gives any extra
  // width to the goods list.
  split->setSizes({200, 700});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
}

TFm_SelectSingelGood::~TFm_SelectSingelGood() = default;

// Resetting on every show keeps a reused dialog from handing back an earlier choice. Quick add is
// enabled only if its procedure is registered at the moment the dialog is shown.
void TFm_SelectSingelGood::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  selected_ = TSelectedGoods();
  btnQuickAdd_->setEnabled(static_cast<bool>(ShowProcedureOf(QuickAddGoodsProcedure)));
}

void TFm_SelectSingelGood::ListType(int goodsTypeId) {
  // Replaces the grid's query with the type's statement, whose values are passed separately from
  // the SQL text.
  const SqlStatement statement = SingleGoodsTypeStatement(goodsTypeId);
  goods_->SetQuery(statement.sql, statement.values);
}

void TFm_SelectSingelGood::Search() {
  // A non-empty SearchLimitMessage refuses the key with a warning and leaves the list untouched.
  // An empty key is not refused here.
  const QString key = SearchText(edtKey_->Text()).trimmed();
  const QString tooMuch = SearchLimitMessage(key);
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  const SqlStatement statement = SingleGoodsSearchStatement(key);
  goods_->SetQuery(statement.sql, statement.values);
}

void TFm_SelectSingelGood::QuickAdd() {
  // With no types at all there is nothing to add goods under, so the user is told to create a type
  // first.
  if (tree_->IsEmpty()) {
    ShowInfo(QStringLiteral("请先到商品管理处添加商品分类!"));
    return;
  }
  int type = tree_->CurrentKey();
  if (type <= 0) {
    // No type chosen yet: the first type of the tree.
    const GoodsTypeTree types = GoodsTypeTree::Load();
    const QVector<int> roots = types.Children(0);
    if (roots.isEmpty()) return;
    // The first child of root 0 is used, and the tree is moved onto it so that the list shown
    // afterwards matches the type of the new goods. With no roots, the method returns silently.
    type = roots.first();
    tree_->Select(type);
  }
  const auto quickAdd = ShowProcedureOf(QuickAddGoodsProcedure);
  // The procedure is looked up again at click time; if it is not registered, nothing happens.
  if (!quickAdd) return;
  quickAdd(type);
  // The type is listed again so that goods added by the procedure appear in the grid.
  ListType(type);
}

void TFm_SelectSingelGood::Choose() {
  const int row = goods_->Grid()->CurrentRecord();
  // With no records or no current row, nothing is chosen and the dialog stays open.
  if (!goods_->HasRecords() || row < 0) return;
  const GridDataModel* model = goods_->Records();
  // Each text is cut to its width. For example, a 130-character name keeps its first 120
  // characters, because SelectedGoodsNameLength is 120.
  const auto text = [&](const char* field, int length) {
    return model->Value(row, QString::fromLatin1(field)).toString().left(length);
  };
  selected_.GoodsID = model->Value(row, QStringLiteral("GoodsID")).toInt();
  selected_.GoodsName = text("GoodsName", SelectedGoodsNameLength);
  selected_.GoodCode = text("GoodCode", SelectedGoodsCodeLength);
  selected_.Spec = text("Spec", SelectedGoodsSpecLength);
  selected_.Model = text("Model", SelectedGoodsModelLength);
  // accept ends exec in ShowSelectSingleGood, which then returns selected_.
  accept();
}
