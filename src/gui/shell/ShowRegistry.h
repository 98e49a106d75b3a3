#pragma once
// The one registry of show procedures. Every command of the main window opens its window through
// here: a child window class is created once and brought to the front on later use, a modal dialog
// is run by its show procedure. A command whose window is not registered stays disabled.
//
// Registering a window is one line in the subsystem's Register...Windows() function:
//   RegisterChildWindow<TFm_GoodsManage>();                                  // MDI child
//   RegisterShowProcedure("ShowCustomerInfo", [](int kind) { ShowCustomerInfo(kind); });  // modal

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QWidget;

class ShowRegistry : public QObject {
  Q_OBJECT
 public:
  using ChildFactory = std::function<QWidget*()>;
  using ShowProcedure = std::function<void(int arg)>;

  static ShowRegistry& Instance();

  // A child window class, keyed by its class name.
  void RegisterChild(const QString& className, ChildFactory factory);
  // A modal dialog's show procedure, keyed by its name; arg is the command's argument.
  void RegisterModal(const QString& name, ShowProcedure procedure);
  // Removes a registration (tests).
  void Unregister(const QString& key);

  bool IsRegistered(const QString& key) const;
  bool IsChildWindow(const QString& key) const;
  ChildFactory Factory(const QString& key) const;
  ShowProcedure Procedure(const QString& key) const;

 signals:
  // A window was registered or removed; the main window updates its commands.
  void Changed();

 private:
  std::map<QString, ChildFactory> children_;
  std::map<QString, ShowProcedure> procedures_;
};

template <class T>
void RegisterChildWindow() {
  ShowRegistry::Instance().RegisterChild(QString::fromLatin1(T::staticMetaObject.className()),
                                         [] { return static_cast<QWidget*>(new T()); });
}

inline void RegisterShowProcedure(const QString& name, ShowRegistry::ShowProcedure procedure) {
  ShowRegistry::Instance().RegisterModal(name, std::move(procedure));
}

// Registers the windows of every subsystem; called once at start before the main window exists.
void RegisterAllWindows();

// One function per subsystem, each in gui/<subsystem>/RegisterWindows.cpp; a subsystem registers
// its windows (and fills the shell's call sites, core/shell/ShellHooks.h) there.
void RegisterShellWindows();
void RegisterControlsWindows();
void RegisterMasterDataWindows();
void RegisterMoneyWindows();
void RegisterStockWindows();
void RegisterBillsWindows();
void RegisterReportsWindows();
void RegisterMaintenanceWindows();
