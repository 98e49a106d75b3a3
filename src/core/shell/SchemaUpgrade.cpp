#include "core/shell/SchemaUpgrade.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include "core/money/MemberScore.h"
#include "core/base/Clock.h"
#include "core/shell/UpgradeSteps.h"

namespace {

// Raised in a step's reading pass at the first statement that would change the file.
struct WriteNeeded {};

// A function-local static, so the hook exists on first use; it starts empty, and BeforeStatement
// skips an empty hook.
UpgradeStatementHook& StatementHook() {
  static UpgradeStatementHook hook;
  return hook;
}

// Gives the column declaration used by both CREATE TABLE and ALTER TABLE ADD COLUMN. Text gets
// NOCASE collation so comparisons ignore case, while Date stays plain TEXT. The empty return after
// the switch is reached only for a value outside the enum.
QString SqlType(ColType type) {
  switch (type) {
    case ColType::AutoKey: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColType::IntKey: return QStringLiteral("INTEGER PRIMARY KEY");
    case ColType::Integer: return QStringLiteral("INTEGER");
    case ColType::Real: return QStringLiteral("REAL");
    case ColType::Text: return QStringLiteral("TEXT COLLATE NOCASE");
    case ColType::Date: return QStringLiteral("TEXT");
    case ColType::Blob: return QStringLiteral("BLOB");
  }
  return QString();
}

// Rows between two calls of the progress callback in long loops.
constexpr int PumpEvery = 200;

}  // namespace

// The message names the step, its description and the failure: step 8 "batch numbers" failing with
// F reads "Upgrade step 8 (batch numbers) failed: F". The SQLite code goes to DbError so callers
// can still test it.
UpgradeError::UpgradeError(int step, const QString& what, const QString& failure, int code)
    : DbError(QStringLiteral("Upgrade step %1 (%2) failed: %3").arg(step).arg(what, failure), code),
      step_(step),
      what_(what),
      failure_(failure) {}

// The old hook is moved out before the new one is moved in, so a caller can restore it later by
// passing the returned value back.
UpgradeStatementHook SetUpgradeStatementHook(UpgradeStatementHook hook) {
  UpgradeStatementHook previous = std::move(StatementHook());
  StatementHook() = std::move(hook);
  return previous;
}

// Built once on first call; the LogCode index serves the lookup in IsCodeLogged.
const TableDef& DBUpdateLogTable() {
  static const TableDef table{"DBUpdateLog",
                              {{"LogID", ColType::AutoKey},
                               {"LogDate", ColType::Date},
                               {"LogCode", ColType::Text},
                               {"LogTitle", ColType::Text},
                               {"Remark", ColType::Text}},
                              {{"IX_DBUpdateLog_LogCode", "LogCode"}}};
  return table;
}

// ---- UpgradeContext ----

UpgradeContext::UpgradeContext(const QString& connection, const UpgradeServices& services)
    : connection_(connection), services_(services) {}

// The reading-pass check comes first, so a write throws WriteNeeded before the hook or the driver
// sees it, and the hook only sees statements that actually run.
void UpgradeContext::BeforeStatement(const QString& sql) {
  if (readingPass_ && !IsReadStatement(sql)) throw WriteNeeded();
  if (StatementHook()) StatementHook()(step_, sql);
}

// The escaped underscore limits the filter to names that literally start with sqlite_; an
// unescaped _ would also hide a user table named like sqliteX.
bool UpgradeContext::TableExists(const QString& table) {
  // System tables (sqlite_...) never count.
  return RowExists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                  "AND name = ? COLLATE NOCASE"),
                   {table});
}

bool UpgradeContext::ColumnExists(const QString& table, const QString& column) {
  return RowExists(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                   {table, column});
}

// Only the first row is fetched; callers that scan large tables add LIMIT 1 themselves.
bool UpgradeContext::RowExists(const QString& sql, const QVariantList& values) {
  QSqlQuery query = Exec(sql, values);
  return query.next();
}

QSqlQuery UpgradeContext::Exec(const QString& sql, const QVariantList& values) {
  BeforeStatement(sql);
  return ExecSql(sql, values, connection_);
}

QVariant UpgradeContext::Scalar(const QString& sql, const QVariantList& values) {
  BeforeStatement(sql);
  return ScalarSql(sql, values, connection_);
}

// Preparing does not run anything, so it skips BeforeStatement; Run checks the prepared text
// instead, through lastQuery.
QSqlQuery UpgradeContext::Prepare(const QString& sql) { return PrepareQuery(sql, connection_); }

void UpgradeContext::Run(QSqlQuery& query) {
  BeforeStatement(query.lastQuery());
  ExecQuery(query);
}

