/*
 * A drop-down popup that edits the discount of a TBillEditor's bill. Open fills the per cent box
 * from OpenRebate and shows the amounts. Leaving the per cent box, or pressing +1/−1, goes through
 * ApplyRebate. Leaving the 折后金额 box goes through ApplyReceive, which may hand back a per cent to
 * show. After each applied change ShowAmounts reads OriginalPrice and ShouldReceive back from the
 * bill's header and calls the editor's callback. Every control action runs inside RunGuarded.
 */
#include "gui/bills/RebatePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/bills/BillEditor.h"
#include "core/bills/Discount.h"
#include "gui/controls/DropButton.h"
#include "gui/controls/StyleEdit.h"

namespace {

// Each box of the panel accepts float input, is right-aligned and carries the given object name.
TStyleEdit* NumberBox(QWidget* parent, const char* name) {
  auto* edit = new TStyleEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetInputStyle(TSetInputStyles::stFloat);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return edit;
}

// Two fixed decimals: 5 shows as "5.00" and 3.456 as "3.46".
QString Amount(double value) { return QString::asprintf("%.2f", value); }

// Only a message quoting the refused text; the caller returns right after it, so the bill is left
// as it was.
void RefuseNumber(const QString& text) { ShowInfo(QStringLiteral("\"%1\"不是有效的数值!").arg(text)); }

}  // namespace

// Qt::Popup makes the frame a top-level popup window of its own. Its widgets are built once here
// and reused by every Open.
TRebatePanel::TRebatePanel(TBillEditor& bill, std::function<void()> changed, QWidget* parent)
    : QFrame(parent, Qt::Popup), bill_(bill), changed_(std::move(changed)) {
  setObjectName(QStringLiteral("Pnl_Rebate"));
  setFrameShape(QFrame::StyledPanel);
  se1_ = NumberBox(this, "SE1");
  se1_->setReadOnly(true);
  seRebate_ = NumberBox(this, "SE_Rebate");
  seReceive_ = NumberBox(this, "SE_Receive");
  btnUp_ = new QToolButton(this);
  btnUp_->setObjectName(QStringLiteral("SE_RebateUp"));
  btnUp_->setText(QStringLiteral("+1"));
  btnDown_ = new QToolButton(this);
  btnDown_->setObjectName(QStringLiteral("SE_RebateDown"));
  btnDown_->setText(QStringLiteral("-1"));
  btnCancel_ = new QPushButton(QStringLiteral("关闭(&C)"), this);
  btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
  btnCancel_->setAutoDefault(false);

  // editingFinished fires on Enter or when focus leaves the box. Each handler runs inside
  // RunGuarded.
  connect(seRebate_, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { RebateLeft(); }); });
  connect(seReceive_, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { ReceiveLeft(); }); });
  connect(btnUp_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Step(1); }); });
  connect(btnDown_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Step(-1); }); });
  // Closing only hides the panel, so a later Open reuses the same boxes and connections.
  connect(btnCancel_, &QPushButton::clicked, this, &QWidget::hide);

  auto* rebateRow = new QHBoxLayout;
  rebateRow->setSpacing(2);
  rebateRow->addWidget(seRebate_, 1);
  rebateRow->addWidget(btnUp_);
  rebateRow->addWidget(btnDown_);
  rebateRow->addWidget(new QLabel(QStringLiteral("%"), this));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("原金额"), this), 0, 0);
  layout->addWidget(se1_, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("折扣"), this), 1, 0);
  layout->addLayout(rebateRow, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("折后金额"), this), 2, 0);
  layout->addWidget(seReceive_, 2, 1);
  layout->addWidget(btnCancel_, 3, 1, Qt::AlignRight);
  setMinimumWidth(260);
}

// The per cent text is set before ShowAmounts, so the editor's callback runs with the box already
// filled. adjustSize comes before sizeHint so the position is worked out from the final size.
// Focus and select-all let typing replace the shown per cent.
void TRebatePanel::Open(QWidget* anchor) {
  seRebate_->setText(OpenRebate(bill_));
  ShowAmounts();
  adjustSize();
  move(PopupPosition(anchor, sizeHint()));
  show();
  seRebate_->setFocus();
  seRebate_->selectAll();
}

// Both amounts come from the bill's header rather than from the boxes, so they show what the bill
// now holds. changed_ runs on every call, including the one from Open.
void TRebatePanel::ShowAmounts() {
  se1_->setText(Amount(bill_.Header().Value(QStringLiteral("OriginalPrice")).toDouble()));
  seReceive_->setText(Amount(bill_.Header().Value(QStringLiteral("ShouldReceive")).toDouble()));
  if (changed_) changed_();
}

// Nothing happens unless the user changed the text and it is not blank. An unreadable number is
// refused before ApplyRebate, so the bill keeps its discount.
void TRebatePanel::RebateLeft() {
  const QString text = seRebate_->text();
  if (!seRebate_->isModified() || text.trimmed().isEmpty()) return;
  const std::optional<double> rebate = ReadDiscountNumber(text);
  if (!rebate) return RefuseNumber(text);
  ApplyRebate(bill_, *rebate);
  ShowAmounts();
}

// Unlike RebateLeft, this does not require the box to be modified. For example, "95" with +1 gives
// 96, which is written back and applied; "95.5" with −1 gives "94.5".
void TRebatePanel::Step(int delta) {
  const QString text = seRebate_->text();
  const std::optional<double> rebate = ReadDiscountNumber(text);
  if (!rebate) return RefuseNumber(text);
  const double next = *rebate + delta;
  // 'g' with 15 significant digits writes 96 as "96", with no trailing zeros.
  seRebate_->setText(QString::number(next, 'g', 15));
  ApplyRebate(bill_, next);
  ShowAmounts();
}

// Only the modified check guards entry here; blank text is not skipped and goes to
// ReadDiscountNumber with the second argument set.
void TRebatePanel::ReceiveLeft() {
  const QString text = seReceive_->text();
  if (!seReceive_->isModified()) return;
  const std::optional<double> amount = ReadDiscountNumber(text, true);
  if (!amount) return RefuseNumber(text);
  // While there is no original amount no per cent can be shown: the box keeps what was typed.
  if (const std::optional<QString> rebate = ApplyReceive(bill_, *amount)) seRebate_->setText(*rebate);
  // The amounts are shown again whether or not a per cent came back.
  ShowAmounts();
}
