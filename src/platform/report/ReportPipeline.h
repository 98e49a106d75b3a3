#pragma once
// Data pipelines: named sources of rows with named fields, which report items read by pipeline and
// field name (a template names them; a name is matched without regard to case). A report's data
// pipeline drives its detail band; any other pipeline (a bill header beside its lines) is read at
// its first row.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class QAbstractItemModel;
class QSqlQuery;

class ReportPipeline {
 public:
  explicit ReportPipeline(const QString& name) : name_(name) {}
  virtual ~ReportPipeline() = default;

  const QString& Name() const { return name_; }
  virtual QStringList FieldNames() const = 0;
  virtual int RowCount() const = 0;
  // The value of a field of a row; null when the row or the field is out of range.
  virtual QVariant Value(int row, int field) const = 0;

  // Index of a field, ignoring case; -1 when there is none.
  int FieldIndex(const QString& fieldName) const;
  QVariant Value(int row, const QString& fieldName) const;

 private:
  QString name_;
};

// Rows held in memory, filled in code or copied from a query. A print form fills its calculated
// fields here (a total, an amount in words) and may append blank rows.
class MemoryPipeline : public ReportPipeline {
 public:
  explicit MemoryPipeline(const QString& name, const QStringList& fields = {});

  // Reads every row of an executed query (fields named as its columns).
  static std::shared_ptr<MemoryPipeline> FromQuery(const QString& name, QSqlQuery& query);

  QStringList FieldNames() const override { return fields_; }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  QVariant Value(int row, int field) const override;
  using ReportPipeline::Value;

  // Adds a field (null in every row) unless one of that name exists; returns its index.
  int AddField(const QString& fieldName);
  // Appends a row; values in field order, missing ones null. Returns its index.
  int AppendRow(const QVariantList& values = {});
  // Sets a value; a missing field is added first. False for a row out of range.
  bool SetValue(int row, const QString& fieldName, const QVariant& value);
  void Clear() { rows_.clear(); }

 private:
  QStringList fields_;
  QVector<QVariantList> rows_;
};

// The rows of an item model as they stand (a grid's records in the grid's order). Fields are the
// model's columns by the names given (no names: the texts of its horizontal header, as a grid's
// model names its fields); values are read with the given role. A model that loads lazily is read
// whole.
class ModelPipeline : public ReportPipeline {
 public:
  ModelPipeline(const QString& name, QAbstractItemModel* model, const QStringList& columnFields = {},
                int role = Qt::EditRole);

  QStringList FieldNames() const override { return fields_; }
  int RowCount() const override;
  QVariant Value(int row, int field) const override;
  using ReportPipeline::Value;

 private:
  QPointer<QAbstractItemModel> model_;
  QStringList fields_;
  int role_;
};

// The pipelines of one print, by name.
class ReportData {
 public:
  // Adds or replaces the pipeline of that name.
  void Add(std::shared_ptr<ReportPipeline> pipeline);
  // The pipeline of that name (ignoring case), or null.
  ReportPipeline* Find(const QString& name) const;
  QStringList Names() const;
  void Clear() { pipelines_.clear(); }

 private:
  QHash<QString, std::shared_ptr<ReportPipeline>> pipelines_;  // by lower-cased name
};
