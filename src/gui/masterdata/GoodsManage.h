#pragma once
// TFm_GoodsManage "商品管理": the one window in which goods and goods types are kept. The type tree
// on the left, the goods of the selected type (or of a search) on the right, a quick search, and the
// commands that open the goods editor and the goods dialogs. Read-only without right 28.

#include <QWidget>

#include "core/base/SqlCondition.h"
#include "core/masterdata/GoodsRecord.h"
#include "core/masterdata/GoodsTypes.h"
#include "gui/masterdata/MasterDataProcedures.h"

class DataGrid;
class ListWindow;
class QAction;
class QMenu;
class KeyTree;
class QToolBar;
class QTreeView;
class SqlGridModel;
class TFm_GoodsManage;
class TKtEdit;


class TFm_GoodsManage : public QWidget {
  Q_OBJECT

 public:
  // Repairs empty goods flags, creates the first type and the units when there are none, loads the
  // tree, lists the goods of the first type and loads the grid layout.
  explicit TFm_GoodsManage(QWidget* parent = nullptr);
  ~TFm_GoodsManage() override;

  // ---- For the goods editor and the goods dialogs ----
  // Reads the type tree again, keeping the selected type when it still exists.
  void RefreshGoodsType();
  // Lists the goods of the selected type (and of its descendants with DisplaySubType).
  void QueryGoods();
  // Lists the valid goods that meet the condition, of any type (search results).
  void ListGoodsWhere(const SqlCondition& condition);
  // Runs the present statement again and stays on the current goods.
  void RequeryGoods();
  // Runs the requery that announced goods changes asked for, when one is pending. Changes announced
  // while a long action runs (an import commits once per goods) reload the list once, after it.
  void FlushRequery();
  int CurrentGoodsID() const;
  // Makes the goods the current row (loading records as far as needed); false when not listed.
  bool LocateGoods(int goodsId);
  // Moves the current row by delta (-1 previous, 1 next); false at either end.
  bool MoveCurrentGoods(int delta);
  // The type selected in the tree, 0 when none.
  int SelectedTypeID() const;
  // Decided when the window is first shown: true without right 28.
  bool ReadOnly() const { return readOnly_; }

  DataGrid* Grid() const;
  SqlGridModel* Model() const;
  QTreeView* TypeTree() const;
  QMenu* TypeMenu() const { return typeMenu_; }
  QMenu* GoodsMenu() const { return goodsMenu_; }
  QMenu* MoveToMenu() const { return moveToMenu_; }
  TKtEdit* KeyEdit() const { return edtKey_; }
  // A command by its component name ("TB_Add", "N_CopyAdd", ...); null when none.
  QAction* Command(const QString& name) const;
  ListWindow* List() const { return list_; }

  // ---- Commands ----
  void AddGoods();
  void CopyAddGoods();
  void EditGoods();
  void DeleteGoods();
  void MoveGoodsToType(int goodsTypeId);
  void MergeGoods();
  void QuickSearch();
  void FindGoods();
  void CheckRepeat();
  void ImportGoods();
  void ExportGoods();
  void GoodsSettings();
  void MergeGoodsType();
  void CloseWindow();

  // A new type "新类别" is added and its name opened for typing.
  void AddSiblingType();
  void AddChildType();
  void RenameType();
  void DeleteType();
  void MoveTypeUp();
  void MoveTypeDown();
  void MoveTypeUpLevel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTypePanel(QWidget* panel);
  void BuildGoodsPanel(QWidget* panel);
  void BuildGrid();
  void FirstShown();
  void ApplyRights();
  void LoadTree(int selectId);
  void OnTypeRenamed(int typeId, const QString& name);
  void OnGoodsMenuShown();
  void FillMoveMenu(QMenu* menu, int parentId);
  void ListStatement(const SqlCondition& condition);
  void OpenEditor(GoodsEditRequest& request);
  void MoveType(TypeMoveDirection direction);

  ListWindow* list_ = nullptr;
  bool readOnly_ = false;
  int listedTypeId_ = 0;   // the type whose goods are listed; 0 after a search

  QToolBar* typeBar_ = nullptr;
  KeyTree* tree_ = nullptr;
  QMenu* typeMenu_ = nullptr;
  TKtEdit* edtKey_ = nullptr;
  QMenu* goodsMenu_ = nullptr;
  QMenu* moveToMenu_ = nullptr;
  GoodsTypeTree types_;  // as shown in the tree
};

// The open goods list, null when none.
extern TFm_GoodsManage* Fm_GoodsManage;
