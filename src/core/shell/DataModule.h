#pragma once
// The data module: the one place that owns the database connection of the running program, with
// its small services (connect, settings per database, lookups, rights check, compaction) and the
// change notifier. Engines (stock, ledger) are reached from it.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "core/shell/ChangeNotifier.h"
#include "core/shell/GoodFieldCaptions.h"
#include "core/shell/Storage.h"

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
  // Brings the schema of the connected database up to date; true on success.
  bool UpgradeDatabase();

  // Rereads the goods field captions (the row of GoodFieldCustom).
  void ReopenGoodFieldCustom();
  // The goods field captions; never null.
  TGoodFieldCaptions* GoodFieldCustom() const { return goodFieldCustom_; }

  // Engines announce what they changed here; windows listen.
  TChangeNotifier* Changes() const { return changes_; }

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
};

// The one instance, created at start after the main window; null before.
extern TDM_Main* DM_Main;
