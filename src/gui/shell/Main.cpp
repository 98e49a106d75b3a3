/*
 * The program's main window: a multi-document area with a wallpaper, plus a menu bar, tool bar,
 * left navigation tree and status bar, all built from static tables. Each menu item, tool button
 * and navigation item has an EntryState in maps keyed by its name or command. The setters only
 * change that state, and UpdateEntries applies it to the widgets, together with whether the
 * command's target window is registered. FormCreate chooses the account set and prepares folders
 * and the tray; the first showEvent runs FormShow; LoginAndSetup signs in and ApplyRights turns
 * the rights rules into states, which SetLoggedOutState takes back. Every command goes through
 * RunCommand, which checks rights again and then opens a registered window or runs a built-in
 * action.
 */
#include "gui/shell/Main.h"

#include "core/base/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTimer>

#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/IniKeys.h"
#include "core/base/MessageService.h"
#include "core/base/ScratchFiles.h"
#include "core/base/Storage.h"
#include "core/maintenance/BackupRestore.h"
#include "core/shell/DataHome.h"
#include "core/shell/DataModule.h"
#include "core/shell/DesktopPrograms.h"
#include "core/shell/Rights.h"
#include "core/shell/ShellHooks.h"
#include "core/shell/ToolBarSettings.h"
#include "gui/controls/AppIcons.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/controls/WindowFit.h"
#include "gui/shell/AccountCoverDialogs.h"
#include "gui/shell/HelpViewer.h"
#include "gui/shell/Login.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "gui/shell/Splash.h"

// The one main window, set by the constructor and cleared by the destructor only while it still
// points at that window; FindMDIChild finds nothing while it is null.
TFm_Main* Fm_Main = nullptr;

namespace {

// Name of the dynamic property on each tool-bar action that holds its command, because a button's
// name and its command differ.
const QString CommandRole = QStringLiteral("command");
// Dynamic property holding the registry key a child window was opened under; FindMDIChild matches
// on it before trying class names.
constexpr const char* WindowClassProperty = "VarloWindowClass";
// Item data role holding a navigation item's command; group headings store an empty string, which
// OnNavItemClicked treats as "toggle the group".
constexpr int NavCommandRole = Qt::UserRole + 1;

// An empty mode fails here before IsIntegerText is asked, so LoadWallpaper leaves the current
// wallpaper mode as it is.
bool IsDigitsOnly(const QString& text) { return !text.isEmpty() && IsIntegerText(text); }

}  // namespace

// ---- TElidedLabel ----

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  // An ignored horizontal policy and zero minimum width let the status bar squeeze this label
  // below its text width; paintEvent then elides the text instead of clipping it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(0);
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The text is inset by the margin plus 4 pixels on each side and elided in the middle, so the
  // start and the end of a long path stay readable.
  const QRect area = contentsRect().adjusted(margin() + 4, 0, -margin() - 4, 0);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

// ---- TFm_Main ----

TFm_Main::TFm_Main(QWidget* parent) : QMainWindow(parent) {
  Fm_Main = this;
  setObjectName(QStringLiteral("Fm_Main"));
  setWindowTitle(AppTitle);
  setWindowIcon(AppIcon());
  mdiArea_ = new TMDIWallPaper(this);
  setCentralWidget(mdiArea_);
  // Every builder fills its name-keyed maps before UpdateEntries first applies the states;
  // registering a window later re-runs UpdateEntries, so entries that point at it become enabled.
  BuildMenus();
  BuildToolBar();
  BuildGroupBar();
  BuildStatusBar();
  connect(&ShowRegistry::Instance(), &ShowRegistry::Changed, this, &TFm_Main::UpdateEntries);
  UpdateEntries();
}

TFm_Main::~TFm_Main() {
  if (Fm_Main == this) Fm_Main = nullptr;
}

void TFm_Main::BuildMenus() {
  // The table must list each menu before anything placed under it, because the parent is looked up
  // with at(), which throws when the name is not yet in menus_.
  for (const MenuEntry& entry : MainMenuEntries()) {
    const QString name = QString::fromLatin1(entry.name);
    const QString parentName = QString::fromLatin1(entry.parent);
    QMenu* parentMenu = parentName.isEmpty() ? nullptr : menus_.at(parentName);
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        parentMenu->addSeparator();
        break;
      case MenuEntryKind::Menu: {
        auto* menu = parentMenu ? parentMenu->addMenu(QString::fromUtf8(entry.caption))
                                : menuBar()->addMenu(QString::fromUtf8(entry.caption));
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menus_[name] = menu;
        menuActions_[name] = menu->menuAction();
        menuStates_[name] = EntryState{};
        break;
      }
      case MenuEntryKind::Item: {
        auto* action = new QAction(QString::fromUtf8(entry.caption), this);
        action->setObjectName(name);
        if (*entry.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        parentMenu->addAction(action);
        // The name is captured by value, so each item runs its own command, and the rights check
        // in RunCommand applies to menu clicks as well.
        connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
        menuActions_[name] = action;
        menuStates_[name] = EntryState{};
        break;
      }
    }
  }
  // Checked at design.
  for (const char* name : {"M_LeftBar", "N_Skin"}) {
    menuActions_.at(QString::fromLatin1(name))->setCheckable(true);
    menuActions_.at(QString::fromLatin1(name))->setChecked(true);
  }
  // Hidden at design; shown for an administrator where the installation allows it.
  menuStates_[QStringLiteral("NExecSQL")].visible = false;

  // The separator's object name marks where FillWindowMenu's list of open windows starts; the
  // items above it stay fixed.
  windowMenu_ = menus_.at(QStringLiteral("MM_Window"));
  windowMenu_->addSeparator()->setObjectName(QStringLiteral("WindowListSeparator"));
  connect(windowMenu_, &QMenu::aboutToShow, this, &TFm_Main::FillWindowMenu);
}

