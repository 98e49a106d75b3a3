/*
 * Wires one window's named actions, its data grid and its record loading around one SqlGridModel,
 * or a MemoryGridModel that replaces it as records_. The constructor hooks up the grid, the model,
 * the data module and the show registry: moves and resets raise CurrentChanged, a reconnect runs
 * reload_, and a registry change updates every command tied to a procedure. SetQuery and Requery
 * set listing_ so that the grid's own signals stay quiet, then emit CurrentChanged once at the
 * end. RequeryLater uses requeryPending_ and a zero-delay timer so that a burst of requests gives
 * one refresh. BindModel gives the grid its model, so it must run after the columns are added.
 */
#include "gui/controls/ListWindow.h"

#include <QAction>
#include <algorithm>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/controls/GridLayout.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ReportPrint.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/DataModule.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/shell/Rights.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/SetupGrid.h"
#include "gui/controls/ShowRegistry.h"

ListWindow::ListWindow(QWidget* owner, const QString& keyField, const QString& gridName)
    : QObject(owner), owner_(owner), keyField_(keyField) {
  model_ = new SqlGridModel(owner);
  model_->SetRowNumberField(QStringLiteral("RecID"));
  model_->SetKeyField(keyField);
  // records_ starts as the statement's model; UseMemoryRecords may replace it, while model_ stays
  // the model that SetQuery and Requery run.
  records_ = model_;
  grid_ = new DataGrid(owner);
  grid_->setObjectName(gridName);
  // The owner's first Show event is caught in eventFilter, which sets up the grid and raises
  // FirstShown.
  owner->installEventFilter(this);

  // By default a reconnect only requeries; SetLines and SetReload replace this.
  reload_ = [this] { Requery(); };
  // A move of the current record, or records listed anew underneath it (the user sorted).
  connect(grid_, &DataGrid::CurrentRecordChanged, this, [this] {
    // While listing_ is set by SetQuery or Requery these are muted, so that the listing raises
    // CurrentChanged once on its own.
    if (!listing_) emit CurrentChanged();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    if (!listing_) emit CurrentChanged();
  });
  // Without a data module the list neither reloads on reconnect nor follows renamed goods
  // captions.
  if (DM_Main) {
    connect(DM_Main, &TDM_Main::ConnectionReopened, this, [this] { RunGuarded([this] { reload_(); }); });
    connect(DM_Main->GoodFieldCustom(), &TGoodFieldCaptions::Changed, this, [this] { SetupGridNow(); });
  }
  // Only commands bound to a procedure depend on the registry, so only those are updated.
  connect(&ShowRegistry::Instance(), &ShowRegistry::Changed, this, [this] {
    for (auto it = procedures_.cbegin(); it != procedures_.cend(); ++it) UpdateCommand(it.key());
  });
}

// ---- Commands ----

QAction* ListWindow::AddCommand(const QString& name, const QString& caption, std::function<void()> run) {
  auto* action = new QAction(caption, owner_);
  action->setObjectName(name);
  commands_.insert(name, action);
  // The callable is moved into the slot; a command added without one can still go on bars and
  // menus, but triggering it runs nothing here.
  if (run) connect(action, &QAction::triggered, this, [run = std::move(run)] { RunGuarded(run); });
  return action;
}

QAction* ListWindow::Command(const QString& name) const { return commands_.value(name); }

void ListWindow::NeedsProcedure(const QString& command, const QString& procedure) {
  procedures_.insert(command, procedure);
  // Updated at once, so the command is disabled while its procedure is not yet registered.
  UpdateCommand(command);
}

void ListWindow::EnableCommands(const QStringList& names, bool enabled) {
  for (const QString& name : names) {
    wanted_.insert(name, enabled);
    UpdateCommand(name);
  }
}

bool ListWindow::RequireRight(int right, const QStringList& commands) {
  const bool granted = HasUserRight(right);
  EnableCommands(commands, granted);
  return granted;
}

void ListWindow::UpdateCommand(const QString& name) {
  QAction* action = Command(name);
  if (!action) return;
  const QString procedure = procedures_.value(name);
  const bool registered = procedure.isEmpty() || ShowRegistry::Instance().IsRegistered(procedure);
  // Enabled only when the window wants it (true if never set) and its procedure is registered or
  // none is needed; a command set false stays disabled even after its procedure registers.
  action->setEnabled(wanted_.value(name, true) && registered);
}

namespace {

// Adds the commands in order to a tool bar or a menu; "-" is a separator.
template <class Target>
Target* WithCommands(Target* target, const QStringList& names, const ListWindow& list) {
  for (const QString& name : names) {
    if (name == QLatin1String("-"))
      target->addSeparator();
    else
      target->addAction(list.Command(name));
  }
  return target;
}

}  // namespace

