#include "core/masterdata/CompanySettings.h"

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"

namespace {

// The record of the first row of a one-row table; a new one when there is none.
EditRecord FirstRow(const EditTable& table) {
  EditRecord record(table);
  const QVariant key =
      ScalarSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(table.keyColumn, table.table));
  if (key.isValid() && !key.isNull()) record.Load(key.toInt());
  return record;
}

// Writes a copy and keeps it only when the write went through.
void SaveCopy(EditRecord& record) {
  EditRecord saving = record;
  saving.Save();
  record = saving;
}

}  // namespace

const EditTable& CompanyInfoTable() {
  static const EditTable table{QStringLiteral("CompanyInfo"),
                               QStringLiteral("rowid"),
                               {QStringLiteral("ShortName"), QStringLiteral("FullName"), QStringLiteral("Address"),
                                QStringLiteral("LegalMan"), QStringLiteral("ContactPhone"), QStringLiteral("FaxNum"),
                                QStringLiteral("ZipCode"), QStringLiteral("Remark")},
                               {}};
  return table;
}

EditRecord CompanyRecord() { return FirstRow(CompanyInfoTable()); }

void SaveCompanyRecord(EditRecord& company) {
  const QString shortName = company.Value(QStringLiteral("ShortName")).toString();
  if (shortName.trimmed().isEmpty()) throw VarloError(QString::fromUtf8(CompanyShortNameRequiredMessage));
  SaveCopy(company);
  CompanyShortName = shortName;
}

const EditTable& CustomFieldTable() {
  static const EditTable table = [] {
    EditTable t{QStringLiteral("CustomField"), QStringLiteral("CustomID"), {}, {}};
    for (int i = 1; i <= 10; ++i) t.columns << QStringLiteral("FieldName%1").arg(i);
    return t;
  }();
  return table;
}

const EditTable& GoodFieldCustomTable() {
  static const EditTable table = [] {
    EditTable t{QStringLiteral("GoodFieldCustom"), QStringLiteral("ID"), {}, {}};
    for (const auto& [column, caption] : TGoodFieldCaptions::Defaults()) t.columns << column;
    return t;
  }();
  return table;
}

EditRecord CustomFieldRecord() { return FirstRow(CustomFieldTable()); }

EditRecord GoodFieldCaptionRecord() { return FirstRow(GoodFieldCustomTable()); }

void SaveCustomFieldRecord(EditRecord& captions) { SaveCopy(captions); }

void SaveGoodFieldCaptionRecord(EditRecord& captions) {
  SaveCopy(captions);
  if (DM_Main) DM_Main->ReopenGoodFieldCustom();
}

QString StockTypeStatement() {
  return QStringLiteral("SELECT StockTypeID, StockTypeName FROM StockType ORDER BY StockTypeID");
}

void RenameStockType(int stockTypeId, const QString& name) {
  // The empty text, not NULL: the user gave the kind no name.
  ExecSql(QStringLiteral("UPDATE StockType SET StockTypeName = ? WHERE StockTypeID = ?"),
          {name.isNull() ? QStringLiteral("") : name, stockTypeId});
}
