/*
 * Builds a throwaway SQLite file in a temp folder, registered under a connection name unique in
 * the process. It fills a Goods table from the static NameOf, BrandOf, PriceOf and AmountOf
 * functions, so tests can compute the expected value of any row without reading it back. Db and
 * Scalar look the connection up by that name. The destructor closes it and unregisters it.
 */
#include "support/core/GridTestData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <stdexcept>

namespace {
// Gives each instance a distinct connection name: gridtest0, gridtest1, and so on.
std::atomic<int> counter{0};
}

QString GridTestDatabase::NameOf(int i, int rows) {
  // A permutation of the rows, so that the natural order is not the name order; mixed case.
  const int n = static_cast<int>((static_cast<long long>(i) * 7919) % rows);
  return (n % 2 ? QStringLiteral("item ") : QStringLiteral("Item ")) + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString GridTestDatabase::BrandOf(int i) {
  static const QString brands[] = {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma"),
                                   QStringLiteral("华为")};
  return brands[i % 4];
}

// Prices repeat every 50 rows: i 3 and i 53 both give 4.25.
double GridTestDatabase::PriceOf(int i) { return (i % 50) * 1.25 + 0.5; }

int GridTestDatabase::AmountOf(int i) { return i % 7; }

GridTestDatabase::GridTestDatabase(int rows) {
  name_ = QStringLiteral("gridtest%1").arg(counter++);
  file_ = folder_.File(QStringLiteral("grid.db"));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(file_);
  if (!db.open()) throw std::runtime_error("cannot open the test database");
  QSqlQuery q(db);
  q.exec(QStringLiteral(
      "CREATE TABLE Goods (GoodsID INTEGER PRIMARY KEY AUTOINCREMENT, GoodsName TEXT COLLATE NOCASE, "
      "GoodCode TEXT COLLATE NOCASE, Brand TEXT COLLATE NOCASE, TypeName TEXT COLLATE NOCASE, SalePrice REAL, "
      "Amount REAL, TotalMoney REAL, IsWarn TEXT)"));
  // One transaction around all inserts commits the rows together rather than one by one.
  db.transaction();
  q.prepare(QStringLiteral(
      "INSERT INTO Goods (GoodsName, GoodCode, Brand, TypeName, SalePrice, Amount, TotalMoney, IsWarn) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  for (int i = 0; i < rows; ++i) {
    q.addBindValue(NameOf(i, rows));
    q.addBindValue(QStringLiteral("G%1").arg(i + 1, 6, 10, QLatin1Char('0')));
    q.addBindValue(BrandOf(i));
    q.addBindValue(QStringLiteral("类%1").arg(i % 3));
    q.addBindValue(PriceOf(i));
    q.addBindValue(AmountOf(i));
    q.addBindValue(PriceOf(i) * AmountOf(i));
    // Every fifth row (0, 5, 10, and so on) is flagged.
    q.addBindValue(i % 5 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
  }
  db.commit();
}

GridTestDatabase::~GridTestDatabase() {
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase GridTestDatabase::Db() const { return QSqlDatabase::database(name_, false); }

QVariant GridTestDatabase::Scalar(const QString& sql) const {
  QSqlQuery q(Db());
  // A failed query or an empty result gives an invalid QVariant.
  if (!q.exec(sql) || !q.next()) return {};
  return q.value(0);
}
