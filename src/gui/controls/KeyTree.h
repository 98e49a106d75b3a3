#pragma once
// A tree of keyed rows (partner groups, and any table of rows with a parent key): built from a
// ParentTree and the rows' names, built again keeping the open nodes and the current key, renamed
// in place, and, where a window asks, a node dragged onto another node or onto empty space, and
// data of the window's own type (a grid's records) dropped onto a node. The tree only reports what
// the user did; the window decides what it means and loads the tree again.

#include <QString>
#include <QTreeView>
#include <functional>

#include "core/masterdata/ParentTree.h"

class QMimeData;
class QStandardItem;
class QStandardItemModel;

class KeyTree : public QTreeView {
  Q_OBJECT
 public:
  explicit KeyTree(QWidget* parent = nullptr);

  // Builds the nodes of the shape with their names. Nodes open before stay open (every node the
  // first time); the node of selectKey becomes current, else the one current before, else the
  // first. CurrentKeyChanged follows only when the current key is not the one before.
  void Load(const ParentTree& shape, const std::function<QString(int key)>& name, int selectKey = 0);
  bool IsEmpty() const;
  // The current node's key; 0 when there is none.
  int CurrentKey() const;
  // Makes the node current, opening the nodes above it; false when there is no such node.
  bool Select(int key);
  QStandardItem* ItemOf(int key) const;
  // The key of a node's index; 0 for none.
  int KeyOf(const QModelIndex& index) const;
  // Sets a node's text without reporting a rename.
  void SetKeyText(int key, const QString& text);

  // Names edited in place hold at most this many characters (0: no limit). Renamed reports each
  // edit that ends with another text.
  void SetMaxNameLength(int maxLength) { maxLength_ = maxLength; }
  // A click on the current node starts editing its name.
  void SetRenameOnClick(bool on);
  // Starts editing the current node's name in place.
  void EditCurrent();

  // Nodes may be dragged: NodeDropped reports the drop on another node, on the node itself or on
  // empty space (target 0). A drop on a node below the dragged one is refused.
  void SetNodeDrag(bool on);
  // Data of this MIME type (from another widget of the window) may be dropped on a node:
  // DataDropped reports it with the node's key.
  void AcceptDataDrops(const QString& mimeType);
  // True while something is dragged over the tree; the current node changing then reports nothing.
  bool Dragging() const { return dragging_; }

 signals:
  void CurrentKeyChanged(int key);
  void Renamed(int key, const QString& text);
  void NodeDropped(int key, int targetKey);
  void DataDropped(const QMimeData* data, int targetKey);

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int KeyAt(const QPoint& pos) const;
  bool AcceptsDrop(const QMimeData* data, int targetKey) const;
  void EndDrag();

  QStandardItemModel* model_ = nullptr;
  bool loading_ = false;
  bool dragging_ = false;
  bool nodeDrag_ = false;
  int maxLength_ = 0;
  QString dataMimeType_;
};