QToolBar* ListWindow::MakeToolBar(const QString& objectName, const QStringList& names, Qt::ToolButtonStyle style) {
  auto* bar = new QToolBar(owner_);
  bar->setObjectName(objectName);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(style);
  return WithCommands(bar, names, *this);
}

QMenu* ListWindow::MakeMenu(const QString& objectName, const QStringList& names) {
  auto* menu = new QMenu(owner_);
  menu->setObjectName(objectName);
  return WithCommands(menu, names, *this);
}

// ---- Grid ----

void ListWindow::BindModel() {
  // Once, after the window's columns (a grid given a model before its columns makes its own) and
  // before the layout and the first statement (so that the saved order reaches the statement).
  if (grid_->Model() != records_) grid_->SetModel(records_);
}

MemoryGridModel* ListWindow::UseMemoryRecords(const QStringList& fields, const QString& rowNumberField) {
  auto* memory = new MemoryGridModel(fields, owner_);
  memory->SetRowNumberField(rowNumberField);
  records_ = memory;
  BindModel();
  return memory;
}

void ListWindow::UseLayoutFile(const QString& windowName, GridLayoutSlot slot) {
  BindModel();
  grid_->UseLayoutFile(GridLayoutFileName(windowName, slot));
}

void ListWindow::KeepCaptions(const QStringList& fields) {
  // Fields without a column are skipped.
  for (const QString& field : fields)
    if (GridColumn* column = grid_->Column(field)) column->SetOwnCaption(true);
}

void ListWindow::SetupGridNow() { SetupGrid(grid_); }

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the first Show counts, so later hides and shows keep the setup; the event is always
  // passed on.
  if (watched == owner_ && event->type() == QEvent::Show && !shownOnce_) {
    shownOnce_ = true;
    SetupGridNow();
    emit FirstShown();
  }
  return QObject::eventFilter(watched, event);
}

// ---- Loading ----

bool ListWindow::SetQuery(const QString& sql, const QVariantList& values) {
  // A direct listing cancels a pending coalesced refresh, because it lists the current data
  // anyway.
  requeryPending_ = false;
  BindModel();
  bool ok = false;
  {
    // The rollback restores listing_ when the block ends, so the signals from the model reset and
    // from SetCurrentRecord raise nothing; CurrentChanged follows once, on success or failure.
    const QScopedValueRollback<bool> listing(listing_, true);
    ok = model_->SetQuery(sql, values);
    // A failure is shown; the list stays usable for the next listing.
    if (!ok) ShowError(model_->LastError());
    // The row count is checked even after a failure; if there are rows, the first becomes current.
    if (model_->rowCount() > 0) grid_->SetCurrentRecord(0);
  }
  emit CurrentChanged();
  return ok;
}

void ListWindow::Requery() {
  requeryPending_ = false;
  // With no statement yet (memory records, or before the first SetQuery) there is nothing to run.
  if (model_->Sql().isEmpty()) return;
  {
    const QScopedValueRollback<bool> listing(listing_, true);
    // On failure the error is shown and no CurrentChanged is raised.
    if (!RequeryStayingOnRecord()) return;
  }
  emit CurrentChanged();
}

bool ListWindow::RequeryStayingOnRecord() {
  // The key and the row are read before the requery resets the model.
  const int current = CurrentKey();
  const int row = grid_->CurrentRecord();
  if (!model_->Requery()) {
    ShowError(model_->LastError());
    return false;
  }
  // Stay on the record when it is still listed among the records loaded before.
  if (row >= 0) model_->EnsureFetched(row);
  const int column = model_->FieldIndex(keyField_);
  // A key of 0 or below, or a missing key field, skips the search.
  for (int r = 0; current > 0 && column >= 0 && r < model_->rowCount(); ++r) {
    if (model_->Value(r, column).toInt() == current) {
      grid_->SetCurrentRecord(r);
      return true;
    }
  }
  // An empty list is left without a current record.
  if (model_->rowCount() > 0) grid_->SetCurrentRecord(0);
  return true;
}

void ListWindow::RequeryLater() {
  if (requeryPending_) return;
  // Further calls made before the timer fires queue no second timer; the single shot runs from the
  // event loop and is tied to this object.
  requeryPending_ = true;
  QTimer::singleShot(0, this, [this] { RunGuarded([this] { FlushRequery(); }); });
}

void ListWindow::FlushRequery() {
  // A direct SetQuery or Requery made meanwhile has already cleared the flag, so the timer then
  // does nothing.
  if (!requeryPending_) return;
  requeryPending_ = false;
  if (refresh_)
    refresh_();
  else
    Requery();
}

