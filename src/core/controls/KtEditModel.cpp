/*
 * Implements the single-line edit's text model: free helpers find character and word boundaries
 * and apply the case rule, TEditActionStack keeps deletions and insertions with 1-based positions
 * and merges neighbouring ones, and TKtEditModel applies each edit to its text, caret and
 * selection while pushing the matching entries. Every text change ends in StoreText, which
 * converts case, clamps the caret and drops the selection, so callers set a selection again
 * afterwards. Undo replays popped entries through InsertText and DeleteText, which push nothing.
 */
#include "core/controls/KtEditModel.h"

#include <algorithm>

namespace {

constexpr QChar WordSeparator = QLatin1Char(' ');

}  // namespace

int PrevCharPos(const QString& text, int pos) {
  pos = std::clamp(pos, 0, static_cast<int>(text.size()));
  // Stepping left over a surrogate pair moves two units: after "a" plus a pair, pos 3 goes to 1.
  if (pos >= 2 && text.at(pos - 1).isLowSurrogate() && text.at(pos - 2).isHighSurrogate()) return pos - 2;
  return std::max(0, pos - 1);
}

int NextCharPos(const QString& text, int pos) {
  const int n = text.size();
  pos = std::clamp(pos, 0, n);
  if (pos + 1 < n && text.at(pos).isHighSurrogate() && text.at(pos + 1).isLowSurrogate()) return pos + 2;
  return std::min(n, pos + 1);
}

// ---- TEditActionStack ----

void TEditActionStack::PushDelete(int position, const QString& text) {
  if (text.isEmpty()) return;
  if (!entries_.empty() && entries_.back().kind == TEditAction::Kind::Deletion) {
    TEditAction& top = entries_.back();
    // Only deletions that touch the top one merge: Backspace ends right where it began, Delete
    // starts at the same place.
    if (position + text.size() == top.position) {
      top.text = text + top.text;
      top.position = position;
      return;
    }
    if (position == top.position) {
      top.text += text;
      return;
    }
  }
  TEditAction action;
  action.kind = TEditAction::Kind::Deletion;
  action.position = position;
  action.text = text;
  entries_.push_back(action);
}

void TEditActionStack::PushInsert(int position, int count, bool chained) {
  if (count <= 0) return;
  // Typing "a" at caret 0 pushes (1,1); typing "b" next pushes position 2 == 1+1, so the top
  // becomes (1,2) and one Undo removes both.
  if (!entries_.empty() && entries_.back().kind == TEditAction::Kind::Insertion &&
      entries_.back().position + entries_.back().count == position) {
    entries_.back().count += count;
    return;
  }
  TEditAction action;
  action.kind = TEditAction::Kind::Insertion;
  action.position = position;
  action.count = count;
  action.chained = chained;
  entries_.push_back(action);
}

std::vector<TEditAction> TEditActionStack::PopUndoGroup() {
  std::vector<TEditAction> group;
  while (!entries_.empty()) {
    group.push_back(entries_.back());
    entries_.pop_back();
    // Stops after the first entry that is not chained, so a replacement's chained insertion is
    // popped first and the deletion below it next.
    if (!group.back().chained) break;
  }
  return group;
}

// ---- free rules ----

QString ApplyCharCase(const QString& text, TEditCharCase charCase) {
  if (charCase == TEditCharCase::ecNormal) return text;
  QString result = text;
  for (QChar& ch : result) ch = charCase == TEditCharCase::ecUpperCase ? ch.toUpper() : ch.toLower();
  return result;
}

int PrevWordPos(const QString& text, int pos) {
  int p = std::clamp(pos, 0, static_cast<int>(text.size()));
  while (p > 0 && text.at(p - 1) == WordSeparator) --p;
  while (p > 0 && text.at(p - 1) != WordSeparator) --p;
  return p;
}

int NextWordPos(const QString& text, int pos) {
  const int n = text.size();
  int p = std::clamp(pos, 0, n);
  while (p < n && text.at(p) != WordSeparator) ++p;
  while (p < n && text.at(p) == WordSeparator) ++p;
  return p;
}

// ---- TKtEditModel ----

void TKtEditModel::SetSelection(int selStart, int selLength, int caret) {
  const int n = text_.size();
  selStart_ = std::clamp(selStart, 0, n);
  selLength_ = std::clamp(selLength, 0, n - selStart_);
  caret_ = std::clamp(caret, 0, n);
  // With no selection the start follows the caret, keeping the two consistent.
  if (selLength_ == 0) selStart_ = caret_;
}

void TKtEditModel::SetCharCase(TEditCharCase charCase) {
  charCase_ = charCase;
  if (charCase_ != TEditCharCase::ecNormal && !text_.isEmpty()) StoreText(text_);
}

void TKtEditModel::SetText(const QString& text) {
  // The history is cleared first, since its positions refer to the replaced text.
  undo_ = TEditActionStack();
  StoreText(text);
}

void TKtEditModel::StoreText(const QString& text) {
  text_ = ApplyCharCase(text, charCase_);
  caret_ = std::clamp(caret_, 0, static_cast<int>(text_.size()));
  selStart_ = caret_;
  selLength_ = 0;
}