void TFm_Main::BuildToolBar() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("CB_Main"));
  toolBar_->setWindowTitle(QStringLiteral("工具栏"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The view toggles are disabled so the bars cannot be hidden from a context menu; sign-in and
  // sign-out show and hide them.
  toolBar_->toggleViewAction()->setEnabled(false);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  // Only real buttons advance the icon index. For example, entries A, separator, B give A index 0
  // and B index 1.
  int index = 0;
  for (const ToolButtonEntry& entry : MainToolButtons()) {
    if (!*entry.name) {
      toolBar_->addSeparator();
      continue;
    }
    const QString name = QString::fromLatin1(entry.name);
    const QString command = QString::fromLatin1(entry.command);
    auto* action = new QAction(ToolButtonIcon(index++, QString::fromUtf8(entry.caption)), QString::fromUtf8(entry.caption), this);
    action->setObjectName(name);
    // A button without a hint shows its caption as the tooltip.
    action->setToolTip(*entry.hint ? QString::fromUtf8(entry.hint) : QString::fromUtf8(entry.caption));
    // UpdateEntries reads this property to check whether the command is available, since the
    // button's own name is not a command.
    action->setProperty(CommandRole.toLatin1().constData(), command);
    toolBar_->addAction(action);
    if (QWidget* button = toolBar_->widgetForAction(action)) {
      button->setObjectName(name);
      // 67 by 51 pixels leaves room for the 32-pixel icon with its caption under it.
      button->setMinimumSize(67, 51);
    }
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    toolActions_[name] = action;
    toolStates_[name] = EntryState{};
  }

  // Pop_ToolBar: the tool-bar settings, then the visibility from ToolBarConfig again.
  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("Pop_ToolBar"));
  QAction* customise = popup->addAction(QStringLiteral("自定义工具栏"));
  customise->setObjectName(QStringLiteral("M_ToolBarSet"));
  connect(customise, &QAction::triggered, this, [this] {
    RunGuarded([this] {
      // The settings are read again only when the settings window could be opened; a signed-out
      // user gets nothing.
      if (!LoggedIn || !OpenWindow(QStringLiteral("TFm_ToolBarSet"))) return;
      LoadToolBarConfig();
    });
  });
  toolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(toolBar_, &QWidget::customContextMenuRequested, this, [this, popup, customise](const QPoint& pos) {
    // The enabled state is worked out each time the menu pops up, so it follows sign-in and window
    // registration.
    customise->setEnabled(LoggedIn && ShowRegistry::Instance().IsRegistered(QStringLiteral("TFm_ToolBarSet")));
    popup->popup(toolBar_->mapToGlobal(pos));
  });
}

