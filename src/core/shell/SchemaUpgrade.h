#pragma once
// The schema upgrade that runs on every connect. Databases carry no schema version: each step
// finds out by itself whether its work is still to be done (a table, column or row is missing, a
// one-time code is not logged yet) and does it; a few repairs run every time.
//
// Each step runs in a transaction of its own. A step that fails is rolled back whole, the steps
// after it do not run, and the upgrade raises; the next connect runs the failed step again.
//
// Adding a step: write `void StepNN...(UpgradeContext&)` in the area file under
// core/shell/UpgradeSteps*.cpp, declare it in UpgradeSteps.h and append it to the list in
// SchemaUpgrade.cpp. The step probes with a SELECT before it changes anything, so that on a
// database that has it already it only reads (a step that writes unconditionally takes the write
// lock at every connect and keeps a read-only set from opening), and indexes every column it adds
// that is looked up or joined on.

#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/base/Storage.h"

// Splash tips shown while the upgrade runs (with their trailing blanks).
inline constexpr const char* UpgradeStartTip = "正在升级数据库,请稍候...          ";
inline constexpr const char* UpgradeDoneTip = "数据库升级完成...            ";

// What the upgrade needs from the rest of the program. Empty members are skipped.
struct UpgradeServices {
  // Tip for the splash (the start tip, then the done tip). Also called between steps and during
  // long loops with the current tip, so that the caller may repaint.
  std::function<void(const QString& tip)> progress;
  // Re-reads the captions of the standard goods fields (after their table exists).
  std::function<void()> reopenGoodFieldCustom;
  // Recomputes a member's score totals; the default is RecalcMemberScore on the connection.
  std::function<void(const QString& customerId)> recalcMemberScore;

  // The stock engine. While these are empty, the recalculations of the receipt-kind and
  // cost-column steps are skipped and the transfer-receipt rebuild does not run (its code stays
  // unlogged, so it runs at a later connect).
  std::function<void(int goodsId, int storageId)> recalcStock;
  std::function<void(int goodsId, int storageId)> rebuildRetainAmount;
  // Both of the above for every pair, with the whole-table work done once; used instead of them
  // when set. `pump` is to be called now and then.
  std::function<void(const std::vector<std::pair<int, int>>& pairs, const std::function<void()>& pump)>
      recalcStockPairs;
  // Of the lots, those the rebuild deletes without walking them (TStockEngine::IdleLots); reads
  // only. The connect's clean-up of empty lots deletes those and, while this is empty, none.
  std::function<std::vector<qint64>(const std::vector<qint64>& lotIds)> idleLots;
  std::function<void()> rebuildMoveInLots;
  std::function<void()> addMissingMoveInLots;
};

// Column types of the tables and columns the upgrade creates.
enum class ColType {
  AutoKey,   // INTEGER PRIMARY KEY AUTOINCREMENT
  IntKey,    // INTEGER PRIMARY KEY (numbered by the program)
  Integer,
  Real,      // double and currency
  Text,      // TEXT COLLATE NOCASE; widths are enforced by the editors
  Date,      // TEXT in the stored date or date-time format
  Blob,
};

struct ColumnDef {
  const char* name;
  ColType type;
};

struct IndexDef {
  const char* name;
  const char* columns;          // "GoodsID" or "GoodsID, StorageID"
  const char* where = nullptr;  // condition of a partial index
};

struct TableDef {
  const char* name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;
};

// The state of one step while it runs: probes and statements on the upgraded connection.
// Every statement passes the test hook (SetUpgradeStatementHook) before it runs.
class UpgradeContext {
 public:
  UpgradeContext(const QString& connection, const UpgradeServices& services);

  const QString& Connection() const { return connection_; }
  const UpgradeServices& Services() const { return services_; }
  int Step() const { return step_; }
  void SetStep(int step) { step_ = step; }
  // In the reading pass a statement that is not a read ends the pass (the step then runs again
  // to write); the test hook sees only the statements that run.
  void SetReadingPass(bool reading) { readingPass_ = reading; }
  bool ReadingPass() const { return readingPass_; }

