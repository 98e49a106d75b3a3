/*
 * Edits one goods record in a modal three-tab dialog (basic fields, ten custom fields and
 * pictures), with a small side dialog for the five preset sale prices. The constructor builds the
 * pages, and building them binds each column to its control in binder_ and registers the caption
 * labels. ShowRecord then pushes record_ into the controls. The save paths read the controls back
 * into a copy of record_ and replace record_ only after the read succeeded. When the dialog is
 * opened from the goods list (request_.list), Prior and Next first save pending changes and then
 * walk that list. Pictures belong to picturesOf_, the goods id they were loaded for, and the
 * picture tab is hidden while inserting and after 保存并添加.
 */
#include "gui/masterdata/GoodsInfo.h"

#include "core/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/masterdata/GoodsEditorData.h"
#include "core/base/CommandGuard.h"
#include "core/base/FileChooser.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/masterdata/SmallLists.h"
#include "gui/shell/Skin.h"

namespace {

// Each thumbnail item keeps its picture id under this role, and ShowPicture, DeletePicture and
// SavePicture all find their picture through it.
constexpr int PicIdRole = Qt::UserRole + 1;

TKtEdit* NewEdit(QWidget* parent, const QString& name, int maxLength) {
  auto* edit = new TKtEdit(parent);
  edit->setObjectName(name);
  edit->SetMaxLength(maxLength);
  return edit;
}

// The edit is right-aligned and starts empty rather than showing a value. The input style passed
// in (integer or float) is applied to it.
TStyleEdit* NewNumberEdit(QWidget* parent, const QString& name, TSetInputStyles style) {
  auto* edit = new TStyleEdit(parent);
  edit->setObjectName(name);
  edit->SetInputStyle(style);
  edit->setAlignment(Qt::AlignRight);
  edit->setText(QString());
  return edit;
}

TKtComboBox* NewCombo(QWidget* parent, const QString& name, int maxLength, TComboBoxStyle style) {
  auto* combo = new TKtComboBox(parent);
  combo->setObjectName(name);
  combo->SetMaxLength(maxLength);
  combo->SetStyle(style);
  return combo;
}

// The "…" buttons take no focus, so tabbing through the form passes over them.
QToolButton* NewDotsButton(QWidget* parent, const QString& name, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(QStringLiteral("…"));
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// These are preset prices 2 to 5; level 1 is SalePrice itself, edited on the basic page. Index 9
// of each name is its digit, which BuildBasicPage uses for the caption: "SalePrice3"[9] is '3',
// giving 预设售价3.
const char* const ExtraPriceColumns[] = {"SalePrice2", "SalePrice3", "SalePrice4", "SalePrice5"};

}  // namespace

// Returns SavedGoodsID(), which only the save paths set. A Cancel pressed after 保存并添加 therefore
// still reports the goods saved by that earlier command.
int ShowGoodsInfo(GoodsEditRequest& request) {
  TFm_GoodsInfo dialog(request, QApplication::activeWindow());
  dialog.exec();
  return dialog.SavedGoodsID();
}

// ---- TFm_SalePriceSet ----

TFm_SalePriceSet::TFm_SalePriceSet(const QStringList& prices, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_SalePriceSet"));
  setWindowTitle(QStringLiteral("设置预设售价"));
  auto* grid = new QGridLayout;
  // Builds five rows, for levels 1 to 5, each filled from prices[level-1]; value() gives an empty
  // string when the list is shorter. The level-1 edit's object name carries no digit.
  for (int level = 1; level <= 5; ++level) {
    auto* edit = NewNumberEdit(this, level == 1 ? QStringLiteral("Edt_SalePrice") : QStringLiteral("Edt_SalePrice%1").arg(level),
                               TSetInputStyles::stFloat);
    edit->setText(prices.value(level - 1));
    edits_.append(edit);
    grid->addWidget(new QLabel(QStringLiteral("预设售价%1").arg(level), this), level - 1, 0);
    grid->addWidget(edit, level - 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), level - 1, 2);
  }
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  // The button is not auto-default, so Enter in an edit is not taken as a click on OK.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  new TEnterFocusFilter(this);
}

// Returns the five edit texts in level order exactly as typed, empty ones included; EditSalePrices
// reads them back by position.
QStringList TFm_SalePriceSet::Prices() const {
  QStringList prices;
  for (const TStyleEdit* edit : edits_) prices.append(edit->text());
  return prices;
}

// ---- TFm_GoodsInfo: building ----

