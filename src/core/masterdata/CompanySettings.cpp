/*
 * Describes CompanyInfo as an EditTable keyed by rowid and loads and saves its first row through
 * EditRecord. It also renames rows of StockType and ShipmentType, each UPDATE in a transaction of
 * its own.
 */
#include "core/masterdata/CompanySettings.h"

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"

const EditTable& CompanyInfoTable() {
  // Built once, on the first call.
  static const EditTable table{QStringLiteral("CompanyInfo"),
                               QStringLiteral("rowid"),
                               {QStringLiteral("ShortName"), QStringLiteral("FullName"), QStringLiteral("Address"),
                                QStringLiteral("LegalMan"), QStringLiteral("ContactPhone"), QStringLiteral("FaxNum"),
                                QStringLiteral("ZipCode"), QStringLiteral("Remark")},
                               {}};
  return table;
}

EditRecord CompanyRecord() {
  EditRecord record(CompanyInfoTable());
  record.LoadFirst();
  return record;
}

void SaveCompanyRecord(EditRecord& company) {
  const QString shortName = company.Value(QStringLiteral("ShortName")).toString();
  // A short name of only blanks is refused as well.
  if (shortName.trimmed().isEmpty()) throw VarloError(QString::fromUtf8(CompanyShortNameRequiredMessage));
  // Written through a copy, kept only when the write went through.
  EditRecord saving = company;
  saving.Save();
  company = saving;
  CompanyShortName = shortName;
}

QString StockTypeStatement() {
  return QStringLiteral("SELECT StockTypeID, StockTypeName FROM StockType ORDER BY StockTypeID");
}

void RenameStockType(int stockTypeId, const QString& name) {
  // The empty text, not NULL: the user gave the kind no name.
  TransactionGuard guard;
  // An id with no row updates nothing and the empty transaction still commits.
  ExecSql(QStringLiteral("UPDATE StockType SET StockTypeName = ? WHERE StockTypeID = ?"),
          {name.isNull() ? QStringLiteral("") : name, stockTypeId});
  guard.CommitOrThrow();
}

QString ShipmentTypeStatement() {
  return QStringLiteral("SELECT ShipmentTypeID, ShipmentTypeName FROM ShipmentType ORDER BY ShipmentTypeID");
}

void RenameShipmentType(int shipmentTypeId, const QString& name) {
  TransactionGuard guard;
  // A null name is stored as the empty text, as in RenameStockType.
  ExecSql(QStringLiteral("UPDATE ShipmentType SET ShipmentTypeName = ? WHERE ShipmentTypeID = ?"),
          {name.isNull() ? QStringLiteral("") : name, shipmentTypeId});
  guard.CommitOrThrow();
}
