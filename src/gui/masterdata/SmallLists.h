#pragma once
// The four small lists: departments (TFm_Dept), storage rooms (TFm_Storage), goods units
// (TFm_GoodsUnit) and brands (TFm_BrandList), each a modal list with a grid and a tool bar, and
// their edit dialogs (TFm_DeptInfo, TFm_StorageInfo, TFm_GoodsUnitEdit, TFm_BrandEdit). One pair of
// classes does the work; the kinds differ only as core/masterdata/SmallLists.h describes them.

#include <QDialog>
#include <QHash>

#include "core/masterdata/SmallLists.h"
#include "gui/controls/FieldBinder.h"
#include "gui/masterdata/MasterDataProcedures.h"

class DataGrid;
class ListWindow;
class QAction;
class QMenu;
class QPushButton;
class SqlGridModel;

// ---- Show procedures ----
void ShowDept();
// The department list in select mode: the chosen DeptID with its name in deptName, or -1 and an
// empty name when the list was closed without "选择(&S)".
int SelectDept(QString& deptName);
void ShowStorage();
void ShowGoodsUnit();
void ShowBrandList();

// The edit dialog of one row. A row of id 0 is a new one. Nothing is written before "确定(&O)" or
// "保存并添加(&A)"; every other way of closing drops what was typed.
class TSmallListEdit : public QDialog {
  Q_OBJECT
 public:
  TSmallListEdit(SmallListKind kind, int id, QWidget* parent = nullptr);
  // The dialog of the kind's own class.
  static TSmallListEdit* Create(SmallListKind kind, int id, QWidget* parent);

  SmallListKind Kind() const { return kind_; }
  // The row shown: 0 while it is new.
  int RowID() const { return record_.Key(); }
  // Key of the row saved last; 0 when nothing was saved.
  int SavedID() const { return savedId_; }
  // The edit of a column (a TKtEdit or a TMemoEdit).
  QWidget* FieldEdit(const QString& field) const { return binder_.Control(field); }
  QString FieldText(const QString& field) const;
  void SetFieldText(const QString& field, const QString& text);

  // "确定(&O)": checks the name, saves and closes.
  void Ok();
  // "保存并添加(&A)": checks the name, saves and shows a new empty row.
  void SaveAndAdd();

 private:
  bool Save();

  SmallListKind kind_;
  EditRecord record_;
  int savedId_ = 0;
  FieldBinder binder_;
};

class TFm_DeptInfo : public TSmallListEdit {
  Q_OBJECT
 public:
  TFm_DeptInfo(int id, QWidget* parent = nullptr) : TSmallListEdit(SmallListKind::Dept, id, parent) {}
};
class TFm_StorageInfo : public TSmallListEdit {
  Q_OBJECT
 public:
  TFm_StorageInfo(int id, QWidget* parent = nullptr) : TSmallListEdit(SmallListKind::Storage, id, parent) {}
};
class TFm_GoodsUnitEdit : public TSmallListEdit {
  Q_OBJECT
 public:
  TFm_GoodsUnitEdit(int id, QWidget* parent = nullptr) : TSmallListEdit(SmallListKind::GoodsUnit, id, parent) {}
};
class TFm_BrandEdit : public TSmallListEdit {
  Q_OBJECT
 public:
  TFm_BrandEdit(int id, QWidget* parent = nullptr) : TSmallListEdit(SmallListKind::Brand, id, parent) {}
};

// The list dialog of one kind.
class TSmallListDialog : public QDialog {
  Q_OBJECT
 public:
  TSmallListDialog(SmallListKind kind, bool selectMode, QWidget* parent = nullptr);
  // The dialog of the kind's own class.
  static TSmallListDialog* Create(SmallListKind kind, bool selectMode, QWidget* parent);

  SmallListKind Kind() const { return kind_; }
  DataGrid* Grid() const;
  SqlGridModel* Model() const;
  QMenu* PopupMenu() const { return popupMenu_; }
  // A command by its component name ("TB_Add", "TB_Delete", "TB_Edit", "TB_Select", "TB_Exit",
  // "N_Add", "N_Delete", "N_Edit"); null when none.
  QAction* Command(const QString& name) const;

  // The row chosen by "选择(&S)": -1 and an empty name until then.
  int SelectedID() const { return selectedId_; }
  QString SelectedName() const { return selectedName_; }

  // ---- Commands ----
  void AddRow();
  void EditRow();
  void DeleteRow();
  void SelectRow();

  // Reads the rows again and makes the row of the key current (the first row when it is gone).
  void Reload(int currentId);

 private:
  void RunEditor(int id);

  SmallListKind kind_;
  bool selectMode_;
  int selectedId_ = -1;
  QString selectedName_;
  ListWindow* list_ = nullptr;
  QMenu* popupMenu_ = nullptr;
};

class TFm_Dept : public TSmallListDialog {
  Q_OBJECT
 public:
  explicit TFm_Dept(bool selectMode = false, QWidget* parent = nullptr) : TSmallListDialog(SmallListKind::Dept, selectMode, parent) {}
};
class TFm_Storage : public TSmallListDialog {
  Q_OBJECT
 public:
  explicit TFm_Storage(QWidget* parent = nullptr) : TSmallListDialog(SmallListKind::Storage, false, parent) {}
};
class TFm_GoodsUnit : public TSmallListDialog {
  Q_OBJECT
 public:
  explicit TFm_GoodsUnit(QWidget* parent = nullptr) : TSmallListDialog(SmallListKind::GoodsUnit, false, parent) {}
};
class TFm_BrandList : public TSmallListDialog {
  Q_OBJECT
 public:
  explicit TFm_BrandList(QWidget* parent = nullptr) : TSmallListDialog(SmallListKind::Brand, false, parent) {}
};
