/*
 * Tests TKtEditModel, a text-editing model holding text, caret, selection and an undo history. The
 * tests cover how typing, backspace and delete runs merge into single undo steps, and how maximum
 * length and read-only refuse changes. They also cover how SetText starts a new history, how
 * shifted moves and word jumps change the selection, and how character case and surrogate pairs
 * are handled. The helpers type one character per InsertChar call and build a model with the caret
 * placed and nothing selected.
 */
#include <gtest/gtest.h>

#include "core/controls/KtEditModel.h"

namespace {

// Each character is a separate InsertChar call, so tests see how separate inserts merge into one
// undo step.
void Type(TKtEditModel& model, const QString& text) {
  for (const QChar ch : text) model.InsertChar(ch);
}

// SetSelection takes start, length and caret, so (caret, 0, caret) places the caret with an empty
// selection.
TKtEditModel ModelWith(const QString& text, int caret) {
  TKtEditModel model;
  model.SetText(text);
  model.SetSelection(caret, 0, caret);
  return model;
}

}  // namespace

TEST(KtEditModel, ARunOfTypingUndoesAsOneStep) {
  TKtEditModel model;
  Type(model, "abc");
  EXPECT_EQ(model.Text(), "abc");
  // Three separate inserts at consecutive positions form one undo step. Undo returns false once
  // nothing is left.
  EXPECT_EQ(model.UndoStack().Count(), 1);
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "");
  EXPECT_FALSE(model.Undo());

  // Typing, moving away and typing again gives two steps, undone newest first.
  Type(model, "abc");
  // MoveCaret(position, extend). Moving away ends the typing run, so "X" becomes a second step.
  model.MoveCaret(1, false);
  Type(model, "X");
  EXPECT_EQ(model.Text(), "aXbc");
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "abc");
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "");
}

// Removing "bc" and typing "XY" is one step. Undo restores "bc" selected with the caret at 3 as
// before, and the stack is left empty.
TEST(KtEditModel, TypingOverASelectionUndoesBothInOneStepAndSelectsTheOldText) {
  TKtEditModel model = ModelWith("abcd", 0);
  model.SetSelection(1, 2, 3);  // "bc"
  Type(model, "XY");
  EXPECT_EQ(model.Text(), "aXYd");
  EXPECT_EQ(model.CaretPos(), 3);
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "abcd");
  EXPECT_EQ(model.SelStart(), 1);
  EXPECT_EQ(model.SelLength(), 2);
  EXPECT_EQ(model.CaretPos(), 3);
  EXPECT_TRUE(model.UndoStack().IsEmpty());
}

TEST(KtEditModel, RunsOfBackspaceAndDeleteUndoAsOneStep) {
  struct Case {
    const char* name;
    int caret;
    bool backspace;
    int presses;
    QString after;
  };
  // Backspace from 5 removes e, d and c, giving "abf". Delete from 1 removes b, c and d, giving
  // "aef". Undo puts the run back and selects it.
  const Case cases[] = {
      {"backspace", 5, true, 3, "abf"},
      {"delete", 1, false, 3, "aef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKtEditModel model = ModelWith("abcdef", c.caret);
    for (int i = 0; i < c.presses; ++i) c.backspace ? model.DeleteBackward() : model.DeleteForward();
    EXPECT_EQ(model.Text(), c.after);
    EXPECT_EQ(model.UndoStack().Count(), 1);
    EXPECT_TRUE(model.Undo());
    EXPECT_EQ(model.Text(), "abcdef");
    EXPECT_EQ(model.SelText(), c.backspace ? "cde" : "bcd");
  }
}

// The caret starts at 4, so the first delete removes "e" (giving "abcdf"). The second, from 2,
// removes "c". Both are forward deletes but not adjacent, so they stay two steps.
TEST(KtEditModel, DeletionsApartStayApartSoUndoRestoresTheRightText) {
  // Delete "e", then two places to the left delete "c": merging these would put "ce" back together.
  TKtEditModel model = ModelWith("abcdef", 4);
  model.DeleteForward();
  model.MoveCaret(2, false);
  model.DeleteForward();
  EXPECT_EQ(model.Text(), "abdf");
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "abcdf");
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "abcdef");
}

// With nothing to delete, no empty undo step is pushed.
TEST(KtEditModel, BackspaceAtTheStartAndDeleteAtTheEndRecordNothing) {
  TKtEditModel model = ModelWith("ab", 0);
  model.DeleteBackward();
  model.MoveCaret(2, false);
  model.DeleteForward();
  EXPECT_EQ(model.Text(), "ab");
  EXPECT_TRUE(model.UndoStack().IsEmpty());
}

TEST(KtEditModel, MaxLengthRefusesTheWholeChangeAndUndoReinsertsOnlyWhatFits) {
  TKtEditModel model;
  model.SetMaxLength(3);
  Type(model, "abc");
  const int steps = model.UndoStack().Count();
  // Adding "d" would make 4 characters against a maximum of 3. The call returns false, and neither
  // the text, the history nor the caret changes.
  EXPECT_FALSE(model.SetSelText("d"));
  EXPECT_EQ(model.Text(), "abc");
  EXPECT_EQ(model.UndoStack().Count(), steps);
  EXPECT_EQ(model.CaretPos(), 3);

  // A paste that does not fit goes whole, not in part.
  model.SetSelection(1, 1, 2);
  // Replacing "b" with "XYZ" would give 5 characters, so the whole paste is refused. The selection
  // is left empty.
  EXPECT_FALSE(model.SetSelText("XYZ"));
  EXPECT_EQ(model.Text(), "abc");
  EXPECT_EQ(model.SelLength(), 0);

  // Deleting two, typing two, then undoing the typing and the deletion: the deleted text is cut to
  // what fits beside the rest.
  TKtEditModel cut;
  cut.SetText("abc");
  cut.SetSelection(0, 2, 2);
  // ClearSelection deletes the selected "ab", leaving "c" as one undo step.
  cut.ClearSelection();            // "c"
  cut.SetMaxLength(2);
  cut.MoveCaret(1, false);
  Type(cut, "Z");                  // "cZ"
  EXPECT_TRUE(cut.Undo());         // "c"
  // Restoring "ab" would make 3 characters against a maximum of 2. Only "a" fits, giving "ac" with
  // "a" selected.
  EXPECT_TRUE(cut.Undo());         // "ab" comes back cut to one character
  EXPECT_EQ(cut.Text(), "ac");
  EXPECT_EQ(cut.SelText(), "a");
}