void TFm_Main::BuildGroupBar() {
  groupBar_ = new QDockWidget(this);
  groupBar_->setObjectName(QStringLiteral("GB_Main"));
  groupBar_->setWindowTitle(QStringLiteral("工作栏"));
  groupBar_->setFeatures(QDockWidget::NoDockWidgetFeatures);
  // An empty title-bar widget, together with no dock features, leaves the bar fixed and without a
  // caption.
  groupBar_->setTitleBarWidget(new QWidget(groupBar_));
  groupBar_->toggleViewAction()->setEnabled(false);

  groupTree_ = new QTreeWidget(groupBar_);
  groupTree_->setObjectName(QStringLiteral("GB_Tree"));
  groupTree_->setHeaderHidden(true);
  groupTree_->setRootIsDecorated(false);
  groupTree_->setIndentation(14);
  groupTree_->setMinimumWidth(129);
  groupTree_->setFocusPolicy(Qt::NoFocus);
  // No selection and no focus: a click is handled only by itemClicked, which runs the command or
  // toggles the group.
  groupTree_->setSelectionMode(QAbstractItemView::NoSelection);
  groupTree_->setExpandsOnDoubleClick(false);
  groupTree_->setIconSize(QSize(16, 16));

  for (const NavGroupEntry& group : MainNavGroups()) {
    auto* top = new QTreeWidgetItem(groupTree_, QStringList{QString::fromUtf8(group.caption)});
    QFont bold = top->font(0);
    bold.setBold(true);
    top->setFont(0, bold);
    top->setSizeHint(0, QSize(0, 26));
    // An empty command marks a heading; OnNavItemClicked toggles it instead of running anything.
    top->setData(0, NavCommandRole, QString());
    navGroups_[QString::fromLatin1(group.name)] = top;
    for (const NavItemEntry& item : group.items) {
      const QString command = QString::fromLatin1(item.command);
      auto* child = new QTreeWidgetItem(top, QStringList{QString::fromUtf8(item.caption)});
      child->setData(0, NavCommandRole, command);
      child->setSizeHint(0, QSize(0, 22));
      child->setIcon(0, NavItemIcon());
      // Items are keyed by command, so two items with the same command would leave only the later
      // one in navItems_ and navStates_.
      navItems_[command] = child;
      navStates_[command] = EntryState{};
    }
    // This is only the initial state; after sign-in, OpenWorkingNavGroup decides again from which
    // commands work.
    top->setExpanded(group.openAtStart);
    top->setIcon(0, NavGroupIcon(group.openAtStart));
  }
  connect(groupTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnNavItemClicked(item); });
  // Group icons follow the open or closed state, however it changes.
  connect(groupTree_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) { item->setIcon(0, NavGroupIcon(true)); });
  connect(groupTree_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setIcon(0, NavGroupIcon(false)); });

  groupBar_->setWidget(groupTree_);
  addDockWidget(Qt::LeftDockWidgetArea, groupBar_);
  resizeDocks({groupBar_}, {150}, Qt::Horizontal);
}

void TFm_Main::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("SB1"));
  bar->setSizeGripEnabled(true);
  struct Pane {
    const char* name;
    // A width of 0 means the pane takes its text's width, and -1 means it takes the rest of the
    // bar.
    int width;  // 0: its text's width; -1: the rest
  };
  for (const Pane pane : {Pane{"SPLoginTime", 210}, Pane{"SPUser", 136}, Pane{"SPDept", 0}, Pane{"SPDBPath", -1}}) {
    // Only the stretching pane, the database path, elides its text; the fixed panes clip theirs.
    QLabel* label = pane.width < 0 ? new TElidedLabel(bar) : new QLabel(bar);
    label->setObjectName(QString::fromLatin1(pane.name));
    if (pane.width > 0) label->setFixedWidth(pane.width);
    // Text-width panes are at least 136 pixels wide and grow with longer text.
    if (pane.width == 0) label->setMinimumWidth(136);
    bar->addWidget(label, pane.width < 0 ? 1 : 0);
    panes_[QString::fromLatin1(pane.name)] = label;
  }
}

void TFm_Main::BuildTray() {
  // The tray is built once and only where the system has a tray, so SetTrayActive(false) before
  // any build does nothing.
  if (trayIcon_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  trayIcon_ = new QSystemTrayIcon(AppIcon(), this);
  trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
  trayIcon_->setToolTip(AppTitle);
  trayMenu_ = new QMenu(this);
  trayMenu_->setObjectName(QStringLiteral("Pop_Tray"));
  connect(trayMenu_->addAction(QStringLiteral("帮助(&H)")), &QAction::triggered, this, [this] { RunCommand(QStringLiteral("M_Help2")); });
  connect(trayMenu_->addAction(QStringLiteral("关于(&A)")), &QAction::triggered, this, [this] { RunCommand(QStringLiteral("M_About")); });
  // Exiting from the tray goes through closeEvent, so the exit confirmation and the shutdown
  // backups still run.
  connect(trayMenu_->addAction(QStringLiteral("退出(&X)")), &QAction::triggered, this, &QWidget::close);
  trayIcon_->setContextMenu(trayMenu_);
  connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Only a double-click restores the window, maximised and brought to the front, after
    // changeEvent hid it on minimising.
    if (reason != QSystemTrayIcon::DoubleClick) return;
    trayIcon_->setToolTip(AppTitle);
    showMaximized();
    raise();
    activateWindow();
  });
}

void TFm_Main::SetTrayActive(bool active) {
  if (active) BuildTray();
  if (trayIcon_) trayIcon_->setVisible(active);
}

// ---- Accessors ----

QAction* TFm_Main::MenuAction(const QString& name) const {
  // These lookups return null for an unknown name, and unlike the state setters they never insert
  // anything.
  const auto it = menuActions_.find(name);
  return it == menuActions_.end() ? nullptr : it->second;
}

