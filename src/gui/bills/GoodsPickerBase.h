#pragma once
// The shape both goods pickers of the bill editors share ("选择商品"): a type tree, a search box,
// the goods list ("商品列表(双击选择添加商品)") and the lines picked so far ("所选列表") with
// "修改(&E)" and "删除(&D)"; "确定(&O)" hands every picked line to the open bill, "取消(&C)" drops
// them. A picker gives its columns, its statements, its pick and its line dialog.

#include <QDialog>
#include <QList>
#include <QVector>

#include "core/base/SqlCondition.h"
#include "core/bills/GoodsPicker.h"
#include "core/bills/OpenBill.h"

class DataGrid;
class GridDataModel;
class KeyTree;
class ListWindow;
class MemoryGridModel;
class QHBoxLayout;
class TKtEdit;

class TGoodsPickerBase : public QDialog {
  Q_OBJECT
 public:
  ~TGoodsPickerBase() override;

  // A picked goods name is shown cut to this many characters.
  static constexpr int PickedNameLength = 20;

  // The actions of the controls, for the buttons and for tests.
  void ListType(int goodsTypeId);  // a type chosen in the tree
  void Search();                   // "检索" and Enter in "关键字"
  void PickCurrent();              // double click on the goods list: the line dialog on a new line
  void EditPicked();               // "修改(&E)"
  void DeletePicked();             // "删除(&D)"
  void HandOver();                 // "确定(&O)"

  const QVector<TPickedLine>& Picked() const { return picked_; }
  KeyTree* TypeTree() const { return tree_; }
  DataGrid* GoodsGrid() const;
  DataGrid* PickedGrid() const { return pickedGrid_; }
  MemoryGridModel* PickedModel() const { return pickedModel_; }
  TKtEdit* KeyEdit() const { return edtKey_; }

 protected:
  // windowName is the object name and names the layout files (picked lines "MainCfg", the list
  // "DetailCfg"); listKey is the goods list's key field.
  TGoodsPickerBase(TOpenBill& bill, const QString& windowName, const QString& listKey, QWidget* parent);
  // Run by the picker's constructor once it has given both grids their columns: the picked lines'
  // fields (a field "PickIndex" is added), the footer, the layouts, the window's shape. Buttons of
  // the goods list go beside the search box.
  void Assemble(const QStringList& pickedFields, bool pickedFooter, const QList<QWidget*>& listButtons = {});

  virtual SqlStatement TypeStatement(int goodsTypeId) const = 0;
  virtual SqlStatement SearchStatement(const QStringList& words) const = 0;
  // The line a pick of the list's row proposes. Raises DbError.
  virtual TPickedLine NewLine(const GridDataModel& list, int row) const = 0;
  // The line dialog on a picked line; true when it was confirmed into line.
  virtual bool ConfirmLine(TPickedLine& line, bool inserting) = 0;
  // The picked-lines record of a line, in the order of the fields given to Assemble.
  virtual QVariantList PickedRecord(const TPickedLine& line) const = 0;

  // The columns both grids of both pickers begin with: 商品名称, 商品编码, 商品规格, 商品型号, 单位.
  static void AddGoodsColumns(DataGrid* grid);
  // Columns the grid carries without showing them (in the column chooser).
  static void AddHiddenColumns(DataGrid* grid, const QStringList& fields);
  // The goods of a listed row.
  static TPickerGoodsRow GoodsRowOf(const GridDataModel& list, int row);
  ListWindow* GoodsList() const { return goods_; }
  // Shows the picked lines again, the one of index current made current.
  void ShowPicked(int current);

  void showEvent(QShowEvent* event) override;

  TOpenBill& bill_;

 private:
  QString windowName_;
  QVector<TPickedLine> picked_;
  ListWindow* goods_ = nullptr;
  KeyTree* tree_ = nullptr;
  TKtEdit* edtKey_ = nullptr;
  QHBoxLayout* searchRow_ = nullptr;
  DataGrid* pickedGrid_ = nullptr;
  MemoryGridModel* pickedModel_ = nullptr;
  bool shownOnce_ = false;
};
