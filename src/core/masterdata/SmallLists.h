#pragma once
// The four small lists kept by one pair of dialogs: departments, storage rooms, goods units and
// brands. Each kind is described once (table, columns, captions, messages and the ways its dialogs
// differ); the rows are read, saved and deleted here, without a widget.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/controls/EditRecord.h"

enum class SmallListKind { Dept, Storage, GoodsUnit, Brand };

// A grid column of a list after "序号".
struct SmallListColumn {
  QString field;
  QString caption;
  int width = 100;
};

// An edited column of a row.
struct SmallListField {
  QString field;
  QString label;
  int maxLength = 0;
  bool memo = false;  // a multi-line box
};

struct SmallListSpec {
  SmallListKind kind = SmallListKind::Dept;
  QString table;        // "DeptInfo"
  QString keyField;     // "DeptID"
  QString nameField;    // the required column
  QString listClass;    // "TFm_Dept"
  QString listCaption;  // "部门信息"
  QVector<SmallListColumn> columns;  // shown after "序号"
  QStringList hiddenFields;          // in the grid's column chooser
  bool popupMenu = true;             // the grid's menu "添加", "删除", "修改"
  bool doubleClickEdits = true;
  bool editNeedsRow = true;          // false: "修改(&E)" on an empty list adds a row
  QString deleteQuestion;
  QString editClass;    // "TFm_DeptInfo"
  QString editCaption;  // "部门信息"
  QVector<SmallListField> fields;    // the name first
  QString requiredMessage;
  bool focusNameAfterMessage = true;
  bool saveAndAdd = false;           // "保存并添加(&A)"
  EditTable editTable;               // the table, its key and the edited fields
};

const SmallListSpec& SmallListSpecOf(SmallListKind kind);

// The list's statement: every row of the table in the order of entry.
QString SmallListStatement(SmallListKind kind);

// The row the edit dialog works on: a new row for id 0, else the stored one (VarloError when there
// is none).
EditRecord SmallListRecord(SmallListKind kind, int id);

// Stores the record (a new row, or the changed fields of a stored one); returns its key. A blank
// name raises VarloError with the kind's message and writes nothing. Saving a brand also gives
// every goods of that brand name, valid or not, the brand's place of origin and manufacturer (also
// when empty), in the same transaction. Units and brands announce a change of the goods.
int SaveSmallListRecord(SmallListKind kind, EditRecord& record);

// A row's edited columns by name (names as in the kind's field list).
using SmallListRow = QHash<QString, QVariant>;

// The edited columns of a stored row; raises VarloError when there is none.
SmallListRow LoadSmallListRow(SmallListKind kind, int id);

// SaveSmallListRecord with every field of the kind set from the values (a field missing from them
// is emptied).
int SaveSmallListRow(SmallListKind kind, int id, const SmallListRow& values);

// What refuses deleting a row still in use.
inline constexpr const char* RecordInUseMessage = "该记录正在使用中，不能被删除！";

// A storage room is in use while a stock lot, a stock row, a bill or bill line, an initial-stock
// record, a stock count or a transfer names it.
bool StorageInUse(int storageId);
// A department is in use while a user belongs to it or a bill names it as counterpart (the bill
// kinds whose counterpart is a department).
bool DeptInUse(int deptId);

// A unit is in use while a goods, valid or deleted, has it as its unit or sub unit.
bool GoodsUnitInUse(int unitId);

// Deletes the row outright. Departments, storage rooms and units in use are kept, refused
// (information, RecordInUseMessage); brands are deleted whoever uses them (goods keep the brand as
// a name). A row that is gone is left.
void DeleteSmallListRow(SmallListKind kind, int id);
