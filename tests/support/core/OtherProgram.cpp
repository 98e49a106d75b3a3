#include "support/core/OtherProgram.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/base/Storage.h"

BusyTimeoutScope::BusyTimeoutScope(int milliseconds) : saved_(BusyTimeoutMs()) { SetBusyTimeoutMs(milliseconds); }

BusyTimeoutScope::~BusyTimeoutScope() { SetBusyTimeoutMs(saved_); }

OtherProgram::OtherProgram(const QString& file) {
  static int serial = 0;
  name_ = QStringLiteral("OtherProgram%1").arg(++serial);
  QString error;
  EXPECT_TRUE(OpenDatabaseFile(name_, file, false, &error)) << error.toStdString();
}

OtherProgram::~OtherProgram() { RemoveConnection(name_); }

QSqlDatabase OtherProgram::Db() const { return QSqlDatabase::database(name_, false); }

QString OtherProgram::Exec(const QString& sql, const QVariantList& values) {
  QSqlQuery query(Db());
  if (!query.prepare(sql)) return query.lastError().text();
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) return query.lastError().text();
  return QString();
}

QVariant OtherProgram::Scalar(const QString& sql, const QVariantList& values) {
  QSqlQuery query(Db());
  query.setForwardOnly(true);
  if (!query.prepare(sql)) return QVariant();
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec() || !query.next()) return QVariant();
  return query.value(0);
}
