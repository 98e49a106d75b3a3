/*
 * Builds TFm_Main over a temporary program folder, with a rights test that reads the sign-in
 * globals and the fixture's rights set. SignIn sets those globals and reapplies rights. The
 * destructor removes the registrations the fixture added and resets the globals.
 */
#include "support/gui/MainWindowFixture.h"

#include <QApplication>
#include <QMdiSubWindow>

#include "core/shell/MainCommands.h"

int TestChildWindow::created = 0;

MainWindowFixture::MainWindowFixture() {
  QApplication::setQuitOnLastWindowClosed(false);
  InitAppPaths(folder_.Path());
  main_ = std::make_unique<TFm_Main>();
  // A signed-in user of type 0 passes every right; any other type passes only the rights in the
  // set, so type 1 with {5} passes 5 but not 6.
  main_->SetRightTest([this](int right) { return LoggedIn && (UserType == 0 || rights.count(right) > 0); });
  TestChildWindow::created = 0;
}

MainWindowFixture::~MainWindowFixture() {
  // The main window goes before the registrations it may still use are removed.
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
    // Non-item entries and empty targets are skipped. Keys already registered stay as they are and
    // are not recorded, so the destructor leaves them.
    if (entry.kind != MenuEntryKind::Item || !*entry.target) continue;
    const QString key = QString::fromLatin1(entry.target);
    if (ShowRegistry::Instance().IsRegistered(key)) continue;
    RegisterShowProcedure(key, [](int) {});
    registered.push_back(key);
  }
}

void MainWindowFixture::RegisterChild(const QString& key) {
  ShowRegistry::Instance().RegisterChild(key, [key] { return new TestChildWindow(key); });
  registered.push_back(key);
}
