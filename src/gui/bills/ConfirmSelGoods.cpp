/*
 * Builds the two stock-in line dialogs and the entry that opens the second one on a bill's current
 * line. TFm_ConfirmSelGoods writes each edit into its TStockLineDraft as it happens, so at
 * "确定(&O)" the draft, not the boxes, holds the line, and its confirmed line goes to commit.
 * TFm_EditDepostingBillGoods leaves its boxes alone until "确定(&O)" and then copies them over a
 * copy of the borrowed line. Both dialogs lay out through LayOutLineDialog with the same shape of
 * row list, and both call accept only after commit returns.
 */
#include "gui/bills/ConfirmSelGoods.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/PriceRules.h"
#include "core/shell/DataModule.h"
#include "gui/bills/LineDialogParts.h"
#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"

namespace {

// Both dialogs use this so a stored date value, which may be null, reaches the box through
// DbToDate in the same way.
TMyDBDateTimeEdit* DateBox(QWidget* parent, const QString& name, const QVariant& date) {
  auto* box = new TMyDBDateTimeEdit(parent);
  box->setObjectName(name);
  box->SetDate(DbToDate(date));
  return box;
}

}  // namespace

void ShowEditDepostingBillGoods(TOpenBill& bill) {
  TBillLine line;
  // Without a current line LendCurrentLine fails and no dialog opens; the stock shown is the
  // goods' total over all rooms, not the line's room.
  if (!bill.LendCurrentLine(&line)) return;
  TFm_EditDepostingBillGoods dialog(line, TotalStockOf(line.goodsId),
                                    [&bill](const TBillLine& changed) { bill.ReturnLine(changed); },
                                    QApplication::activeWindow());
  // exec() blocks, so the dialog and its lambda, which holds the bill by reference, are gone
  // before this function returns.
  dialog.exec();
}

// ---- TFm_ConfirmSelGoods ----

TFm_ConfirmSelGoods::TFm_ConfirmSelGoods(const TStockLineDraft& draft, std::function<void(const TBillLine&)> commit,
                                         QWidget* parent)
    : QDialog(parent), draft_(draft), commit_(std::move(commit)) {
  setObjectName(QStringLiteral("Fm_ConfirmSelGoods"));
  setWindowTitle(QStringLiteral("商品进货--选择商品"));
  const TBillLine& line = draft_.Shown();

  QGridLayout* goods = GoodsTextsLayout(this, line);

  unit_ = new QComboBox(this);
  unit_->setObjectName(QStringLiteral("Cbx_Unit"));
  unit_->addItems(draft_.Units());
  unit_->setEnabled(draft_.UnitChoice());
  // addItems has already made index 0 current before this connection exists, so the starting unit
  // does not run ChooseUnit.
  connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) { RunGuarded([&] { ChooseUnit(index); }); });

  price_ = NumberBox(this, QStringLiteral("DBEdt_Price"));
  price_->setText(NumberBoxText(line.unitPrice));
  // Each keystroke is parsed with SafeStrToFloat into the draft, so the draft already matches the
  // boxes when Ok runs.
  connect(price_, &QLineEdit::textEdited, this, [this] { draft_.SetUnitPrice(SafeStrToFloat(price_->text())); });
  amount_ = NumberBox(this, QStringLiteral("DBEdt_Amount"));
  amount_->setText(NumberBoxText(line.amount));
  connect(amount_, &QLineEdit::textEdited, this, [this] { draft_.SetAmount(SafeStrToFloat(amount_->text())); });

  produceDate_ = DateBox(this, QStringLiteral("DBDate_ProduceDate"), line.produceDate);
  validity_ = DateBox(this, QStringLiteral("DBDate_PeriodOfValidity"), line.periodOfValidity);
  // The box hands over only complete dates (or an emptied box), so half-typed text computes nothing.
  connect(produceDate_, &TMyDBDateTimeEdit::DateChanged, this, [this](const QDate& date) {
    draft_.SetProduceDate(date);
    // A new production date can change the draft's end of validity, so the validity box is redrawn
    // from the draft rather than left as it was.
    validity_->SetDate(DbToDate(draft_.Shown().periodOfValidity));
  });
  connect(validity_, &TMyDBDateTimeEdit::DateChanged, this,
          [this](const QDate& date) { draft_.SetPeriodOfValidity(date); });

  remark_ = RemarkBox(this, line.remark);
  connect(remark_, &QPlainTextEdit::textChanged, this, [this] { draft_.SetRemark(remark_->Text()); });

  LayOutLineDialog(this, goods,
         {{QStringLiteral("当前库存"), StockBox(this, draft_.GoodsFacts().stock)},
          {QStringLiteral("单位:"), unit_},
          {QStringLiteral("单价:"), price_},
          {QStringLiteral("数量:"), amount_},
          {QStringLiteral("生产日期:"), produceDate_},
          {QStringLiteral("有效期止:"), validity_}},
         remark_, [this] { Ok(); });
}

