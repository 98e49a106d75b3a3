/*
 * Builds the main window for GUI tests in a temporary folder that has its own database. The
 * constructor points the app paths at the folder and creates SysParam and a filled ToolBarConfig.
 * It then creates TFm_Main with a right test that reads the sign-in globals and the fixture's
 * rights set. SignIn sets those globals and reapplies the rights. The register helpers record each
 * key they add, so the destructor can unregister them and reset the globals.
 */
#include "MainWindowFixture.h"

#include <QApplication>
#include <QMdiSubWindow>

#include "core/shell/MainCommands.h"

int TestChildWindow::created = 0;

MainWindowFixture::MainWindowFixture() {
  QApplication::setQuitOnLastWindowClosed(false);
  InitAppPaths(folder_.Path());
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS SysParam (InitID INTEGER PRIMARY KEY AUTOINCREMENT, ParamName TEXT, ParamValue TEXT, "
      "Flag INTEGER, Remark TEXT)");
  EnsureToolBarConfig();
  main_ = std::make_unique<TFm_Main>();
  // Administrators (UserType 0) pass every right; other users pass only the rights in the set, and
  // no one passes while signed out.
  main_->SetRightTest([this](int right) { return LoggedIn && (UserType == 0 || rights.count(right) > 0); });
  TestChildWindow::created = 0;
}

MainWindowFixture::~MainWindowFixture() {
  main_.reset();
  for (const QString& key : registered) ShowRegistry::Instance().Unregister(key);
  LoggedIn = false;
  UserID = 0;
  UserType = 1;
  MainShown = false;
}

void MainWindowFixture::SignIn(int userId, int userType, std::set<int> held) {
  rights = std::move(held);
  LoggedIn = true;
  UserID = userId;
  UserType = userType;
  main_->ApplyRights();
}

void MainWindowFixture::RegisterEveryTarget() {
  for (const MenuEntry& entry : MainMenuEntries()) {
    // Only menu items with a non-empty target get a show procedure that does nothing.
    if (entry.kind != MenuEntryKind::Item || !*entry.target) continue;
    const QString key = QString::fromLatin1(entry.target);
    // Keys that are already registered keep their own procedure and are not recorded, so the
    // destructor leaves them alone.
    if (ShowRegistry::Instance().IsRegistered(key)) continue;
    RegisterShowProcedure(key, [](int) {});
    registered.push_back(key);
  }
}

void MainWindowFixture::RegisterChild(const QString& key) {
  ShowRegistry::Instance().RegisterChild(key, [key] { return new TestChildWindow(key); });
  registered.push_back(key);
}

void MainWindowFixture::EnsureToolBarConfig() {
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS ToolBarConfig (CfgID INTEGER PRIMARY KEY, ButtonName TEXT, ButtonTitle TEXT, "
      "Visible INTEGER, OrderNo INTEGER, UserNum INTEGER, NewNo INTEGER, Remark TEXT)");
  if (db_.Count("ToolBarConfig") > 0) return;
  int id = 1;
  for (const QString& button : ToolBarConfigButtons()) {
    db_.Exec("INSERT INTO ToolBarConfig (CfgID, ButtonName, ButtonTitle, Visible, OrderNo) VALUES (?, ?, ?, 1, ?)",
             {id, button, button, id * 10});
    ++id;
  }
}