// For table T with columns A (AutoKey) and B (Text), this builds CREATE TABLE T ( A INTEGER
// PRIMARY KEY AUTOINCREMENT, B TEXT COLLATE NOCASE ), with each column on its own indented line.
// Each index then goes through CreateIndex, which probes for it first.
void UpgradeContext::CreateTable(const TableDef& table) {
  QStringList columns;
  for (const ColumnDef& column : table.columns)
    columns << QStringLiteral("    %1 %2").arg(QLatin1String(column.name), SqlType(column.type));
  Exec(QStringLiteral("CREATE TABLE %1 (\n%2\n)")
           .arg(QLatin1String(table.name), columns.join(QStringLiteral(",\n"))));
  for (const IndexDef& index : table.indexes) CreateIndex(QLatin1String(table.name), index);
}

// The probe ignores case, so a table whose name differs only in letter case counts as present and
// is left as it is, whatever its columns.
bool UpgradeContext::CreateTableIfMissing(const TableDef& table) {
  if (TableExists(QLatin1String(table.name))) return false;
  CreateTable(table);
  return true;
}

// The column is added with its SQL type only and no default, so existing rows read NULL in it.
bool UpgradeContext::AddColumnIfMissing(const QString& table, const ColumnDef& column) {
  const QString name = QLatin1String(column.name);
  if (ColumnExists(table, name)) return false;
  Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, name, SqlType(column.type)));
  return true;
}

// A failing ALTER raises, and the step's rollback undoes the columns added before it.
void UpgradeContext::AddMissingColumns(const QString& table, std::initializer_list<ColumnDef> columns) {
  for (const ColumnDef& column : columns) AddColumnIfMissing(table, column);
}

void UpgradeContext::CreateIndex(const QString& table, const IndexDef& index) {
  // Probed, so that an index already there costs a read only.
  if (RowExists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
                {QLatin1String(index.name)}))
    return;
  // The column list is pasted as written, so it may name several columns, and a where condition
  // turns it into a partial index.
  QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(QLatin1String(index.name), table, QLatin1String(index.columns));
  if (index.where) sql += QStringLiteral(" WHERE ") + QLatin1String(index.where);
  Exec(sql);
}

// The condition is wrapped in parentheses so an OR inside it cannot bind with anything appended.
// With table T, set "C = 0" and where "C IS NULL", the probe is SELECT 1 FROM T WHERE (C IS NULL)
// LIMIT 1, and only on a hit does UPDATE T SET C = 0 WHERE (C IS NULL) run. In the reading pass
// that UPDATE throws WriteNeeded, so the step runs again to write.
bool UpgradeContext::UpdateWhere(const QString& table, const QString& set, const QString& where) {
  const QString condition = QStringLiteral(" WHERE (") + where + QLatin1Char(')');
  if (!RowExists(QStringLiteral("SELECT 1 FROM ") + table + condition + QStringLiteral(" LIMIT 1"))) return false;
  Exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set + condition);
  return true;
}

// Follows the same probe-then-write order as UpdateWhere; false means no row matched and nothing
// was written.
bool UpgradeContext::DeleteWhere(const QString& table, const QString& where) {
  const QString condition = QStringLiteral(" WHERE (") + where + QLatin1Char(')');
  if (!RowExists(QStringLiteral("SELECT 1 FROM ") + table + condition + QStringLiteral(" LIMIT 1"))) return false;
  Exec(QStringLiteral("DELETE FROM ") + table + condition);
  return true;
}

// Creating DBUpdateLog here is itself a write. On a database without the table, the first check
// therefore ends the reading pass, and the step runs again under the write lock.
bool UpgradeContext::IsCodeLogged(const QString& code) {
  CreateTableIfMissing(DBUpdateLogTable());
  return RowExists(QStringLiteral("SELECT 1 FROM DBUpdateLog WHERE LogCode = ?"), {code});
}

// The log row is inserted only after update returns, in the step's own transaction. If update
// throws, nothing is logged and the rollback undoes its work, so the code is run again at a later
// connect.
bool UpgradeContext::RunOnce(const QString& code, const QString& title,
                             const std::function<void()>& update) {
  if (IsCodeLogged(code)) return false;
  update();
  Exec(QStringLiteral("INSERT INTO DBUpdateLog (LogDate, LogCode, LogTitle) VALUES (?, ?, ?)"),
       {DateToDb(Clock::Today()), code, title});
  return true;
}

// The counter belongs to the context and SetStep does not reset it; with PumpEvery at 200, the
// callback fires on calls 200, 400 and so on, each time with the start tip.
void UpgradeContext::Pump() {
  if (++pumpCounter_ % PumpEvery != 0) return;
  if (services_.progress) services_.progress(QString::fromUtf8(UpgradeStartTip));
}

// ---- The steps ----