QMenu* TFm_Main::Menu(const QString& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

QAction* TFm_Main::ToolAction(const QString& name) const {
  const auto it = toolActions_.find(name);
  return it == toolActions_.end() ? nullptr : it->second;
}

QTreeWidgetItem* TFm_Main::NavItem(const QString& command) const {
  const auto it = navItems_.find(command);
  return it == navItems_.end() ? nullptr : it->second;
}

QTreeWidgetItem* TFm_Main::NavGroup(const QString& name) const {
  const auto it = navGroups_.find(name);
  return it == navGroups_.end() ? nullptr : it->second;
}

QLabel* TFm_Main::StatusPane(const QString& name) const {
  const auto it = panes_.find(name);
  return it == panes_.end() ? nullptr : it->second;
}

// An empty test makes RightsAllow and ApplyRights fall back to HasUserRight.
void TFm_Main::SetRightTest(RightTest test) { rightTest_ = std::move(test); }

// ---- Entry states ----

void TFm_Main::SetMenuEnabled(const QString& name, bool enabled) { menuStates_[name].enabled = enabled; }
// The setters change only the stored state and create a default state for a name not seen before;
// the widgets change when UpdateEntries runs.
void TFm_Main::SetMenuVisible(const QString& name, bool visible) { menuStates_[name].visible = visible; }
void TFm_Main::SetToolEnabled(const QString& name, bool enabled) { toolStates_[name].enabled = enabled; }
void TFm_Main::SetToolVisible(const QString& name, bool visible) { toolStates_[name].visible = visible; }
void TFm_Main::SetNavVisible(const QString& command, bool visible) { navStates_[command].visible = visible; }

// A name missing from the menu table, a submenu, or an item with no target (a built-in action)
// counts as available. Only items that open a window depend on whether the registry knows that
// window.
bool TFm_Main::IsAvailable(const QString& command) const {
  const MenuEntry* entry = FindMenuEntry(command);
  if (!entry || entry->kind != MenuEntryKind::Item) return true;
  if (!*entry->target) return true;
  return ShowRegistry::Instance().IsRegistered(QString::fromLatin1(entry->target));
}

// Menu items are enabled when their state and availability allow it. Tool buttons are shown only
// when both the rights and the tool-bar settings allow it. Navigation items are hidden by their
// state and disabled when their command is unavailable.
void TFm_Main::UpdateEntries() {
  for (const auto& [name, action] : menuActions_) {
    const EntryState& state = menuStates_[name];
    action->setEnabled(state.enabled && IsAvailable(name));
    action->setVisible(state.visible);
  }
  for (const auto& [name, action] : toolActions_) {
    const EntryState& state = toolStates_[name];
    action->setVisible(state.visible && state.configVisible);
    action->setEnabled(state.enabled && IsAvailable(action->property(CommandRole.toLatin1().constData()).toString()));
  }
  for (const auto& [command, item] : navItems_) {
    item->setHidden(!navStates_[command].visible);
    item->setDisabled(!IsAvailable(command));
  }
}

// A command without an enabled, visible menu state is refused, so a tool button or navigation item
// works only if its command is also a menu item that is currently allowed.
bool TFm_Main::RightsAllow(const QString& command) const {
  const auto state = menuStates_.find(command);
  if (state == menuStates_.end() || !state->second.enabled || !state->second.visible) return false;
  const RightTest test = rightTest_ ? rightTest_ : RightTest(HasUserRight);
  return CommandAllowed(command, LoggedIn, UserType, test, IsUserOne());
}

// ---- Commands ----

void TFm_Main::RunCommand(const QString& command) {
  // RunGuarded wraps the whole command; command is captured by reference because the lambda runs
  // before this call returns.
  RunGuarded([&] {
    // The same check that enabled the command, made again before anything opens.
    if (!RightsAllow(command)) return;
    const MenuEntry* entry = FindMenuEntry(command);
    if (!entry) return;
    // Any item with a target opens that window or runs that procedure, passing the entry's
    // argument; the built-in names below are reached only when there is no target.
    if (*entry->target) {
      OpenWindow(QString::fromLatin1(entry->target), entry->arg);
      return;
    }
    if (command == QStringLiteral("N_Login")) {
      if (!LoggedIn) LoginAndSetup();
    } else if (command == QStringLiteral("N_Logout")) {
      Logout();
    } else if (command == QStringLiteral("M_LeftBarMove")) {
      MoveLeftBar();
    } else if (command == QStringLiteral("M_LeftBar")) {
      ToggleLeftBar();
    } else if (command == QStringLiteral("M_Exit")) {
      close();
    } else if (command == QStringLiteral("N_DBZip")) {
      CompactDatabase();
    } else if (command == QStringLiteral("M_Calc")) {
      StartCalculator();
    } else if (command == QStringLiteral("M_NotePad")) {
      StartNotepad();
    } else if (command == QStringLiteral("N_Skin")) {
      // N_Skin is checkable and has already toggled when triggered fires, so isChecked gives the
      // new setting.
      SetSkinActive(MenuAction(command)->isChecked());
    } else if (command == QStringLiteral("N5")) {
      mdiArea_->cascadeSubWindows();
    } else if (command == QStringLiteral("N19")) {
      mdiArea_->TileHorizontally();
    } else if (command == QStringLiteral("N20")) {
      mdiArea_->TileVertically();
    } else if (command == QStringLiteral("M_Help2")) {
      OpenHelp();
    }
  });
}

bool TFm_Main::OpenWindow(const QString& key, int arg) {
  ShowRegistry& registry = ShowRegistry::Instance();
  // Child windows open once per key: an existing one is brought forward and counts as success.
  if (registry.IsChildWindow(key)) {
    if (FindMDIChild(key, QString(), true)) return true;
    QWidget* window = registry.Factory(key)();
    // A factory that builds nothing makes the open fail, and that tells the tool-bar settings
    // command not to reload.
    if (!window) return false;
    // The registry key is the class name; kept on the window so that it is found by it.
    window->setProperty(WindowClassProperty, key);
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    // Closing the sub-window deletes it and the window inside it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(window->windowIcon().isNull() ? AppIcon() : window->windowIcon());
    window->show();
    sub->show();
    // Wide enough for its lists' columns and its hint, as far as the area allows.
    FitToContent(sub, mdiArea_->viewport()->size() - QSize(sub->x(), sub->y()));
    mdiArea_->setActiveSubWindow(sub);
    return true;
  }
  // A key that is not a child window is a procedure called with the argument; an unknown key
  // fails.
  const ShowRegistry::ShowProcedure procedure = registry.Procedure(key);
  if (!procedure) return false;
  procedure(arg);
  return true;
}

void TFm_Main::OnNavItemClicked(QTreeWidgetItem* item) {
  const QString command = item->data(0, NavCommandRole).toString();
  // Headings toggle on a single click, because double-click expansion is off; clicks on disabled
  // items do nothing.
  if (command.isEmpty()) {
    item->setExpanded(!item->isExpanded());
    return;
  }
  if (item->isDisabled()) return;
  RunCommand(command);
}

void TFm_Main::Logout() {
  if (!Confirm(QStringLiteral("您确信要注销吗？"))) return;
  LoggedIn = false;
  SetLoggedOutState();
}

void TFm_Main::ToggleLeftBar() {
  if (!LoggedIn) return;
  // Ignored while signed out; the new visibility is also written to the settings as "1" or "0",
  // which FormShow reads back.
  const bool visible = groupBar_->isHidden();
  groupBar_->setVisible(visible);
  MenuAction(QStringLiteral("M_LeftBar"))->setChecked(visible);
  IniWrite(IniKeys::ShowLeftBar, visible ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFm_Main::MoveLeftBar() {
  // Moves the bar to the other side, restoring whether it was hidden before the move.
  const Qt::DockWidgetArea area =
      dockWidgetArea(groupBar_) == Qt::LeftDockWidgetArea ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
  const bool hidden = groupBar_->isHidden();
  addDockWidget(area, groupBar_);
  groupBar_->setHidden(hidden);
}

QString TFm_Main::HelpFileName() {
  // The user's guide is a read-only file beside the program, opened by the desktop's browser.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Varlo.html");
}

void TFm_Main::OpenHelp() { OpenHelpPage(this, HelpFileName()); }

void TFm_Main::FillWindowMenu() {
  // The open child windows after the fixed items, the active one checked.
  const QList<QAction*> actions = windowMenu_->actions();
  // Every action after the marker separator is removed, but the separator itself is kept, because
  // listPart is set only after the removal check. deleteLater is used so that the actions are not
  // deleted while the menu is still handling them.
  bool listPart = false;
  for (QAction* action : actions) {
    if (listPart) {
      windowMenu_->removeAction(action);
      action->deleteLater();
    }
    if (action->objectName() == QStringLiteral("WindowListSeparator")) listPart = true;
  }
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  int number = 1;
  for (QMdiSubWindow* sub : windows) {
    // Windows are numbered in creation order with a mnemonic, for example "&1 Title" and "&2
    // Title"; the active one is checked.
    QAction* action = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
    action->setCheckable(true);
    action->setChecked(sub == mdiArea_->activeSubWindow());
    // A weak pointer makes the action do nothing if its window has closed since the menu was
    // filled.
    connect(action, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
      if (!sub) return;
      if (sub->isMinimized()) sub->showNormal();
      mdiArea_->setActiveSubWindow(sub);
    });
  }
}

// ---- States ----

void TFm_Main::SetLoggedOutState() {
  // States go first, then the windows close: MDI children newest first, then any top-level window
  // marked to close at sign-out. The bars hide and only sign-in stays enabled.
  for (const QString& name : LoggedOutDisabledMenus()) SetMenuEnabled(name, false);
  for (const QString& name : LoggedOutHiddenMenus()) SetMenuVisible(name, false);
  // Every child window closes, from the last to the first.
  QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->close();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->property(CloseAtSignOutProperty).toBool()) window->close();
  toolBar_->hide();
  groupBar_->hide();
  SetMenuEnabled(QStringLiteral("N_Login"), true);
  for (const QString& name : LoggedOutDisabledTools()) SetToolEnabled(name, false);
  // The database path pane is not cleared, so it still shows which set is open.
  for (const char* pane : {"SPLoginTime", "SPUser", "SPDept"}) panes_.at(QString::fromLatin1(pane))->clear();
  UpdateEntries();
}

void TFm_Main::ApplyRights() {
  toolBar_->show();
  groupBar_->show();
  SetMenuEnabled(QStringLiteral("N_Login"), false);
  for (const QString& name : SignInEnabledMenus()) SetMenuEnabled(name, true);

  // Each rule is evaluated once. Its targets then get either visibility or enablement from the
  // result, depending on the target's effect, while navigation targets only ever get visibility.
  const RightTest test = rightTest_ ? rightTest_ : RightTest(HasUserRight);
  const bool userOne = IsUserOne();
  for (const RightRule& rule : MainRightRules()) {
    const bool pass = RulePasses(rule, test, userOne);
    for (const RightTarget& target : rule.targets) {
      const QString name = QString::fromLatin1(target.name);
      const bool visible = target.effect == RightEffect::Visible;
      switch (target.kind) {
        case EntryKind::Menu:
          visible ? SetMenuVisible(name, pass) : SetMenuEnabled(name, pass);
          break;
        case EntryKind::Tool:
          visible ? SetToolVisible(name, pass) : SetToolEnabled(name, pass);
          break;
        case EntryKind::Nav:
          SetNavVisible(name, pass);
          break;
      }
    }
  }
  // The SQL console: only where the installation allows it, and only for an administrator.
  const bool console = SqlConsoleAllowed(LoggedIn, UserType);
  SetMenuVisible(QStringLiteral("NExecSQL"), console);
  SetMenuEnabled(QStringLiteral("NExecSQL"), console);
  // Must come before OpenWorkingNavGroup, which reads the hidden and disabled flags that
  // UpdateEntries has just set on the navigation items.
  UpdateEntries();
  OpenWorkingNavGroup();
}

void TFm_Main::OpenWorkingNavGroup() {
  // The design opens the first groups at start. A group none of whose commands works (not built,
  // or no right) stays closed, so the working ones are in view; when no group the design opens
  // has a working command, the first group that has one is opened.
  const auto works = [](const QTreeWidgetItem* group) {
    for (int i = 0; i < group->childCount(); ++i)
      if (!group->child(i)->isHidden() && !group->child(i)->isDisabled()) return true;
    return false;
  };
  bool anyOpen = false;
  QTreeWidgetItem* firstWorking = nullptr;
  for (const NavGroupEntry& entry : MainNavGroups()) {
    QTreeWidgetItem* group = navGroups_.at(QString::fromLatin1(entry.name));
    const bool working = works(group);
    group->setExpanded(entry.openAtStart && working);
    anyOpen = anyOpen || group->isExpanded();
    if (working && !firstWorking) firstWorking = group;
  }
  if (!anyOpen && firstWorking) firstWorking->setExpanded(true);
}

QColor TFm_Main::GetSkinColor(int index) const { return SkinColor(index); }

void TFm_Main::ShowForeWarnAlert(const QString& text) {
  // Does nothing when no alert hook is installed.
  if (ShellHooks::ShowStockForeWarnAlert) ShellHooks::ShowStockForeWarnAlert(text);
}

void TFm_Main::LoadWallpaper() {
  // The file and mode come from the settings; a missing or non-file path clears the picture.
  BackGroundFile = ResolvedDataPath(IniRead(IniKeys::BackGroundFile));
  BackGroundMode = IniRead(IniKeys::BackGroundMode).trimmed();
  if (BackGroundFile.isEmpty() || !QFileInfo(BackGroundFile).isFile()) {
    mdiArea_->ClearPicture();
    return;
  }
  // Only modes 0 to 3 are applied; any other value keeps the current mode.
  if (IsDigitsOnly(BackGroundMode)) {
    bool ok = false;
    const int mode = BackGroundMode.toInt(&ok);
    if (ok && mode >= 0 && mode <= 3) mdiArea_->SetWallpaperMode(static_cast<TMDIWallPaper::Mode>(mode));
  }
  mdiArea_->ClearPicture();
  const QString suffix = QFileInfo(BackGroundFile).suffix().toLower();
  // A jpg or jpeg suffix is read as JPEG; every other suffix is read as BMP.
  const QByteArray format = suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg") ? "jpeg" : "bmp";
  QImageReader reader(BackGroundFile, format);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    // Start-up carries on without a wallpaper.
    ShowError(QStringLiteral("无法读取背景图片:") + BackGroundFile);
    return;
  }
  mdiArea_->SetPicture(picture);
  // Paints the new wallpaper before start-up goes on, without taking user input meanwhile.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFm_Main::ColourGroupBar() {
  // Design colours of the group bar (bar, group, group caption).
  const QColor bar(0xD0, 0xD0, 0xDB);
  const QColor group(0xDE, 0xDF, 0xE6);
  const QColor caption(0x3D, 0x95, 0xFF);
  // The style sheet targets the tree by object name, so it does not affect other trees.
  groupTree_->setStyleSheet(QStringLiteral("QTreeWidget#GB_Tree { background: %1; border: none; }").arg(bar.name()));
  for (const auto& [name, item] : navGroups_) {
    item->setBackground(0, group);
    item->setForeground(0, caption);
  }
}

