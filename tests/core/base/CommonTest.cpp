/*
 * Checks the shared helpers of the base layer against fixed examples: number and Excel formats,
 * amounts written in Chinese capitals, the reading of number texts, splitting and width of texts,
 * version strings, the per-folder registry file, the data paths and the signed-in check. The
 * registry, path and sign-in tests change process-wide globals (AppPath, CfgPath, IniFileName,
 * UserID, LoggedIn) and set them back before they end, so later tests see the old values.
 */
#include <gtest/gtest.h>

#include <bit>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "core/base/Common.h"
#include "support/core/TestSupport.h"

TEST(NumberFormats, DisplayAndExcelFormatsByDecimals) {
  struct Case { int n; const char* display; const char* excel; };
  // The display form groups with ",0" and the Excel form with "#,##0", each as a
  // "positive;negative" pair; n decimals add a point and n zeros, and n = 0 adds no point.
  const Case cases[] = {
      {0, ",0;-,0", "#,##0;-#,##0"},
      {2, ",0.00;-,0.00", "#,##0.00;-#,##0.00"},
      {3, ",0.000;-,0.000", "#,##0.000;-#,##0.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDisplayFormat(c.n), QString::fromUtf8(c.display)) << c.n;
    EXPECT_EQ(GetExcelNumberFormat(c.n), QString::fromUtf8(c.excel)) << c.n;
  }
}

TEST(NumberFormats, RendersWithGroupsAndRounding) {
  EXPECT_EQ(FormatDisplayNumber(1234567.891, 2), "1,234,567.89");
  EXPECT_EQ(FormatDisplayNumber(-1234567.891, 2), "-1,234,567.89");
  EXPECT_EQ(FormatDisplayNumber(1234.5, 0), "1,235");
  // The double nearest 2.675 lies just below it, yet the result must still round up to "2.68".
  EXPECT_EQ(FormatDisplayNumber(2.675, 2), "2.68");
  // A negative value that rounds to zero prints without a minus sign.
  EXPECT_EQ(FormatDisplayNumber(-0.001, 2), "0.00");
  EXPECT_EQ(FormatDisplayNumber(0.5, 3), "0.500");
}

TEST(MoneyToChineseCapital, Examples) {
  struct Case { double amount; const char* text; };
  // Every place is spelled even when it is zero (100 gives a zero tens digit), a negative amount
  // gets a leading sign character, and the units reach twelve integer digits, so 999999999999.99
  // fits while a thirteen-digit amount gives empty text.
  const Case cases[] = {
      {1234.5, "壹仟贰佰叁拾肆圆伍角零分"},
      {0, "零圆零角零分"},
      {100, "壹佰零拾零圆零角零分"},
      {1000000000, "壹拾零亿零仟零佰零拾零万零仟零佰零拾零圆零角零分"},
      {0.07, "零圆零角柒分"},
      {-12.34, "负壹拾贰圆叁角肆分"},
      {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"},
      {1000000000000.0, ""},  // 13 integer digits: more than the units cover
  };
  for (const auto& c : cases) EXPECT_EQ(MoneyToChineseCapital(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(NumberTexts, IsNumberTextAndSafeStrToFloat) {
  struct Case { const char* text; bool number; double value; };
  // Only ASCII digits with at most one inner point count, and leading zeros are allowed ("00.5" is
  // 0.5); signs, exponents, blanks, group commas and a leading or trailing point are rejected, and
  // SafeStrToFloat gives 0 for each of these.
  const Case cases[] = {
      {"12.5", true, 12.5}, {"7", true, 7}, {"0.25", true, 0.25}, {"105.3", true, 105.3},
      {"100", true, 100}, {"100.5", true, 100.5}, {"00.5", true, 0.5},
      {"1.2.3", false, 0}, {".5", false, 0}, {"5.", false, 0}, {"1,000", false, 0},
      {"", false, 0}, {"  ", false, 0}, {"-3", false, 0}, {"1e5", false, 0}, {" 12", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text)), c.number) << c.text;
    EXPECT_DOUBLE_EQ(SafeStrToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
  }
}

// The quick reading of short number texts gives toDouble's value to the last bit, also where
// rounding is close, and a text that is no plain number still reads as toDouble reads it.
TEST(NumberTexts, NumberTextValueReadsAsToDouble) {
  // Long digit strings and values close to a rounding boundary, where a quick reading would most
  // easily land one bit off.
  const char* const texts[] = {
      "0", "7", "12.5", "0.1", "0.30000000000000004", "9007199254740993", "9007199254740995",
      "1.0000000000000002", "2.2250738585072014", "123456789012345678901234567890", "00012.500",
      "99999999999999999999999999999999", "0.000000000000000000000000000001",
      "1234567890123456789012345678901234567890.5",  // past the quick reading's length
      "1e5", " 12", "-3", "1,000", "",
  };
  for (const char* text : texts) {
    const QString number = QString::fromLatin1(text);
    bool expectedOk = false;
    const double expected = number.toDouble(&expectedOk);
    double value = -1;
    EXPECT_EQ(NumberTextValue(number, &value), expectedOk) << text;
    if (expectedOk) EXPECT_EQ(std::bit_cast<quint64>(value), std::bit_cast<quint64>(expected)) << text;
    else EXPECT_EQ(value, 0.0) << text;
  }
}

TEST(NumberTexts, IsIntegerText) {
  EXPECT_TRUE(IsIntegerText("0"));
  EXPECT_TRUE(IsIntegerText("0012"));
  EXPECT_FALSE(IsIntegerText(""));
  EXPECT_FALSE(IsIntegerText("-1"));
  EXPECT_FALSE(IsIntegerText("1.0"));
  EXPECT_FALSE(IsIntegerText("１２"));  // full-width digits are not digits here
}

TEST(Texts, SplitString) {
  EXPECT_EQ(SplitString("a,,b", ","), (QStringList{"a", "", "b"}));
  // An empty text gives one empty piece, not an empty list, and a lone separator gives two.
  EXPECT_EQ(SplitString("", ","), QStringList{""});
  EXPECT_EQ(SplitString("a b", " "), (QStringList{"a", "b"}));
  EXPECT_EQ(SplitString(",", ","), (QStringList{"", ""}));
  EXPECT_EQ(SplitString("abc", ","), QStringList{"abc"});
}

TEST(Texts, EmptyDateTextAndCellWidth) {
  EXPECT_TRUE(IsEmptyDateText("-  -"));
  EXPECT_TRUE(IsEmptyDateText("  /  /  "));
  EXPECT_FALSE(IsEmptyDateText("2024-01-01"));
  EXPECT_FALSE(IsEmptyDateText(""));
  EXPECT_EQ(DisplayWidthInCells("ab"), 2);
  // Each of the two CJK characters takes two cells and the letter one, giving 5.
  EXPECT_EQ(DisplayWidthInCells("商品a"), 5);
}

TEST(Version, ShortVersion) {
  // The major part, then the second and third parts as two digits after a point; with fewer than
  // four parts ("2.1") only the major part is kept.
  EXPECT_EQ(GetShortVersion("3.4.5.0"), "3.45");
  EXPECT_EQ(GetShortVersion("1.0.0.0"), "1.00");
  EXPECT_EQ(GetShortVersion("2.1"), "2");
  EXPECT_EQ(GetShortVersion(), GetShortVersion(GetAppVersion()));
  EXPECT_EQ(GetAppVersion().count('.'), 3);
}

// The registry stand-in is a private file of the data folder, so a copied folder carries it; its
// first write takes over what an earlier version kept under ~/.config/DREVAN.
TEST(Registry, KeptInTheDataFolderAndTakesOverEarlierValues) {
  // InitAppPaths overwrites these globals for the whole process, so they are saved here and
  // restored at the end.
  const QString savedAppPath = AppPath, savedCfgPath = CfgPath, savedIni = IniFileName;
  TempFolder data;
  InitAppPaths(data.Path());
  {
    // Values kept in the native user-scope QSettings store, the place RegReadString reads from
    // while the data folder has no Registry.ini.
    QSettings earlier(QSettings::NativeFormat, QSettings::UserScope, "DREVAN", "VARLO");
    earlier.setValue("MachineCode", "code-of-this-user");
    earlier.setValue("LoginName", "老王");
  }
  EXPECT_EQ(RegistryFileName(), data.File("Registry.ini"));
  EXPECT_EQ(RegReadString("LoginName"), "老王");  // read from where it was, nothing written
  EXPECT_FALSE(QFile::exists(RegistryFileName()));
  EXPECT_TRUE(RegWriteString("LoginName", "张三"));
  EXPECT_EQ(RegReadString("LoginName"), "张三");
  EXPECT_EQ(RegReadString("MachineCode"), "code-of-this-user");
  // Registry.ini must not be readable by the group or by others.
  EXPECT_EQ(QFile::permissions(RegistryFileName()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  {
    QSettings earlier(QSettings::NativeFormat, QSettings::UserScope, "DREVAN", "VARLO");
    EXPECT_EQ(earlier.value("LoginName").toString(), "老王") << "the earlier place is only read";
    // Emptied so that later tests and later runs find no earlier values.
    earlier.clear();
  }
  // Another data folder has its own.
  TempFolder other;
  InitAppPaths(other.Path());
  // The new folder has no Registry.ini and the earlier store was cleared, so the value reads as
  // empty.
  EXPECT_EQ(RegReadString("LoginName"), "");
  AppPath = savedAppPath;
  CfgPath = savedCfgPath;
  IniFileName = savedIni;
}

TEST(AppPaths, FollowTheDataFolder) {
  TempFolder folder;
  // A folder given without a trailing slash gains one, and Cfg/ and Varlo.ini sit directly under
  // it.
  InitAppPaths(folder.Path() + "home");
  EXPECT_EQ(AppPath, folder.Path() + "home/");
  EXPECT_EQ(CfgPath, folder.Path() + "home/Cfg/");
  EXPECT_EQ(IniFileName, folder.Path() + "home/Varlo.ini");
}

TEST(AppPaths, SafeFileNames) {
  EXPECT_TRUE(IsSafeFileName("默认账套"));
  EXPECT_TRUE(IsSafeFileName("shop 2024"));
  // Empty and blank-only names, either separator, and any "..", even inside a name such as "x..y",
  // are rejected.
  for (const char* bad : {"", "  ", "a/b", "a\\b", "..", "x..y", "../etc"})
    EXPECT_FALSE(IsSafeFileName(QString::fromUtf8(bad))) << bad;
}

TEST(UserOne, OnlyWhileSignedIn) {
  // IsUserOne needs both user 1 and a sign-in; both globals are reset at the end so other tests
  // start signed out.
  UserID = 1;
  LoggedIn = false;
  EXPECT_FALSE(IsUserOne());
  LoggedIn = true;
  EXPECT_TRUE(IsUserOne());
  UserID = 2;
  EXPECT_FALSE(IsUserOne());
  LoggedIn = false;
  UserID = 0;
}