TFm_GoodsInfo::TFm_GoodsInfo(GoodsEditRequest& request, QWidget* parent)
    : QDialog(parent), request_(request), record_(request.record) {
  setObjectName(QStringLiteral("Fm_GoodsInfo"));
  setWindowTitle(QStringLiteral("商品信息"));

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  auto* basic = new QWidget;
  basic->setObjectName(QStringLiteral("TS_Basic"));
  auto* custom = new QWidget;
  custom->setObjectName(QStringLiteral("TS_Custom"));
  pagePictures_ = new QWidget;
  pagePictures_->setObjectName(QStringLiteral("TS_Pic"));
  // The pages must be built before the lists are filled and ShowRecord runs, because building them
  // creates the controls, binds every column in binder_ and registers the labels that
  // ApplyCaptions rewrites.
  BuildBasicPage(basic);
  BuildCustomPage(custom);
  BuildPicturePage(pagePictures_);
  pages_->addTab(basic, QStringLiteral("基本信息"));
  pages_->addTab(custom, QStringLiteral("自定义字段"));
  pages_->addTab(pagePictures_, QStringLiteral("图片信息"));

  cbxCopy_ = new QCheckBox(QStringLiteral("复制当前记录"), this);
  cbxCopy_->setObjectName(QStringLiteral("Cbx_Copy"));
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* ok = button("BitBtn_OK", QStringLiteral("确定(&O)"));
  QPushButton* cancel = button("BitBtn_Cancel", QStringLiteral("取消(&C)"));
  QPushButton* saveAdd = button("BitBtn_SaveAdd", QStringLiteral("保存并添加(&A)"));
  btnPrior_ = button("BitBtn_Prior", QStringLiteral("上一条(&P)"));
  btnNext_ = button("BitBtn_Next", QStringLiteral("下一条(&N)"));
  connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveAndClose(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(saveAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveAndAdd(); }); });
  connect(btnPrior_, &QPushButton::clicked, this, [this] { RunGuarded([this] { MoveRecord(-1); }); });
  connect(btnNext_, &QPushButton::clicked, this, [this] { RunGuarded([this] { MoveRecord(1); }); });
  // Prior and Next step through the list the editor was opened from. Without such a list they stay
  // disabled, and MoveRecord returns at once anyway.
  btnPrior_->setEnabled(request_.list != nullptr);
  btnNext_->setEnabled(request_.list != nullptr);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cbxCopy_);
  buttons->addStretch();
  for (QPushButton* b : {ok, cancel, saveAdd, btnPrior_, btnNext_}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);
  new TEnterFocusFilter(this);

  // What the lists offer.
  for (const BrandData& brand : LoadBrands()) {
    // A brand name that occurs twice is listed twice, but only its first occurrence's area and
    // manufacturer are kept for BrandTextChanged.
    cbxBrand_->AddItem(brand.brandName);
    if (!brandArea_.contains(brand.brandName)) {
      brandArea_.insert(brand.brandName, brand.producingArea);
      brandMaker_.insert(brand.brandName, brand.manufacturer);
    }
  }
  cbxManufacturer_->SetItems(GoodsManufacturers());
  FillUnits();
  ApplyCaptions();
  // Captions follow later changes to the customised field names while the dialog stays open.
  // Without a data module, ApplyCaptions falls back to the default captions.
  if (DM_Main) connect(DM_Main->GoodFieldCustom(), &TGoodFieldCaptions::Changed, this, [this] { ApplyCaptions(); });

  // A goods being inserted has no id to hang pictures on, so its picture tab is hidden. Any other
  // goods has its pictures loaded, which sets picturesOf_.
  ShowRecord();
  if (Inserting())
    SetPicturePageVisible(false);
  else
    LoadPictures();
  pages_->setCurrentIndex(0);
  // Typing starts in the name box.
  edtName_->setFocus();
  resize(700, 500);
}

TFm_GoodsInfo::~TFm_GoodsInfo() = default;

// Registers the label under the lower-cased column name, which is the key ApplyCaptions looks up,
// and hands it to the binder for that column. fixedText stays shown unless ApplyCaptions finds the
// column among the default captions or the custom fields.
QLabel* TFm_GoodsInfo::CaptionLabel(const QString& column, const QString& fixedText, QWidget* parent) {
  auto* label = new QLabel(fixedText, parent);
  label->setObjectName(QStringLiteral("Lbl_") + column);
  labels_.insert(column.toLower(), label);
  binder_.SetLabel(column, label);
  return label;
}

// Works in two passes. First, standard columns take the data module's current caption, or the
// default one when there is no module. Then CustomField1 to 10 take the stored captions by
// position, and a missing stored caption blanks the label. The key "customfield%1" matches because
// CaptionLabel lower-cases its keys. Columns without a registered label are skipped.
void TFm_GoodsInfo::ApplyCaptions() {
  for (const auto& [column, defaultCaption] : TGoodFieldCaptions::Defaults()) {
    QLabel* label = labels_.value(column.toLower());
    if (!label) continue;
    label->setText(DM_Main ? DM_Main->GoodFieldCustom()->Caption(column) : defaultCaption);
  }
  const QStringList custom = StoredCustomFieldCaptions();
  for (int i = 1; i <= 10; ++i)
    if (QLabel* label = labels_.value(QStringLiteral("customfield%1").arg(i))) label->setText(custom.value(i - 1));
}

