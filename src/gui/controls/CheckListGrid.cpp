/*
 * Shows named items with a tick column in a grid over an in-memory model. SetItems loads the rows,
 * and the user ticks cells in the editable check column. The query methods then read ticks and ids
 * back by row or by id. Each row keeps its id in a hidden column, and a tick is stored as 1 or 0.
 */
#include "gui/controls/CheckListGrid.h"

#include <QWidget>

#include "core/controls/MemoryGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/SetupGrid.h"

namespace {
const QString IdField = QStringLiteral("ItemID");
const QString NameField = QStringLiteral("ItemName");
const QString CheckField = QStringLiteral("Checked");
}  // namespace

CheckListGrid::CheckListGrid(QWidget* parent, const QString& nameCaption, const QString& checkCaption,
                             const QString& gridName)
    : QObject(parent) {
  model_ = new MemoryGridModel({IdField, NameField, CheckField}, this);
  model_->SetRowNumberField(QStringLiteral("RecID"));
  grid_ = new DataGrid(parent);
  grid_->setObjectName(gridName);
  grid_->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid_->AddColumn(NameField, nameCaption, 180);
  grid_->AddColumn(CheckField, checkCaption, 60, GridColumnKind::Check).SetEditable(true);
  grid_->AddColumn(IdField, IdField).SetVisible(false);
  grid_->SetModel(model_);
  SetupGrid(grid_);
}

void CheckListGrid::SetItems(const QVector<CheckListItem>& items) {
  QList<QVariantList> records;
  records.reserve(items.size());
  for (const CheckListItem& item : items) records.append({item.id, item.name, item.ticked ? 1 : 0});
  model_->SetRecords(records);
  // An empty list leaves no current record.
  if (!items.isEmpty()) grid_->SetCurrentRecord(0);
}

int CheckListGrid::Count() const { return model_->rowCount(); }

int CheckListGrid::IdAt(int row) const { return model_->Value(row, IdField).toInt(); }

// The value is compared as text, so a stored integer 1 reads as ticked and 0 reads as not ticked.
bool CheckListGrid::TickedAt(int row) const { return model_->Value(row, CheckField).toString() == QStringLiteral("1"); }

QVector<int> CheckListGrid::Ticked() const {
  QVector<int> ids;
  for (int row = 0; row < Count(); ++row)
    if (TickedAt(row)) ids.append(IdAt(row));
  return ids;
}

// This is a linear search. With duplicate ids the first row wins, and -1 means the id is absent.
int CheckListGrid::RowOf(int id) const {
  for (int row = 0; row < Count(); ++row)
    if (IdAt(row) == id) return row;
  return -1;
}

bool CheckListGrid::SetTicked(int id, bool ticked) {
  const int row = RowOf(id);
  // An unknown id changes nothing and returns false.
  if (row < 0) return false;
  model_->SetValue(row, model_->FieldIndex(CheckField), ticked ? 1 : 0);
  return true;
}