bool TKtEditModel::SetSelText(const QString& s) {
  if (readOnly_) return false;
  const int start = selStart_;
  const int length = selLength_;
  QString t = text_;
  t.remove(start, length);
  t.insert(start, s);
  // A MaxLength of 0 means no limit. On refusal nothing is pushed and the text stays; only the
  // selection is dropped.
  if (maxLength_ > 0 && t.size() > maxLength_) {
    selStart_ = caret_;
    selLength_ = 0;
    return false;
  }
  // A replacement pushes the deletion, then an insertion chained to it, so one Undo takes both
  // back. Example: "abcd" with "bc" selected, typing "X" pushes (2,"bc") and (2,1) and leaves
  // "aXd" with caret 2.
  if (length > 0) undo_.PushDelete(start + 1, text_.mid(start, length));
  undo_.PushInsert(start + 1, s.size(), length != 0);
  StoreText(t);
  caret_ = selStart_ = start + s.size();
  return true;
}

void TKtEditModel::ClearSelection() {
  if (readOnly_ || selLength_ == 0) return;
  const int start = selStart_;
  undo_.PushDelete(start + 1, SelText());
  QString t = text_;
  t.remove(start, selLength_);
  caret_ = start;
  StoreText(t);
}

void TKtEditModel::DeleteBackward() {
  if (readOnly_) return;
  if (selLength_ > 0) {
    ClearSelection();
    return;
  }
  if (text_.isEmpty() || caret_ <= 0) return;
  const int from = PrevCharPos(text_, caret_);
  undo_.PushDelete(from + 1, text_.mid(from, caret_ - from));
  QString t = text_;
  t.remove(from, caret_ - from);
  caret_ = from;
  StoreText(t);
}

void TKtEditModel::DeleteForward() {
  if (readOnly_) return;
  if (selLength_ > 0) {
    ClearSelection();
    return;
  }
  if (caret_ >= text_.size()) return;
  const int to = NextCharPos(text_, caret_);
  // The caret stays put, since the text after it moves left.
  undo_.PushDelete(caret_ + 1, text_.mid(caret_, to - caret_));
  QString t = text_;
  t.remove(caret_, to - caret_);
  StoreText(t);
}

bool TKtEditModel::Undo() {
  const std::vector<TEditAction> group = undo_.PopUndoGroup();
  // Replaying the replacement example: DeleteText(2,1) turns "aXd" into "ad", then
  // InsertText(1,"bc",true) gives "abcd" with "bc" selected.
  for (const TEditAction& action : group) {
    if (action.kind == TEditAction::Kind::Deletion)
      InsertText(action.position - 1, action.text, true);
    else
      DeleteText(action.position, action.count, true);
  }
  return !group.empty();
}

void TKtEditModel::InsertText(int pos, QString s, bool select) {
  pos = std::clamp(pos, 0, static_cast<int>(text_.size()));
  // Unlike SetSelText, a text too long for MaxLength is cut to the room left rather than refused.
  if (maxLength_ > 0) s = s.left(std::max(0, maxLength_ - static_cast<int>(text_.size())));
  QString t = text_;
  t.insert(pos, s);
  StoreText(t);
  if (select) {
    selStart_ = pos;
    selLength_ = s.size();
    caret_ = pos + s.size();
  }
}

void TKtEditModel::DeleteText(int pos, int count, bool select) {
  QString t = text_;
  // Takes the 1-based position of the history entries, hence pos - 1.
  t.remove(std::clamp(pos - 1, 0, static_cast<int>(t.size())), std::max(0, count));
  StoreText(t);
  if (select) {
    caret_ = selStart_ = std::clamp(pos - 1, 0, static_cast<int>(text_.size()));
    selLength_ = 0;
  }
}

void TKtEditModel::MoveCaret(int pos, bool extend) {
  pos = std::clamp(pos, 0, static_cast<int>(text_.size()));
  if (!extend) {
    caret_ = selStart_ = pos;
    selLength_ = 0;
    return;
  }
  int anchor = caret_;
  // The anchor is the selection's end away from the caret. Example: selStart 2, length 3, caret 2
  // gives anchor 5; moving to 7 with extend leaves selStart 5, length 2, caret 7.
  if (selLength_ > 0) anchor = caret_ == selStart_ ? selStart_ + selLength_ : selStart_;
  caret_ = pos;
  selStart_ = std::min(anchor, pos);
  selLength_ = std::abs(anchor - pos);
}

void TKtEditModel::SelectAll() {
  selStart_ = 0;
  selLength_ = text_.size();
  caret_ = 0;
}

void TKtEditModel::SelectWord() {
  // From the start of the word the caret stands in (or before), to the start of the next word.
  int start = std::clamp(caret_, 0, static_cast<int>(text_.size()));
  while (start > 0 && text_.at(start - 1) != WordSeparator) --start;
  const int end = NextWordPos(text_, start);
  selStart_ = start;
  selLength_ = end - start;
  caret_ = end;
}