// The grid has the label, control and suffix of the left half in columns 0 to 2, a 16-pixel gap in
// column 3, and the right half in columns 4 to 6, with columns 1 and 5 stretching. SalePrice2 to 5
// are bound without any control, so the binder holds them as text and they are edited only through
// TFm_SalePriceSet.
void TFm_GoodsInfo::BuildBasicPage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(5, 1);
  grid->setColumnMinimumWidth(3, 16);
  // A captioned edit on the left (column 0) or right (column 4) half, with an optional suffix.
  auto put = [&](int row, int half, QLabel* label, QWidget* control, QWidget* suffix = nullptr) {
    const int at = half * 4;
    if (label) grid->addWidget(label, row, at);
    // Without a suffix the control also takes the suffix column, so its right edge lines up with
    // the suffixes of other rows.
    grid->addWidget(control, row, at + 1, 1, suffix ? 1 : 2);
    if (suffix) grid->addWidget(suffix, row, at + 2);
  };
  auto text = [&](const QString& column, int maxLength) {
    TKtEdit* edit = NewEdit(page, QStringLiteral("Edt_") + column, maxLength);
    binder_.Bind(column, FieldKind::Text, edit, TGoodFieldCaptions::DefaultCaption(column));
    return edit;
  };
  auto number = [&](const QString& column, FieldKind kind, const QString& caption) {
    TStyleEdit* edit = NewNumberEdit(page, QStringLiteral("Edt_") + column,
                                     kind == FieldKind::Integer ? TSetInputStyles::stInteger : TSetInputStyles::stFloat);
    binder_.Bind(column, kind, edit, caption);
    return edit;
  };
  auto caption = [&](const QString& column) { return CaptionLabel(column, QString(), page); };
  auto fixed = [&](const QString& textShown) { return new QLabel(textShown, page); };

  // Left half.
  edtName_ = text(QStringLiteral("GoodsName"), 120);
  put(0, 0, caption(QStringLiteral("GoodsName")), edtName_);
  put(1, 0, caption(QStringLiteral("GoodCode")), text(QStringLiteral("GoodCode"), 50));
  put(2, 0, caption(QStringLiteral("Spec")), text(QStringLiteral("Spec"), 120));
  put(3, 0, caption(QStringLiteral("Model")), text(QStringLiteral("Model"), 120));
  auto* color = NewCombo(page, QStringLiteral("DBCbxColor"), 50, TComboBoxStyle::cbDropDown);
  color->SetItems(GoodsColors());
  binder_.Bind(QStringLiteral("Color"), FieldKind::Text, color);
  put(4, 0, caption(QStringLiteral("Color")), color);
  cbxBrand_ = NewCombo(page, QStringLiteral("DBCbxBrand"), 50, TComboBoxStyle::cbDropDown);
  binder_.Bind(QStringLiteral("Brand"), FieldKind::Text, cbxBrand_);
  // Typing or choosing a brand fills in its area and manufacturer. BrandTextChanged explains why
  // this is skipped while a record is being shown.
  connect(cbxBrand_, &TKtEdit::OnChange, this, [this] { BrandTextChanged(); });
  put(5, 0, caption(QStringLiteral("Brand")), cbxBrand_);
  cbxManufacturer_ = NewCombo(page, QStringLiteral("CbxManufacturer"), 120, TComboBoxStyle::cbDropDown);
  binder_.Bind(QStringLiteral("Manufacturer"), FieldKind::Text, cbxManufacturer_);
  put(6, 0, caption(QStringLiteral("Manufacturer")), cbxManufacturer_);
  edtProducingArea_ = text(QStringLiteral("ProducingArea"), 50);
  put(7, 0, caption(QStringLiteral("ProducingArea")), edtProducingArea_);
  auto* produceDate = new TMyDBDateTimeEdit(page);
  produceDate->setObjectName(QStringLiteral("Edt_ProduceDate"));
  binder_.Bind(QStringLiteral("ProduceDate"), FieldKind::Date, produceDate);
  put(8, 0, caption(QStringLiteral("ProduceDate")), produceDate);
  put(9, 0, caption(QStringLiteral("KeepQualityTerm")),
      number(QStringLiteral("KeepQualityTerm"), FieldKind::Integer, TGoodFieldCaptions::DefaultCaption(QStringLiteral("KeepQualityTerm"))),
      fixed(QStringLiteral("天")));

  // Right half.
  cbxUnit_ = NewCombo(page, QStringLiteral("DBCbxUnit"), 0, TComboBoxStyle::cbDropDownList);
  // Units are list-only combos bound as items: the record holds the unit id, and FillUnits
  // supplies the names with those ids as item data.
  binder_.Bind(QStringLiteral("GoodsUnitID"), FieldKind::Item, cbxUnit_, QStringLiteral("基本单位"));
  QToolButton* unitDots = NewDotsButton(page, QStringLiteral("Btn_GoodsUnit"), QStringLiteral("商品单位维护"));
  connect(unitDots, &QToolButton::clicked, this, [this] { RunGuarded([this] { EditUnits(); }); });
  put(0, 1, CaptionLabel(QStringLiteral("GoodsUnitID"), QStringLiteral("基本单位"), page), cbxUnit_, unitDots);
  cbxHasSubUnit_ = new QCheckBox(QStringLiteral("子单位"), page);
  cbxHasSubUnit_->setObjectName(QStringLiteral("DBCbxHasSubUnit"));
  binder_.Bind(QStringLiteral("HasSubUnit"), FieldKind::Check, cbxHasSubUnit_);
  // Ticking 子单位 enables the sub-unit box and its rate. ShowRecord runs the same update, because
  // showing a record can set the box without the user ticking it.
  connect(cbxHasSubUnit_, &QCheckBox::toggled, this, [this] { UpdateSubUnitState(); });
  cbxSubUnit_ = NewCombo(page, QStringLiteral("DBCbxSubUnit"), 0, TComboBoxStyle::cbDropDownList);
  binder_.Bind(QStringLiteral("SubUnitID"), FieldKind::Item, cbxSubUnit_, QStringLiteral("子单位"));
  put(1, 1, nullptr, cbxSubUnit_);
  // The sub-unit row has no caption label; the 子单位 check box sits in the right half's label column
  // instead.
  grid->addWidget(cbxHasSubUnit_, 1, 4);
  edtSubUnitRate_ = number(QStringLiteral("SubUnitRate"), FieldKind::Number, QStringLiteral("换算比例"));
  put(2, 1, CaptionLabel(QStringLiteral("SubUnitRate"), QStringLiteral("换算比例"), page), edtSubUnitRate_);
  put(3, 1, caption(QStringLiteral("StockPrice")),
      number(QStringLiteral("StockPrice"), FieldKind::Number, TGoodFieldCaptions::DefaultCaption(QStringLiteral("StockPrice"))),
      fixed(QStringLiteral("元")));
  // SalePrice is preset level 1. The "…" beside it opens all five levels at once.
  edtSalePrice_ = number(QStringLiteral("SalePrice"), FieldKind::Number, TGoodFieldCaptions::DefaultCaption(QStringLiteral("SalePrice")));
  auto* priceRow = new QWidget(page);
  auto* priceLayout = new QHBoxLayout(priceRow);
  priceLayout->setContentsMargins(0, 0, 0, 0);
  priceLayout->addWidget(new QLabel(QStringLiteral("元"), priceRow));
  QToolButton* priceDots = NewDotsButton(priceRow, QStringLiteral("Btn_SalePrice"), QStringLiteral("设置预设售价"));
  priceLayout->addWidget(priceDots);
  connect(priceDots, &QToolButton::clicked, this, [this] { RunGuarded([this] { EditSalePrices(); }); });
  put(4, 1, caption(QStringLiteral("SalePrice")), edtSalePrice_, priceRow);
  put(5, 1, CaptionLabel(QStringLiteral("UnitPrice"), QStringLiteral("单价"), page),
      number(QStringLiteral("UnitPrice"), FieldKind::Number, QStringLiteral("单价")), fixed(QStringLiteral("元")));
  put(6, 1, CaptionLabel(QStringLiteral("BarCode"), QStringLiteral("条形码"), page), text(QStringLiteral("BarCode"), 50));
  put(7, 1, caption(QStringLiteral("LowerStorage")),
      number(QStringLiteral("LowerStorage"), FieldKind::Number, TGoodFieldCaptions::DefaultCaption(QStringLiteral("LowerStorage"))));
  put(8, 1, caption(QStringLiteral("TopStorage")),
      number(QStringLiteral("TopStorage"), FieldKind::Number, TGoodFieldCaptions::DefaultCaption(QStringLiteral("TopStorage"))));
  auto* flags = new QWidget(page);
  auto* flagsLayout = new QHBoxLayout(flags);
  flagsLayout->setContentsMargins(0, 0, 0, 0);
  auto* scoreGood = new QCheckBox(QStringLiteral("属于积分商品"), flags);
  scoreGood->setObjectName(QStringLiteral("DBCbxIsScoreGood"));
  auto* warn = new QCheckBox(QStringLiteral("是否预警提醒"), flags);
  warn->setObjectName(QStringLiteral("DBCbxIsWarn"));
  flagsLayout->addWidget(scoreGood);
  flagsLayout->addWidget(warn);
  flagsLayout->addStretch();
  binder_.Bind(QStringLiteral("IsScoreGood"), FieldKind::Check, scoreGood);
  binder_.Bind(QStringLiteral("IsWarn"), FieldKind::Check, warn);
  put(9, 1, nullptr, flags);

  // The remark across both halves.
  auto* remark = new TMemoEdit(page);
  remark->setObjectName(QStringLiteral("DBMemo_Remark"));
  remark->SetMaxLength(255);
  remark->setFixedHeight(60);
  binder_.Bind(QStringLiteral("Remark"), FieldKind::Text, remark);
  // The remark spans columns 1 to 6 of row 10, and row 11 takes any spare height so the fields
  // stay at the top.
  grid->addWidget(CaptionLabel(QStringLiteral("Remark"), QStringLiteral("备注"), page), 10, 0, Qt::AlignTop);
  grid->addWidget(remark, 10, 1, 1, 6);
  grid->setRowStretch(11, 1);

  // The other preset prices are typed in their own dialog.
  for (const char* column : ExtraPriceColumns)
    binder_.BindText(QString::fromLatin1(column), FieldKind::Number, QStringLiteral("预设售价%1").arg(QLatin1Char(column[9])));
}

