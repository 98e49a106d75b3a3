/*
 * Shows a QStandardItemModel in which each item carries an int key under KeyRole; 0 stands for no
 * node. Load rebuilds the whole model from a ParentTree. During the rebuild, loading_ keeps
 * CurrentKeyChanged and Renamed quiet, and afterwards one CurrentKeyChanged reports a changed key.
 * A node drag carries the key in a private MIME type. dragEnterEvent raises dragging_, which
 * silences selection reports, and AcceptsDrop decides each move and drop. EndDrag resets the view
 * after every drop and after startDrag's exec returns.
 */
#include "gui/controls/KeyTree.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

constexpr int KeyRole = Qt::UserRole + 1;
// A node dragged inside one tree: its key as text.
constexpr const char* NodeMimeType = "application/x-varlo-tree-node";

// In-place editing with the tree's length limit.
class NameDelegate : public QStyledItemDelegate {
 public:
  // Keeps a pointer to the tree's limit, so a later SetMaxNameLength applies to the next editor
  // without replacing the delegate.
  NameDelegate(const int* maxLength, QObject* parent) : QStyledItemDelegate(parent), maxLength_(maxLength) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only line edits are limited; a limit of 0 or less leaves them unlimited.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && *maxLength_ > 0) line->setMaxLength(*maxLength_);
    return editor;
  }

 private:
  const int* maxLength_;
};

}  // namespace

KeyTree::KeyTree(QWidget* parent) : QTreeView(parent) {
  model_ = new QStandardItemModel(this);
  setModel(model_);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new NameDelegate(&maxLength_, this));
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // Current-node moves made by Load or during a drag are not reported.
    if (!loading_ && !dragging_) emit CurrentKeyChanged(CurrentKey());
  });
  connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    // Fires for any change to an item's data. Load and SetKeyText raise loading_ so their own
    // changes do not report as renames.
    if (!loading_ && item) emit Renamed(item->data(KeyRole).toInt(), item->text());
  });
}

void KeyTree::Load(const ParentTree& shape, const std::function<QString(int)>& name, int selectKey) {
  const int before = CurrentKey();
  // A selectKey of 0 or less means keep the node that was current.
  if (selectKey <= 0) selectKey = before;
  const bool firstLoad = model_->rowCount() == 0;
  QSet<int> expanded;
  // Gathers the keys of every open node that has children, at all depths, because clear() discards
  // the items and their indexes.
  const auto collect = [&](const auto& self, const QStandardItem* parent) -> void {
    for (int r = 0; r < parent->rowCount(); ++r) {
      const QStandardItem* item = parent->child(r);
      if (!item->hasChildren()) continue;
      if (isExpanded(item->index())) expanded.insert(item->data(KeyRole).toInt());
      self(self, item);
    }
  };
  collect(collect, model_->invisibleRootItem());

  loading_ = true;
  setUpdatesEnabled(false);
  model_->clear();
  // Recurses from parent key 0, so the roots are the children of 0, in the order the shape gives
  // them.
  const auto build = [&](const auto& self, QStandardItem* parentItem, int parentKey) -> void {
    for (int key : shape.Children(parentKey)) {
      auto* item = new QStandardItem(name(key));
      item->setData(key, KeyRole);
      item->setEditable(true);
      parentItem->appendRow(item);
      self(self, item, key);
    }
  };
  build(build, model_->invisibleRootItem(), 0);
  if (firstLoad) {
    expandAll();
  } else {
    for (int key : expanded)
      if (QStandardItem* item = ItemOf(key)) expand(item->index());
  }
  // Falls back to the first root. An empty tree leaves CurrentKey at 0.
  if (!Select(selectKey) && model_->rowCount() > 0) Select(model_->item(0)->data(KeyRole).toInt());
  setUpdatesEnabled(true);
  loading_ = false;
  // For example, if node 7 was current and selectKey is 0, 7 is tried first. If 7 is gone, the
  // first root, say 3, becomes current and 3 is reported.
  if (CurrentKey() != before) emit CurrentKeyChanged(CurrentKey());
}

bool KeyTree::IsEmpty() const { return model_->rowCount() == 0; }

int KeyTree::CurrentKey() const {
  const QModelIndex index = selectionModel()->currentIndex();
  return index.isValid() ? index.data(KeyRole).toInt() : 0;
}

