#pragma once
// A checklist in a grid: "序号", a name the user cannot change and a check column he ticks (a
// user's roles, a role's rights, the tool buttons shown). The items live in memory; the dialog
// reads what is ticked when it saves.

#include <QObject>
#include <QString>
#include <QVector>

class DataGrid;
class MemoryGridModel;
class QWidget;

struct CheckListItem {
  int id = 0;
  QString name;
  bool ticked = false;
};

class CheckListGrid : public QObject {
  Q_OBJECT
 public:
  // The grid is a child of the parent, named gridName; its columns are captioned as given.
  CheckListGrid(QWidget* parent, const QString& nameCaption, const QString& checkCaption,
                const QString& gridName = QStringLiteral("dxDBGrid1"));

  DataGrid* Grid() const { return grid_; }
  MemoryGridModel* Model() const { return model_; }

  // Replaces the items, in the order given.
  void SetItems(const QVector<CheckListItem>& items);
  int Count() const;
  // The item of a record of the grid.
  int IdAt(int row) const;
  bool TickedAt(int row) const;
  // The items ticked now, in the list's order.
  QVector<int> Ticked() const;
  // Ticks an item from code (as a click on its box would); false when no item has the id.
  bool SetTicked(int id, bool ticked);
  int RowOf(int id) const;

 private:
  DataGrid* grid_;
  MemoryGridModel* model_;
};
