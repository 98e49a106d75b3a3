/*
 * Implements the combo box: an edit with a drop button that opens a pop-up holding a list and a
 * bar of command buttons. The list and the bar report back through the combo box's private calls
 * ListChosen, CloseUp and ButtonClicked, and the pop-up's Hidden signal reaches PopupHidden.
 * itemIndex_ holds the selection, and SetItemIndex writes the item's text into the edit through
 * CloseUp(true) before it emits ItemIndexChanged. DropDown sizes the pop-up from the row count,
 * the item height and the bar height. TKtDBComboBox keeps the field value last shown so that Esc
 * can put it back.
 */
#include "gui/controls/KtComboBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <algorithm>
#include <qdrawutil.h>

#include "gui/controls/DropButton.h"

// ---- TASListBox ----

TASListBox::TASListBox(TKtCustomComboBox* comboBox, QWidget* parent)
    : QListWidget(parent), comboBox_(comboBox) {
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
}

// Enter takes the current row, or closes without change when no row is current. Esc closes without
// accepting, and the Tab keys are swallowed so the focus stays in the pop-up.
void TASListBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (currentRow() >= 0)
        comboBox_->ListChosen(currentRow());
      else
        comboBox_->CloseUp(false);
      return;
    case Qt::Key_Escape:
      comboBox_->CloseUp(false);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return;
    default:
      QListWidget::keyPressEvent(event);
  }
}

// The base handler runs first so the clicked row becomes current. Only a left release on a row
// chooses, so a release on empty space leaves the pop-up open.
void TASListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) comboBox_->ListChosen(index.row());
}

// ---- TComboBoxToolBar ----

TComboBoxToolBar::TComboBoxToolBar(TKtCustomComboBox* comboBox, QWidget* parent)
    : QWidget(parent), comboBox_(comboBox) {
  // Tracking lets mouseMoveEvent see hovering with no button held.
  setMouseTracking(true);
  // The bar takes no room until SetButtons gives it buttons.
  setFixedHeight(0);
  hide();
}

// Hot and pressed state are reset because the old indexes may not exist among the new buttons.
void TComboBoxToolBar::SetButtons(const QStringList& buttons) {
  buttons_ = buttons;
  hotIndex_ = -1;
  buttonState_ = 0;
  mouseDown_ = false;
  setFixedHeight(BarHeight());
  setVisible(!buttons_.isEmpty());
  update();
}

QRect TComboBoxToolBar::ButtonRect(int index) const {
  if (index < 0 || index >= buttons_.size()) return {};
  // Integer division: a width of 100 with 3 buttons gives 33 each, and the last pixel belongs to
  // no button. The rectangle starts at y 1, below the line paintEvent draws.
  const int width = this->width() / static_cast<int>(buttons_.size());
  return QRect(index * width, 1, width, height() - 1);
}

int TComboBoxToolBar::ButtonAt(const QPoint& pos) const {
  // Row 0 is the separator line. A width below the button count gives 0 per button and returns -1
  // instead of dividing by zero.
  if (buttons_.isEmpty() || pos.y() < 1 || pos.y() >= height() || pos.x() < 0) return -1;
  const int width = this->width() / static_cast<int>(buttons_.size());
  if (width <= 0) return -1;
  // With 3 buttons of 33, x 99 gives index 3, which is past the end and returns -1, matching
  // ButtonRect's leftover pixel.
  const int index = pos.x() / width;
  return index < buttons_.size() ? index : -1;
}

void TComboBoxToolBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, width() - 1, 0);
  for (int i = 0; i < buttons_.size(); ++i) {
    const QRect r = ButtonRect(i);
    // Only the hot button gets the frame and the shaded panel, sunken while pressed (state 2).
    if (i == hotIndex_ && buttonState_ != 0) {
      painter.setPen(QColor(0, 0, 255));
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      qDrawShadePanel(&painter, r.adjusted(1, 1, -1, -1), palette(), buttonState_ == 2, 1);
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    // The pressed button's text moves by one pixel to look pushed in.
    painter.drawText(r.translated(buttonState_ == 2 && i == hotIndex_ ? QPoint(1, 1) : QPoint()),
                     Qt::AlignCenter | Qt::TextSingleLine, buttons_.at(i));
  }
}

void TComboBoxToolBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = ButtonAt(event->position().toPoint());
  if (index < 0) return;
  hotIndex_ = index;
  buttonState_ = 2;
  mouseDown_ = true;
  update();
}

void TComboBoxToolBar::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held, the hot index stays on the pressed button.
  if (mouseDown_) return;
  const int index = ButtonAt(event->position().toPoint());
  if (index >= 0 && index != hotIndex_) {
    hotIndex_ = index;
    buttonState_ = 1;
    update();
  }
}

void TComboBoxToolBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mouseDown_) return;
  // A click counts only when the release lands on the button that was pressed.
  const bool sameButton = hotIndex_ >= 0 && ButtonAt(event->position().toPoint()) == hotIndex_;
  const int index = hotIndex_;
  buttonState_ = 1;
  mouseDown_ = false;
  update();
  // The click comes last because ButtonClicked closes the pop-up.
  if (sameButton) ButtonClick(index);
}

void TComboBoxToolBar::leaveEvent(QEvent*) {
  // A pressed button keeps its look when the mouse leaves, so returning to it before the release
  // still clicks.
  if (buttonState_ == 2) return;
  hotIndex_ = -1;
  update();
}

void TComboBoxToolBar::ButtonClick(int index) { comboBox_->ButtonClicked(index); }

// ---- TDropDownWindow ----

TDropDownWindow::TDropDownWindow(TKtCustomComboBox* comboBox) : TDropPopup(comboBox) {
  auto* layout = new QVBoxLayout(this);
  // The one-pixel margins leave room for the pop-up's border.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  // The pop-up's height is computed from its rows; the list's own minimum must not stretch it.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  listBox_ = new TASListBox(comboBox, this);
  toolBar_ = new TComboBoxToolBar(comboBox, this);
  layout->addWidget(listBox_, 1);
  layout->addWidget(toolBar_);
  // Focusing the pop-up puts the focus in the list, where its keys are handled.
  setFocusProxy(listBox_);
  // PopupHidden clears droppedDown_ whenever the pop-up emits Hidden, not only when CloseUp hides
  // it.
  connect(this, &TDropPopup::Hidden, comboBox, &TKtCustomComboBox::PopupHidden);
}

// ---- TKtCustomComboBox ----

TKtCustomComboBox::TKtCustomComboBox(QWidget* parent)
    : TKtEdit(parent), dropDownWindow_(new TDropDownWindow(this)) {
  // Keeps the text clear of the drop button on the right.
  UpdateMargins();
}

TKtCustomComboBox::~TKtCustomComboBox() {
  // The pop-up goes while the combo box is whole: hiding it calls back into the combo box.
  delete dropDownWindow_;
}

QStringList TKtCustomComboBox::Items() const {
  QStringList items;
  for (int i = 0; i < ListBox()->count(); ++i) items << ListBox()->item(i)->text();
  return items;
}

void TKtCustomComboBox::SetItems(const QStringList& items) {
  ListBox()->clear();
  ListBox()->addItems(items);
  // The signal comes only when an item was selected. The text is left as it was.
  if (itemIndex_ != -1) {
    itemIndex_ = -1;
    emit ItemIndexChanged(-1);
  }
}

void TKtCustomComboBox::AddItem(const QString& text, const QVariant& data) {
  auto* item = new QListWidgetItem(text, ListBox());
  item->setData(Qt::UserRole, data);
}

int TKtCustomComboBox::ItemCount() const { return ListBox()->count(); }

// An index out of range gives no item and so an empty QVariant.
QVariant TKtCustomComboBox::ItemData(int index) const {
  const QListWidgetItem* item = ListBox()->item(index);
  return item ? item->data(Qt::UserRole) : QVariant();
}

QStringList TKtCustomComboBox::Buttons() const { return ToolBar()->Buttons(); }

void TKtCustomComboBox::SetButtons(const QStringList& buttons) { ToolBar()->SetButtons(buttons); }

void TKtCustomComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  // cbSimple changes neither read-only state.
  if (style == TComboBoxStyle::cbDropDown) setReadOnly(false);
  if (style == TComboBoxStyle::cbDropDownList) {
    setReadOnly(true);
    SetText(itemIndex_ >= 0 ? ListBox()->item(itemIndex_)->text() : QString());
  }
  UpdateListLook();
  update();
}

