#pragma once
// Text rules of the own single-line edit: the editing primitives, the undo history that merges runs
// of typing and deleting, word positions and case conversion. The widget keeps a QLineEdit for
// showing the text and routes every change through this model.

#include <QString>
#include <vector>

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// One step of the undo history. Positions are 1-based character positions.
struct TEditAction {
  enum class Kind { Deletion, Insertion };
  Kind kind = Kind::Insertion;
  bool chained = false;  // undoing this entry goes on with the entry below it
  int position = 0;
  QString text;          // deletions: the deleted characters
  int count = 0;         // insertions: the number of inserted characters
};

class TEditActionStack {
 public:
  // A run of deletions next to the top deletion is merged into it.
  void PushDelete(int position, const QString& text);
  // An insertion that continues the top insertion grows it.
  void PushInsert(int position, int count, bool chained);
  // Pops the top entry and every entry chained below it, in the order they are to be undone.
  std::vector<TEditAction> PopUndoGroup();

  bool IsEmpty() const { return entries_.empty(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const TEditAction& Top() const { return entries_.back(); }

 private:
  std::vector<TEditAction> entries_;
};

// Converts every character on its own, so the length never changes (positions in the undo history
// stay right).
QString ApplyCharCase(const QString& text, TEditCharCase charCase);

// One character left or right of a caret position (a surrogate pair counts as one character).
int PrevCharPos(const QString& text, int pos);
int NextCharPos(const QString& text, int pos);

// Word positions; the blank separates words.
int PrevWordPos(const QString& text, int pos);
int NextWordPos(const QString& text, int pos);

class TKtEditModel {
 public:
  // ---- state; the widget copies caret and selection in before an operation and out after it ----
  QString Text() const { return text_; }
  int CaretPos() const { return caret_; }
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  QString SelText() const { return text_.mid(selStart_, selLength_); }
  // Caret at one end of the selection (or anywhere without one).
  void SetSelection(int selStart, int selLength, int caret);

  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase charCase);  // converts a non-empty text
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength) { maxLength_ = maxLength < 0 ? 0 : maxLength; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  const TEditActionStack& UndoStack() const { return undo_; }

  // ---- operations ----
  // Stores the text in the edit's case; the selection goes, the caret stays within the text. A text
  // set from outside starts a new undo history (the old steps no longer fit the text).
  void SetText(const QString& text);
  // Replaces the selection by S (typing, pasting, input-method results). Refused whole when the text
  // would grow beyond MaxLength; false when nothing was changed. The selection ends either way.
  bool SetSelText(const QString& s);
  void InsertChar(QChar ch) { SetSelText(QString(ch)); }
  void ClearSelection();
  void DeleteBackward();  // Backspace
  void DeleteForward();   // Delete
  // Undoes the top step of the history (with the steps chained to it); false when it was empty.
  // Works on a read-only edit too.
  bool Undo();
  // Moves the caret; with Extend the far end of the selection stays where it is.
  void MoveCaret(int pos, bool extend);
  void SelectAll();   // the whole text selected, caret at the start
  void SelectWord();  // the word around the caret with the blanks after it

 private:
  void StoreText(const QString& text);
  void InsertText(int pos, QString s, bool select);
  void DeleteText(int pos, int count, bool select);

  QString text_;
  int caret_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  int maxLength_ = 0;
  bool readOnly_ = false;
  TEditActionStack undo_;
};
