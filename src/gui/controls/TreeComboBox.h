#pragma once
// A combo box whose drop-down is a tree: it shows the full path of the chosen item ("五金\螺丝"),
// and only items that are selectable can be chosen (a type tree that offers its leaves only keeps
// the other items unselectable). The items carry their key in KeyRole.

#include <QComboBox>

class QFrame;
class QStandardItemModel;
class QTreeView;

class TTreeComboBox : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int KeyRole = Qt::UserRole + 1;

  explicit TTreeComboBox(QWidget* parent = nullptr);

  // The tree of the drop-down (not owned).
  void SetTree(QStandardItemModel* tree);
  // The key of the chosen item; 0 when none is chosen.
  int CurrentKey() const { return key_; }
  // Chooses the item of the key and shows its path; a key the tree lacks shows nothing. No signal.
  void SetCurrentKey(int key);
  // The path of an item of the tree, names joined by "\".
  QString PathOf(int key) const;

  QTreeView* TreeView() const { return view_; }
  void showPopup() override;
  void hidePopup() override;

 signals:
  // The user chose an item.
  void KeyChosen(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose(const QModelIndex& index);

  QStandardItemModel* tree_ = nullptr;
  QFrame* popup_;
  QTreeView* view_;
  int key_ = 0;
};