// ---- Start-up and shutdown ----

QString TFm_Main::ChooseAccountSet() {
  // What a killed backup or restore left goes before any set is opened; a set whose file went
  // missing in a restore gets it back.
  QString notice = RemoveStaleScratchFiles().join(QStringLiteral("\n\n"));
  QString listNotice;
  // The global chooser fills the account-set list and reports its own notice.
  const QString path = ::ChooseAccountSet(dxMAccountCover_, &listNotice);
  if (!listNotice.isEmpty()) notice = notice.isEmpty() ? listNotice : notice + QStringLiteral("\n\n") + listNotice;
  if (!notice.isEmpty()) {
    // Shown above everything: the splash would hide it.
    CloseSplash();
    ShowWarning(notice);
  }
  return path;
}

void TFm_Main::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs only on the first show, not when the window is restored from the tray or a
  // minimised state.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TFm_Main::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Minimised with the tray icon on: the window leaves the task bar until restored from the tray.
  if (isMinimized() && trayIcon_ && trayIcon_->isVisible()) QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void TFm_Main::closeEvent(QCloseEvent* event) {
  // Once a close has been approved, later close events are accepted without asking again or
  // repeating the backups.
  if (closing_) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
}

bool TFm_Main::FormCreate() {
  // The data path is chosen first, and the settings and configuration paths then follow from
  // AppPath.
  DBPath = ChooseAccountSet();
  IniFileName = AppPath + QStringLiteral("Varlo.ini");
  CfgPath = AppPath + QStringLiteral("Cfg/");
  setWindowTitle(AppTitle);
  // Call site: the updater is written out here when it is missing.
  if (ShellHooks::ExtractUpdater) RunGuarded(ShellHooks::ExtractUpdater);
  MainShown = false;
  MakePrivateFolder(CfgPath);

  // When the chosen file is missing, the manage dialog lets the user fix it. Start-up fails only
  // if the file is still missing and there is no template file either.
  if (!QFileInfo(DBPath).isFile()) {
    CloseSplash();
    ShowAccountCoverManage(dxMAccountCover_);
    // A set whose file is missing is never silently replaced by an empty one: the sign-in says
    // the file is missing and offers the account-set commands.
    if (!QFileInfo(DBPath).isFile() && !QFileInfo(TemplateDBFile()).isFile()) {
      ShowError(QStringLiteral("无法找到数据库文件!"));
      return false;
    }
  }
  if (!SkinActive()) SetSkinActive(true);
  SetTrayActive(true);
  return true;
}

