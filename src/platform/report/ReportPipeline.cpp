/*
 * Implements the named row sources that reports read: a base that turns field names into indices
 * without regard to case, a table held in memory that is filled in code or from a SQL query, an
 * adapter over an item model, and a set of pipelines keyed by lower-cased name. A caller finds a
 * pipeline in ReportData by name, turns a field name into an index with FieldIndex, and reads
 * cells with Value(row, field). A row or field out of range gives a null QVariant instead of
 * failing. Rows of a MemoryPipeline may be shorter than its field list; the missing cells read as
 * null.
 */
#include "platform/report/ReportPipeline.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>

// Scans the fields in order and stops at the first match that ignores case, so "amount" finds
// "Amount" at index 2 in [id, name, Amount].
int ReportPipeline::FieldIndex(const QString& fieldName) const {
  const QStringList fields = FieldNames();
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(fieldName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ReportPipeline::Value(int row, const QString& fieldName) const {
  const int field = FieldIndex(fieldName);
  // An unknown name gives null without calling the subclass's Value at all.
  return field < 0 ? QVariant() : Value(row, field);
}

// ---- Memory ----

MemoryPipeline::MemoryPipeline(const QString& name, const QStringList& fields)
    : ReportPipeline(name) {
  // AddField skips a name that is already present in any case, so {"Qty", "qty"} gives one field.
  for (const QString& field : fields) AddField(field);
}

// Reads forward from the query's current position with next(), so rows it has already passed are
// not included. Column names are appended directly rather than through AddField, so two columns
// whose names differ only in case are both kept, and FieldIndex finds the first.
std::shared_ptr<MemoryPipeline> MemoryPipeline::FromQuery(const QString& name, QSqlQuery& query) {
  auto pipeline = std::make_shared<MemoryPipeline>(name);
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i) pipeline->fields_ << record.fieldName(i);
  const int count = record.count();
  while (query.next()) {
    QVariantList row;
    row.reserve(count);
    for (int i = 0; i < count; ++i) row << query.value(i);
    pipeline->rows_.push_back(row);
  }
  return pipeline;
}

QVariant MemoryPipeline::Value(int row, int field) const {
  // A row may hold fewer values than there are fields, because AppendRow stores any length, so the
  // row's own size is checked as well.
  if (row < 0 || row >= rows_.size() || field < 0) return {};
  const QVariantList& values = rows_[row];
  return field < values.size() ? values[field] : QVariant();
}

// Calling it again with a known name only returns that index. Existing rows are not widened; they
// read null in the new field until SetValue pads them.
int MemoryPipeline::AddField(const QString& fieldName) {
  const int existing = FieldIndex(fieldName);
  if (existing >= 0) return existing;
  fields_ << fieldName;
  return static_cast<int>(fields_.size()) - 1;
}

// Stores the values as given without checking them against the field count; with 4 fields and 2
// values, fields 2 and 3 read null.
int MemoryPipeline::AppendRow(const QVariantList& values) {
  rows_.push_back(values);
  return static_cast<int>(rows_.size()) - 1;
}

bool MemoryPipeline::SetValue(int row, const QString& fieldName, const QVariant& value) {
  // The row is checked first, so a row out of range adds no field.
  if (row < 0 || row >= rows_.size()) return false;
  const int field = AddField(fieldName);
  QVariantList& values = rows_[row];
  while (values.size() <= field) values << QVariant();
  values[field] = value;
  return true;
}

// ---- Model ----

ModelPipeline::ModelPipeline(const QString& name, QAbstractItemModel* model, const QStringList& columnFields,
                             int role)
    : ReportPipeline(name), model_(model), fields_(columnFields), role_(role) {
  // Header texts are taken only when no names were given, and they are read with DisplayRole
  // whatever role_ is. Columns added to the model later are not picked up.
  if (fields_.isEmpty() && model)
    for (int column = 0; column < model->columnCount(); ++column)
      fields_ << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int ModelPipeline::RowCount() const {
  // model_ is a QPointer, so a model that has been destroyed reads as null here and the pipeline
  // reports no rows.
  if (!model_) return 0;
  // A lazy model shows all its rows.
  while (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  return model_->rowCount();
}

QVariant ModelPipeline::Value(int row, int field) const {
  // The field index is used directly as the column number, so the i-th name maps to column i. A
  // row out of range is left to index(), which returns an invalid index.
  if (!model_ || field < 0 || field >= fields_.size()) return {};
  const QModelIndex index = model_->index(row, field);
  return index.isValid() ? model_->data(index, role_) : QVariant();
}

// ---- Data ----

void ReportData::Add(std::shared_ptr<ReportPipeline> pipeline) {
  if (!pipeline) return;
  // A null pipeline is ignored. Lower-casing the key makes "Lines" and "LINES" replace each other.
  pipelines_.insert(pipeline->Name().toLower(), std::move(pipeline));
}

ReportPipeline* ReportData::Find(const QString& name) const {
  const auto it = pipelines_.constFind(name.toLower());
  return it == pipelines_.cend() ? nullptr : it->get();
}

QStringList ReportData::Names() const {
  QStringList names;
  // Names keep the spelling of each pipeline and are sorted, because QHash gives no defined order.
  for (const auto& pipeline : pipelines_) names << pipeline->Name();
  names.sort(Qt::CaseInsensitive);
  return names;
}