// Lays out ten custom text fields in two columns of five. Field i goes to row (i-1)%5, at grid
// column 0 for fields 1 to 5 and column 3 for fields 6 to 10. For example, CustomField7 lands in
// row 1, with its label in column 3 and its edit in column 4. The labels stay empty until
// ApplyCaptions fills them.
void TFm_GoodsInfo::BuildCustomPage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  grid->setColumnMinimumWidth(2, 16);
  for (int i = 1; i <= 10; ++i) {
    const QString column = QStringLiteral("CustomField%1").arg(i);
    TKtEdit* edit = NewEdit(page, QStringLiteral("Edt_") + column, 50);
    QLabel* label = CaptionLabel(column, QString(), page);
    binder_.Bind(column, FieldKind::Text, edit, column);
    const int row = (i - 1) % 5;
    const int at = (i - 1) / 5 * 3;
    grid->addWidget(label, row, at);
    grid->addWidget(edit, row, at + 1);
  }
  grid->setRowStretch(5, 1);
}

// Builds a toolbar with add, delete and save buttons, a fixed-width icon list of thumbnails, and a
// preview label that takes the rest of the width. The label is watched by eventFilter so that the
// preview is redrawn whenever it is resized.
void TFm_GoodsInfo::BuildPicturePage(QWidget* page) {
  auto* bar = new QHBoxLayout;
  auto tool = [&](const char* name, QStyle::StandardPixmap icon, void (TFm_GoodsInfo::*slot)()) {
    auto* b = new QToolButton(page);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(icon));
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
    bar->addWidget(b);
  };
  tool("TB_AddPicture", QStyle::SP_FileDialogNewFolder, &TFm_GoodsInfo::AddPicture);
  tool("TB_DeletePicture", QStyle::SP_TrashIcon, &TFm_GoodsInfo::DeletePicture);
  tool("TB_SavePicture", QStyle::SP_DialogSaveButton, &TFm_GoodsInfo::SavePicture);
  bar->addStretch();

  listView_ = new QListWidget(page);
  listView_->setObjectName(QStringLiteral("ListView1"));
  listView_->setViewMode(QListView::IconMode);
  listView_->setIconSize(QSize(ThumbnailSize, ThumbnailSize));
  listView_->setGridSize(QSize(ThumbnailSize + 16, ThumbnailSize + 24));
  listView_->setMovement(QListView::Static);
  listView_->setResizeMode(QListView::Adjust);
  // The list is wide enough for two grid cells of ThumbnailSize+16 plus 24 pixels.
  listView_->setFixedWidth(2 * (ThumbnailSize + 16) + 24);
  QPalette palette = listView_->palette();
  palette.setColor(QPalette::Base, SkinColor(3));
  listView_->setPalette(palette);
  // Choosing a thumbnail previews it. A null item, as when the list is cleared, does nothing here,
  // so callers that empty the list draw the blank preview themselves.
  connect(listView_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) RunGuarded([this, item] { ShowPicture(item->data(PicIdRole).toInt()); });
  });

  image_ = new QLabel(page);
  image_->setObjectName(QStringLiteral("Image1"));
  // With an ignored size policy and a 1×1 minimum, the label can shrink with the dialog instead of
  // holding the size of its pixmap.
  image_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  image_->setMinimumSize(1, 1);
  image_->installEventFilter(this);

  auto* body = new QHBoxLayout;
  body->addWidget(listView_);
  body->addWidget(image_, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(bar);
  layout->addLayout(body, 1);
}