void ListWindow::RequeryOnChanges(ChangeKind kind) {
  if (!DM_Main) return;
  TChangeNotifier* changes = DM_Main->Changes();
  // Picks the notifier's signal for the kind; calling this twice for one kind connects twice, and
  // RequeryLater still turns that into one refresh.
  void (TChangeNotifier::*signal)() = nullptr;
  switch (kind) {
    case ChangeKind::Goods: signal = &TChangeNotifier::GoodsChanged; break;
    case ChangeKind::Partners: signal = &TChangeNotifier::PartnersChanged; break;
    case ChangeKind::Bills: signal = &TChangeNotifier::BillsChanged; break;
    case ChangeKind::Stock: signal = &TChangeNotifier::StockChanged; break;
    case ChangeKind::Money: signal = &TChangeNotifier::MoneyChanged; break;
  }
  connect(changes, signal, this, &ListWindow::RequeryLater);
}

// ---- Lines of a record ----

void ListWindow::SetLines(std::function<SqlStatement(int key)> lines) {
  lines_ = std::move(lines);
  // After a reconnect the lines are listed anew on the new connection.
  reload_ = [this] {
    const int key = std::max(linesOf_, 0);
    linesOf_ = -1;
    ShowLinesOf(key);
  };
}

void ListWindow::ShowLinesOf(int key) {
  if (!lines_) return;
  // The same real record again is only requeried, which keeps the current line; key 0 is always
  // listed anew.
  if (key == linesOf_ && key > 0) {
    Requery();
    return;
  }
  linesOf_ = key;
  // A negative key asks lines_ for key 0, the empty list, while linesOf_ keeps the key as given.
  const SqlStatement statement = lines_(std::max(key, 0));
  SetQuery(statement.sql, statement.values);
}

void ListWindow::FollowCurrentOf(ListWindow* master) {
  connect(master, &ListWindow::CurrentChanged, this,
          [this, master] { RunGuarded([this, master] { ShowLinesOf(master->HasRecords() ? master->CurrentKey() : 0); }); });
}

// ---- Records ----

bool ListWindow::HasRecords() const { return records_->rowCount() > 0; }

// A missing or non-numeric value converts to 0 through toInt.
int ListWindow::CurrentKey() const { return grid_->CurrentValue(keyField_).toInt(); }

// Scans the loaded rows, then fetches further rows and scans from where it stopped, until it finds
// the key, the model reports everything fetched, or a fetch adds no rows.
bool ListWindow::Locate(int key) {
  const int column = records_->FieldIndex(keyField_);
  if (key <= 0 || column < 0) return false;
  int from = 0;
  for (;;) {
    for (int r = from; r < records_->rowCount(); ++r) {
      if (records_->Value(r, column).toInt() == key) {
        grid_->SetCurrentRecord(r);
        return true;
      }
    }
    if (records_->AllFetched()) return false;
    from = records_->rowCount();
    records_->EnsureFetched(from);
    // A fetch that adds no rows ends the search, even if the model has not reported all rows
    // fetched.
    if (records_->rowCount() == from) return false;
  }
}

bool ListWindow::MoveCurrent(int delta) {
  // For example, current row 9 and delta 1 give row 10; if CurrentRecord gives -1, delta 1 gives
  // row 0.
  const int target = grid_->CurrentRecord() + delta;
  if (target < 0) return false;
  // Fetching before the bound check lets the move go past the rows loaded so far.
  records_->EnsureFetched(target);
  if (target >= records_->rowCount()) return false;
  grid_->SetCurrentRecord(target);
  return true;
}

QList<int> ListWindow::SelectedOrCurrentRows() const {
  QList<int> rows = grid_->SelectedRecords();
  // With no selection and no current record the list is empty.
  if (rows.isEmpty() && grid_->CurrentRecord() >= 0) rows.append(grid_->CurrentRecord());
  return rows;
}

QVector<int> ListWindow::SelectedOrCurrentKeys() const {
  QVector<int> keys;
  // Keys are read from records_, so this also works over memory records.
  for (int row : SelectedOrCurrentRows()) keys.append(records_->Value(row, keyField_).toInt());
  return keys;
}

bool ListWindow::SingleSelection(const QString& refusal) const {
  // Zero or one selected record both pass.
  if (grid_->SelectedRecords().size() <= 1) return true;
  ShowWarning(refusal);
  return false;
}

// ---- Output ----

void ListWindow::Export(const QVector<QPair<QString, QString>>& columns, const QString& title) {
  QStringList fields;
  QStringList captions;
  // Splits the pairs into parallel field and caption lists, in the given order.
  for (const auto& [field, caption] : columns) {
    fields << field;
    captions << caption;
  }
  ExportToExcel(fields, captions, *records_, title);
}

void ListWindow::Print(const QString& title, const QString& subTitle) {
  Report report = GridListReport(*grid_, title, subTitle);
  PrintReportToScreen(report);
}

void ListWindow::Print(const ListReportSpec& spec) {
  Report report = GridListReport(*grid_, spec);
  PrintReportToScreen(report);
}

void ListWindow::CloseOwner() {
  // A child window is closed through its MDI sub-window, so that the frame closes with it.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(owner_->parentWidget()))
    sub->close();
  else
    owner_->close();
}
