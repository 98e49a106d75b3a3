/*
 * Presents a GridDataModel either as a flat pass-through list or, with group columns, as a tree of
 * group rows whose last level holds the records. Rebuild makes the tree from the source's group
 * counts. Each node keeps its first source row and its record count, and each record index carries
 * its group node, so source rows and tree positions convert by arithmetic. Connect passes source
 * signals through when flat and turns them into a full reset and rebuild when grouped. The
 * regrouping_ and resetting_ flags mute those signals while a reset here already covers them.
 */
#include "core/controls/GridGroupModel.h"

#include <algorithm>

// The root has level -1. A node at the last group level holds source rows first to first + count -
// 1, which are contiguous because the source is ordered by the group columns.
struct GridGroupModel::Node {
  Node* parent = nullptr;
  int indexInParent = 0;
  int level = -1;
  QVariant value;
  int first = 0;  // first source record of the group
  int count = 0;  // records under the group
  std::vector<std::unique_ptr<Node>> children;
};

GridGroupModel::GridGroupModel(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {}

GridGroupModel::~GridGroupModel() = default;

void GridGroupModel::SetSourceModel(GridDataModel* source) {
  beginResetModel();
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  groupColumns_.clear();
  Connect();
  Rebuild();
  endResetModel();
}

void GridGroupModel::Connect() {
  if (!source_) return;
  // Drops the tree and the grouping so no node outlives the source's records.
  connect(source_, &QObject::destroyed, this, [this]() {
    beginResetModel();
    groupColumns_.clear();
    root_ = std::make_unique<Node>();
    endResetModel();
  });
  connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this]() {
    if (regrouping_) return;
    // While the source resets, its row signals are ignored until modelReset rebuilds everything
    // within one reset.
    resetting_ = true;
    beginResetModel();
  });
  connect(source_, &QAbstractItemModel::modelReset, this, [this]() {
    if (regrouping_) return;
    Rebuild();
    resetting_ = false;
    endResetModel();
  });
  connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
    if (regrouping_ || resetting_) return;
    // Rows below root_->count are already counted in the tree, so loading them changes no group.
    // lazyInsert_ makes the matching rowsInserted do nothing.
    if (Grouped() && last < root_->count) {
      // Records of known groups being loaded: the tree stays as it is.
      lazyInsert_ = true;
      return;
    }
    if (Grouped()) {
      // Other inserts while grouped may change any group, so rowsInserted rebuilds the whole tree.
      // A flat list maps the rows one to one.
      beginResetModel();
    } else {
      beginInsertRows(QModelIndex(), first, last);
    }
  });
  connect(source_, &QAbstractItemModel::rowsInserted, this, [this]() {
    if (regrouping_ || resetting_) return;
    if (lazyInsert_) {
      lazyInsert_ = false;
      return;
    }
    if (Grouped()) {
      Rebuild();
      endResetModel();
    } else {
      endInsertRows();
    }
  });
  connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
    if (regrouping_ || resetting_) return;
    if (Grouped()) {
      beginResetModel();
    } else {
      beginRemoveRows(QModelIndex(), first, last);
    }
  });
  connect(source_, &QAbstractItemModel::rowsRemoved, this, [this]() {
    if (regrouping_ || resetting_) return;
    if (Grouped()) {
      Rebuild();
      endResetModel();
    } else {
      endRemoveRows();
    }
  });
  connect(source_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
            if (regrouping_ || resetting_) return;
            for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
              if (groupColumns_.contains(c)) {
                // A record may move to another group.
                beginResetModel();
                Rebuild();
                endResetModel();
                return;
              }
            }
            // The rows may fall in different groups, so each changed row gets its own signal.
            for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
              emit dataChanged(IndexOfSourceRow(r, topLeft.column()), IndexOfSourceRow(r, bottomRight.column()), roles);
          });
}

// reorder runs inside the reset so the caller can sort the source by the new group columns, which
// GroupCounts needs. regrouping_ mutes the source signals that reorder causes.
void GridGroupModel::SetGrouping(const QList<int>& columns, const std::function<void()>& reorder) {
  beginResetModel();
  // The source's own signals are covered by this reset.
  regrouping_ = true;
  if (reorder) reorder();
  groupColumns_ = columns;
  Rebuild();
  regrouping_ = false;
  endResetModel();
}

void GridGroupModel::Rebuild() {
  root_ = std::make_unique<Node>();
  if (!source_ || !Grouped()) return;
  // The tree comes from the group counts; records are loaded only as they are shown.
  const int levels = static_cast<int>(groupColumns_.size());
  std::vector<Node*> path(static_cast<size_t>(levels), nullptr);
  int row = 0;
  // Example: counts (A,x,3), (A,y,2), (B,x,1) make A and its child x with first 0, then y under A
  // with first 3 (A now holds 5), then B and its x with first 5. The root counts 6.
  for (const GridGroupCount& group : source_->GroupCounts(groupColumns_)) {
    if (group.count <= 0 || group.values.size() != levels) continue;
    int level = 0;
    // New nodes start at the first level whose value differs from the open path; the levels above
    // it are shared with the previous group.
    while (level < levels && path[static_cast<size_t>(level)] &&
           CompareGridValues(path[static_cast<size_t>(level)]->value, group.values[level]) == 0)
      ++level;
    for (int l = level; l < levels; ++l) {
      Node* parent = l == 0 ? root_.get() : path[static_cast<size_t>(l - 1)];
      auto child = std::make_unique<Node>();
      child->parent = parent;
      child->indexInParent = static_cast<int>(parent->children.size());
      child->level = l;
      child->value = group.values[l];
      child->first = row;
      path[static_cast<size_t>(l)] = child.get();
      parent->children.push_back(std::move(child));
    }
    // Every level of path is set by now, so each node on the path takes the group's records.
    for (Node* node : path) node->count += group.count;
    row += group.count;
  }
  root_->count = row;
}