// Refills both unit combos from the unit table while keeping each combo's chosen unit: the id is
// taken before clearing and shown again through the binder. Returns every unit id, which EditUnits
// compares with its earlier list to find new units.
QVector<int> TFm_GoodsInfo::FillUnits() {
  const QVector<GoodsUnitRow> units = LoadGoodsUnits();
  for (const char* column : {"GoodsUnitID", "SubUnitID"}) {
    auto* combo = static_cast<TKtComboBox*>(FieldControl(QString::fromLatin1(column)));
    // With no selection (index -1), as on the constructor's first fill, an invalid value is
    // carried over.
    const QVariant chosen = combo->ItemIndex() >= 0 ? combo->ItemData(combo->ItemIndex()) : QVariant();
    combo->ClearItems();
    for (const GoodsUnitRow& row : units) combo->AddItem(row.name, row.id);
    binder_.ShowValue(QString::fromLatin1(column), chosen);
  }
  QVector<int> ids;
  for (const GoodsUnitRow& row : units) ids.append(row.id);
  return ids;
}

// ---- Showing and reading the goods ----

bool TFm_GoodsInfo::Modified() const { return binder_.Modified(); }

// Pushes record_ into every bound control, then reapplies the sub-unit enabling, because the check
// box value has just come from the record.
void TFm_GoodsInfo::ShowRecord() {
  binder_.Show(record_);
  UpdateSubUnitState();
}