void TFm_ConfirmSelGoods::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent runs on every show, so focused_ limits the first-focus choice to the first one.
  if (focused_) return;
  focused_ = true;
  // The system parameter picks the starting box: 1, which is also the default and the value used
  // without DM_Main, focuses and selects the price, 2 the amount, and any other value leaves Qt's
  // default focus.
  const int focus = DM_Main ? DM_Main->GetSysParamInt(QString::fromLatin1(StockBillFocusIndexParam), 1) : 1;
  QLineEdit* box = focus == 1 ? price_ : focus == 2 ? amount_ : nullptr;
  if (box) {
    box->setFocus();
    box->selectAll();
  }
}

void TFm_ConfirmSelGoods::ChooseUnit(int index) {
  // -1 arrives when the box is emptied and is ignored.
  if (index < 0) return;
  draft_.ChooseUnit(index);
  // Only the price box is redrawn from the draft after a unit change; the amount box keeps its
  // text.
  price_->setText(NumberBoxText(draft_.Shown().unitPrice));
}

void TFm_ConfirmSelGoods::Ok() {
  // accept follows commit, so a commit that throws skips it and the dialog stays open.
  if (commit_) commit_(draft_.Confirm());
  accept();
}

// ---- TFm_EditDepostingBillGoods ----

TFm_EditDepostingBillGoods::TFm_EditDepostingBillGoods(const TBillLine& line, double stock,
                                                       std::function<void(const TBillLine&)> commit, QWidget* parent)
    : QDialog(parent), line_(line), commit_(std::move(commit)) {
  setObjectName(QStringLiteral("Fm_EditDepostingBillGoods"));
  setWindowTitle(QStringLiteral("进货单编辑"));

  QGridLayout* goods = GoodsTextsLayout(
      this, line_, {QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("规格"), QStringLiteral("型号")});
  goods->addWidget(new QLabel(QStringLiteral("单位"), this), 2, 0);
  goods->addWidget(ReadOnlyText(this, QStringLiteral("DBEdt_GoodsUnitName"), line_.goodsUnitName), 2, 1);

  price_ = NumberBox(this, QStringLiteral("DBEdt_UnitPrice"));
  price_->setText(NumberBoxText(line_.unitPrice));
  amount_ = NumberBox(this, QStringLiteral("DBEdt_Amount"));
  amount_->setText(NumberBoxText(line_.amount));
  produceDate_ = DateBox(this, QStringLiteral("DBDate_ProduceDate"), line_.produceDate);
  validity_ = DateBox(this, QStringLiteral("DBDate_PeriodOfValidity"), line_.periodOfValidity);
  remark_ = RemarkBox(this, line_.remark);

  // The empty pair takes the place of the other dialog's unit row, because here the unit is shown
  // as read-only text among the goods texts.
  LayOutLineDialog(this, goods,
         {{QStringLiteral("当前库存:"), StockBox(this, stock)},
          {QString(), nullptr},
          {QStringLiteral("进价:"), price_},
          {QStringLiteral("数量:"), amount_},
          {QStringLiteral("生产日期:"), produceDate_},
          {QStringLiteral("有效期止"), validity_}},
         remark_, [this] { Ok(); });
}

void TFm_EditDepostingBillGoods::Ok() {
  // Edits start from a copy of the borrowed line, so the fields without a box, such as the goods
  // and its unit, pass through unchanged.
  TBillLine changed = line_;
  changed.unitPrice = SafeStrToFloat(price_->text());
  changed.amount = SafeStrToFloat(amount_->text());
  // An emptied date box stores a null QVariant, not an invalid date.
  changed.produceDate = produceDate_->IsEmpty() ? QVariant() : QVariant(produceDate_->Date());
  changed.periodOfValidity = validity_->IsEmpty() ? QVariant() : QVariant(validity_->Date());
  changed.remark = remark_->Text();
  if (commit_) commit_(changed);
  accept();
}