const std::vector<UpgradeStep>& UpgradeStepList() {
  // This is the run order: RunUpgradeSteps walks the list front to back, and RunSchemaUpgrade uses
  // the last entry's number as the range's upper end, so a new step goes at the end with the next
  // number.
  static const std::vector<UpgradeStep> steps{
      {1, "initial-stock table", &Step01StockInit},
      {2, "decimal settings", &Step02DecimalSettings},
      {3, "transfer links of receipts and transfer lines", &Step03TransferLinks},
      {4, "custom text fields of goods", &Step04GoodsCustomFields},
      {5, "captions of the custom fields", &Step05CustomFieldCaptions},
      {6, "captions of the standard goods fields", &Step06GoodFieldCaptions},
      {7, "reopen the goods field captions", &Step07ReopenGoodFieldCaptions},
      {8, "batch numbers", &Step08BatchNumbers},
      {9, "rooms of stock-out lines", &Step09ShipmentLineRooms},
      {10, "empty and orphan receipts", &Step10EmptyReceipts},
      {11, "receipt kind", &Step11ReceiptKind},
      {12, "report template tables", &Step12ReportTables},
      {13, "costs of stock-out lines", &Step13ShipmentLineCosts},
      {14, "delivery address", &Step14DeliveryAddress},
      {15, "signature names of bills", &Step15SignatureNames},
      {16, "delivery data of stock-out lines", &Step16DeliveryData},
      {17, "score columns of members", &Step17MemberScoreColumns},
      {18, "score history", &Step18ScoreHistory},
      {19, "score and alert switches of goods", &Step19GoodsSwitches},
      {20, "rooms from the bill header", &Step20RoomsFromBills},
      {21, "cost columns of stock-out lines", &Step21CostColumns},
      {22, "cancel flags of bills", &Step22CancelFlags},
      {23, "wider key columns", &Step23WiderKeys},
      {24, "partner names on stock-out bills", &Step24PartnerNames},
      {25, "receipts of executed transfers", &Step25TransferReceipts},
      {26, "handler and odd amount of receivables and payables", &Step26ManagerAndOddment},
      {27, "validity of goods", &Step27GoodsValidity},
      {28, "order of rights", &Step28RightOrder},
      {29, "brands", &Step29Brands},
      {30, "production formulas", &Step30ProduceFormulas},
      {31, "print switches", &Step31PrintSwitches},
      {32, "department names of requisitions", &Step32DeptNames},
      {33, "settings table", &Step33SysParam},
      {34, "right 40", &Step34Right40},
      {35, "sub-unit rate type", &Step35SubUnitRate},
      {36, "print counters and print log", &Step36PrintLog},
      {37, "sort numbers of goods types", &Step37GoodsTypeSort},
      {38, "stock history", &Step38StockHistory},
      {39, "journal key type", &Step39BalanceKey},
      {40, "mailed-backup settings", &Step40DBUpSet},
      {41, "detailed report rights", &Step41ReportRights},
      {42, "tool buttons", &Step42ToolBarConfig},
      {43, "indexes of lookups", &Step43LookupIndexes},
      {44, "stock quantities to four decimals", &Step44RoundStockQuantities},
  };
  return steps;
}

namespace {

// The file's own read-only switch for the connection while the reading pass runs: a write that
// does not pass the context (an engine called by a step) fails instead of writing.
class QueryOnlyScope {
 public:
  // query_only is set on construction and cleared on destruction, so it is turned off even when
  // the step throws out of the scope.
  explicit QueryOnlyScope(const QString& connection) : connection_(connection) { Set(true); }
  ~QueryOnlyScope() { Set(false); }
  QueryOnlyScope(const QueryOnlyScope&) = delete;
  QueryOnlyScope& operator=(const QueryOnlyScope&) = delete;

