#include "gui/controls/TreeComboBox.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The item of a key anywhere in the tree.
QStandardItem* FindKey(const QStandardItem* parent, int key) {
  for (int row = 0; row < parent->rowCount(); ++row) {
    QStandardItem* item = parent->child(row);
    if (item->data(TTreeComboBox::KeyRole).toInt() == key) return item;
    if (QStandardItem* found = FindKey(item, key)) return found;
  }
  return nullptr;
}

}  // namespace

TTreeComboBox::TTreeComboBox(QWidget* parent) : QComboBox(parent) {
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setFrameShape(QFrame::Box);
  view_ = new QTreeView(popup_);
  view_->setObjectName(QStringLiteral("TreeView"));
  view_->setHeaderHidden(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setStyleSheet(QStringLiteral("QTreeView { background: white; }"));
  view_->installEventFilter(this);
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) { Choose(index); });
  addItem(QString());
}

void TTreeComboBox::SetTree(QStandardItemModel* tree) {
  tree_ = tree;
  view_->setModel(tree);
  SetCurrentKey(key_);
}

QString TTreeComboBox::PathOf(int key) const {
  if (!tree_) return QString();
  QStringList names;
  for (const QStandardItem* item = FindKey(tree_->invisibleRootItem(), key); item; item = item->parent())
    names.prepend(item->text());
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
  const int key = index.data(KeyRole).toInt();
  SetCurrentKey(key);
  hidePopup();
  emit KeyChosen(key);
}

void TTreeComboBox::showPopup() {
  if (!tree_) return;
  view_->expandAll();
  if (QStandardItem* item = FindKey(tree_->invisibleRootItem(), key_)) view_->setCurrentIndex(item->index());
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