// A name made only of spaces counts as no name. In that case the user is taken back to the first
// tab's name box.
bool TFm_GoodsInfo::NameGiven() {
  if (!edtName_->Text().trimmed().isEmpty()) return true;
  ShowInfo(QString::fromUtf8(GoodsNameRequiredMessage));
  pages_->setCurrentIndex(0);
  edtName_->setFocus();
  return false;
}

// Saves only when needed: the form was changed, or alwaysWhenNew is set and the record is new,
// even if untouched. Returns true only when it saved, so "nothing to save" and "could not save"
// both give false. The form is read into a copy, so a failed Read leaves record_ as it was. After
// saving, the copy is shown again so the controls reflect what was stored.
bool TFm_GoodsInfo::SavePending(bool alwaysWhenNew) {
  if (!((alwaysWhenNew && record_.IsNew()) || Modified())) return false;
  if (!NameGiven()) return false;
  TGoodsRecord record = record_;
  if (!binder_.Read(record)) return false;
  record.Save();
  record_ = record;
  savedId_ = record_.GoodsID();
  binder_.Show(record_);
  return true;
}

void TFm_GoodsInfo::UpdateSubUnitState() {
  const bool on = cbxHasSubUnit_->isChecked();
  cbxSubUnit_->setEnabled(on);
  edtSubUnitRate_->setEnabled(on);
}

// Does nothing while the binder is showing a record, so loading a goods never overwrites its
// stored area and manufacturer. An unknown brand name changes nothing. A known brand overwrites
// both boxes, even with empty values.
void TFm_GoodsInfo::BrandTextChanged() {
  if (binder_.Showing()) return;
  const QString name = cbxBrand_->Text();
  if (!brandArea_.contains(name)) return;
  // The brand's data, also when empty.
  edtProducingArea_->SetText(brandArea_.value(name));
  cbxManufacturer_->SetText(brandMaker_.value(name));
}

// ---- Commands ----

void TFm_GoodsInfo::SaveAndClose() {
  // Checks the name, reads the form into a copy, and refuses the save when GoodsExists reports a
  // matching name, code, model and spec. The goods' own id is passed so the goods does not match
  // itself, and 0 is passed for a new goods. Only after these checks are the copy saved and the
  // dialog closed.
  if (!NameGiven()) return;
  TGoodsRecord record = record_;
  if (!binder_.Read(record)) return;
  if (GoodsExists(record.Value(QStringLiteral("GoodsName")).toString(), record.Value(QStringLiteral("GoodCode")).toString(),
                  record.IsNew() ? 0 : record.GoodsID(), record.Value(QStringLiteral("Model")).toString(),
                  record.Value(QStringLiteral("Spec")).toString())) {
    ShowInfo(QString::fromUtf8(GoodsExistsMessage));
    return;
  }
  // An existing goods that was not changed is not written, but the dialog still closes as
  // accepted.
  if (record.IsNew() || Modified()) {
    record.Save();
    savedId_ = record.GoodsID();
  }
  record_ = record;
  accept();
}

