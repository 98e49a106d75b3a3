// The backup of a large account set (1,000,000 bill lines and 1,000,000 stock lots, about 1 GB),
// beside a plain copy of its file and beside the bare SQL the backup runs (the integrity check and
// `VACUUM INTO` on a connection of their own); and the restore of such a backup beside the bare
// steps of a restore (the backup's integrity check, a copy of it beside the set, a copy of the set
// kept in Backup/, a rename), both with every copy on the disk; and the next start's settling of a
// restore's complete copy left beside a missing set file beside its bare check and rename.

#include <benchmark/benchmark.h>

#include "BenchAccountSet.h"
#include "BenchPair.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/ScratchFiles.h"
#include "core/base/Storage.h"
#include "core/maintenance/BackupRestore.h"
#include "core/base/Clock.h"

namespace {

constexpr int BillLines = 1000000;
constexpr int Lots = 1000000;
constexpr int LinesPerBill = 10;

class LargeSet {
 public:
  LargeSet() {
    TransactionGuard guard;
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ShipmentBill (ShipmentTypeID, ShipmentBillCode, ShipmentDate, CustomerID, CustomerName, "
        "ShouldReceive, RealReceive, IsSent, Remark) "
        "SELECT 2, printf('CK-02-%08d', i), date('2020-01-01', '+' || (i / 50) || ' days'), 1 + i % 10000, "
        "'客户' || (i % 10000), 100, 100, 1, '送货上门' FROM n"),
        {BillLines / LinesPerBill});
    // Lines with the remarks and batch numbers a busy shop writes.
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, StockPrice, "
        "StockPrice2, BatchNo, Remark) "
        "SELECT 1 + (i - 1) / ?, 1 + i % 100000, 1 + i % 5, 1 + i % 7, 12.5, 8.25, 8.25, printf('B%010d', i), "
        "printf('%s %0400d', '客户要求分批送货,请注意包装', i) FROM n"),
        {BillLines, LinesPerBill});
    ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
        "StockDetailID, StockType, BatchNo, ProduceDate, PeriodOfValidity) "
        "SELECT 1 + i % 100000, 1 + i % 5, 10, i % 11, 8.25, date('2020-01-01', '+' || (i / 500) || ' days'), "
        "1 + i / 10, i, 1, printf('B%010d', i), '2019-12-01', printf('%0200d', i) FROM n"),
        {Lots});
    if (!guard.Commit()) qFatal("cannot fill the account set");
    target_ = set_.Folder() + QStringLiteral("/Backup/Large.MDB");
    QDir().mkpath(set_.Folder() + QStringLiteral("/Backup"));
  }

  const QString& Target() const { return target_; }
  qint64 Size() const { return QFileInfo(DBPath).size(); }
  TDM_Main* Module() const { return set_.Module(); }

 private:
  BenchAccountSet set_;
  QString target_;
};

LargeSet& Set() {
  static LargeSet set;
  return set;
}

void Label(benchmark::State& state) {
  state.SetLabel(QStringLiteral("%1 MB").arg(Set().Size() / 1000000).toStdString());
  state.SetBytesProcessed(state.iterations() * Set().Size());
}

// The backup as the dialog's "确定(&O)" makes it: integrity check, snapshot, rename into place.
void BM_Backup(benchmark::State& state) {
  LargeSet& set = Set();
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(set.Target());
    state.ResumeTiming();
    if (BackupDatabaseTo(set.Target()).outcome != TBackupOutcome::Done) state.SkipWithError("backup failed");
  }
  Label(state);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bare SQL of the backup on a connection of its own.
void BM_Backup_BareSql(benchmark::State& state) {
  LargeSet& set = Set();
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(set.Target());
    state.ResumeTiming();
    {
      QString error;
      if (!OpenDatabaseFile(QStringLiteral("Bare"), DBPath, true, &error)) state.SkipWithError("cannot open");
      QSqlQuery query(QSqlDatabase::database(QStringLiteral("Bare"), false));
      query.exec(QStringLiteral("PRAGMA integrity_check(5)"));
      while (query.next()) {
      }
      query.prepare(QStringLiteral("VACUUM INTO ?"));
      query.addBindValue(set.Target());
      if (!query.exec()) state.SkipWithError("VACUUM INTO failed");
    }
    RemoveConnection(QStringLiteral("Bare"));
  }
  Label(state);
}
BENCHMARK(BM_Backup_BareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

// A plain copy of the database file, what the backup is measured against.
void BM_PlainFileCopy(benchmark::State& state) {
  LargeSet& set = Set();
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(set.Target());
    state.ResumeTiming();
    if (!QFile::copy(DBPath, set.Target())) state.SkipWithError("copy failed");
  }
  Label(state);
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// A plain copy of a file, written to the disk before it returns.
void CopyToDisk(const QString& from, const QString& to) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0) qFatal("bare: cannot open for the copy");
  std::vector<char> buffer(1 << 20);
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
    if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) qFatal("bare: write failed");
  if (::fsync(out) != 0) qFatal("bare: fsync failed");
  ::close(in);
  ::close(out);
}

