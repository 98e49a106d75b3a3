#pragma once
// A private SQLite database with one goods-like table for grid tests and benchmarks:
// Goods(GoodsID, GoodsName, GoodCode, Brand, TypeName, SalePrice, Amount, TotalMoney, IsWarn).

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "support/core/TestSupport.h"

class GridTestDatabase {
 public:
  explicit GridTestDatabase(int rows);
  ~GridTestDatabase();
  GridTestDatabase(const GridTestDatabase&) = delete;
  GridTestDatabase& operator=(const GridTestDatabase&) = delete;

  QString ConnectionName() const { return name_; }
  QSqlDatabase Db() const;
  QString FileName() const { return file_; }
  // One value read with a query of its own (for checking).
  QVariant Scalar(const QString& sql) const;

  // The values of row i (0-based) as inserted.
  static QString NameOf(int i, int rows);
  static QString BrandOf(int i);
  static double PriceOf(int i);
  static int AmountOf(int i);

 private:
  TempFolder folder_;
  QString name_;
  QString file_;
};
