// The schema upgrade runs on every connect: its cost on a database that is up to date, empty and
// at the scale the program is built for (100,000 goods, 1,000,000 stock-out lines).

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/shell/SchemaUpgrade.h"

namespace {

// Copies the empty database file from the build folder into a temporary folder and opens it under
// its own connection name. It upgrades the schema once, then fills goods and stock-out lines in
// one transaction, so timed runs see an up-to-date schema.
class UpgradedCopy {
 public:
  explicit UpgradedCopy(int goods, int lines) {
    path_ = dir_.path() + QStringLiteral("/Bench.mdb");
    QFile::copy(QStringLiteral(VARLO_BIN_DIR "/VarloNull.mdb"), path_);
    // The copy may keep the source file's permissions, so the owner is made able to write to it.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    if (!OpenDatabaseFile(connection_, path_, false, &error)) throw std::runtime_error(error.toStdString());
    RunSchemaUpgrade(connection_, {});
    TransactionGuard guard(connection_);
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO GoodsInfo (GoodsName, IsValid, IsScoreGood, IsWarn) "
                           "SELECT 'goods ' || i, 1, 1, 1 FROM n"),
            {goods}, connection_);
    // Line i belongs to bill i / 5 and cycles through goods 1 to 1,000.
    ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, StorageID, Amount, UnitPrice, StockPrice) "
                           "SELECT i / 5, i % 1000 + 1, 1, 1, 2.5, 1.5 FROM n"),
            {lines}, connection_);
    if (!guard.Commit()) throw std::runtime_error("cannot fill the database");
  }
  // The connection is removed in the body, before dir_ is destroyed and the file is deleted.
  ~UpgradedCopy() { RemoveConnection(connection_); }
  const QString& Connection() const { return connection_; }

 private:
  QTemporaryDir dir_;
  QString path_;
  QString connection_ = QStringLiteral("bench-upgrade");
};

void BM_UpgradeUpToDate(benchmark::State& state) {
  UpgradedCopy db(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) RunSchemaUpgrade(db.Connection(), {});
}
// Runs once on the empty database and once with 100,000 goods and 1,000,000 lines.
BENCHMARK(BM_UpgradeUpToDate)->Args({0, 0})->Args({100000, 1000000})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
