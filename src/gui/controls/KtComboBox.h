#pragma once
// The own combo boxes: the own edit with a drop button that opens a pop-up holding a list and,
// below it, a bar of command buttons (a dialog offers commands next to the choices).

#include <QFrame>
#include <QListWidget>
#include <QStringList>
#include <QVariant>

#include "gui/controls/DropButton.h"
#include "gui/controls/KtEdit.h"

class TKtCustomComboBox;

enum class TComboBoxStyle { cbDropDown, cbDropDownList, cbSimple };

// The pop-up's list.
class TASListBox : public QListWidget {
  Q_OBJECT
 public:
  TASListBox(TKtCustomComboBox* comboBox, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TKtCustomComboBox* comboBox_;
};

// The pop-up's bar of command buttons: one button per line of Buttons, equal widths.
class TComboBoxToolBar : public QWidget {
  Q_OBJECT
 public:
  TComboBoxToolBar(TKtCustomComboBox* comboBox, QWidget* parent);

  QStringList Buttons() const { return buttons_; }
  void SetButtons(const QStringList& buttons);
  // 21 while there are buttons, else 0.
  int BarHeight() const { return buttons_.isEmpty() ? 0 : 21; }
  int HotIndex() const { return hotIndex_; }
  // The button under a point of the bar, -1 for none.
  int ButtonAt(const QPoint& pos) const;
  QRect ButtonRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ButtonClick(int index);

  TKtCustomComboBox* comboBox_;
  QStringList buttons_;
  int hotIndex_ = -1;
  int buttonState_ = 0;  // 0 normal, 1 hot, 2 pressed
  bool mouseDown_ = false;
};

class TDropDownWindow : public TDropPopup {
  Q_OBJECT
 public:
  explicit TDropDownWindow(TKtCustomComboBox* comboBox);
  TASListBox* ListBox() const { return listBox_; }
  TComboBoxToolBar* ToolBar() const { return toolBar_; }

 private:
  TASListBox* listBox_;
  TComboBoxToolBar* toolBar_;
};

class TKtCustomComboBox : public TKtEdit {
  Q_OBJECT
 public:
  explicit TKtCustomComboBox(QWidget* parent = nullptr);
  ~TKtCustomComboBox() override;

  // ---- properties ----
  QStringList Items() const;
  // Copies the items; the selection is cleared (the text stays).
  void SetItems(const QStringList& items);
  // Adds one item with a value kept beside it (for instance a record key).
  void AddItem(const QString& text, const QVariant& data = QVariant());
  void ClearItems() { SetItems({}); }
  int ItemCount() const;
  QVariant ItemData(int index) const;
  QStringList Buttons() const;
  void SetButtons(const QStringList& buttons);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int count) { dropDownCount_ = count; }
  bool ListBoxAutoWidth() const { return listBoxAutoWidth_; }
  void SetListBoxAutoWidth(bool on) { listBoxAutoWidth_ = on; }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  bool DroppedDown() const { return droppedDown_; }

  int ItemIndex() const { return itemIndex_; }
  // Selects the item and shows it at once (the text changes, OnChange when it differs). -1 selects
  // none and empties the text. The same index again does nothing.
  void SetItemIndex(int index);

  // ---- operations ----
  void DropDown();
  void CloseUp(bool accept);
  void ToggleDropDown();

  // The pop-up and its parts.
  TDropDownWindow* DropDownWindow() const { return dropDownWindow_; }
  TASListBox* ListBox() const { return dropDownWindow_->ListBox(); }
  TComboBoxToolBar* ToolBar() const { return dropDownWindow_->ToolBar(); }
  QRect ButtonRect() const;

 signals:
  // A button of the bar was clicked: the pop-up has closed without taking an item.
  void OnButtonClick(int index);
  // The selected item changed (also between two items of the same text).
  void ItemIndexChanged(int index);

 protected:
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class TDropDownWindow;
  friend class TASListBox;
  friend class TComboBoxToolBar;
  void PopupHidden();
  void ButtonClicked(int index);
  void ListChosen(int row);
  void MoveSelection(int step);
  void UpdateListLook();
  void UpdateMargins();

  TDropDownWindow* dropDownWindow_;
  int dropDownCount_ = 8;
  bool listBoxAutoWidth_ = false;
  bool droppedDown_ = false;
  TComboBoxStyle style_ = TComboBoxStyle::cbDropDown;
  int itemIndex_ = -1;
  bool listLook_ = false;
  QPalette editPalette_;
};

class TKtComboBox : public TKtCustomComboBox {
  Q_OBJECT
 public:
  explicit TKtComboBox(QWidget* parent = nullptr) : TKtCustomComboBox(parent) {}
};

// The combo box that holds a field's value: SetFieldText shows it (in cbDropDownList the equal item
// is selected), FieldText gives what goes back to the field, and Esc puts the value last shown
// back. Record editors bind combo boxes with FieldBinder instead (FieldKind::Text or Item); without
// a value shown it is a plain TKtComboBox.
class TKtDBComboBox : public TKtComboBox {
  Q_OBJECT
  Q_PROPERTY(QString FieldText READ FieldText WRITE SetFieldText USER true)
 public:
  explicit TKtDBComboBox(QWidget* parent = nullptr) : TKtComboBox(parent) {}
  // What goes to the field: the selected item in cbDropDownList, else the text.
  QString FieldText() const;
  // Shows the field's value (ignored while dropped down).
  void SetFieldText(const QString& value);

 protected:
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  QString fieldText_;
  bool bound_ = false;
};
