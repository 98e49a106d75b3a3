#include "gui/bills/SaleSelGoods.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/bills/PriceRules.h"
#include "core/bills/SaleLineDraft.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/GoodsTypes.h"
#include "core/shell/DataModule.h"
#include "gui/bills/ConfirmSaleSelGoods.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/SetupGrid.h"

namespace {

const char* const WindowName = "Fm_SaleSelGoods";
// A picked goods name is shown cut to this many characters.
constexpr int PickedNameLength = 20;

const QStringList& PickedFields() {
  static const QStringList fields{"GoodsName",   "GoodCode", "Spec",      "Model",      "GoodsUnitName",
                                  "Amount",      "UnitPrice", "TotalPrice", "StorageName", "Remark",
                                  "GoodsID",     "StorageID", "StockPrice", "RetainAmount", "PickIndex"};
  return fields;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void ShowSaleSelGoods(TOpenBill& bill) {
  TFm_SaleSelGoods picker(bill, QApplication::activeWindow());
  picker.exec();
}

TFm_SaleSelGoods::TFm_SaleSelGoods(TOpenBill& bill, QWidget* parent) : QDialog(parent), bill_(bill) {
  setObjectName(QString::fromLatin1(WindowName));
  setWindowTitle(QStringLiteral("选择商品"));
  resize(900, 640);

  // The type tree: one type listed at a time, without its descendants.
  tree_ = new KeyTree(this);
  tree_->setObjectName(QStringLiteral("dxDBTreeView1"));
  const GoodsTypeTree types = GoodsTypeTree::Load();
  tree_->Load(types.Shape(), [&types](int id) { return types.Name(id); });
  // The list stays empty until a type is chosen or a search runs: no node is current at first.
  tree_->setCurrentIndex(QModelIndex());
  connect(tree_, &KeyTree::CurrentKeyChanged, this, [this](int typeId) {
    RunGuarded([&] {
      if (typeId > 0) ListType(typeId);
    });
  });

  // The goods with stock.
  goods_ = new ListWindow(this, QStringLiteral("RecID"), QStringLiteral("dxDBGrid2"));
  DataGrid* grid = goods_->Grid();
  grid->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 120);
  grid->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  grid->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  grid->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 70);
  grid->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  grid->AddColumn(QStringLiteral("Color"), QStringLiteral("颜色"), 40);
  grid->AddColumn(QStringLiteral("ProducingArea"), QStringLiteral("产地"), 60);
  grid->AddColumn(QStringLiteral("AvePrice"), QStringLiteral("平均进价"), 70, GridColumnKind::Number)
      .SetDisplayFormat(QStringLiteral("0.00;-0.00"));
  grid->AddColumn(QStringLiteral("StorageName"), QStringLiteral("所在库房"), 70);
  grid->AddColumn(QStringLiteral("Amount"), QStringLiteral("库存数量"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Brand"), QStringLiteral("商品品牌"), 60);
  grid->AddColumn(QStringLiteral("SalePrice"), QStringLiteral("预设售价"), 70, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("Manufacturer"), QStringLiteral("厂商"), 80);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 80);
  for (const char* hidden : {"IsValid", "GoodsUnitID", "GoodsID", "SalePrice1", "SalePrice2", "SalePrice3", "SalePrice4",
                             "SalePrice5", "AddDate", "GoodsTypeID", "ProviderID", "LowerStorage", "TopStorage"})
    grid->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).SetVisible(false);
  goods_->UseLayoutFile(QString::fromLatin1(WindowName), GridLayoutSlot::Detail);
  connect(grid, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { PickCurrent(); }); });

  edtKey_ = new TKtEdit(this);
  edtKey_->setObjectName(QStringLiteral("Edt_Key"));
  edtKey_->SetMaxLength(MaxSearchLength);
  connect(edtKey_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Search(); }); });
  auto* search = Button(this, QStringLiteral("Btn_Search"), QStringLiteral("检索"));
  connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("关键字"), this));
  searchRow->addWidget(edtKey_, 1);
  searchRow->addWidget(search);
  auto* goodsBox = new QGroupBox(QStringLiteral("商品列表(双击选择添加商品)"), this);
  auto* goodsLayout = new QVBoxLayout(goodsBox);
  goodsLayout->addLayout(searchRow);
  goodsLayout->addWidget(grid, 1);

  // The picked lines.
  pickedModel_ = new MemoryGridModel(PickedFields(), this);
  pickedGrid_ = new DataGrid(this);
  pickedGrid_->setObjectName(QStringLiteral("dxDBGrid1"));
  pickedGrid_->AddColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称"), 120);
  pickedGrid_->AddColumn(QStringLiteral("GoodCode"), QStringLiteral("商品编码"), 80);
  pickedGrid_->AddColumn(QStringLiteral("Spec"), QStringLiteral("商品规格"), 70);
  pickedGrid_->AddColumn(QStringLiteral("Model"), QStringLiteral("商品型号"), 70);
  pickedGrid_->AddColumn(QStringLiteral("GoodsUnitName"), QStringLiteral("单位"), 40);
  pickedGrid_->AddColumn(QStringLiteral("Amount"), QStringLiteral("数量"), 70, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  pickedGrid_->AddColumn(QStringLiteral("UnitPrice"), QStringLiteral("单价"), 70, GridColumnKind::Number);
  pickedGrid_->AddColumn(QStringLiteral("TotalPrice"), QStringLiteral("总价"), 80, GridColumnKind::Number)
      .SetSummary(GridSummaryKind::Sum);
  pickedGrid_->AddColumn(QStringLiteral("StorageName"), QStringLiteral("出货仓库"), 70);
  pickedGrid_->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 100);
  for (const char* hidden : {"GoodsID", "StorageID", "StockPrice", "RetainAmount"})
    pickedGrid_->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden)).SetVisible(false);
  pickedGrid_->SetModel(pickedModel_);
  pickedGrid_->SetFooterVisible(true);
  pickedGrid_->UseLayoutFile(GridLayoutFileName(QString::fromLatin1(WindowName)));
  connect(pickedGrid_, &DataGrid::RecordActivated, this, [this] { RunGuarded([this] { EditPicked(); }); });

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
  top->setSizes({180, 700});
  auto* body = new QSplitter(Qt::Vertical, this);
  body->addWidget(top);
  body->addWidget(pickedBox);
  body->setStretchFactor(0, 3);
  body->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(body, 1);
  layout->addLayout(buttons);
  ShowPicked(-1);
}