void TKtCustomComboBox::SetItemIndex(int index) {
  // An index out of range becomes -1: with 3 items, 5 selects none.
  if (index < -1 || index >= ItemCount()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  // Accepting writes the item's text, or an empty text, before the signal, so listeners see the
  // new text.
  CloseUp(true);
  emit ItemIndexChanged(index);
}

void TKtCustomComboBox::ListChosen(int row) {
  if (row != itemIndex_) {
    SetItemIndex(row);
    return;
  }
  // Choosing the selected row again still closes and writes its text back.
  CloseUp(true);
}

void TKtCustomComboBox::MoveSelection(int step) {
  const int count = ItemCount();
  if (count == 0) return;
  // With no selection any step selects row 0. Otherwise the index is clamped, so +1 at the last
  // row changes nothing.
  SetItemIndex(itemIndex_ < 0 ? 0 : std::clamp(itemIndex_ + step, 0, count - 1));
}

QRect TKtCustomComboBox::ButtonRect() const { return DropButtonRect(this); }

void TKtCustomComboBox::DropDown() {
  if (droppedDown_) return;
  TDropDownWindow* popup = dropDownWindow_;
  TASListBox* list = ListBox();
  popup->setFont(font());
  popup->setPalette(palette());
  list->setFont(font());
  ToolBar()->setFont(font());

  const int count = list->count();
  // Lists within dropDownCount_ get one spare row: 3 items with 8 give 4 rows, 20 items give 8
  // rows and a scroll bar, and 0 items give 1 row.
  const int rows = std::max(1, count <= dropDownCount_ ? count + 1 : dropDownCount_);
  const int itemHeight = count > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, fontMetrics().horizontalAdvance(list->item(i)->text()));
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int frame = 2 * popup->lineWidth() + 2;
  int width = this->width();
  int horizontalBar = 0;
  if (listBoxAutoWidth_) {
    // An automatic width is at least the combo box's width, and there is never a horizontal bar.
    width = std::max(widest + 2 * scrollBar, width);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The vertical bar is counted only when rows are hidden. Width 120, frame 4, bar 16 and 10
    // items in 8 rows give a room of 92 for the widest text.
    const int room = width - frame - (count > rows ? scrollBar : 0) - 8;
    if (widest > room) horizontalBar = scrollBar;
  }
  // Frame 4, 4 rows of 18 and no buttons give a height of 76.
  const int height = frame + rows * itemHeight + horizontalBar + ToolBar()->BarHeight();
  popup->setGeometry(QRect(PopupPosition(this, QSize(width, height)), QSize(width, height)));

  // The selection is made current and scrolled into view. With none, nothing is current, so Enter
  // in the list closes without change.
  if (itemIndex_ >= 0) {
    list->setCurrentRow(itemIndex_);
    list->scrollToItem(list->item(itemIndex_));
  } else {
    list->clearSelection();
    list->setCurrentRow(-1);
  }
  droppedDown_ = true;
  popup->show();
  // The focus reason tells focusOutEvent not to close the pop-up that just opened.
  list->setFocus(Qt::PopupFocusReason);
  update();
}

void TKtCustomComboBox::CloseUp(bool accept) {
  dropDownWindow_->hide();
  // Without accept the edit keeps whatever text it has.
  if (accept) SetText(itemIndex_ >= 0 ? ListBox()->item(itemIndex_)->text() : QString());
  droppedDown_ = false;
  update();
}

void TKtCustomComboBox::ToggleDropDown() {
  if (droppedDown_)
    CloseUp(false);
  else
    DropDown();
  update();
}

void TKtCustomComboBox::PopupHidden() {
  droppedDown_ = false;
  update();
}

void TKtCustomComboBox::ButtonClicked(int index) {
  // The pop-up is closed before the signal, and the text is left as it was.
  CloseUp(false);
  emit OnButtonClick(index);
}

bool TKtCustomComboBox::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  // The base runs first, but Up and Down always move the selection and count as handled; in
  // cbDropDownList Left and Right do too.
  const bool handled = TKtEdit::HandleKey(key, modifiers);
  const bool list = style_ == TComboBoxStyle::cbDropDownList;
  if (key == Qt::Key_Up || (list && key == Qt::Key_Left)) {
    MoveSelection(-1);
    return true;
  }
  if (key == Qt::Key_Down || (list && key == Qt::Key_Right)) {
    MoveSelection(1);
    return true;
  }
  return handled;
}

