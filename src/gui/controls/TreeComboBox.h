#pragma once
// A combo box whose drop-down is a keyed tree (KeyTree): it shows the full path of the chosen node
// ("五金\螺丝"), and a chooser that offers leaves only keeps the other nodes unselectable (a click
// on one opens or closes it).

#include <QComboBox>
#include <functional>

#include "core/masterdata/ParentTree.h"

class KeyTree;
class QFrame;

class TTreeComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TTreeComboBox(QWidget* parent = nullptr);

  // Builds the drop-down's nodes; with leavesOnly only nodes without children can be chosen. The
  // chosen key stays (its path shown again).
  void Load(const ParentTree& shape, const std::function<QString(int key)>& name, bool leavesOnly);
  // The key of the chosen node; 0 when none is chosen.
  int CurrentKey() const { return key_; }
  // Chooses the node of the key and shows its path; a key the tree lacks shows nothing. No signal.
  void SetCurrentKey(int key);
  // The path of a node, names joined by "\".
  QString PathOf(int key) const;

  KeyTree* Tree() const { return view_; }
  void showPopup() override;
  void hidePopup() override;

 signals:
  // The user chose a node.
  void KeyChosen(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose(const QModelIndex& index);

  QFrame* popup_;
  KeyTree* view_;
  int key_ = 0;
};