TEST(KtEditModel, ReadOnlyBlocksEditingButNotUndoOrSelection) {
  TKtEditModel model;
  Type(model, "abc");
  model.SetReadOnly(true);
  model.SetSelection(0, 3, 0);
  EXPECT_FALSE(model.SetSelText("x"));
  model.ClearSelection();
  model.MoveCaret(3, false);
  model.DeleteBackward();
  EXPECT_EQ(model.Text(), "abc");
  // With the caret at 3, a shifted move to 1 selects "bc": selection still works while read-only.
  model.MoveCaret(1, true);
  EXPECT_EQ(model.SelText(), "bc");
  // Undo is not blocked by read-only, and it removes the whole typed run.
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "");
}

TEST(KtEditModel, TextSetFromOutsideStartsANewHistory) {
  TKtEditModel model;
  Type(model, "ab");
  model.SetText("xyz");
  // SetText drops the earlier history, so the typed "ab" cannot be undone.
  EXPECT_FALSE(model.Undo());
  EXPECT_EQ(model.Text(), "xyz");
}

TEST(KtEditModel, ShiftArrowsGrowAndShrinkTheSelectionFromItsFarEnd) {
  TKtEditModel model = ModelWith("abcdef", 1);
  // The anchor stays at 1 while the caret moves to 4, so positions 1 to 3 are selected.
  for (int i = 0; i < 3; ++i) model.MoveCaret(model.CaretPos() + 1, true);
  EXPECT_EQ(model.SelStart(), 1);
  EXPECT_EQ(model.SelLength(), 3);  // characters 2 to 4
  EXPECT_EQ(model.CaretPos(), 4);
  model.MoveCaret(model.CaretPos() - 1, true);
  EXPECT_EQ(model.SelText(), "bc");
  // Past the far end the selection turns round it.
  model.MoveCaret(0, true);
  // Moving to 0 crosses the anchor, so the selection becomes 0 to 1, which is "a".
  EXPECT_EQ(model.SelText(), "a");
  model.MoveCaret(5, false);
  EXPECT_EQ(model.SelLength(), 0);
  EXPECT_EQ(model.CaretPos(), 5);
}

TEST(KtEditModel, WordPositionsAndWordSelection) {
  struct Case {
    QString text;
    int from;
    int next;
    int prev;
  };
  // NextWordPos passes the rest of the word and the spaces after it: from 1 in "ab  cd" it gives
  // 4. PrevWordPos goes back to a word start. At the ends and in empty text both stay put.
  const Case cases[] = {
      {"ab cd", 0, 3, 0},   {"ab cd", 3, 5, 0}, {"ab cd", 5, 5, 3},
      {"ab  cd", 1, 4, 0},  {"abcd", 2, 4, 0},  {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.from));
    EXPECT_EQ(NextWordPos(c.text, c.from), c.next);
    EXPECT_EQ(PrevWordPos(c.text, c.from), c.prev);
  }
  TKtEditModel model = ModelWith("one two three", 5);
  model.SelectWord();
  // SelectWord from inside "two", or from its start, selects the word and its trailing space, and
  // leaves the caret at 8.
  EXPECT_EQ(model.SelText(), "two ");
  EXPECT_EQ(model.CaretPos(), 8);
  model.SetSelection(4, 0, 4);  // at the start of "two"
  model.SelectWord();
  EXPECT_EQ(model.SelText(), "two ");
}

TEST(KtEditModel, CharCaseConvertsEveryNewTextKeepingItsLength) {
  TKtEditModel model;
  model.SetText("Straße");
  model.SetCharCase(TEditCharCase::ecUpperCase);
  // Upper-casing "ß" in full would lengthen the text. The length must stay 6, so only the first
  // four letters are checked.
  EXPECT_EQ(model.Text().size(), 6);
  EXPECT_TRUE(model.Text().startsWith("STRA"));
  model.MoveCaret(6, false);
  Type(model, "x");
  EXPECT_TRUE(model.Text().endsWith("X"));
  model.SetCharCase(TEditCharCase::ecLowerCase);
  EXPECT_TRUE(model.Text().startsWith("stra"));
  // Characters without case, like the Chinese ones, pass through unchanged.
  EXPECT_EQ(ApplyCharCase("汉字Ab", TEditCharCase::ecUpperCase), "汉字AB");
}

TEST(KtEditModel, ASurrogatePairIsOneCharacter) {
  const QString face = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");  // a, emoji, b
  TKtEditModel model = ModelWith(face, 3);
  // The emoji takes UTF-16 positions 1 and 2. Stepping over it moves by two, so backspace from 3
  // removes the whole pair.
  EXPECT_EQ(PrevCharPos(face, 3), 1);
  EXPECT_EQ(NextCharPos(face, 1), 3);
  model.DeleteBackward();
  EXPECT_EQ(model.Text(), "ab");
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), face);
}
