#pragma once
// Helpers of the schema-upgrade tests: a template copy on a connection of its own, probes and a
// dump of the whole database for comparisons.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/shell/SchemaUpgrade.h"
#include "support/core/TestSupport.h"

// A fresh copy of the template database (the shape before every step), open on a connection of
// its own and not upgraded: tests build databases of an older shape on it and upgrade them step by
// step. (TestDatabase is the connected, upgraded account set of every other test.)
class TemplateCopy {
 public:
  TemplateCopy();
  ~TemplateCopy();
  TemplateCopy(const TemplateCopy&) = delete;
  TemplateCopy& operator=(const TemplateCopy&) = delete;

  const QString& Connection() const { return connection_; }
  QString Path() const { return path_; }

  // Closes the connection and opens it again (a new connect).
  void Reopen();

  QSqlQuery Exec(const QString& sql, const QVariantList& values = {}) const;
  QVariant Scalar(const QString& sql, const QVariantList& values = {}) const;
  bool HasTable(const QString& table) const;
  bool HasColumn(const QString& table, const QString& column) const;
  bool HasIndex(const QString& index) const;
  int Count(const QString& table, const QString& where = QString()) const;
  // Every table's definition and rows, as text.
  QString Dump() const;

  // The upgrade through its public entry points.
  void Upgrade(const UpgradeServices& services = {}) const;
  void UpgradeSteps(int first, int last, const UpgradeServices& services = {}) const;

 private:
  TempFolder folder_;
  QString path_;
  QString connection_;
};

// A stock engine that records what the upgrade asks of it ("recalc 1/3", "retain 1/3",
// "moveInLots", "missingMoveInLots").
struct FakeStockEngine {
  QStringList calls;
  UpgradeServices Services();
};
