/*
 * Builds the quick goods entry dialog as one tab of captioned controls and writes a goods record
 * only when confirmed. QuickAddGoods and QuickCopyGoods differ only in the starting record, which
 * RunQuickAdd hands to a modal dialog. Every control is bound in the FieldBinder under its column,
 * so binder_.Show displays record_ and Ok reads the entries back into a copy of it before checking
 * and saving. The goods type is kept as bound text that the tree picker updates, and the unit list
 * can be reloaded after the units are edited without losing the chosen unit.
 */
#include "gui/masterdata/QuickAddGoods.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/masterdata/GoodsEditorData.h"
#include "core/masterdata/GoodsTypes.h"
#include "core/masterdata/QuickAddGoods.h"
#include "core/shell/DataModule.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/controls/TreeComboBox.h"
#include "gui/masterdata/SmallLists.h"

namespace {

// Captions of the customisable goods columns come from the data module's GoodFieldCustom when a
// data module exists, and otherwise from the built-in defaults.
QString CaptionOf(const QString& column) {
  return DM_Main ? DM_Main->GoodFieldCustom()->Caption(column) : TGoodFieldCaptions::DefaultCaption(column);
}

void RunQuickAdd(const TGoodsRecord& record) {
  TFm_QuickAddGoods dialog(record, QApplication::activeWindow());
  dialog.exec();
}

}  // namespace

void QuickAddGoods(int goodsTypeId) { RunQuickAdd(NewQuickGoods(goodsTypeId)); }

void QuickCopyGoods(int goodsId) { RunQuickAdd(QuickCopyOf(goodsId)); }

