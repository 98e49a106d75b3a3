/*
 * A combo box whose single item shows the path of the chosen key, with the standard drop-down
 * replaced by a popup frame holding a KeyTree. A click or Enter in the tree goes to Choose. Choose
 * toggles nodes that are not selectable; otherwise it stores the key, rewrites item 0, hides the
 * popup and emits KeyChosen. key_ survives Load, which shows its path again.
 */
#include "gui/controls/TreeComboBox.h"

#include <QFrame>
#include <QKeyEvent>
#include <QStandardItem>
#include <QVBoxLayout>

#include "gui/controls/KeyTree.h"

TTreeComboBox::TTreeComboBox(QWidget* parent) : QComboBox(parent) {
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setFrameShape(QFrame::Box);
  view_ = new KeyTree(popup_);
  view_->setObjectName(QStringLiteral("TreeView"));
  view_->setStyleSheet(QStringLiteral("QTreeView { background: white; }"));
  view_->installEventFilter(this);
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) { Choose(index); });
  // This empty item is the one whose text SetCurrentKey rewrites through setItemText(0).
  addItem(QString());
}

void TTreeComboBox::Load(const ParentTree& shape, const std::function<QString(int)>& name, bool leavesOnly) {
  view_->Load(shape, name);
  // The lambda receives itself as a parameter so it can recurse. It walks down from key 0 through
  // every descendant.
  const auto mark = [&](const auto& self, int parentKey) -> void {
    for (int key : shape.Children(parentKey)) {
      QStandardItem* item = view_->ItemOf(key);
      item->setEditable(false);
      // Under leavesOnly, nodes with children are made unselectable, so Choose toggles them open
      // or closed instead of choosing them.
      if (leavesOnly && item->hasChildren()) item->setSelectable(false);
      self(self, key);
    }
  };
  mark(mark, 0);
  // The tree was rebuilt, so the path of the kept key is computed again.
  SetCurrentKey(key_);
}

QString TTreeComboBox::PathOf(int key) const {
  QStringList names;
  // The walk goes from the node up through its parents, prepending names, so the root comes first.
  // For example, "B" under "A" gives "A\B".
  for (const QStandardItem* item = view_->ItemOf(key); item; item = item->parent()) names.prepend(item->text());
  return names.join(QLatin1Char('\\'));
}

void TTreeComboBox::SetCurrentKey(int key) {
  key_ = key;
  setItemText(0, PathOf(key));
}

void TTreeComboBox::Choose(const QModelIndex& index) {
  if (!index.isValid()) return;
  if (!(index.flags() & Qt::ItemIsSelectable)) {
    view_->setExpanded(index, !view_->isExpanded(index));
    return;
  }
  const int key = view_->KeyOf(index);
  SetCurrentKey(key);
  hidePopup();
  emit KeyChosen(key);
}

void TTreeComboBox::showPopup() {
  // An empty tree opens no popup.
  if (view_->IsEmpty()) return;
  view_->expandAll();
  view_->Select(key_);
  // The popup is at least 200 pixels wide and 240 tall, placed just below the combo.
  popup_->resize(qMax(width(), 200), 240);
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  view_->setFocus();
}

void TTreeComboBox::hidePopup() {
  popup_->hide();
  QComboBox::hidePopup();
}

bool TTreeComboBox::eventFilter(QObject* watched, QEvent* event) {
  // Enter and Escape are intercepted before the tree view handles them; returning true consumes
  // them.
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Choose(view_->currentIndex());
      return true;
    }
    if (key == Qt::Key_Escape) {
      hidePopup();
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}