void TFm_GoodsInfo::SaveAndAdd() {
  if (!NameGiven()) return;
  // This check is needed because SavePending returns false when there is nothing to save. Without
  // it, an unchanged existing goods would stop 保存并添加 here instead of starting the next goods.
  if (record_.IsNew() || Modified()) {
    if (!SavePending(true)) return;
  }
  // Leaving this block means record_ is stored, so its id is valid for the copy below.
  const int savedId = record_.GoodsID();
  TGoodsRecord next;
  if (cbxCopy_->isChecked()) {
    next = TGoodsRecord::CopyOf(savedId);
  } else {
    // Preset as the list's 添加 presets a goods, so the boxes show what will be stored.
    next = TGoodsRecord::ForAdd(record_.Value(QStringLiteral("GoodsTypeID")).toInt());
  }
  record_ = next;
  // The fresh record has no id yet, so the picture tab is hidden and picturesOf_ is reset, which
  // blocks adding pictures.
  SetPicturePageVisible(false);
  ShowRecord();
  pages_->setCurrentIndex(0);
  edtName_->setFocus();
}

// Saves pending changes first; a failed save keeps the dialog on the current goods. Modified() is
// tested before SavePending because SavePending also returns false when there is nothing to save.
// The list is then stepped from the goods shown, and whatever goods becomes current is loaded. An
// id of 0 or less leaves the dialog unchanged.
void TFm_GoodsInfo::MoveRecord(int delta) {
  TFm_GoodsManage* list = request_.list;
  if (!list) return;
  if (Modified() && !SavePending(false)) return;
  list->FlushRequery();
  // Move from the goods shown; a new goods that was not saved was never in the list.
  if (!record_.IsNew()) list->LocateGoods(record_.GoodsID());
  list->MoveCurrentGoods(delta);
  const int id = list->CurrentGoodsID();
  if (id <= 0) return;
  record_ = TGoodsRecord::Load(id);
  ShowRecord();
  // Loading a listed goods always shows the picture tab again, in case 保存并添加 had hidden it.
  SetPicturePageVisible(true);
  LoadPictures();
}

// Opens the unit maintenance dialog, refills the combos, and sets the base unit to the highest id
// that was not present before. For example, units {1,2,3} before and {1,2,3,7,8} after give 8.
// When nothing was added, the choice kept by FillUnits stays.
void TFm_GoodsInfo::EditUnits() {
  QVector<int> before;
  for (const GoodsUnitRow& row : LoadGoodsUnits()) before.append(row.id);
  ShowGoodsUnit();
  // A unit added through "…" is the one wanted for this goods: the last one added is chosen.
  int added = 0;
  for (int id : FillUnits())
    if (!before.contains(id)) added = qMax(added, id);
  if (added <= 0) return;
  // Only the base-unit combo is changed; the sub-unit keeps its choice.
  for (int i = 0; i < cbxUnit_->ItemCount(); ++i)
    if (cbxUnit_->ItemData(i).toInt() == added) cbxUnit_->SetItemIndex(i);
}

// Level 1 comes from the SalePrice edit and levels 2 to 5 from the binder's text for SalePrice2 to
// 5. After the dialog, each value is written back to its source by position.
void TFm_GoodsInfo::EditSalePrices() {
  QStringList prices{edtSalePrice_->text()};
  for (const char* column : ExtraPriceColumns) prices.append(binder_.Text(QString::fromLatin1(column)));
  TFm_SalePriceSet dialog(prices, this);
  dialog.exec();
  // What was typed stays with the goods whichever way the dialog closed.
  const QStringList typed = dialog.Prices();
  edtSalePrice_->setText(typed.value(0));
  // level starts at 1 because index 0 of typed belongs to SalePrice.
  int level = 1;
  for (const char* column : ExtraPriceColumns) binder_.SetText(QString::fromLatin1(column), typed.value(level++));
}

// ---- Pictures ----

void TFm_GoodsInfo::SetPicturePageVisible(bool visible) {
  // Hiding also resets picturesOf_ to 0, so AddPicture and AddPictureFromFile refuse until
  // LoadPictures sets it again. Showing the tab alone loads nothing.
  pages_->setTabVisible(pages_->indexOf(pagePictures_), visible);
  if (!visible) {
    picturesOf_ = 0;
    listView_->clear();
    previewPicture_ = QImage();
    DrawPreview();
  }
}

QListWidgetItem* TFm_GoodsInfo::AddThumbnail(const GoodsPicture& picture, bool* decoded) {
  // Each picture is decoded once, for its tile. A picture that fails to decode still gets a tile,
  // and decoded, when the caller asks for it, reports the failure. Passing listView_ to the item's
  // constructor adds the item to the list.
  const QImage image = DecodePicture(picture.bytes, picture.picType);
  if (decoded) *decoded = !image.isNull();
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(DrawThumbnail(image))), picture.title, listView_);
  item->setData(PicIdRole, picture.picId);
  item->setToolTip(picture.remark);
  return item;
}

