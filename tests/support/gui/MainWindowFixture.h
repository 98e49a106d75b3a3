#pragma once
// A main window over a fresh account set in a program folder of its own, with a scripted rights
// test and test windows registered for its commands.

#include <QAction>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "core/base/Common.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/shell/Main.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"
#include "support/gui/GuiTestSupport.h"

// A child window opened by the test in place of a real list window.
class TestChildWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TestChildWindow(const QString& caption) {
    setWindowTitle(caption);
    ++created;
  }
  static int created;
};

class MainWindowFixture {
 public:
  MainWindowFixture();
  ~MainWindowFixture();

  TFm_Main& Main() { return *main_; }
  TestDatabase& Db() { return db_; }
  const TempFolder& Folder() const { return folder_; }

  // Signs the user in as far as the globals go and applies the rights; the user holds exactly these
  // rights.
  void SignIn(int userId, int userType, std::set<int> rights = {});
  // Every target of every command gets a registration (modal, doing nothing), so that the state of
  // a command shows only what the rights and the signed-in state make of it.
  void RegisterEveryTarget();
  // Registers a test child window under the key (a window class name).
  void RegisterChild(const QString& key);

  // Runs the main window's command; the action gets the modal dialog it opens, which is closed
  // afterwards when the action left it open. False when no dialog of the class opened.
  template <class Dialog>
  bool RunCommand(const char* command, std::function<void(Dialog&)> action) {
    QString opened;
    WhenModalShown([&](QWidget* modal) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      if (auto* dialog = qobject_cast<Dialog*>(modal)) action(*dialog);
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    Main().MenuAction(command)->trigger();
    if (opened.isEmpty()) {
      // Nothing opened: a dialog of our own takes the waiting action.
      QDialog standIn;
      standIn.exec();
    }
    return opened == QString::fromLatin1(Dialog::staticMetaObject.className());
  }

  std::set<int> rights;
  std::vector<QString> registered;

 private:
  TempFolder folder_;
  TestDatabase db_;
  std::unique_ptr<TFm_Main> main_;
};
