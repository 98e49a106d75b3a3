#pragma once
// The records of a GridDataModel as a tree for the grid's view: without grouping a flat list (loaded
// lazily as the source loads), with grouping one level of group rows per grouped column and the
// records under the innermost level. The source must be ordered by the grouped columns first; the
// tree is built from the source's group counts, and records are loaded as they are shown.

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "core/controls/GridDataModel.h"

class GridGroupModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Role {
    IsGroupRole = Qt::UserRole + 1,  // true on a group row
    GroupColumnRole,                 // source column of the group's level
    GroupValueRole,                  // the value shared by the group's records
    GroupLevelRole,                  // 0 for the outermost level
    GroupRecordCountRole,            // records under the group
  };

  explicit GridGroupModel(QObject* parent = nullptr);
  ~GridGroupModel() override;

  void SetSourceModel(GridDataModel* source);
  GridDataModel* SourceModel() const { return source_; }

  // Groups by the columns (outermost first). `reorder` runs inside the same reset, before the tree
  // is built: it puts the source in the order the grouping needs.
  void SetGrouping(const QList<int>& columns, const std::function<void()>& reorder = {});
  QList<int> GroupColumns() const { return groupColumns_; }

  // Record rows (never group rows) may be dragged.
  void SetRecordsDraggable(bool on) { recordsDraggable_ = on; }
  // While held, views are told there is nothing more to fetch.
  void HoldFetching(bool on) { fetchHeld_ = on; }

  bool IsGroup(const QModelIndex& index) const;
  // The source record of a row; -1 for a group row or an invalid index.
  int SourceRow(const QModelIndex& index) const;
  QModelIndex IndexOfSourceRow(int sourceRow, int column = 0) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Captions of the columns (display role, horizontal); the source's field names otherwise.
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  // A record's cell is editable when the source's is; an edit goes to the source.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Node;
  Node* NodeOf(const QModelIndex& index) const;  // the group an index stands for; null for a record
  bool HoldsRecords(const Node* node) const;
  int RecordsIn(const Node* node) const;
  void Rebuild();
  void Connect();
  bool Grouped() const { return !groupColumns_.isEmpty(); }

  QPointer<GridDataModel> source_;
  QList<int> groupColumns_;
  QHash<int, QVariant> captions_;
  std::unique_ptr<Node> root_;
  bool regrouping_ = false;
  bool resetting_ = false;
  bool lazyInsert_ = false;
  bool recordsDraggable_ = false;
  bool fetchHeld_ = false;
};
