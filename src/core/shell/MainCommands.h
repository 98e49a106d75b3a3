#pragma once
// The commands of the main window as data: its menus, tool buttons and navigation items, what
// each opens, and which rights govern them. The main window builds its widgets from these tables;
// the rights rules are applied after every sign-in and checked again inside every command.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// ---- Menus ----

enum class MenuEntryKind { Menu, Item, Separator };

struct MenuEntry {
  MenuEntryKind kind;
  const char* name;      // component name (objectName); empty for separators
  const char* parent;    // component name of the menu it sits in; empty for the menu bar
  const char* caption;
  const char* target;    // window class or show procedure it opens; empty for own commands
  int arg;               // argument passed to the show procedure
  const char* shortcut;  // "F9", or empty
};

// Every menu, item and separator in display order.
const std::vector<MenuEntry>& MainMenuEntries();
// The entry of that component name, or nullptr.
const MenuEntry* FindMenuEntry(const QString& name);

// ---- Tool buttons ----

struct ToolButtonEntry {
  const char* name;     // "TB_Stock"; empty for a separator
  const char* caption;
  const char* hint;
  const char* command;  // the menu item whose action it runs
};

const std::vector<ToolButtonEntry>& MainToolButtons();
// The twelve buttons governed by the table ToolBarConfig, in its order.
const QStringList& ToolBarConfigButtons();

// ---- Navigation group bar ----

struct NavItemEntry {
  const char* caption;
  const char* command;  // the menu item whose action it runs; also the item's key
};

struct NavGroupEntry {
  const char* name;     // "GroupDepot"
  const char* caption;
  bool openAtStart;
  std::vector<NavItemEntry> items;
};

const std::vector<NavGroupEntry>& MainNavGroups();

// ---- Rights ----

enum class EntryKind { Menu, Tool, Nav };
enum class RightEffect { Enabled, Visible };

struct RightTarget {
  EntryKind kind;
  const char* name;  // menu or tool component name; for Nav the command the item mirrors
  RightEffect effect;
};

struct RightRule {
  std::vector<int> anyOf;  // the rule passes when the user holds one of these rights
  bool userOne;            // instead: passes only for the user whose key is 1
  std::vector<RightTarget> targets;
};

// The right-to-entries table applied after every sign-in.
const std::vector<RightRule>& MainRightRules();

using RightTest = std::function<bool(int rightID)>;

bool RulePasses(const RightRule& rule, const RightTest& hasRight, bool isUserOne);

// Menu entries (items and sub-menus) that the signed-out state disables; tool buttons likewise;
// and the items it hides.
const QStringList& LoggedOutDisabledMenus();
const QStringList& LoggedOutDisabledTools();
const QStringList& LoggedOutHiddenMenus();
// Enabled by every successful sign-in before the table is applied.
const QStringList& SignInEnabledMenus();

// The check made again inside a command before its window opens: every rule that governs the
// command or one of the menus it sits in must pass, and a command that the signed-out state
// disables (itself or through its menus) needs a signed-in user.
bool CommandAllowed(const QString& command, bool loggedIn, int userType, const RightTest& hasRight,
                    bool isUserOne);

// The SQL console item: shown only when the installation allows it and an administrator is
// signed in.
bool SqlConsoleAllowed(bool loggedIn, int userType);
