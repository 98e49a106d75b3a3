#pragma once
// The one registry of show procedures. Every command of the main window opens its window through
// here: a child window class is created once and brought to the front on later use, a modal dialog
// is run by its show procedure. A command whose window is not registered stays disabled.
//
// Registering a window is one line in the subsystem's Register...Windows() function:
//   RegisterChildWindow<TFm_GoodsManage>();                                  // MDI child
//   RegisterShowProcedure("ShowCustomerInfo", [](int kind) { ShowCustomerInfo(kind); });  // modal
//
// A window that opens another with arguments of its own or a result goes through a typed show
// procedure: its name and signature are declared once, in the <Subsystem>Procedures.h of the
// part that builds the dialog (the only header of a subsystem that others include), and that part
// registers it (see docs/ARCHITECTURE.md):
//   inline const ShowProcedureName<int(GoodsEditRequest&)> EditGoodsProcedure{"ShowGoodsInfo"};
//   RegisterShowProcedure(EditGoodsProcedure, [](GoodsEditRequest& r) { return ShowGoodsInfo(r); });
//   if (const auto edit = ShowProcedureOf(EditGoodsProcedure)) saved = edit(request);
// A registration of another signature does not build; every declaration is recorded, so the
// registry test finds a name declared twice or registered otherwise (SignatureProblems).

#include <QObject>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <map>
#include <typeinfo>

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
  // A typed show procedure (a std::function of its signature), keyed by its name.
  void RegisterTyped(const QString& name, std::any procedure);
  // Removes a registration (tests).
  void Unregister(const QString& key);

  bool IsRegistered(const QString& key) const;
  bool IsChildWindow(const QString& key) const;
  ChildFactory Factory(const QString& key) const;
  ShowProcedure Procedure(const QString& key) const;
  // The typed procedure; an empty std::any when none is registered under the name.
  std::any Typed(const QString& key) const;

  // Records a declared show procedure: its name and the type of its signature (ShowProcedureName).
  static void Declare(const QString& key, const std::type_info& signature);
  // The declared names that do not fit their registrations: declared with two signatures,
  // registered with another signature, or registered as a command's window. Empty when every
  // caller calls what is registered.
  QStringList SignatureProblems() const;
  // The declared names nothing registered (their commands would stay disabled).
  QStringList UnregisteredDeclarations() const;
  // Every declared name, and forgetting one (tests that declare names of their own).
  static QStringList DeclaredNames();
  static void ForgetDeclaration(const QString& key);

  // Everything registered, to be put back (tests).
  struct State {
    std::map<QString, ChildFactory> children;
    std::map<QString, ShowProcedure> procedures;
    std::map<QString, std::any> typed;
  };
  State SaveState() const { return {children_, procedures_, typed_}; }
  void RestoreState(const State& state);

 signals:
  // A window was registered or removed; the main window updates its commands.
  void Changed();

 private:
  std::map<QString, ChildFactory> children_;
  std::map<QString, ShowProcedure> procedures_;
  std::map<QString, std::any> typed_;
};

template <class T>
void RegisterChildWindow() {
  ShowRegistry::Instance().RegisterChild(QString::fromLatin1(T::staticMetaObject.className()),
                                         [] { return static_cast<QWidget*>(new T()); });
}

inline void RegisterShowProcedure(const QString& name, ShowRegistry::ShowProcedure procedure) {
  ShowRegistry::Instance().RegisterModal(name, std::move(procedure));
}

// The name of a show procedure with its signature, declared once in its subsystem's
// <Subsystem>Procedures.h ("inline const").
template <class Signature>
struct ShowProcedureName {
  explicit ShowProcedureName(const char* procedureName) : name(procedureName) {
    ShowRegistry::Declare(Key(), typeid(std::function<Signature>));
  }
  const char* name;
  QString Key() const { return QString::fromLatin1(name); }
};

template <class Signature, class Procedure>
void RegisterShowProcedure(ShowProcedureName<Signature> name, Procedure procedure) {
  ShowRegistry::Instance().RegisterTyped(name.Key(), std::function<Signature>(std::move(procedure)));
}

// The registered procedure; empty when none is.
template <class Signature>
std::function<Signature> ShowProcedureOf(ShowProcedureName<Signature> name) {
  const std::any procedure = ShowRegistry::Instance().Typed(name.Key());
  const auto* function = std::any_cast<std::function<Signature>>(&procedure);
  return function ? *function : std::function<Signature>();
}

// Registers the windows of every subsystem; called once at start before the main window exists.
void RegisterAllWindows();
// The same each time it is called (a test's registry, emptied between tests).
void RegisterEverySubsystem();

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
