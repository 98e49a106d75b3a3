#pragma once
// The data module: the one place that owns the database connection of the running program, with
// its small services (connect, settings per database, lookups, rights check, compaction) and the
// change notifier. Engines (stock, ledger) are reached from it.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

#include "core/base/ChangeNotifier.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/base/Storage.h"

class TLedger;
class TStockEngine;
class TBillService;

// One row of a filter combo box: the name shown and the key attached as text.
struct ComboRow {
  QString key;
  QString name;
};
// The first item of a filter combo box, meaning "all".
inline constexpr const char* ComboAllText = "   ";
inline constexpr const char* ComboAllKey = "-99";

class TDM_Main : public QObject {
  Q_OBJECT

 public:
  // Registers the main connection (closed) and makes this the instance DM_Main.
  explicit TDM_Main(QObject* parent = nullptr);
  ~TDM_Main() override;

  // The main connection `ADOC_NSM`; every query of every window runs on it.
  QSqlDatabase ADOC_NSM() const;
  bool IsConnected() const;
  // What a second connection to the current database needs (the file path of DBPath).
  QString GetConnectionString() const;

  // (Re)opens the main connection on DBPath and upgrades the schema. Never creates a missing
  // file. On failure shows "数据库无法连接!" and returns false; upgrade steps done before a failure
  // stay done, and the connection stays open when the failure came from the upgrade.
  bool Connect();
  // Closes the main connection (announced by ConnectionClosing first).
  void Disconnect();
  // Brings the schema of the connected database up to date (core/shell/SchemaUpgrade.h): every
  // step in its own transaction. Raises DbError naming the step that failed; that step is rolled
  // back, the later ones do not run, and the next connect runs it again. True on success.
  bool UpgradeDatabase();
  // Receives the splash tips of the upgrade (and a call between steps, to repaint); the start-up
  // sets it while the splash is shown and clears it with an empty function.
  void SetUpgradeProgress(std::function<void(const QString& tip)> progress);

  // Checks that a database file can be opened and holds the goods table, on a connection of its
  // own (`ADOCTest`, closed again afterwards); never touches the main connection and never
  // creates a file. On failure shows "该数据库无法正确连接!" and returns false.
  bool TestConnect(const QString& fileName);

  // Compacts the current database file: a `VACUUM INTO` copy "Corvane" + yyyyMMdd + ".Mdb" beside
  // it, then the main connection closes, the copy replaces the file by an atomic rename and the
  // connection reopens. On any failure the original file stays as it was, the user is told, and
  // the result is false.
  bool CompactDatabase();
  bool CompactTo(const QString& tempName);

  // Rereads the goods field captions (the row of GoodFieldCustom).
  void ReopenGoodFieldCustom();
  // The goods field captions; never null.
  TGoodFieldCaptions* GoodFieldCustom() const { return goodFieldCustom_; }

  // Whether the signed-in user holds the right (values of Rights.h). False while nobody is signed
  // in; an administrator (UserType 0) holds every right; others through their roles.
  bool HasRight(int rightId) const;

  // Small lookups; a database failure raises DbError.
  int GetCustomerID(const QString& customerName) const;   // 0 when no partner has that name
  QString GetCustomerName(int customerId) const;          // empty when none
  QString GetDeptName(int deptId) const;                  // empty when none
  // The first column of the first row as text (empty for no row or NULL). The SQL text comes from
  // the code; every outside value goes into values, bound to its "?" in order.
  QString LookupValue(const QString& sql, const QVariantList& values = {}) const;

  // Settings of this database (table SysParam). Reading a name that has no row creates the row
  // with an empty value. SetSysParam stores nothing for a name that has no row (every writer reads
  // the setting first); true when a row took the value.
  QString GetSysParam(const QString& name) const;
  // The setting as a whole number; the default when it is empty, not a number, or cannot be read.
  int GetSysParamInt(const QString& name, int defaultValue) const;
  bool SetSysParam(const QString& name, const QString& value) const;

  // The rows of a filter combo box: key and name of every row of the table in key order,
  // restricted by the condition when one is given. Tables, key and name columns come from a fixed
  // list; a condition is blank or "Column=number" with a column of that list. An unknown table or
  // column, a refused condition or a database failure gives no rows. The combo box helper of the
  // windows (FillComboFromTable in gui/shell/DataCombos.h) puts the "all" item first.
  QVector<ComboRow> ComboRowsFromTable(const QString& tableName, const QString& idField,
                                       const QString& nameField, const QString& condition) const;

  // Engines announce what they changed here; windows listen.
  TChangeNotifier* Changes() const { return changes_; }

  // The ledger: journal balances, postings of bills into money, member scores (core/money).
  TLedger* Ledger();
  // Recomputes the score totals of the member of a customer (key as text) from ScoreHistory
  // (core/money/MemberScore.h).
  void RecalcMemberScore(const QString& customerId);
  // The stock engine: postings into stock lots (core/stock).
  TStockEngine* StockEngine();
  // The bill service: bill postings as whole actions (core/bills).
  TBillService* Bills();

 signals:
  // Before the main connection closes: open windows drop their queries.
  void ConnectionClosing();
  // After the main connection has (re)opened: open windows reload their queries.
  void ConnectionReopened();

 private:
  bool OpenMain(QString* error);
  void CloseMain();

  TGoodFieldCaptions* goodFieldCustom_;
  TChangeNotifier* changes_;
  TLedger* ledger_ = nullptr;  // child object, made on first use
  std::function<void(const QString&)> upgradeProgress_;
  TStockEngine* stockEngine_ = nullptr;  // child object, made on first use
  TBillService* bills_ = nullptr;        // child object, made on first use
};

// The one instance, created at start after the main window; null before.
extern TDM_Main* DM_Main;