QStandardItem* KeyTree::ItemOf(int key) const {
  if (key <= 0 || model_->rowCount() == 0) return nullptr;
  // Searches all depths from the first root and takes only the first hit.
  const QModelIndexList found =
      model_->match(model_->index(0, 0), KeyRole, key, 1, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : model_->itemFromIndex(found.first());
}

int KeyTree::KeyOf(const QModelIndex& index) const { return index.isValid() ? index.data(KeyRole).toInt() : 0; }

bool KeyTree::Select(int key) {
  QStandardItem* item = ItemOf(key);
  if (!item) return false;
  // Opens every ancestor so the node can be seen.
  for (QStandardItem* up = item->parent(); up; up = up->parent()) expand(up->index());
  selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
  scrollTo(item->index());
  return true;
}

void KeyTree::SetKeyText(int key, const QString& text) {
  QStandardItem* item = ItemOf(key);
  if (!item) return;
  loading_ = true;
  item->setText(text);
  loading_ = false;
}

void KeyTree::SetRenameOnClick(bool on) {
  setEditTriggers(on ? QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers);
}

void KeyTree::EditCurrent() {
  const QModelIndex index = selectionModel()->currentIndex();
  // edit() starts editing whatever edit triggers are set.
  if (index.isValid()) edit(index);
}

// ---- Dragging ----

void KeyTree::SetNodeDrag(bool on) {
  nodeDrag_ = on;
  setDragEnabled(on);
  // Drops stay accepted while either node dragging or a data type is on; both setters recompute
  // this.
  setAcceptDrops(on || !dataMimeType_.isEmpty());
  setDropIndicatorShown(true);
}

void KeyTree::AcceptDataDrops(const QString& mimeType) {
  dataMimeType_ = mimeType;
  setAcceptDrops(nodeDrag_ || !mimeType.isEmpty());
  setDropIndicatorShown(true);
}

int KeyTree::KeyAt(const QPoint& pos) const { return KeyOf(indexAt(pos)); }

void KeyTree::startDrag(Qt::DropActions) {
  const int key = CurrentKey();
  if (!nodeDrag_ || key <= 0) return;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(NodeMimeType), QByteArray::number(key));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // exec returns when the drag ends, whether dropped or cancelled, and EndDrag then resets the
  // view.
  drag->exec(Qt::MoveAction);
  EndDrag();
}

bool KeyTree::AcceptsDrop(const QMimeData* data, int targetKey) const {
  if (nodeDrag_ && data->hasFormat(QString::fromLatin1(NodeMimeType))) {
    const int key = data->data(QString::fromLatin1(NodeMimeType)).toInt();
    // Not below itself: walk up from the target.
    const QStandardItem* target = ItemOf(targetKey);
    // The walk starts at the target's parent, so dropping a node on itself is allowed. A target of
    // 0 means empty space: nothing is walked and the drop is accepted. For example, dragging 5
    // onto its grandchild 9 finds 5 among 9's ancestors and is refused.
    for (const QStandardItem* up = target ? target->parent() : nullptr; up; up = up->parent())
      if (up->data(KeyRole).toInt() == key) return false;
    return key > 0;
  }
  // Data drops need a node under the cursor.
  return !dataMimeType_.isEmpty() && data->hasFormat(dataMimeType_) && targetKey > 0;
}

void KeyTree::dragEnterEvent(QDragEnterEvent* event) {
  // Node drags count only when they start in this tree; data of the set type may come from any
  // source.
  const bool ours = (nodeDrag_ && event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(NodeMimeType))) ||
                    (!dataMimeType_.isEmpty() && event->mimeData()->hasFormat(dataMimeType_));
  if (!ours) {
    event->ignore();
    return;
  }
  dragging_ = true;
  event->acceptProposedAction();
}

void KeyTree::dragMoveEvent(QDragMoveEvent* event) {
  // The base class handles auto-scroll and opening nodes under the cursor; the decision below then
  // overrides its accept.
  QTreeView::dragMoveEvent(event);  // scrolls and opens nodes while hovering
  if (AcceptsDrop(event->mimeData(), KeyAt(event->position().toPoint()))) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void KeyTree::dragLeaveEvent(QDragLeaveEvent* event) {
  QTreeView::dragLeaveEvent(event);
  dragging_ = false;
}

void KeyTree::dropEvent(QDropEvent* event) {
  const int target = KeyAt(event->position().toPoint());
  const QMimeData* data = event->mimeData();
  const bool accepted = AcceptsDrop(data, target);
  // The dragging ends with every drop, also one that moves nothing.
  EndDrag();
  if (!accepted) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  if (nodeDrag_ && data->hasFormat(QString::fromLatin1(NodeMimeType)))
    emit NodeDropped(data->data(QString::fromLatin1(NodeMimeType)).toInt(), target);
  else
    emit DataDropped(data, target);
}

// Stops the auto-scroll, returns the view to its idle state and repaints to clear the drop
// indicator.
void KeyTree::EndDrag() {
  dragging_ = false;
  stopAutoScroll();
  setState(QAbstractItemView::NoState);
  viewport()->update();
}