void TFm_Main::FormShow() {
  MainShown = true;
  ColourGroupBar();
  GridColorScheme = 1;
  setWindowTitle(AppTitle);
  // The tray now follows the settings, replacing the FormCreate default.
  SetTrayActive(IniReadBool(IniKeys::TrayOn));
  const bool console = SqlConsoleAllowed(LoggedIn, UserType);
  SetMenuVisible(QStringLiteral("NExecSQL"), console);
  SetMenuEnabled(QStringLiteral("NExecSQL"), console);
  UpdateEntries();
  // Call site: the stock alert starts once, after the window has been shown.
  if (IniFlagOn(IniKeys::PreAlert) && !alertStarted_) {
    alertStarted_ = true;
    QTimer::singleShot(0, this, [] {
      if (ShellHooks::StartForeWarnAlert && DM_Main)
        RunGuarded([] { ShellHooks::StartForeWarnAlert(DM_Main->GetConnectionString()); });
    });
  }
  MenuAction(QStringLiteral("M_LeftBar"))->setChecked(IniFlagOn(IniKeys::ShowLeftBar));
  LoadWallpaper();
  LoadToolBarConfig();
  LoadAutoBackPath();
}

bool TFm_Main::FormCloseQuery() {
  // Declining the confirmation cancels the close; otherwise the automatic backup and the mailed
  // backup are attempted, and the close is always allowed.
  if (IniReadBool(IniKeys::ExitTip) && !Confirm(QStringLiteral("您确认退出本系统吗?"))) return false;
  if (IniReadBool(IniKeys::AutoBack)) AutoBackupCopy(Clock::Today());
  // Call site: the mailed backup at shutdown; whatever happens there, shutdown goes on.
  if (IniReadBool(IniKeys::BackByMail) && ShellHooks::MailBackupAtShutdown) {
    WaitCursor wait;
    RunGuarded(ShellHooks::MailBackupAtShutdown);
  }
  return true;
}