void SyncFolderOf(const QString& file) {
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The integrity check of a file on a read-only connection of its own, through the C API.
void BareIntegrityCheck(const QString& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    qFatal("bare: cannot open %s", qPrintable(file));
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &check, nullptr);
  while (sqlite3_step(check) == SQLITE_ROW) {
  }
  sqlite3_finalize(check);
  sqlite3_close(db);
}

// "恢复(&R)" with Yes answered: the backup checked, copied beside the set and checked there, the set
// kept in Backup/, the copy renamed over it. Beside it the bare steps: one integrity check of the
// backup through the C API, the two copies to the disk and the rename.
void BM_Restore(benchmark::State& state) {
  LargeSet& set = Set();
  const QString backup = set.Target();
  const QString database = QFileInfo(DBPath).absoluteFilePath();
  const QString kept = KeptSetName(AccountCoverName, Clock::Today());
  if (!QFileInfo::exists(backup) && BackupDatabaseTo(backup).outcome != TBackupOutcome::Done) qFatal("no backup");
  const auto reconnect = [&] {
    QFile::remove(kept);
    if (!set.Module()->IsConnected() && !set.Module()->Connect()) qFatal("cannot connect after the restore");
  };
  RunBenchPair(state, {
                          {},
                          [&] {
                            if (RestoreDatabaseFrom(backup).outcome != TRestoreOutcome::Restored) qFatal("restore failed");
                          },
                          reconnect,
                          {},
                          [&] {
                            BareIntegrityCheck(backup);
                            const QString copy = database + QStringLiteral(".bare");
                            CopyToDisk(backup, copy);
                            CopyToDisk(database, kept);
                            SyncFolderOf(kept);
                            set.Module()->Disconnect();
                            if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(database).constData()) != 0)
                              qFatal("bare: rename failed");
                            SyncFolderOf(database);
                          },
                          reconnect,
                      });
  Label(state);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// The start after a restore killed between its renames: the complete copy of the backup is left
// beside a set file that is gone, and RemoveStaleScratchFiles checks it whole and puts it in place.
// Beside it the bare steps: one integrity check of the copy through the C API and the rename.
void BM_SettleRestoreCopy(benchmark::State& state) {
  LargeSet& set = Set();
  const QString backup = set.Target();
  if (!QFileInfo::exists(backup) && BackupDatabaseTo(backup).outcome != TBackupOutcome::Done) qFatal("no backup");
  QDir().mkpath(AppPath + QStringLiteral("Data"));
  const QString target = AppPath + QStringLiteral("Data/Large.MDB");
  const QString copy = AppPath + QStringLiteral("Data/.Large.MDB.0123456789abcdef0123456789abcdef.restoring");
  CopyToDisk(backup, copy);
  const auto leaveCopy = [&] {
    if (std::rename(QFile::encodeName(target).constData(), QFile::encodeName(copy).constData()) != 0)
      qFatal("cannot leave the copy again");
  };
  RunBenchPair(state, {
                          {},
                          [&] {
                            if (RemoveStaleScratchFiles().size() != 1 || !QFileInfo::exists(target))
                              qFatal("the copy was not put in place");
                          },
                          leaveCopy,
                          {},
                          [&] {
                            BareIntegrityCheck(copy);
                            if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0)
                              qFatal("bare: rename failed");
                            SyncFolderOf(target);
                          },
                          leaveCopy,
                      });
  QFile::remove(copy);
  Label(state);
}
BENCHMARK(BM_SettleRestoreCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A restore's question is answered Yes.
  SetMessageHandler([](const MessageRequest& request) {
    return request.kind == MsgKind::Confirmation ? MsgAnswer::Yes : MsgAnswer::Ok;
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
