#pragma once
// Initial stock: the list TFM_StockInit "库存初始化" (records with their room and goods filters,
// several rows selected at once, posted rows in dark green; "取消更新" for user 1) and the record
// editor TFm_StockInitEdit "库存初始化信息编辑", which chooses its goods with the single-goods
// picker. The document without widgets is core/stock/StockDocument.h.

#include <QDialog>
#include <QWidget>

#include "core/stock/StockDocument.h"
#include "gui/controls/FieldBinder.h"
#include "gui/stock/StockProcedures.h"

class ListWindow;
class QComboBox;
class QMenu;
class QPushButton;
class TKtComboBox;
class TKtEdit;

// The editor on a new record or a stored one; the saved InitID, 0 when cancelled.
int AddStockInit();
int EditStockInit(int initId);

class TFM_StockInit : public QWidget {
  Q_OBJECT
 public:
  explicit TFM_StockInit(QWidget* parent = nullptr);

  ListWindow* List() const { return list_; }
  QComboBox* StorageBox() const { return cbxStorage_; }
  TKtEdit* NameEdit() const { return edtName_; }
  TKtEdit* CodeEdit() const { return edtCode_; }
  QMenu* PopupMenu() const { return menu_; }

  void QueryInit();     // "查询(&F)"
  void AddInit();       // " 添加(&A) "
  void EditInit();      // "修改(&E)", double click
  void DeleteRecords(); // "删除(&D)"
  void PostRecords();   // "更新(&I)"
  void CancelRecords(); // "取消更新" (user 1)
  void Import();        // "导入"

 private:
  void CurrentChanged();
  void FillStorages();

  ListWindow* list_;
  QComboBox* cbxStorage_;
  TKtEdit* edtName_;
  TKtEdit* edtCode_;
  QMenu* menu_;
};

class TFm_StockInitEdit : public QDialog {
  Q_OBJECT
 public:
  // initId 0: a new record.
  explicit TFm_StockInitEdit(int initId, QWidget* parent = nullptr);

  void ChooseGoods();  // "…"
  bool Save();         // "确定": true when stored (the dialog then closes)

  int SavedId() const { return savedId_; }
  TKtComboBox* StorageBox() const { return cbxStorage_; }
  TKtEdit* GoodsNameEdit() const { return edtGoodsName_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowGoods(int goodsId);

  TStockDocument document_;
  FieldBinder binder_;
  TKtEdit* edtGoodsName_;
  TKtEdit* edtGoodCode_;
  TKtEdit* edtSpec_;
  TKtEdit* edtModel_;
  TKtComboBox* cbxStorage_;
  QPushButton* btnGoods_;
  int savedId_ = 0;
};
