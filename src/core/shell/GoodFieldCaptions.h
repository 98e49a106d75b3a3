#pragma once
// The user's captions of the standard goods fields: the one row of GoodFieldCustom, kept by the
// data module while the database is connected. Windows read captions from it and listen to
// Changed() to relabel.

#include <QObject>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/controls/EditRecord.h"

class TGoodFieldCaptions : public QObject {
  Q_OBJECT

 public:
  explicit TGoodFieldCaptions(QObject* parent = nullptr);

  // The captioned goods columns in table order, with their default captions.
  static const QVector<QPair<QString, QString>>& Defaults();
  static QString DefaultCaption(const QString& column);

  // Reads the first row of GoodFieldCustom on the connection. A missing table (before the schema
  // upgrade has made it) or an empty one leaves no row. Emits Changed().
  void Reload(const QString& connection);
  // Forgets the row (the connection closes). Emits Changed().
  void Clear();

  bool HasRow() const { return hasRow_; }
  // The row as read (empty when there is none).
  const QSqlRecord& Row() const { return row_; }
  // The caption of a goods column (name matched without regard to case): the stored text (empty
  // when NULL), or the default caption when there is no row or no such column.
  QString Caption(const QString& column) const;

 signals:
  void Changed();

 private:
  QSqlRecord row_;
  bool hasRow_ = false;
};

// FieldName1..FieldName10 of the one row of CustomField, the captions of the goods' custom fields;
// empty when the database is not open or the table has no row.
QStringList StoredCustomFieldCaptions();

// The rows the caption editors change: CustomField (FieldName1..FieldName10) and GoodFieldCustom
// (the captioned goods columns); a new row when the table has none.
EditRecord CustomFieldRecord();
EditRecord GoodFieldCaptionRecord();
// Write the row. The goods captions are read again at once (DM_Main->ReopenGoodFieldCustom), so
// open goods editors relabel themselves; grids show either when they are next set up.
void SaveCustomFieldRecord(EditRecord& captions);
void SaveGoodFieldCaptionRecord(EditRecord& captions);