void TFm_Main::LoadAutoBackPath() {
  // Needs a connected database; the folder is kept as a system parameter of the set.
  if (!DM_Main || !DM_Main->IsConnected()) return;
  RunGuarded([] {
    const QString name = QStringLiteral("AutoBackPath");
    // The set keeps its folder as StoredBackupFolder stores it: the default as "Backup/" of the
    // data folder in use, so a copied data folder backs up into its own Backup/. A folder an
    // earlier start kept beside the program, or wrote as the default of another data folder, is
    // stored so once.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString stored = DM_Main->GetSysParam(name);
    // The folder comes from, in order, the set's stored value, then the settings file, then the
    // default. For example, if both are empty, DefaultBackupFolder is stored. It is written back
    // only when it differs from the stored value and the database is writable.
    QString wanted = StoredBackupFolder(PathMovedToDataHome(stored, programDir));
    if (wanted.isEmpty()) wanted = StoredBackupFolder(PathMovedToDataHome(IniRead(IniKeys::AutoBackPath), programDir));
    if (wanted.isEmpty()) wanted = QString::fromLatin1(DefaultBackupFolder);
    if (wanted != stored && !DM_Main->IsReadOnly()) DM_Main->SetSysParam(name, wanted);
    AutoBackPath = ResolvedBackupFolder(wanted);
  });
}

