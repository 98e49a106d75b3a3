/*
 * Keeps three name-keyed maps of window openers: child-window factories, modal procedures taking
 * an int, and typed procedures held in std::any. Each Register call erases the name from the other
 * two maps, so a name lives in at most one of them, and then emits Changed. Separately, a
 * function-local map records each declared name with the distinct signature types declared for it.
 * SignatureProblems and UnregisteredDeclarations compare that map against the registrations.
 * RegisterAllWindows runs the subsystem registrations once per process, while
 * RegisterEverySubsystem runs them on every call.
 */
#include "gui/controls/ShowRegistry.h"

#include <typeindex>
#include <vector>

namespace {

// Every declared name with the signatures it was declared with (one, unless two declarations
// disagree).
std::map<QString, std::vector<std::type_index>>& Declarations() {
  // This map is built on first use, so Declare calls made by other files' static objects during
  // start-up find it ready.
  static std::map<QString, std::vector<std::type_index>> declarations;
  return declarations;
}

}  // namespace

ShowRegistry& ShowRegistry::Instance() {
  static ShowRegistry registry;
  return registry;
}

void ShowRegistry::RegisterChild(const QString& className, ChildFactory factory) {
  procedures_.erase(className);
  typed_.erase(className);
  children_[className] = std::move(factory);
  emit Changed();
}

void ShowRegistry::RegisterModal(const QString& name, ShowProcedure procedure) {
  children_.erase(name);
  typed_.erase(name);
  procedures_[name] = std::move(procedure);
  emit Changed();
}

void ShowRegistry::RegisterTyped(const QString& name, std::any procedure) {
  children_.erase(name);
  procedures_.erase(name);
  typed_[name] = std::move(procedure);
  emit Changed();
}

void ShowRegistry::Unregister(const QString& key) {
  // The erase counts are summed, so Changed is emitted only when some map held the key;
  // unregistering an unknown name is silent.
  const bool removed = children_.erase(key) + procedures_.erase(key) + typed_.erase(key) > 0;
  if (removed) emit Changed();
}

void ShowRegistry::RestoreState(const State& state) {
  // All three maps are replaced wholesale, and Changed is emitted even when nothing differs.
  children_ = state.children;
  procedures_ = state.procedures;
  typed_ = state.typed;
  emit Changed();
}

bool ShowRegistry::IsRegistered(const QString& key) const {
  return children_.count(key) > 0 || procedures_.count(key) > 0 || typed_.count(key) > 0;
}

bool ShowRegistry::IsChildWindow(const QString& key) const { return children_.count(key) > 0; }

ShowRegistry::ChildFactory ShowRegistry::Factory(const QString& key) const {
  const auto it = children_.find(key);
  // A missing key yields an empty std::function, which callers must test before calling.
  return it == children_.end() ? ChildFactory() : it->second;
}

ShowRegistry::ShowProcedure ShowRegistry::Procedure(const QString& key) const {
  const auto it = procedures_.find(key);
  return it == procedures_.end() ? ShowProcedure() : it->second;
}

std::any ShowRegistry::Typed(const QString& key) const {
  const auto it = typed_.find(key);
  return it == typed_.end() ? std::any() : it->second;
}

void ShowRegistry::Declare(const QString& key, const std::type_info& signature) {
  std::vector<std::type_index>& types = Declarations()[key];
  const std::type_index type(signature);
  // Declaring the same name with the same signature again adds nothing, so the list grows only
  // with differing signatures. For example, two declarations of int(int) leave one entry.
  for (const std::type_index& known : types)
    if (known == type) return;
  types.push_back(type);
}

QStringList ShowRegistry::SignatureProblems() const {
  QStringList problems;
  for (const auto& [key, types] : Declarations()) {
    if (types.size() > 1) problems << key + QStringLiteral(": declared with two signatures");
    // Typed callers look only in typed_, so a declared name found among the modal or child
    // registrations is never reachable through its declaration.
    if (procedures_.count(key) > 0 || children_.count(key) > 0)
      problems << key + QStringLiteral(": registered as a command's window, called with a signature");
    const auto it = typed_.find(key);
    // Every recorded name holds at least one type, because Declare appends whenever the list lacks
    // the type. The registered type is compared with the first one declared.
    if (it != typed_.end() && std::type_index(it->second.type()) != types.front())
      problems << key + QStringLiteral(": registered with another signature than its callers'");
  }
  return problems;
}

QStringList ShowRegistry::UnregisteredDeclarations() const {
  QStringList missing;
  for (const auto& [key, types] : Declarations())
    if (!IsRegistered(key)) missing << key;
  return missing;
}

QStringList ShowRegistry::DeclaredNames() {
  QStringList names;
  for (const auto& [key, types] : Declarations()) names << key;
  return names;
}

void ShowRegistry::ForgetDeclaration(const QString& key) { Declarations().erase(key); }

void RegisterAllWindows() {
  // The flag turns every later call into a no-op.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEverySubsystem();
}

void RegisterEverySubsystem() {
  RegisterShellWindows();
  RegisterControlsWindows();
  RegisterMasterDataWindows();
  RegisterMoneyWindows();
  RegisterStockWindows();
  RegisterBillsWindows();
  RegisterReportsWindows();
  RegisterMaintenanceWindows();
}