TFm_SaleSelGoods::~TFm_SaleSelGoods() = default;

DataGrid* TFm_SaleSelGoods::GoodsGrid() const { return goods_->Grid(); }

void TFm_SaleSelGoods::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupGrid(pickedGrid_);
}

void TFm_SaleSelGoods::ListType(int goodsTypeId) {
  const SqlStatement statement = SalePickerTypeStatement(goodsTypeId);
  goods_->SetQuery(statement.sql, statement.values);
}

void TFm_SaleSelGoods::Search() {
  const QString text = SearchText(edtKey_->Text());
  const QStringList words = QuickSearchWords(text);
  const QString tooMuch = SearchLimitMessage(text, words.size());
  if (!tooMuch.isEmpty()) {
    ShowWarning(tooMuch);
    return;
  }
  const SqlStatement statement = SalePickerSearchStatement(words);
  goods_->SetQuery(statement.sql, statement.values);
}

void TFm_SaleSelGoods::PickCurrent() {
  const int row = GoodsGrid()->CurrentRecord();
  if (!goods_->HasRecords() || row < 0) return;
  const GridDataModel* model = goods_->Model();
  const auto text = [&](const char* field) { return model->Value(row, QString::fromLatin1(field)).toString(); };
  TSalePickerRow listed;
  listed.goodsId = model->Value(row, QStringLiteral("GoodsID")).toInt();
  listed.goodsName = text("GoodsName");
  listed.goodCode = text("GoodCode");
  listed.spec = text("Spec");
  listed.model = text("Model");
  listed.goodsUnitName = text("GoodsUnitName");
  listed.storageId = model->Value(row, QStringLiteral("StorageID")).toInt();
  listed.storageName = text("StorageName");
  listed.amount = model->Value(row, QStringLiteral("Amount")).toDouble();
  listed.avePrice = model->Value(row, QStringLiteral("AvePrice")).toDouble();
  listed.hasSubUnit = model->Value(row, QStringLiteral("HasSubUnit"));
  listed.subUnitId = model->Value(row, QStringLiteral("SubUnitID"));
  listed.subUnitRate = model->Value(row, QStringLiteral("SubUnitRate")).toDouble();
  const int rule = DM_Main->GetSysParamInt(QString::fromLatin1(SalePriceTypeParam), sprSalePrice);
  TPickedLine line = NewPickedLine(listed, rule, bill_.CounterpartID());
  if (!ConfirmLine(line, true)) return;
  picked_.append(line);
  ShowPicked(picked_.size() - 1);
}

bool TFm_SaleSelGoods::ConfirmLine(TPickedLine& line, bool inserting) {
  const TSaleLineDraft draft = TSaleLineDraft::Load(line.line, inserting, line.hasSubUnit, bill_.CounterpartName());
  TBillLine confirmed;
  TFm_ConfirmSaleSelGoods dialog(draft, bill_.CounterpartID(), [&](const TBillLine& accepted) { confirmed = accepted; },
                                 this);
  if (dialog.exec() != QDialog::Accepted) return false;
  line.line = confirmed;
  return true;
}

void TFm_SaleSelGoods::EditPicked() {
  const int row = pickedGrid_->CurrentRecord();
  if (picked_.isEmpty() || row < 0) return;
  const int index = pickedModel_->Value(row, QStringLiteral("PickIndex")).toInt();
  TPickedLine line = picked_.value(index);
  if (!ConfirmLine(line, false)) return;
  picked_[index] = line;
  ShowPicked(index);
}

void TFm_SaleSelGoods::DeletePicked() {
  const int row = pickedGrid_->CurrentRecord();
  if (picked_.isEmpty() || row < 0) return;
  const int index = pickedModel_->Value(row, QStringLiteral("PickIndex")).toInt();
  picked_.remove(index);
  ShowPicked(qMin(index, picked_.size() - 1));
}

void TFm_SaleSelGoods::ShowPicked(int current) {
  QList<QVariantList> records;
  for (int i = 0; i < picked_.size(); ++i) {
    const TBillLine& l = picked_[i].line;
    records.append({l.goodsName.left(PickedNameLength), l.goodCode, l.spec, l.model, l.goodsUnitName, l.amount,
                    l.unitPrice, l.TotalPrice(), l.storageName, l.remark, l.goodsId, l.storageId, l.stockPrice,
                    picked_[i].retainAmount, i});
  }
  pickedModel_->SetRecords(records);
  // The record of the line in the grid's present order.
  for (int row = 0; current >= 0 && row < pickedModel_->rowCount(); ++row)
    if (pickedModel_->Value(row, QStringLiteral("PickIndex")).toInt() == current) pickedGrid_->SetCurrentRecord(row);
}

void TFm_SaleSelGoods::HandOver() {
  QVector<TBillLine> lines;
  for (const TPickedLine& line : picked_) lines.append(line.line);
  if (!lines.isEmpty()) bill_.AppendLines(lines);
  accept();
}