// Reloads the thumbnails of record_'s goods and records that goods in picturesOf_. Signals are
// blocked while clearing and adding, so no per-tile preview is loaded. Only setCurrentRow(0)
// afterwards selects and previews the first picture. An empty list draws the blank preview
// instead.
void TFm_GoodsInfo::LoadPictures() {
  WaitCursor wait;
  picturesOf_ = record_.GoodsID();
  {
    const QSignalBlocker blocker(listView_);
    listView_->clear();
  }
  previewPicture_ = QImage();
  QStringList broken;
  for (const GoodsPicture& picture : LoadGoodsPictures(picturesOf_)) {
    bool decoded = false;
    const QSignalBlocker blocker(listView_);
    AddThumbnail(picture, &decoded);
    if (!decoded) broken.append(picture.title);
  }
  if (listView_->count() > 0)
    listView_->setCurrentRow(0);
  else
    DrawPreview();
  // A damaged picture keeps an empty tile, so it can still be deleted or saved.
  if (!broken.isEmpty()) ShowError(QStringLiteral("下列图片无法显示:\n") + broken.join(QLatin1Char('\n')));
}

bool TFm_GoodsInfo::AddPictureFromFile(const QString& fileName) {
  // Refuses when no goods is set to attach to or when the path is not an existing file.
  if (picturesOf_ <= 0 || !QFileInfo(fileName).isFile()) return false;
  // The global function of the same name stores the file and returns the new picture id; a value
  // of 0 or less means failure.
  const int picId = ::AddPictureFromFile(picturesOf_, fileName);
  if (picId <= 0) return false;
  QListWidgetItem* item = AddThumbnail(LoadGoodsPicture(picId), nullptr);
  // Making the new tile current previews it through the currentItemChanged connection.
  listView_->setCurrentItem(item);
  return true;
}

void TFm_GoodsInfo::AddPicture() {
  if (picturesOf_ <= 0) return;
  const QString fileName = ChooseOpenFile(QString(), QString(), PictureFileFilters());
  // An empty file name, as from a cancelled dialog, adds nothing.
  if (!fileName.isEmpty()) AddPictureFromFile(fileName);
}

// Asks for confirmation, deletes the stored picture, then removes its tile. Removing the tile may
// make another tile current, which previews it; when no item is left current, the preview is
// cleared.
void TFm_GoodsInfo::DeletePicture() {
  QListWidgetItem* item = listView_->currentItem();
  if (!item) return;
  if (!Confirm(QStringLiteral("您确信要删除该图片吗？"))) return;
  DeleteGoodsPicture(item->data(PicIdRole).toInt());
  delete item;
  if (!listView_->currentItem()) {
    previewPicture_ = QImage();
    DrawPreview();
  }
}

void TFm_GoodsInfo::SavePicture() {
  QListWidgetItem* item = listView_->currentItem();
  if (!item) return;
  const int picId = item->data(PicIdRole).toInt();
  const GoodsPicture picture = LoadGoodsPicture(picId);
  // The proposed name comes from the picture's stored file name. An empty choice, as from a
  // cancelled dialog, writes nothing.
  const QString fileName = ChooseSaveFile(QString(), QString(), ProposedPictureFileName(picture.fileName), {});
  if (fileName.isEmpty()) return;
  SavePictureToFile(picId, fileName);
  ShowInfo(QStringLiteral("图片保存完毕!"));
}

// Loads and decodes the picture by id, then draws it at the label's current size. The label is
// hidden while this runs and shown again afterwards.
void TFm_GoodsInfo::ShowPicture(int picId) {
  image_->hide();
  const GoodsPicture picture = LoadGoodsPicture(picId);
  previewPicture_ = DecodePicture(picture.bytes, picture.picType);
  DrawPreview();
  image_->show();
}

// Draws into a transparent pixmap the size of the label, at least 1×1, so a label not yet laid out
// still gets a valid pixmap. The image is scaled into PreviewRect; with no image, only the empty
// canvas is shown.
void TFm_GoodsInfo::DrawPreview() {
  const QSize area = image_->size();
  QPixmap canvas(area.expandedTo(QSize(1, 1)));
  canvas.fill(Qt::transparent);
  if (!previewPicture_.isNull()) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PreviewRect(previewPicture_.size(), area), previewPicture_);
  }
  image_->setPixmap(canvas);
}

bool TFm_GoodsInfo::eventFilter(QObject* watched, QEvent* event) {
  // Acts only on resizes of the preview label, redrawing to the new size. The event still goes on
  // to the base filter, so nothing is swallowed.
  if (watched == image_ && event->type() == QEvent::Resize) DrawPreview();
  return QDialog::eventFilter(watched, event);
}