void TKtCustomComboBox::paintEvent(QPaintEvent* event) {
  TKtEdit::paintEvent(event);
  if (listLook_) {
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    const QRect button = ButtonRect();
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // The focus frame covers the text area up to just left of the drop button.
    option.rect = QRect(frame + 1, frame + 1, button.left() - frame - 2, height() - 2 * frame - 2);
    option.backgroundColor = palette().color(QPalette::Highlight);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
  PaintDropButton(this, droppedDown_);
}

void TKtCustomComboBox::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const bool onButton = ButtonRect().contains(event->position().toPoint());
  // In cbDropDownList any press toggles the pop-up; in the other styles only a left press on the
  // button does.
  if ((event->button() == Qt::LeftButton && onButton) || style_ == TComboBoxStyle::cbDropDownList) {
    ToggleDropDown();
    event->accept();
    return;
  }
  // A press in the text closes an open pop-up without accepting and then edits as usual.
  if (droppedDown_) CloseUp(false);
  TKtEdit::mousePressEvent(event);
}

void TKtCustomComboBox::mouseMoveEvent(QMouseEvent* event) {
  // The cursor changes only while no button is held, so a drag keeps its cursor.
  if (event->buttons() == Qt::NoButton) {
    const bool arrow = style_ == TComboBoxStyle::cbDropDownList || ButtonRect().contains(event->position().toPoint());
    setCursor(arrow ? Qt::ArrowCursor : Qt::IBeamCursor);
  }
  TKtEdit::mouseMoveEvent(event);
}

void TKtCustomComboBox::focusInEvent(QFocusEvent* event) {
  TKtEdit::focusInEvent(event);
  UpdateListLook();
}

void TKtCustomComboBox::focusOutEvent(QFocusEvent* event) {
  TKtEdit::focusOutEvent(event);
  // Focus moving into the pop-up keeps it open; any other loss of focus closes it without
  // accepting.
  if (droppedDown_ && event->reason() != Qt::PopupFocusReason) CloseUp(false);
  UpdateListLook();
}

void TKtCustomComboBox::changeEvent(QEvent* event) {
  TKtEdit::changeEvent(event);
  // A new style or font can change the drop button's width.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) UpdateMargins();
}

void TKtCustomComboBox::UpdateMargins() { setTextMargins(0, 0, DropButtonWidth(this), 0); }

void TKtCustomComboBox::UpdateListLook() {
  // A drop-down list shows its text highlighted while it has the focus.
  const bool want = style_ == TComboBoxStyle::cbDropDownList && hasFocus();
  // Acting only on a change keeps editPalette_ from being overwritten by the highlighted palette.
  if (want == listLook_) return;
  listLook_ = want;
  if (want) {
    editPalette_ = palette();
    QPalette look = editPalette_;
    look.setColor(QPalette::Base, look.color(QPalette::Highlight));
    look.setColor(QPalette::Text, look.color(QPalette::HighlightedText));
    look.setColor(QPalette::Highlight, look.color(QPalette::Highlight));
    look.setColor(QPalette::HighlightedText, look.color(QPalette::HighlightedText));
    setPalette(look);
  } else {
    setPalette(editPalette_);
  }
}

// ---- TKtDBComboBox ----

QString TKtDBComboBox::FieldText() const {
  if (Style() == TComboBoxStyle::cbDropDownList) return ItemIndex() >= 0 ? Items().at(ItemIndex()) : QString();
  return Text();
}

void TKtDBComboBox::SetFieldText(const QString& value) {
  // The value is kept even while dropped down, so a later Esc restores it.
  bound_ = true;
  fieldText_ = value;
  if (DroppedDown()) return;
  if (Style() != TComboBoxStyle::cbDropDownList) {
    SetText(value);
    return;
  }
  // An empty value selects none. A value that matches no item deselects and is then shown as text
  // anyway.
  const int index = value.isEmpty() ? -1 : static_cast<int>(Items().indexOf(value));
  SetItemIndex(index);
  if (index < 0) SetText(value);
}

bool TKtDBComboBox::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  // Esc restores the value only once one has been shown and the pop-up is closed; otherwise it
  // goes on to the combo box.
  if (key == Qt::Key_Escape && bound_ && !DroppedDown()) {
    SetFieldText(fieldText_);
    SelectAll();
    return true;
  }
  return TKtComboBox::HandleKey(key, modifiers);
}
