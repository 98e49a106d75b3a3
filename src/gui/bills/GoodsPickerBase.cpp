/*
 * Implements the goods picker that both bill pickers share. The constructor builds the type tree,
 * the goods list, the search row and the picked grid, and runs every handler inside RunGuarded. A
 * derived picker first adds its columns and then calls Assemble, which creates the picked model
 * and lays out the boxes, splitters and buttons. Because pickedModel_ stays null until Assemble
 * runs, ShowPicked must not be called before it. Picked lines are held in picked_, and ShowPicked
 * rebuilds the picked grid from that vector after every change. Each record carries its index in
 * picked_ as PickIndex, which lets a grid row be traced back to its line.
 */
#include "gui/bills/GoodsPickerBase.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/GoodsTypes.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/WindowFit.h"

namespace {

// Turning off autoDefault keeps Enter from pressing these buttons, so Enter in 关键字 reaches
// returnPressed and starts the search.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TGoodsPickerBase::TGoodsPickerBase(TOpenBill& bill, const QString& windowName, const QString& listKey,
                                   QWidget* parent)
    : QDialog(parent), bill_(bill), windowName_(windowName) {
  setObjectName(windowName);
  setWindowTitle(QStringLiteral("选择商品"));
  resize(900, 640);

  // The type tree: one type listed at a time, without its descendants.
  tree_ = new KeyTree(this);
  tree_->setObjectName(QStringLiteral("dxDBTreeView1"));
  // The name lambda captures the local types by reference, so that reference is valid only while
  // this constructor runs.
  const GoodsTypeTree types = GoodsTypeTree::Load();
  tree_->Load(types.Shape(), [&types](int id) { return types.Name(id); });
  // The list stays empty until a type is chosen or a search runs: no node is current at first.
  tree_->setCurrentIndex(QModelIndex());
  connect(tree_, &KeyTree::CurrentKeyChanged, this, [this](int typeId) {
    RunGuarded([&] {
      // A key of 0 or below leaves the goods list unchanged.
      if (typeId > 0) ListType(typeId);
    });
  });

  goods_ = new ListWindow(this, listKey, QStringLiteral("dxDBGrid2"));
  connect(goods_->Grid(), &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { PickCurrent(); }); });

  edtKey_ = new TKtEdit(this);
  edtKey_->setObjectName(QStringLiteral("Edt_Key"));
  edtKey_->SetMaxLength(MaxSearchLength);
  connect(edtKey_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Search(); }); });
  auto* search = Button(this, QStringLiteral("Btn_Search"), QStringLiteral("检索"));
  connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
  searchRow_ = new QHBoxLayout;
  searchRow_->addWidget(new QLabel(QStringLiteral("关键字"), this));
  searchRow_->addWidget(edtKey_, 1);
  searchRow_->addWidget(search);

  pickedGrid_ = new DataGrid(this);
  pickedGrid_->setObjectName(QStringLiteral("dxDBGrid1"));
  connect(pickedGrid_, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditPicked(); }); });
}

TGoodsPickerBase::~TGoodsPickerBase() = default;

void TGoodsPickerBase::Assemble(const QStringList& pickedFields, bool pickedFooter,
                                const QList<QWidget*>& listButtons) {
  // The goods list reads the Detail slot of the window's layout, while the picked grid further
  // down uses the file named after the window.
  goods_->UseLayoutFile(windowName_, GridLayoutSlot::Detail);
  // Extra list buttons go after 检索; the search row is placed into the goods box only after that.
  for (QWidget* button : listButtons) searchRow_->addWidget(button);
  auto* goodsBox = new QGroupBox(QStringLiteral("商品列表(双击选择添加商品)"), this);
  auto* goodsLayout = new QVBoxLayout(goodsBox);
  goodsLayout->addLayout(searchRow_);
  goodsLayout->addWidget(goods_->Grid(), 1);

  // PickIndex is appended as the last field, which matches ShowPicked adding the index after each
  // PickedRecord.
  pickedModel_ = new MemoryGridModel(pickedFields + QStringList{QStringLiteral("PickIndex")}, this);
  pickedGrid_->SetModel(pickedModel_);
  pickedGrid_->SetFooterVisible(pickedFooter);
  pickedGrid_->UseLayoutFile(GridLayoutFileName(windowName_));

  auto* edit = Button(this, QStringLiteral("Btn_Edit"), QStringLiteral("修改(&E)"));
  connect(edit, &QPushButton::clicked, this, [this] { RunGuarded([this] { EditPicked(); }); });
  auto* remove = Button(this, QStringLiteral("Btn_Delete"), QStringLiteral("删除(&D)"));
  connect(remove, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeletePicked(); }); });
  auto* pickedButtons = new QVBoxLayout;
  pickedButtons->addWidget(edit);
  pickedButtons->addWidget(remove);
  pickedButtons->addStretch();
  auto* pickedBox = new QGroupBox(QStringLiteral("所选列表"), this);
  auto* pickedLayout = new QHBoxLayout(pickedBox);
  pickedLayout->addWidget(pickedGrid_, 1);
  pickedLayout->addLayout(pickedButtons);

  auto* ok = Button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定(&O)"));
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { HandOver(); }); });
  auto* cancel = Button(this, QStringLiteral("BitBtn2"), QStringLiteral("取消(&C)"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* top = new QSplitter(Qt::Horizontal, this);
  top->addWidget(tree_);
  top->addWidget(goodsBox);
  top->setStretchFactor(1, 1);
  // The tree starts 180 wide and the goods box 700 wide.
  top->setSizes({180, 700});
  auto* body = new QSplitter(Qt::Vertical, this);
  body->addWidget(top);
  body->addWidget(pickedBox);
  body->setStretchFactor(0, 3);
  body->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(body, 1);
  layout->addLayout(buttons);
  // The grid is filled from the still-empty picked_ vector, with no current record.
  ShowPicked(-1);
}

DataGrid* TGoodsPickerBase::GoodsGrid() const { return goods_->Grid(); }

void TGoodsPickerBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The picked grid is set up and the window fitted only on the first show; later shows skip this.
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupGrid(pickedGrid_);
  // Wide enough for the goods list's columns (the room's stock is the last), as the screen allows.
  if (const QScreen* screen = this->screen()) FitToContent(this, screen->availableGeometry().size());
}