TFm_QuickAddGoods::TFm_QuickAddGoods(const TGoodsRecord& record, QWidget* parent) : QDialog(parent), record_(record) {
  setObjectName(QStringLiteral("Fm_QuickAddGoods"));
  setWindowTitle(QStringLiteral("快速添加商品"));
  auto* pages = new QTabWidget(this);
  auto* page = new QWidget(pages);
  pages->addTab(page, QStringLiteral("商品信息"));
  auto* grid = new QGridLayout(page);
  // Columns 0 to 2 hold the left half and columns 4 to 6 the right half; column 3 is a 16-pixel
  // gap, and the two control columns, 1 and 5, take the spare width.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(5, 1);
  grid->setColumnMinimumWidth(3, 16);
  // A captioned control on the left (half 0) or right (half 1), with an optional suffix.
  const auto put = [&](int row, int half, const QString& caption, QWidget* control, QWidget* suffix = nullptr) {
    // For half 1, at is 4: the label goes in column 4, the control in 5 and a suffix in 6; without
    // a suffix the control spans columns 5 and 6.
    const int at = half * 4;
    grid->addWidget(new QLabel(caption, page), row, at);
    grid->addWidget(control, row, at + 1, 1, suffix ? 1 : 2);
    if (suffix) grid->addWidget(suffix, row, at + 2);
  };
  const auto text = [&](const QString& column, int maxLength) {
    auto* edit = new TKtEdit(page);
    edit->setObjectName(QStringLiteral("Edt_") + column);
    edit->SetMaxLength(maxLength);
    binder_.Bind(column, FieldKind::Text, edit, CaptionOf(column));
    return edit;
  };
  const auto number = [&](const QString& column, FieldKind kind, const QString& caption) {
    auto* edit = new TStyleEdit(page);
    edit->setObjectName(QStringLiteral("Edt_") + column);
    edit->SetInputStyle(kind == FieldKind::Integer ? TSetInputStyles::stInteger : TSetInputStyles::stFloat);
    edit->setAlignment(Qt::AlignRight);
    // The number box is cleared so it starts empty until binder_.Show at the end of the
    // constructor fills it from the record.
    edit->setText(QString());
    binder_.Bind(column, kind, edit, caption);
    return edit;
  };
  const auto suffix = [&](const QString& shown) { return new QLabel(shown, page); };

  // The type: only types without children can be chosen; the full path is shown.
  typeBox_ = new TTreeComboBox(page);
  typeBox_->setObjectName(QStringLiteral("Cbx_GoodsType"));
  const GoodsTypeTree types = GoodsTypeTree::Load();
  typeBox_->Load(types.Shape(), [&types](int id) { return types.Name(id); }, true);
  // GoodsTypeID has no control of its own; it is bound as text so the picker's KeyChosen can set
  // it and binder_.Read reads it with the other fields.
  binder_.BindText(QStringLiteral("GoodsTypeID"), FieldKind::Integer, QStringLiteral("商品分类"));
  connect(typeBox_, &TTreeComboBox::KeyChosen, this,
          [this](int key) { binder_.SetText(QStringLiteral("GoodsTypeID"), QString::number(key)); });
  grid->addWidget(new QLabel(QStringLiteral("商品分类"), page), 0, 0);
  // The type picker spans columns 1 to 6, across both halves.
  grid->addWidget(typeBox_, 0, 1, 1, 6);

  // Left half: the captioned goods texts.
  edtName_ = text(QStringLiteral("GoodsName"), 120);
  put(1, 0, CaptionOf(QStringLiteral("GoodsName")), edtName_);
  put(2, 0, CaptionOf(QStringLiteral("GoodCode")), text(QStringLiteral("GoodCode"), 50));
  put(3, 0, CaptionOf(QStringLiteral("Brand")), text(QStringLiteral("Brand"), 50));
  put(4, 0, CaptionOf(QStringLiteral("Spec")), text(QStringLiteral("Spec"), 120));
  put(5, 0, CaptionOf(QStringLiteral("Model")), text(QStringLiteral("Model"), 120));
  put(6, 0, CaptionOf(QStringLiteral("ProducingArea")), text(QStringLiteral("ProducingArea"), 50));
  put(7, 0, CaptionOf(QStringLiteral("Manufacturer")), text(QStringLiteral("Manufacturer"), 120));
  auto* produceDate = new TMyDBDateTimeEdit(page);
  produceDate->setObjectName(QStringLiteral("Edt_ProduceDate"));
  binder_.Bind(QStringLiteral("ProduceDate"), FieldKind::Date, produceDate, CaptionOf(QStringLiteral("ProduceDate")));
  put(8, 0, CaptionOf(QStringLiteral("ProduceDate")), produceDate);
  put(9, 0, CaptionOf(QStringLiteral("KeepQualityTerm")),
      number(QStringLiteral("KeepQualityTerm"), FieldKind::Integer, CaptionOf(QStringLiteral("KeepQualityTerm"))),
      suffix(QStringLiteral("天")));

  // Right half: unit, prices, codes and limits.
  cbxUnit_ = new TKtComboBox(page);
  cbxUnit_->setObjectName(QStringLiteral("DBCbxUnit"));
  cbxUnit_->SetStyle(TComboBoxStyle::cbDropDownList);
  binder_.Bind(QStringLiteral("GoodsUnitID"), FieldKind::Item, cbxUnit_, QStringLiteral("基本单位"));
  auto* unitDots = new QToolButton(page);
  unitDots->setObjectName(QStringLiteral("Btn_GoodsUnit"));
  unitDots->setText(QStringLiteral("…"));
  unitDots->setToolTip(QStringLiteral("商品单位维护"));
  unitDots->setFocusPolicy(Qt::NoFocus);
  // The unit button takes no keyboard focus, so it is left out of the tab order; like Ok, its
  // action runs under RunGuarded.
  connect(unitDots, &QToolButton::clicked, this, [this] { RunGuarded([this] { EditUnits(); }); });
  put(1, 1, QStringLiteral("基本单位"), cbxUnit_, unitDots);
  put(2, 1, QStringLiteral("预设售价"), number(QStringLiteral("SalePrice"), FieldKind::Number, QStringLiteral("预设售价")),
      suffix(QStringLiteral("元")));
  put(3, 1, QStringLiteral("参考进价"), number(QStringLiteral("StockPrice"), FieldKind::Number, QStringLiteral("参考进价")),
      suffix(QStringLiteral("元")));
  put(4, 1, QStringLiteral("单价"), number(QStringLiteral("UnitPrice"), FieldKind::Number, QStringLiteral("单价")));
  put(5, 1, QStringLiteral("条形码"), text(QStringLiteral("BarCode"), 50));
  put(6, 1, QStringLiteral("最低库存"), number(QStringLiteral("LowerStorage"), FieldKind::Number, QStringLiteral("最低库存")));
  put(7, 1, QStringLiteral("最高库存"), number(QStringLiteral("TopStorage"), FieldKind::Number, QStringLiteral("最高库存")));
  auto* color = new TKtComboBox(page);
  color->setObjectName(QStringLiteral("DBCbxColor"));
  color->SetMaxLength(50);
  color->SetItems(GoodsColors());
  binder_.Bind(QStringLiteral("Color"), FieldKind::Text, color, QStringLiteral("颜色"));
  put(8, 1, QStringLiteral("颜色"), color);

  auto* remark = new TMemoEdit(page);
  remark->setObjectName(QStringLiteral("DBMemo_Remark"));
  remark->SetMaxLength(255);
  remark->setFixedHeight(60);
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark, QStringLiteral("备注"));
  grid->addWidget(new QLabel(QStringLiteral("备注"), page), 10, 0, Qt::AlignTop);
  grid->addWidget(remark, 10, 1, 1, 6);

  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  // Neither button is auto-default, so no push button becomes the dialog's default through focus
  // and Enter does not press 确定.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { Ok(); }); });
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("BitBtn2"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);
  new TEnterFocusFilter(this);

  // FillUnits runs before Show, so the unit box already holds its items when the record's
  // GoodsUnitID is shown; the type picker is then set from the record's own GoodsTypeID.
  FillUnits();
  binder_.Show(record_);
  typeBox_->SetCurrentKey(record_.Value(QStringLiteral("GoodsTypeID")).toInt());
}

void TFm_QuickAddGoods::FillUnits() {
  // The unit to reselect is the ID of the current item if one is selected. Otherwise it is the
  // record's GoodsUnitID, as on the first fill, when the box is still empty.
  const QVariant chosen = cbxUnit_->ItemIndex() >= 0 ? cbxUnit_->ItemData(cbxUnit_->ItemIndex())
                                                     : record_.Value(QStringLiteral("GoodsUnitID"));
  cbxUnit_->ClearItems();
  for (const GoodsUnitRow& row : LoadGoodsUnits()) cbxUnit_->AddItem(row.name, row.id);
  // Showing the remembered ID again after refilling keeps the chosen unit when the unit list is
  // reloaded.
  binder_.ShowValue(QStringLiteral("GoodsUnitID"), chosen);
}

void TFm_QuickAddGoods::EditUnits() {
  ShowGoodsUnit();
  FillUnits();
}

void TFm_QuickAddGoods::Ok() {
  // The entries are read into a copy, so record_ stays unchanged when reading or checking fails.
  TGoodsRecord entered = record_;
  if (!binder_.Read(entered)) return;
  // If the check fails, the dialog stays open and the focus goes to the name box.
  if (!RunGuarded([&] { CheckQuickGoods(entered); })) {
    edtName_->setFocus();
    return;
  }
  // record_ takes the entered values only after Save, so Record() gives the saved values once the
  // dialog is accepted.
  entered.Save();
  record_ = entered;
  accept();
}
