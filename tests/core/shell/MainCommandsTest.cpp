/*
 * Tests the main window's command tables and the checks that guard each command. The first test
 * requires every named menu entry to be unique, and requires every parent, tool button, navigation
 * item, non-tool right target and signed-out or sign-in list to name an existing entry through
 * FindMenuEntry. The other tests drive CommandAllowed and SqlConsoleAllowed with sign-in state,
 * held rights, the user-one flag and the settings switch, using Holding to build the RightTest.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/shell/MainCommands.h"
#include "support/core/TestSupport.h"

namespace {
// The set is captured by value, so the predicate outlives its argument; a right is held only when
// it is in the set, so an empty set holds none.
RightTest Holding(std::set<int> rights) {
  return [rights](int right) { return rights.count(right) > 0; };
}
}  // namespace

TEST(MainCommands, EveryNameIsUniqueAndEveryReferenceResolves) {
  std::set<QString> names;
  for (const MenuEntry& e : MainMenuEntries()) {
    // Separators carry no name, so they take no part in the uniqueness check.
    if (e.kind == MenuEntryKind::Separator) continue;
    // insert reports false for a name already seen, so a duplicate fails and prints that name.
    EXPECT_TRUE(names.insert(QString::fromLatin1(e.name)).second) << e.name;
    // An empty parent string has a NUL first character and is not looked up; only entries with a
    // parent must resolve.
    if (*e.parent) {
      EXPECT_NE(FindMenuEntry(QString::fromLatin1(e.parent)), nullptr) << e.parent;
    }
  }
  // Buttons whose name is empty are skipped; every other button's command must be a menu entry.
  for (const ToolButtonEntry& t : MainToolButtons())
    if (*t.name) {
      EXPECT_NE(FindMenuEntry(QString::fromLatin1(t.command)), nullptr) << t.command;
    }
  for (const NavGroupEntry& g : MainNavGroups())
    for (const NavItemEntry& i : g.items) EXPECT_NE(FindMenuEntry(QString::fromLatin1(i.command)), nullptr) << i.command;
  // Tool targets name buttons rather than menu entries, so only the other kinds are looked up.
  for (const RightRule& r : MainRightRules())
    for (const RightTarget& t : r.targets)
      if (t.kind != EntryKind::Tool) {
        EXPECT_NE(FindMenuEntry(QString::fromLatin1(t.name)), nullptr) << t.name;
      }
  for (const QString& n : LoggedOutDisabledMenus() + LoggedOutHiddenMenus() + SignInEnabledMenus())
    EXPECT_NE(FindMenuEntry(n), nullptr) << n.toStdString();
}

// The check made again inside a command, whatever state the widgets are in.
TEST(MainCommands, CommandAllowedChecksRightsMenusAndSignIn) {
  struct Case {
    const char* command;
    bool loggedIn;
    std::set<int> rights;
    // Passed as the last argument of CommandAllowed; the N17 cases show it alone decides that
    // command, whatever rights are held.
    bool userOne;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"N_Stock", true, {1}, false, true},
      {"N_Stock", true, {2}, false, false},
      {"N_Stock", false, {1}, false, false},
      {"N25", true, {131}, false, true},        // the detailed report right is enough
      {"N25", true, {13}, false, true},
      {"N26", true, {}, false, false},          // its sub-menu needs right 15
      {"N26", true, {15}, false, true},
      {"N_Goods", true, {40}, false, true},     // right 40 alone opens the goods list
      {"N_Brand", true, {40}, false, false},
      {"N17", true, {}, true, true},            // user 1 only
      {"N17", true, {1, 2, 3}, false, false},
      {"N_DBZip", false, {}, false, false},     // no right, but signed in
      {"N_DBZip", true, {}, false, true},
      {"N_DBUpSet", false, {}, false, false},   // mailed-backup settings need a signed-in user
      {"M_Calc", false, {}, false, true},       // governed by nothing
      {"M_Option", false, {}, false, true},
      {"unknown", true, {1}, true, false},
  };
  // The third argument is 1 for every case; the SQL console test shows 0 there is what lets
  // NExecSQL through.
  for (const Case& c : cases)
    EXPECT_EQ(CommandAllowed(c.command, c.loggedIn, 1, Holding(c.rights), c.userOne), c.allowed) << c.command;
}

TEST(MainCommands, SqlConsoleNeedsTheSwitchAndAnAdministrator) {
  // A fresh folder gives a settings file without the switch, so the first check sees the default.
  TempFolder dir;
  InitAppPaths(dir.Path());
  EXPECT_FALSE(SqlConsoleAllowed(true, 0));  // default "0"
  IniWrite(IniKeys::AllowSQLConsole, "1");
  EXPECT_TRUE(SqlConsoleAllowed(true, 0));
  EXPECT_FALSE(SqlConsoleAllowed(true, 1));
  EXPECT_FALSE(SqlConsoleAllowed(false, 0));
  // CommandAllowed applies the same rule to NExecSQL with no rights held, so the menu command and
  // the console agree.
  EXPECT_TRUE(CommandAllowed("NExecSQL", true, 0, Holding({}), false));
  EXPECT_FALSE(CommandAllowed("NExecSQL", true, 1, Holding({}), false));
}
