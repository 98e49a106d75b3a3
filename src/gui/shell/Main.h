#pragma once
// The main window: the MDI frame with the main menu, the tool bar, the navigation group bar, the
// status bar, the tray icon and the wallpaper. It is the only place from which the windows of all
// subsystems are opened (through the registry of show procedures), and it runs the start-up steps
// after its creation, the sign-in, the logged-in and logged-out states and the shutdown.

#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <map>

#include "core/shell/AccountCover.h"
#include "core/base/IniKeys.h"
#include "core/shell/MainCommands.h"

class QAction;
class QDockWidget;
class QMdiSubWindow;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMDIWallPaper;

// A status pane that shows as much of its text as fits, cut with "…".
class TElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A top-level window opened outside the frame sets this property to true to be closed when the
// user signs out, as the child windows are.
inline constexpr const char* CloseAtSignOutProperty = "VarloCloseAtSignOut";

class TFm_Main : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFm_Main(QWidget* parent = nullptr);
  ~TFm_Main() override;

  // ---- Start-up and shutdown ----
  // The work done when the window is created (before the data module exists): the account set,
  // paths, updater, Cfg/, and the database file. False when the program must end.
  bool FormCreate();
  // Loads (or creates) the account-set list and returns the database file of the default set.
  QString ChooseAccountSet();
  // Shows the sign-in dialog and, after a successful sign-in, sets the window up for the user.
  // False when the program must end (the first sign-in was cancelled).
  bool LoginAndSetup();
  // The automatic backup folder: the database's setting, else the ini value, else Backup/.
  void LoadAutoBackPath();
  // A snapshot of the current database in the automatic backup folder, named after the account set
  // and the date. False when no copy was made.
  bool AutoBackupCopy(const QDate& date);

  // ---- States and settings ----
  void SetLoggedOutState();
  // The signed-in user's rights on menus, tool buttons and navigation items.
  void ApplyRights();
  // Tool-button visibility from the table ToolBarConfig; it can only hide what the rights allow.
  void LoadToolBarConfig();
  void LoadWallpaper();
  // Shows or hides the tray icon (the options switch it at once).
  void SetTrayActive(bool active);
  QColor GetSkinColor(int index) const;
  void ShowForeWarnAlert(const QString& text);

  // ---- Commands ----
  // Runs the command of a menu item (also what its tool button and navigation item do). The
  // rights are checked again before any window opens.
  void RunCommand(const QString& command);
  // Opens the window behind a registry key: a child window once (brought to the front on reuse),
  // a modal dialog through its show procedure. False when nothing is registered under the key.
  bool OpenWindow(const QString& key, int arg = 0);
  // Asks "您确信要注销吗？" and signs out on Yes.
  void Logout();
  void ToggleLeftBar();
  void MoveLeftBar();
  // The user's guide that the help command (F1) opens: "Varlo.html" beside the program.
  static QString HelpFileName();

  // ---- Parts, for the start-up, the dialogs and tests ----
  TMDIWallPaper* MdiArea() const { return mdiArea_; }
  AccountCoverList& AccountCovers() { return dxMAccountCover_; }
  QAction* MenuAction(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  QAction* ToolAction(const QString& name) const;
  QToolBar* ToolBar() const { return toolBar_; }
  QDockWidget* GroupBar() const { return groupBar_; }
  QTreeWidgetItem* NavItem(const QString& command) const;
  QTreeWidgetItem* NavGroup(const QString& name) const;
  QLabel* StatusPane(const QString& name) const;
  QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
  // Replaces the rights test (tests); an empty test restores the data module's.
  void SetRightTest(RightTest test);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct EntryState {
    bool enabled = true;        // as the rights and the signed-in state leave it
    bool visible = true;
    bool configVisible = true;  // tool buttons: as ToolBarConfig leaves it
  };

  void BuildMenus();
  void BuildToolBar();
  void BuildGroupBar();
  void BuildStatusBar();
  void BuildTray();
  void FormShow();
  bool FormCloseQuery();

  void SetMenuEnabled(const QString& name, bool enabled);
  void SetMenuVisible(const QString& name, bool visible);
  void SetToolEnabled(const QString& name, bool enabled);
  void SetToolVisible(const QString& name, bool visible);
  void SetNavVisible(const QString& command, bool visible);
  void UpdateEntries();
  bool IsAvailable(const QString& command) const;
  bool RightsAllow(const QString& command) const;
  void OnNavItemClicked(QTreeWidgetItem* item);
  void OpenWorkingNavGroup();
  void FillWindowMenu();
  void OpenHelp();
  void CompactDatabase();
  void ColourGroupBar();

  TMDIWallPaper* mdiArea_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QDockWidget* groupBar_ = nullptr;
  QTreeWidget* groupTree_ = nullptr;
  QSystemTrayIcon* trayIcon_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* trayMenu_ = nullptr;

  std::map<QString, QAction*> menuActions_;  // items and the menu actions of sub-menus
  std::map<QString, QMenu*> menus_;
  std::map<QString, QAction*> toolActions_;
  std::map<QString, QTreeWidgetItem*> navItems_;
  std::map<QString, QTreeWidgetItem*> navGroups_;
  std::map<QString, QLabel*> panes_;
  std::map<QString, EntryState> menuStates_;
  std::map<QString, EntryState> toolStates_;
  std::map<QString, EntryState> navStates_;

  AccountCoverList dxMAccountCover_;
  RightTest rightTest_;
  bool shown_ = false;
  bool alertStarted_ = false;
  bool closing_ = false;
};

// The one main window (nullptr before it exists).
extern TFm_Main* Fm_Main;

// Finds an open child window of the class (or a class derived from it) and, when the caption is
// not empty, with exactly that caption; scans from the most recently opened. When one is found and
// doShow is true it is shown and brought to the front.
QWidget* FindMDIChild(const QString& className, const QString& caption = QString(), bool doShow = true);

template <class T>
T* FindMDIChild(const QString& caption = QString(), bool doShow = true) {
  return qobject_cast<T*>(FindMDIChild(QString::fromLatin1(T::staticMetaObject.className()), caption, doShow));
}