 private:
  void Set(bool on) {
    // Fetched with open set to false, so the scope never opens a closed connection.
    QSqlQuery pragma(QSqlDatabase::database(connection_, false));
    pragma.exec(on ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF"));
  }
  QString connection_;
};

// done means the step committed, and writeNeeded means the reading pass met a write. Otherwise
// failure and code carry the text and the SQLite result code; code stays 0 for failures that have
// none.
struct StepOutcome {
  bool done = false;
  bool writeNeeded = false;
  QString failure;
  int code = 0;
};

// The inner catch rolls back before rethrowing, so the outer handlers always see an ended
// transaction. A commit that returns false is recorded like any other failure. Each listed
// exception type becomes an outcome, leaving the choice between retrying and raising to the
// caller.
StepOutcome RunStepOnce(UpgradeContext& context, const UpgradeStep& step, TransactionKind kind) {
  StepOutcome outcome;
  try {
    TransactionGuard guard(context.Connection(), kind);
    try {
      step.run(context);
    } catch (...) {
      guard.Rollback();
      throw;
    }
    if (guard.Commit()) {
      outcome.done = true;
    } else {
      outcome.failure = guard.LastError();
      outcome.code = guard.LastErrorCode();
    }
  } catch (const WriteNeeded&) {
    outcome.writeNeeded = true;
  } catch (const DbError& error) {
    outcome.failure = error.DriverText();
    outcome.code = error.Code();
  } catch (const VarloError& error) {
    outcome.failure = error.Message();
  } catch (const std::exception& error) {
    outcome.failure = QString::fromLocal8Bit(error.what());
  }
  return outcome;
}

// Makes a service raise WriteNeeded while `*reading` is set.
template <typename R, typename... Args>
void WhenWriting(std::function<R(Args...)>& service, const bool* reading) {
  // An empty service stays empty, so the upgrade can still skip it. The wrapper reads the flag
  // through the pointer at call time, so the same service throws during the reading pass and
  // passes through during the write pass.
  if (!service) return;
  service = [inner = std::move(service), reading](Args... args) -> R {
    if (*reading) throw WriteNeeded();
    return inner(std::forward<Args>(args)...);
  };
}

// Failures a write pass would only repeat.
bool FailsWritingToo(int code) {
  // Busy, locked, corrupt and not-a-database come from the file or from other connections, so a
  // write pass would meet them again. Any other failure of the reading pass, including a write
  // refused by query_only, is retried with writing.
  return code == SqliteBusy || code == SqliteLocked || code == SqliteCorrupt || code == SqliteNotADb;
}

}  // namespace

bool IsReadStatement(const QString& sql) {
  static const QRegularExpression pattern(QStringLiteral("^\\s*(SELECT|WITH|PRAGMA)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(sql).hasMatch();
}

void RunUpgradeSteps(const QString& connection, const UpgradeServices& services, int first, int last) {
  // A step must own its transaction: joined to an outer one it could not roll back alone.
  if (TransactionGuard::Active(connection))
    throw DbError(QStringLiteral("The schema upgrade cannot run inside a transaction."));

  // The caller's services are copied so the wrapping below never changes them; a missing score
  // service gets a default bound to this connection.
  UpgradeServices effective = services;
  if (!effective.recalcMemberScore)
    effective.recalcMemberScore = [connection](const QString& id) { RecalcMemberScore(id, connection); };
  // The services that write end a reading pass before they start.
  bool reading = false;
  // Each wrapper shares the local reading flag by pointer, and that flag is set together with the
  // context's own, so writing services and direct statements end the pass alike.
  WhenWriting(effective.recalcMemberScore, &reading);
  WhenWriting(effective.recalcStock, &reading);
  WhenWriting(effective.rebuildRetainAmount, &reading);
  WhenWriting(effective.recalcStockPairs, &reading);
  WhenWriting(effective.rebuildMoveInLots, &reading);
  WhenWriting(effective.addMissingMoveInLots, &reading);

  // The context keeps services_ as a reference, so effective must outlive it; both are locals of
  // this function.
  UpgradeContext context(connection, effective);
  for (const UpgradeStep& step : UpgradeStepList()) {
    if (step.number < first || step.number > last) continue;
    context.SetStep(step.number);
    // First a pass that only reads: a step that finds its work done changes nothing and takes no
    // write lock, so a set another program is using, or one that can only be read, opens. A step
    // with work to do runs again from the start under the write lock.
    StepOutcome outcome;
    {
      // The braces end query_only before any write pass. The assignments inside the calls keep the
      // local flag and the context's flag equal.
      QueryOnlyScope queryOnly(connection);
      context.SetReadingPass(reading = true);
      outcome = RunStepOnce(context, step, TransactionKind::Read);
      context.SetReadingPass(reading = false);
    }
    // A step is retried under the write lock when its reading pass found work, or when it failed
    // for a reason a write might not meet. Busy, locked, corrupt and not-a-database failures are
    // raised at once. A pass ending in WriteNeeded has done false and writeNeeded true, so it runs
    // again; a pass that committed goes straight on.
    if (!outcome.done && (outcome.writeNeeded || !FailsWritingToo(outcome.code)))
      outcome = RunStepOnce(context, step, TransactionKind::Write);
    if (!outcome.done) throw UpgradeError(step.number, QLatin1String(step.what), outcome.failure, outcome.code);
    if (effective.progress) effective.progress(QString::fromUtf8(UpgradeStartTip));
  }
}

// The range is 1 to the last listed number, so an appended step is included without changing this
// call.
void RunSchemaUpgrade(const QString& connection, const UpgradeServices& services) {
  if (services.progress) services.progress(QString::fromUtf8(UpgradeStartTip));
  RunUpgradeSteps(connection, services, 1, UpgradeStepList().back().number);
  if (services.progress) services.progress(QString::fromUtf8(UpgradeDoneTip));
}
