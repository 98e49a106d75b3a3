#pragma once
// TKtEdit: the own single-line edit. A QLineEdit shows the text, caret and selection and gives input
// methods; every change of the text goes through TKtEditModel, which keeps the edit's own undo
// history (runs of typing and deleting undo as one step, typing over a selection undoes both),
// maximum length, case conversion and read-only rules.

#include <QLineEdit>

#include "core/controls/KtEditModel.h"

class TKtEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TKtEdit(QWidget* parent = nullptr);

  // ---- properties ----
  QString Text() const { return model_.Text(); }
  // Stores the text in the edit's case; raises OnChange when it differs from the old text.
  void SetText(const QString& text);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool on) { autoSelect_ = on; }
  TEditCharCase CharCase() const { return model_.CharCase(); }
  void SetCharCase(TEditCharCase charCase);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool on) { hideSelection_ = on; }
  // 0 means no limit; typing or pasting that would go beyond it is refused whole.
  int MaxLength() const { return model_.MaxLength(); }
  void SetMaxLength(int maxLength) { model_.SetMaxLength(maxLength); }
  // A null character shows the text; any other shows that character once per text character.
  QChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(QChar ch);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

  int SelStart() const;
  int SelLength() const;
  QString SelText() const;
  void SetSelStart(int pos);
  void SetSelLength(int length);

  // ---- operations ----
  void SelectAll();  // caret at the start
  void Clear() { SetText(QString()); }
  bool Undo();
  void SetSelText(const QString& text);
  void ClearSelection();
  void CopyToClipboard() const;
  void PasteFromClipboard();
  void CutToClipboard();

  const TEditActionStack& UndoStack() const { return model_.UndoStack(); }

 signals:
  // Raised after each change of the text.
  void OnChange();
  // Enter and Esc go on to the dialog, except Enter in a box whose returnPressed is connected: that
  // box raises it and keeps the key.
  // Raised before the edit handles a key (not for Enter and Esc); a handler
  // that sets Key to 0 stops the key and the character it would type.
  void OnKeyDown(int& key, Qt::KeyboardModifiers modifiers);
  // Raised for each typed character before it is inserted; a handler that sets it to a null
  // character drops it.
  void OnKeyPress(QChar& ch);

 protected:
  // Raised after the text changed (override to react before OnChange).
  virtual void Change();
  // The key table of the edit; true when the key was handled.
  virtual bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  template <typename Operation>
  void Edit(Operation operation);
  void PullSelection();
  void PushState(const QString& oldText);
  void AdoptText(const QString& text);

  TKtEditModel model_;
  bool autoSelect_ = true;
  bool hideSelection_ = true;
  QChar passwordChar_;
  bool pushing_ = false;
};
