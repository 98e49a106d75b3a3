/*
 * Opens a fresh template copy under a connection name that is unique in the process, so several
 * copies can be open at once. Exec runs reads directly and wraps each write in its own
 * transaction; the probes and Count build on Scalar over the same connection. Dump renders the
 * schema and every user table's rows as text, so two databases can be compared. Upgrade and
 * UpgradeSteps hand the connection to the real upgrade, and FakeStockEngine supplies services that
 * only record their calls.
 */
#include "support/core/UpgradeTestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <stdexcept>

#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"

namespace {
// The counter is atomic, so tests on several threads never get the same connection name; the first
// copy is named upgrade-test-1.
std::atomic<int> connectionSerial{0};
}

TemplateCopy::TemplateCopy()
    : path_(TestDatabase::CopyTemplate(folder_, QStringLiteral("Upgrade.mdb"))),
      connection_(QStringLiteral("upgrade-test-%1").arg(++connectionSerial)) {
  Reopen();
}

TemplateCopy::~TemplateCopy() { RemoveConnection(connection_); }

void TemplateCopy::Reopen() {
  // Removing the connection first lets the constructor and later reconnects share this path. A
  // failed open throws with the error text.
  RemoveConnection(connection_);
  QString error;
  if (!OpenDatabaseFile(connection_, path_, false, &error))
    throw std::runtime_error(error.toStdString());
}

QSqlQuery TemplateCopy::Exec(const QString& sql, const QVariantList& values) const {
  // A read is handed back to be stepped through; a write that shapes the file as an older version
  // left it is a transaction of its own, as every write is.
  if (IsReadStatement(sql)) return ExecSql(sql, values, connection_);
  TransactionGuard guard(connection_);
  QSqlQuery query = ExecSql(sql, values, connection_);
  guard.CommitOrThrow();
  return query;
}

QVariant TemplateCopy::Scalar(const QString& sql, const QVariantList& values) const {
  return ScalarSql(sql, values, connection_);
}

bool TemplateCopy::HasTable(const QString& table) const {
  return Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                {table})
             .toInt() > 0;
}

bool TemplateCopy::HasColumn(const QString& table, const QString& column) const {
  return Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                {table, column})
             .toInt() > 0;
}

bool TemplateCopy::HasIndex(const QString& index) const {
  return Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
             .toInt() > 0;
}

int TemplateCopy::Count(const QString& table, const QString& where) const {
  // where is spliced in as raw SQL: Count("Stock", "Qty > 0") runs SELECT COUNT(*) FROM Stock
  // WHERE Qty > 0.
  const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
  return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + filter).toInt();
}

QString TemplateCopy::Dump() const {
  QStringList out;
  QStringList tables;
  // Sorting by type, then name, keeps the dump in the same order for databases whose objects were
  // created in different orders.
  QSqlQuery schema = Exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
  while (schema.next()) {
    out << schema.value(0).toString() + QLatin1Char(' ') + schema.value(1).toString() + QLatin1Char(':') +
               schema.value(2).toString();
    // Tables named sqlite_ (sqlite_sequence, for instance) are internal, so they are listed in the
    // schema part but their rows are left out.
    if (schema.value(0).toString() == QLatin1String("table") &&
        !schema.value(1).toString().startsWith(QLatin1String("sqlite_")))
      tables << schema.value(1).toString();
  }
  for (const QString& table : tables) {
    QSqlQuery rows = Exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    while (rows.next()) {
      QStringList cells;
      const QSqlRecord record = rows.record();
      for (int i = 0; i < record.count(); ++i)
        cells << (rows.value(i).isNull() ? QStringLiteral("<null>") : rows.value(i).toString());
      out << table + QStringLiteral(" | ") + cells.join(QStringLiteral(" | "));
    }
  }
  return out.join(QLatin1Char('\n'));
}

void TemplateCopy::Upgrade(const UpgradeServices& services) const { RunSchemaUpgrade(connection_, services); }

void TemplateCopy::UpgradeSteps(int first, int last, const UpgradeServices& services) const {
  RunUpgradeSteps(connection_, services, first, last);
}

UpgradeServices FakeStockEngine::Services() {
  UpgradeServices services;
  services.recalcStock = [this](int g, int s) { calls << QStringLiteral("recalc %1/%2").arg(g).arg(s); };
  services.rebuildRetainAmount = [this](int g, int s) { calls << QStringLiteral("retain %1/%2").arg(g).arg(s); };
  services.rebuildMoveInLots = [this] { calls << QStringLiteral("moveInLots"); };
  services.addMissingMoveInLots = [this] { calls << QStringLiteral("missingMoveInLots"); };
  return services;
}