void TGoodsPickerBase::ListType(int goodsTypeId) {
  const SqlStatement statement = TypeStatement(goodsTypeId);
  goods_->SetQuery(statement.sql, statement.values);
}

void TGoodsPickerBase::Search() {
  const QString text = SearchText(edtKey_->Text());
  const QStringList words = QuickSearchWords(text);
  const QString tooMuch = SearchLimitMessage(text, words.size());
  // When SearchLimitMessage returns a text, the warning is shown and the goods list keeps its
  // present query.
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  const SqlStatement statement = SearchStatement(words);
  goods_->SetQuery(statement.sql, statement.values);
}

void TGoodsPickerBase::AddGoodsColumns(DataGrid* grid) { AddReportColumns(grid, {GoodsColumns(GoodsLineWidths(120))}); }

void TGoodsPickerBase::AddHiddenColumns(DataGrid* grid, const QStringList& fields) {
  for (const QString& field : fields) grid->AddColumn(field, field).SetVisible(false);
}

TPickerGoodsRow TGoodsPickerBase::GoodsRowOf(const GridDataModel& list, int row) {
  const auto text = [&](const char* field) { return list.Value(row, QString::fromLatin1(field)).toString(); };
  TPickerGoodsRow goods;
  goods.goodsId = list.Value(row, QStringLiteral("GoodsID")).toInt();
  goods.goodsName = text("GoodsName");
  goods.goodCode = text("GoodCode");
  goods.spec = text("Spec");
  goods.model = text("Model");
  goods.goodsUnitName = text("GoodsUnitName");
  goods.hasSubUnit = list.Value(row, QStringLiteral("HasSubUnit"));
  goods.subUnitId = list.Value(row, QStringLiteral("SubUnitID"));
  // Only the rate is converted, to double; hasSubUnit and subUnitId are assigned straight from the
  // values the list returns.
  goods.subUnitRate = list.Value(row, QStringLiteral("SubUnitRate")).toDouble();
  return goods;
}

void TGoodsPickerBase::PickCurrent() {
  const int row = GoodsGrid()->CurrentRecord();
  // Nothing is picked when the list is empty or no row is current. A line declined in the dialog
  // is dropped, while an accepted line is appended and becomes current.
  if (!goods_->HasRecords() || row < 0) return;
  TPickedLine line = NewLine(*goods_->Model(), row);
  if (!ConfirmLine(line, true)) return;
  picked_.append(line);
  ShowPicked(picked_.size() - 1);
}

void TGoodsPickerBase::EditPicked() {
  const int row = pickedGrid_->CurrentRecord();
  if (picked_.isEmpty() || row < 0) return;
  // The grid row is mapped back to its line in picked_ through PickIndex, because grid rows and
  // picked_ indices can differ.
  const int index = pickedModel_->Value(row, QStringLiteral("PickIndex")).toInt();
  TPickedLine line = picked_.value(index);
  if (!ConfirmLine(line, false)) return;
  // Only a confirmed edit replaces the stored line.
  picked_[index] = line;
  ShowPicked(index);
}

void TGoodsPickerBase::DeletePicked() {
  const int row = pickedGrid_->CurrentRecord();
  if (picked_.isEmpty() || row < 0) return;
  const int index = pickedModel_->Value(row, QStringLiteral("PickIndex")).toInt();
  picked_.remove(index);
  // The line that moved into the removed line's place becomes current, or the last line if the
  // removed one was last. For example, removing index 2 of 3 lines gives qMin(2, 1) = 1. Removing
  // the only line gives -1, so no record is current.
  ShowPicked(qMin(index, picked_.size() - 1));
}

void TGoodsPickerBase::ShowPicked(int current) {
  QList<QVariantList> records;
  // Each record is the line's PickedRecord followed by its index i, which is stored as PickIndex.
  for (int i = 0; i < picked_.size(); ++i) records.append(PickedRecord(picked_[i]) << i);
  pickedModel_->SetRecords(records);
  // The record of the line in the grid's present order.
  for (int row = 0; current >= 0 && row < pickedModel_->rowCount(); ++row)
    if (pickedModel_->Value(row, QStringLiteral("PickIndex")).toInt() == current) pickedGrid_->SetCurrentRecord(row);
}

void TGoodsPickerBase::HandOver() {
  QVector<TBillLine> lines;
  for (const TPickedLine& line : picked_) lines.append(line.line);
  // With nothing picked the bill is left untouched, yet the dialog still accepts. Otherwise every
  // line goes to the bill in a single AppendLines call.
  if (!lines.isEmpty()) bill_.AppendLines(lines);
  accept();
}