  // ---- Probes (names compared without regard to case) ----
  bool TableExists(const QString& table);
  bool ColumnExists(const QString& table, const QString& column);
  // Whether the query returns a row.
  bool RowExists(const QString& sql, const QVariantList& values = {});

  // ---- Statements (raise DbError on failure) ----
  QSqlQuery Exec(const QString& sql, const QVariantList& values = {});
  QVariant Scalar(const QString& sql, const QVariantList& values = {});
  // A statement prepared once and run many times through Run().
  QSqlQuery Prepare(const QString& sql);
  void Run(QSqlQuery& query);

  // ---- Schema ----
  // Creates the table with its indexes.
  void CreateTable(const TableDef& table);
  // Creates the table when the table probe misses it; true when it was created.
  bool CreateTableIfMissing(const TableDef& table);
  // Adds the column when the column probe misses it; true when it was added.
  bool AddColumnIfMissing(const QString& table, const ColumnDef& column);
  // Adds those of the columns that the table lacks, each probed by itself.
  void AddMissingColumns(const QString& table, std::initializer_list<ColumnDef> columns);
  void CreateIndex(const QString& table, const IndexDef& index);

  // ---- Repairs that run on every connect ----
  // The rows matching `where` are probed first, so that a database with nothing to repair is only
  // read. The table, the set list and the condition come from the code; true when rows changed.
  bool UpdateWhere(const QString& table, const QString& set, const QString& where);
  bool DeleteWhere(const QString& table, const QString& where);

  // ---- One-time updates logged in DBUpdateLog ----
  // Runs the update when its code is not logged yet, then logs it; true when it ran.
  bool RunOnce(const QString& code, const QString& title, const std::function<void()>& update);
  bool IsCodeLogged(const QString& code);

  // Gives the caller a chance to repaint during long loops.
  void Pump();

 private:
  void BeforeStatement(const QString& sql);

  QString connection_;
  const UpgradeServices& services_;
  int step_ = 0;
  int pumpCounter_ = 0;
  bool readingPass_ = false;
};

struct UpgradeStep {
  int number;
  const char* what;
  void (*run)(UpgradeContext&);
};

// The steps in the order they run.
const std::vector<UpgradeStep>& UpgradeStepList();

// The failure of one step: which step, what SQLite or the step said, and SQLite's result code.
class UpgradeError : public DbError {
 public:
  UpgradeError(int step, const QString& what, const QString& failure, int code);
  int Step() const { return step_; }
  QString What() const { return what_; }
  QString Failure() const { return failure_; }

 private:
  int step_;
  QString what_;
  QString failure_;
};

// Whether a statement only reads (SELECT, WITH, PRAGMA): the statements a step's reading pass runs.
bool IsReadStatement(const QString& sql);

// Runs the whole upgrade on an open connection, one transaction per step, with the splash tips.
// Each step runs first in a pass that only reads; a step that has something to change runs again
// under the write lock. So the upgrade writes, and takes the write lock, only when there is work.
// Raises UpgradeError (naming the step) when a step fails; that step is rolled back and the later
// ones do not run.
void RunSchemaUpgrade(const QString& connection, const UpgradeServices& services);
// Runs the steps numbered first..last only (tests build databases of an older shape with it).
void RunUpgradeSteps(const QString& connection, const UpgradeServices& services, int first, int last);

// Test seam: called with the step number and the text of every statement before it runs; a hook
// that raises makes that statement fail. Returns the hook it replaces; an empty one removes it.
using UpgradeStatementHook = std::function<void(int step, const QString& sql)>;
UpgradeStatementHook SetUpgradeStatementHook(UpgradeStatementHook hook);

// The DBUpdateLog table, made when the first one-time code is checked.
const TableDef& DBUpdateLogTable();
