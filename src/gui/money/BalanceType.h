#pragma once
// The category editor "收支分类" (TFm_BalanceType): the tree of the two kinds with their top-level
// categories, the grid of a kind, the edit panel of a category. Rules: core/money/BalanceTypes.h.

#include <QDialog>

#include "core/money/BalanceTypes.h"

class ListWindow;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKtComboBox;
class TKtEdit;
class TMemoEdit;

void ShowBalanceType();

class TFm_BalanceType : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_BalanceType(QWidget* parent = nullptr);

  QTreeWidget* Tree() const { return tree_; }
  ListWindow* List() const { return list_; }
  QAction* Command(const QString& name) const;
  TKtEdit* NameBox() const { return name_; }
  QCheckBox* StatBox() const { return isStat_; }
  QLabel* Status() const { return status_; }
  bool PanelShown() const;

  // The commands (public for the tests).
  void AddBeside();
  void AddUnderRoot();
  void MoveUp();
  void MoveDown();
  void Delete();
  void Save();
  void Cancel();
  // The tree's change handling for the selected node.
  void NodeChanged();

 private:
  void BuildTree();
  void Move(int delta);
  qint64 SelectedId() const;
  QTreeWidgetItem* SelectedRoot() const;
  void ShowRecord();

  QTreeWidget* tree_ = nullptr;
  ListWindow* list_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* panel_ = nullptr;
  TKtEdit* name_ = nullptr;
  TKtComboBox* kind_ = nullptr;
  TMemoEdit* remark_ = nullptr;
  QCheckBox* isStat_ = nullptr;
  QCheckBox* isSystem_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* menu_ = nullptr;
  BalanceTypeRecord record_;
  QAction* add_ = nullptr;
  QAction* up_ = nullptr;
  QAction* down_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* exit_ = nullptr;
  QAction* menuAdd_ = nullptr;
  QAction* menuAddChild_ = nullptr;
  QAction* menuUp_ = nullptr;
  QAction* menuDown_ = nullptr;
  QAction* menuDelete_ = nullptr;
};
