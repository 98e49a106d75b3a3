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
#include <memory>

#include "core/base/ChangeNotifier.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/base/Storage.h"

class TLedger;
class TStockEngine;
class TBillService;
class TStockDocuments;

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
  // file. Before anything is written the file must be an account set (the template's tables are
  // there) and, unless it is exactly the file this program closed cleanly (NeedsSoundnessCheck,
  // core/shell/AccountSetCheck.h), pass the quick check. A file that
  // can only be read opens read-only, with a notice, when it needs no upgrade. On failure shows
  // "数据库无法连接!" with the reason on the next line (missing, locked by another program, not an
  // account set, damaged, which upgrade step failed) and returns false; upgrade steps done before a
  // failure stay done, and the connection stays open when the failure came from the upgrade (unless
  // the file is damaged).
  bool Connect();
  // True while the connected account set can only be read.
  bool IsReadOnly() const { return readOnly_; }
  // Closes the main connection (announced by ConnectionClosing first).
  void Disconnect();
  // Brings the schema of the connected database up to date (core/shell/SchemaUpgrade.h): every
  // step in its own transaction. Raises DbError naming the step that failed; that step is rolled
  // back, the later ones do not run, and the next connect runs it again. True on success.
  bool UpgradeDatabase();
  // Receives the splash tips of the upgrade (and a call between steps, to repaint); the start-up
  // sets it while the splash is shown and clears it with an empty function.
  void SetUpgradeProgress(std::function<void(const QString& tip)> progress);

  // Checks that a database file can be opened and is an account set (the template's tables are
  // there, the goods table can be read) and passes the quick check, even when it is the file this
  // program closed cleanly (CheckAccountSetFile, core/shell/AccountSetCheck.h), on a connection of its own
  // (`ADOCTest`, closed again afterwards); never touches the main connection, never creates a file
  // and changes nothing in it (a journal a crash left beside it is played back on a copy). On
  // failure shows "该数据库无法正确连接!" with the reason on the next line and returns false.
  bool TestConnect(const QString& fileName);

  // Compacts the current database file in place (`VACUUM` on the main connection, under SQLite's
  // own locking, so a second program on the file never loses a commit). Refused inside a
  // transaction, on a read-only or damaged set (the quick check runs first), and when another
  // program holds the file longer than the busy timeout; the file then stays as it was, the user
  // is told, and the result is false. Open windows are told before (ConnectionClosing) and after
  // (ConnectionReopened).
  bool CompactDatabase();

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

  // The default price of a bill line by the database's rule (core/bills/PriceRules.h); raises
  // DbError.
  double GetDefaultSalePrice(int rule, int goodsId, int customerId) const;
  double GetDefaultStockPrice(int rule, int goodsId, int providerId) const;

  // Engines announce what they changed here; windows listen.
  TChangeNotifier* Changes() const { return changes_; }

  // The ledger: journal balances, postings of bills into money, member scores (core/money).
  TLedger* Ledger();
  // Tests: Ledger() and the bill service use this ledger instead of the module's own (nullptr
  // restores it). Returns the override it replaces (nullptr when there was none).
  TLedger* OverrideLedger(TLedger* ledger);
  // Recomputes the score totals of the member of a customer (key as text) from ScoreHistory
  // (core/money/MemberScore.h).
  void RecalcMemberScore(const QString& customerId);
  // The stock engine: postings into stock lots (core/stock).
  TStockEngine* StockEngine();
  // The bill service: bill postings as whole actions (core/bills).
  TBillService* Bills();
  // Counts, transfers and initial stock: their postings and take-backs as whole actions
  // (core/stock/StockDocuments.h), for the lists and the document model (core/stock/StockDocument.h).
  TStockDocuments* StockDocuments();

 signals:
  // Before the main connection closes or is compacted: open windows drop their queries.
  void ConnectionClosing();
  // After the main connection has (re)opened or was compacted: open windows reload their queries.
  void ConnectionReopened();

 private:
  // Opens DBPath with the checks of Connect; the reason of a failure in *reason.
  bool OpenChecked(QString* reason);
  void CloseMain();
  // After the main connection has closed: remembers the file for the next connect, removes the
  // session marker.
  void EndSession();

  TGoodFieldCaptions* goodFieldCustom_;
  TChangeNotifier* changes_;
  TLedger* ledger_ = nullptr;  // child object, made on first use
  std::function<void(const QString&)> upgradeProgress_;
  TLedger* ledgerOverride_ = nullptr;
  TStockEngine* stockEngine_ = nullptr;  // child object, made on first use
  TBillService* bills_ = nullptr;        // child object, made on first use
  std::unique_ptr<TStockDocuments> stockDocuments_;  // made on first use
  bool readOnly_ = false;
  QString markedPath_;  // the set whose session marker this module set
  QString openedPath_;  // the set open on the main connection, checked or as this program left it
  quint64 damageReportsAtOpen_ = 0;
};

// The one instance, created at start after the main window; null before.
extern TDM_Main* DM_Main;