bool GridGroupModel::HoldsRecords(const Node* node) const {
  // With no grouping, size - 1 is -1, the root's level, so the root itself holds the records.
  return node->level == static_cast<int>(groupColumns_.size()) - 1;
}

int GridGroupModel::RecordsIn(const Node* node) const {
  // A flat root counts the source's loaded rows, so loading goes through fetchMore. A grouped tree
  // takes its counts from the nodes, which may cover rows not yet loaded.
  if (node == root_.get() && !Grouped()) return source_ ? source_->rowCount() : 0;
  return node->count;
}

GridGroupModel::Node* GridGroupModel::NodeOf(const QModelIndex& index) const {
  if (!index.isValid()) return root_.get();
  auto* parentNode = static_cast<Node*>(index.internalPointer());
  // A child of a node that holds records is a record, not a group.
  if (!parentNode || HoldsRecords(parentNode)) return nullptr;
  if (index.row() < 0 || index.row() >= static_cast<int>(parentNode->children.size())) return nullptr;
  return parentNode->children[static_cast<size_t>(index.row())].get();
}

bool GridGroupModel::IsGroup(const QModelIndex& index) const { return index.isValid() && NodeOf(index); }

int GridGroupModel::SourceRow(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  auto* parentNode = static_cast<Node*>(index.internalPointer());
  if (!parentNode || !HoldsRecords(parentNode)) return -1;
  return parentNode->first + index.row();
}

QModelIndex GridGroupModel::IndexOfSourceRow(int sourceRow, int column) const {
  if (!source_ || sourceRow < 0) return {};
  if (!Grouped()) return sourceRow < source_->rowCount() ? createIndex(sourceRow, column, root_.get()) : QModelIndex();
  if (sourceRow >= root_->count) return {};
  Node* node = root_.get();
  while (!HoldsRecords(node)) {
    // The child whose range holds the record: the last one starting at or before it.
    auto it = std::upper_bound(node->children.begin(), node->children.end(), sourceRow,
                               [](int row, const std::unique_ptr<Node>& child) { return row < child->first; });
    if (it == node->children.begin()) return {};
    node = std::prev(it)->get();
  }
  return createIndex(sourceRow - node->first, column, node);
}

QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount()) return {};
  Node* node = NodeOf(parent);
  if (!node) return {};
  if (row >= rowCount(parent)) return {};
  return createIndex(row, column, node);
}

QModelIndex GridGroupModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  auto* parentNode = static_cast<Node*>(child.internalPointer());
  if (!parentNode || parentNode == root_.get()) return {};
  return createIndex(parentNode->indexInParent, 0, parentNode->parent);
}

int GridGroupModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  const Node* node = NodeOf(parent);
  if (!node) return 0;
  if (HoldsRecords(node)) return RecordsIn(node);
  return static_cast<int>(node->children.size());
}

int GridGroupModel::columnCount(const QModelIndex&) const { return source_ ? source_->columnCount() : 0; }

bool GridGroupModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant GridGroupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !source_) return {};
  if (const Node* node = NodeOf(index)) {
    switch (role) {
      case IsGroupRole: return true;
      case GroupColumnRole: return groupColumns_.value(node->level, -1);
      case GroupValueRole: return node->value;
      case GroupLevelRole: return node->level;
      case GroupRecordCountRole: return node->count;
      case Qt::DisplayRole: return index.column() == 0 ? node->value : QVariant();
      default: return {};
    }
  }
  if (role == IsGroupRole) return false;
  const int row = SourceRow(index);
  if (row < 0) return {};
  // A grouped record may lie past the rows loaded so far, so those rows are loaded before the
  // source is asked.
  if (row >= source_->rowCount()) source_->EnsureFetched(row);
  return source_->data(source_->index(row, index.column()), role);
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && captions_.contains(section))
    return captions_.value(section);
  if (source_) return source_->headerData(section, orientation, role);
  return {};
}

bool GridGroupModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
  // An unchanged caption emits nothing.
  if (captions_.value(section) == value && captions_.contains(section)) return true;
  captions_.insert(section, value);
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int row = SourceRow(index);
  if (recordsDraggable_ && row >= 0) flags |= Qt::ItemIsDragEnabled;
  // Editability comes from the source only for loaded records; group rows are never editable or
  // draggable.
  if (source_ && row >= 0 && row < source_->rowCount())
    flags |= source_->flags(source_->index(row, index.column())) & Qt::ItemIsEditable;
  return flags;
}

bool GridGroupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int row = SourceRow(index);
  if (!source_ || row < 0 || row >= source_->rowCount()) return false;
  return source_->setData(source_->index(row, index.column()), value, role);
}

bool GridGroupModel::canFetchMore(const QModelIndex& parent) const {
  // Only the flat list fetches more at top level, and not while fetchHeld_ is set.
  return !fetchHeld_ && !parent.isValid() && !Grouped() && source_ && source_->canFetchMore(QModelIndex());
}

void GridGroupModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid() && !Grouped() && source_) source_->fetchMore(QModelIndex());
}