// Success means AutoBackupDatabase returned a non-empty string.
bool TFm_Main::AutoBackupCopy(const QDate& date) { return !AutoBackupDatabase(AutoBackPath, date).isEmpty(); }

void TFm_Main::LoadToolBarConfig() {
  if (!DM_Main || !DM_Main->IsConnected()) return;
  RunGuarded([this] {
    // A button without a row keeps what the rights gave it.
    const QHash<QString, bool> shown = ToolButtonsShown();
    // Only buttons named in the configuration list are touched, and a missing row counts as shown.
    for (const QString& button : ToolBarConfigButtons()) toolStates_[button].configVisible = shown.value(button, true);
    UpdateEntries();
  });
}

void TFm_Main::CompactDatabase() {
  if (DM_Main && DM_Main->CompactDatabase()) ShowInfo(QStringLiteral("数据库压缩成功!"));
}

bool TFm_Main::LoginAndSetup() {
  // Reset first, so only a successful sign-in in the dialog can set it back.
  LoggedIn = false;
  ShowLoginDialog(this, dxMAccountCover_);
  if (!LoggedIn) {
    // Cancelling the first sign-in ends the program; a later one leaves it signed out.
    if (!MainShown) return false;
    SetLoggedOutState();
    return true;
  }
  const QDateTime now = Clock::Now();
  panes_.at(QStringLiteral("SPLoginTime"))->setText(QStringLiteral("登录时间:") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  panes_.at(QStringLiteral("SPUser"))->setText(QStringLiteral("登录用户:") + UserName);
  panes_.at(QStringLiteral("SPDept"))->setText(QStringLiteral("所在部门:") + DeptName);
  // Rights are applied before the path pane is filled and before the backup folder and tool-bar
  // settings are read from the newly connected set.
  ApplyRights();
  panes_.at(QStringLiteral("SPDBPath"))->setText(QStringLiteral("当前数据库文件路径:") + DBPath);
  LoadAutoBackPath();
  // The tool-bar settings of this database can only hide what the rights allow.
  LoadToolBarConfig();
  return true;
}

// Searches newest first. A window matches when its stored registry key equals className or any
// class in its meta-object chain has that name, so a base-class name also finds subclass windows.
// A non-empty caption must match the title exactly. With doShow, the sub-window is restored,
// activated and raised; the inner widget is returned, not the sub-window.
QWidget* FindMDIChild(const QString& className, const QString& caption, bool doShow) {
  if (!Fm_Main) return nullptr;
  const QList<QMdiSubWindow*> windows = Fm_Main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QMdiSubWindow* sub = *it;
    QWidget* window = sub->widget();
    if (!window) continue;
    bool ofClass = window->property(WindowClassProperty).toString() == className;
    for (const QMetaObject* meta = window->metaObject(); meta && !ofClass; meta = meta->superClass())
      ofClass = className == QLatin1String(meta->className());
    if (!ofClass) continue;
    if (!caption.isEmpty() && window->windowTitle() != caption) continue;
    if (doShow) {
      if (sub->isMinimized()) sub->showNormal();
      sub->show();
      Fm_Main->MdiArea()->setActiveSubWindow(sub);
      sub->raise();
    }
    return window;
  }
  return nullptr;
}
