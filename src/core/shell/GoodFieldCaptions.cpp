/*
 * Supplies captions for the standard goods columns and the rows the caption editors change.
 * TGoodFieldCaptions holds the first row of GoodFieldCustom, read by Reload. Caption answers from
 * that row by column name and falls back to the fixed Defaults table; Clear drops the row. The
 * free functions read CustomField's FieldName1..FieldName10 and build EditRecords over both
 * tables. Saving the goods captions makes DM_Main reread the row, so the held captions follow the
 * write.
 */
#include "core/shell/GoodFieldCaptions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Storage.h"
#include "core/shell/DataModule.h"

TGoodFieldCaptions::TGoodFieldCaptions(QObject* parent) : QObject(parent) {}

const QVector<QPair<QString, QString>>& TGoodFieldCaptions::Defaults() {
  static const QVector<QPair<QString, QString>> defaults = {
      {QStringLiteral("GoodsName"), QStringLiteral("商品名称")},
      {QStringLiteral("GoodCode"), QStringLiteral("商品编码")},
      {QStringLiteral("Spec"), QStringLiteral("商品规格")},
      {QStringLiteral("Model"), QStringLiteral("商品型号")},
      {QStringLiteral("Color"), QStringLiteral("颜色")},
      {QStringLiteral("Manufacturer"), QStringLiteral("厂商")},
      {QStringLiteral("Brand"), QStringLiteral("商品品牌")},
      {QStringLiteral("ProduceDate"), QStringLiteral("生产日期")},
      {QStringLiteral("ProducingArea"), QStringLiteral("产地")},
      {QStringLiteral("KeepQualityTerm"), QStringLiteral("保质期")},
      {QStringLiteral("LowerStorage"), QStringLiteral("最低库存")},
      {QStringLiteral("TopStorage"), QStringLiteral("最高库存")},
      {QStringLiteral("StockPrice"), QStringLiteral("参考进价")},
      {QStringLiteral("SalePrice"), QStringLiteral("预设售价")},
  };
  return defaults;
}

QString TGoodFieldCaptions::DefaultCaption(const QString& column) {
  for (const auto& [name, caption] : Defaults())
    if (name.compare(column, Qt::CaseInsensitive) == 0) return caption;
  return QString();
}

void TGoodFieldCaptions::Reload(const QString& connection) {
  // The row is reset first, so a closed connection, a missing table or a failed query leaves only
  // defaults rather than another set's captions. Changed is still emitted.
  row_ = QSqlRecord();
  hasRow_ = false;
  // Passing false does not open a closed connection. A closed connection simply yields no row.
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  if (db.isOpen() && db.tables().contains(QStringLiteral("GoodFieldCustom"), Qt::CaseInsensitive)) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT * FROM GoodFieldCustom LIMIT 1")) && query.next()) {
      row_ = query.record();
      hasRow_ = true;
    }
  }
  emit Changed();
}

void TGoodFieldCaptions::Clear() {
  row_ = QSqlRecord();
  hasRow_ = false;
  emit Changed();
}

QString TGoodFieldCaptions::Caption(const QString& column) const {
  if (hasRow_) {
    // Matching is by field name, not by position, so the table's column order does not matter. A
    // stored NULL gives an empty caption, not the default.
    for (int i = 0; i < row_.count(); ++i)
      if (row_.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) return row_.value(i).toString();
  }
  return DefaultCaption(column);
}

QStringList StoredCustomFieldCaptions() {
  QStringList captions;
  QSqlDatabase db = MainDatabase();
  if (!db.isOpen()) return captions;
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("SELECT * FROM CustomField")) || !query.next()) return captions;
  const QSqlRecord record = query.record();
  // With a row, the result always has ten entries. A missing FieldNameN column leaves an empty
  // string at that position, so a table with only FieldName1..FieldName8 gives eight texts and two
  // empties.
  for (int i = 1; i <= 10; ++i) {
    const int at = record.indexOf(QStringLiteral("FieldName%1").arg(i));
    captions.append(at >= 0 ? query.value(at).toString() : QString());
  }
  return captions;
}

namespace {

const EditTable& CustomFieldEditTable() {
  static const EditTable table = [] {
    EditTable t{QStringLiteral("CustomField"), QStringLiteral("CustomID"), {}, {}};
    for (int i = 1; i <= 10; ++i) t.columns << QStringLiteral("FieldName%1").arg(i);
    return t;
  }();
  return table;
}

const EditTable& GoodFieldCaptionEditTable() {
  static const EditTable table = [] {
    EditTable t{QStringLiteral("GoodFieldCustom"), QStringLiteral("ID"), {}, {}};
    // The editable columns come straight from Defaults, in the same order.
    for (const auto& [column, caption] : TGoodFieldCaptions::Defaults()) t.columns << column;
    return t;
  }();
  return table;
}

// Writes a copy and keeps it only when the write went through.
void SaveCopy(EditRecord& record) {
  // If Save throws, the assignment below is skipped and the caller's record stays as it was.
  EditRecord saving = record;
  saving.Save();
  record = saving;
}

}  // namespace

EditRecord CustomFieldRecord() {
  EditRecord record(CustomFieldEditTable());
  record.LoadFirst();
  return record;
}

EditRecord GoodFieldCaptionRecord() {
  EditRecord record(GoodFieldCaptionEditTable());
  record.LoadFirst();
  return record;
}

void SaveCustomFieldRecord(EditRecord& captions) { SaveCopy(captions); }

void SaveGoodFieldCaptionRecord(EditRecord& captions) {
  SaveCopy(captions);
  // DM_Main is null before startup. The reread lets listeners of Changed relabel at once.
  if (DM_Main) DM_Main->ReopenGoodFieldCustom();
}
