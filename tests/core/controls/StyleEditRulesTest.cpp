/*
 * Checks, case by case, which typed character each input style lets into an edit field's current
 * text. Integers take digits only, floats a single point, money at most two decimals, and strings
 * anything. Backspace passes in the integer and money cases.
 */
#include <gtest/gtest.h>

#include "core/controls/StyleEditRules.h"

TEST(StyleEditRules, TypedCharactersByStyle) {
  using S = TSetInputStyles;
  struct Case {
    S style;
    const char* text;
    char ch;
    bool accepted;
  };
  // Money limits only the decimals: "12.3" takes a fourth digit, "12.34" takes no fifth, and
  // "1234" still takes '5' because the whole part has no limit.
  const Case cases[] = {
      {S::stInteger, "12", '7', true},   {S::stInteger, "12", '-', false}, {S::stInteger, "12", '.', false},
      {S::stInteger, "12", 'a', false},  {S::stInteger, "12", ' ', false}, {S::stInteger, "12", '\b', true},
      {S::stFloat, "1", '.', true},      {S::stFloat, "1.2", '.', false},  {S::stFloat, "1.2", '5', true},
      {S::stFloat, "1.234", '5', true},  {S::stFloat, "1", '-', false},    {S::stFloat, "1", 'e', false},
      {S::stMoney, "12.3", '4', true},   {S::stMoney, "12.34", '5', false}, {S::stMoney, "12.34", '.', false},
      {S::stMoney, "12.34", '\b', true}, {S::stMoney, "12", '.', true},    {S::stMoney, "12.", '0', true},
      {S::stMoney, "1234", '5', true},   {S::stMoney, "1", '-', false},
      {S::stString, "x", '-', true},     {S::stString, "x", 'z', true},
  };
  for (const Case& c : cases) {
    // The trace shows the text and the added character, so a failing row names its case.
    SCOPED_TRACE(std::string(c.text) + " + " + c.ch);
    EXPECT_EQ(StyleEditAcceptsChar(c.style, QString::fromLatin1(c.text), QChar::fromLatin1(c.ch)), c.accepted);
  }
  // Full-width digits are not digits of a number.
  EXPECT_FALSE(StyleEditAcceptsChar(S::stInteger, "", QChar(0xFF11)));
}
