/*
 * Checks how the date box classifies its text: blanks and separators alone are empty, a full real
 * date is valid, and an impossible or half-typed date is invalid and parses to a null date.
 */
#include <gtest/gtest.h>

#include "core/controls/DateBoxText.h"
#include "core/base/Common.h"

TEST(DateBoxText, StatesOfTheBoxText) {
  struct Case {
    const char* text;
    TDateTextState state;
  };
  // 2024 is a leap year and 2023 is not, so only the first February 29 is valid.
  const Case cases[] = {
      {"    -  -  ", TDateTextState::Empty},   {"-  -", TDateTextState::Empty},
      {"/  /", TDateTextState::Empty},         {"--", TDateTextState::Empty},
      {"", TDateTextState::Empty},             {"2024-02-29", TDateTextState::Valid},
      {"2023-02-29", TDateTextState::Invalid}, {"2024-13-01", TDateTextState::Invalid},
      {"2024-01-1 ", TDateTextState::Invalid}, {"20  -  -  ", TDateTextState::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateBoxTextState(QString::fromLatin1(c.text)), c.state);
  }
  EXPECT_EQ(ParseDateBoxText("2024-02-29"), QDate(2024, 2, 29));
  EXPECT_TRUE(ParseDateBoxText("2024-01-1 ").isNull());
  // The empty text of the box is what the windows' own test takes as empty.
  EXPECT_TRUE(IsEmptyDateText("    -  -  "));
}
