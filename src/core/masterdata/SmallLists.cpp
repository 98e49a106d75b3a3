/*
 * Describes each of the four small lists once in a SmallListSpec, builds each spec on first use
 * through SmallListSpecOf, and drives every read, save and delete from that spec: table, key and
 * name column come from it, and the edit table is derived from its field list. Saving and deleting
 * run inside a TransactionGuard; a brand save also rewrites the matching goods, and unit and brand
 * changes announce a goods change. Deleting a department, storage room or unit first asks its
 * in-use test, which looks for referencing rows table by table and treats a missing table or
 * column as holding none.
 */
#include "core/masterdata/SmallLists.h"

#include <QSqlRecord>

#include "core/base/BillKinds.h"
#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"

namespace {

// Only the department dialog offers save-and-add; the other three kinds leave saveAndAdd at its
// default false.
SmallListSpec MakeDept() {
  SmallListSpec s;
  s.kind = SmallListKind::Dept;
  s.table = QStringLiteral("DeptInfo");
  s.keyField = QStringLiteral("DeptID");
  s.nameField = QStringLiteral("DeptName");
  s.listClass = QStringLiteral("TFm_Dept");
  s.listCaption = QStringLiteral("部门信息");
  s.columns = {{QStringLiteral("DeptName"), QStringLiteral("部门名称"), 160},
               {QStringLiteral("DeptCode"), QStringLiteral("部门编码"), 100},
               {QStringLiteral("Remark"), QStringLiteral("备注"), 200}};
  // MnemonicCode is offered in the column chooser although it is neither a shown column nor an
  // edited field.
  s.hiddenFields = {QStringLiteral("MnemonicCode"), QStringLiteral("DeptID")};
  s.deleteQuestion = QStringLiteral("您确信要删除当前记录吗?");
  s.editClass = QStringLiteral("TFm_DeptInfo");
  s.editCaption = QStringLiteral("部门信息");
  s.fields = {{QStringLiteral("DeptName"), QStringLiteral("部门名称"), 120, false},
              {QStringLiteral("DeptCode"), QStringLiteral("部门编码"), 30, false},
              {QStringLiteral("Remark"), QStringLiteral("备注"), 255, true}};
  s.requiredMessage = QStringLiteral("请输入部门名称!");
  s.saveAndAdd = true;
  return s;
}

SmallListSpec MakeStorage() {
  SmallListSpec s;
  s.kind = SmallListKind::Storage;
  s.table = QStringLiteral("StorageInfo");
  s.keyField = QStringLiteral("StorageID");
  s.nameField = QStringLiteral("StorageName");
  s.listClass = QStringLiteral("TFm_Storage");
  s.listCaption = QStringLiteral("库房信息");
  s.columns = {{QStringLiteral("StorageName"), QStringLiteral("库房名称"), 160},
               {QStringLiteral("StorageCode"), QStringLiteral("库房编码"), 100},
               {QStringLiteral("Remark"), QStringLiteral("备注"), 200}};
  s.hiddenFields = {QStringLiteral("StorageID")};
  s.doubleClickEdits = false;
  s.deleteQuestion = QStringLiteral("您确信要删除当前记录吗?");
  s.editClass = QStringLiteral("TFm_StorageInfo");
  s.editCaption = QStringLiteral("库房信息");
  s.fields = {{QStringLiteral("StorageName"), QStringLiteral("库房名称"), 120, false},
              {QStringLiteral("StorageCode"), QStringLiteral("库房编码"), 30, false},
              {QStringLiteral("Remark"), QStringLiteral("备注"), 255, true}};
  s.requiredMessage = QStringLiteral("请输入库房名称!");
  return s;
}

SmallListSpec MakeGoodsUnit() {
  SmallListSpec s;
  s.kind = SmallListKind::GoodsUnit;
  s.table = QStringLiteral("GoodsUnit");
  s.keyField = QStringLiteral("GoodsUnitID");
  s.nameField = QStringLiteral("GoodsUnitName");
  s.listClass = QStringLiteral("TFm_GoodsUnit");
  s.listCaption = QStringLiteral("商品单位");
  s.columns = {{QStringLiteral("GoodsUnitName"), QStringLiteral("商品单位名称"), 140},
               {QStringLiteral("Remark"), QStringLiteral("备注"), 200}};
  s.hiddenFields = {QStringLiteral("GoodsUnitID")};
  // Units alone turn off the grid menu; with editNeedsRow false, 修改 on an empty list adds a row
  // instead of needing one.
  s.popupMenu = false;
  s.doubleClickEdits = false;
  s.editNeedsRow = false;
  s.deleteQuestion = QStringLiteral("您确认要删除所选记录吗?");
  s.editClass = QStringLiteral("TFm_GoodsUnitEdit");
  s.editCaption = QStringLiteral("商品单位维护");
  s.fields = {{QStringLiteral("GoodsUnitName"), QStringLiteral("商品单位名称"), 50, false},
              {QStringLiteral("Remark"), QStringLiteral("商品单位备注"), 255, false}};
  s.requiredMessage = QStringLiteral("商品单位名称不能为空,请输入!");
  // Units are the only kind that leave the focus where it is after the required-name message.
  s.focusNameAfterMessage = false;
  return s;
}

SmallListSpec MakeBrand() {
  SmallListSpec s;
  s.kind = SmallListKind::Brand;
  s.table = QStringLiteral("Brand");
  s.keyField = QStringLiteral("BrandID");
  s.nameField = QStringLiteral("BrandName");
  s.listClass = QStringLiteral("TFm_BrandList");
  s.listCaption = QStringLiteral("品牌列表");
  s.columns = {{QStringLiteral("BrandName"), QStringLiteral("品牌名称"), 120},
               {QStringLiteral("ProducingArea"), QStringLiteral("产地"), 90},
               {QStringLiteral("Manufacturer"), QStringLiteral("厂家"), 120},
               {QStringLiteral("ContactMan"), QStringLiteral("联系人"), 70},
               {QStringLiteral("ContactPhone"), QStringLiteral("联系电话"), 90},
               {QStringLiteral("Email"), QStringLiteral("Email"), 110},
               {QStringLiteral("Address"), QStringLiteral("地址"), 130},
               {QStringLiteral("Remark"), QStringLiteral("备注"), 130}};
  s.hiddenFields = {QStringLiteral("BrandID")};
  s.editNeedsRow = false;
  s.deleteQuestion = QStringLiteral("您确信要删除当前记录吗?");
  s.editClass = QStringLiteral("TFm_BrandEdit");
  s.editCaption = QStringLiteral("品牌编辑");
  s.fields = {{QStringLiteral("BrandName"), QStringLiteral("品牌名称"), 120, false},
              {QStringLiteral("ProducingArea"), QStringLiteral("产地"), 120, false},
              {QStringLiteral("Manufacturer"), QStringLiteral("厂家"), 120, false},
              {QStringLiteral("ContactMan"), QStringLiteral("联系人"), 50, false},
              {QStringLiteral("ContactPhone"), QStringLiteral("联系电话"), 50, false},
              {QStringLiteral("Email"), QStringLiteral("Email"), 100, false},
              {QStringLiteral("Address"), QStringLiteral("地址"), 100, false},
              {QStringLiteral("Remark"), QStringLiteral("备注"), 255, false}};
  s.requiredMessage = QStringLiteral("请输入品牌名称!");
  return s;
}

// The table of the edit dialog, from the kind's fields.
SmallListSpec Finished(SmallListSpec s) {
  // Every spec must pass through here before use; SmallListSpecOf does so for all four, so
  // editTable always mirrors table, keyField and the fields in order.
  s.editTable.table = s.table;
  s.editTable.keyColumn = s.keyField;
  for (const SmallListField& field : s.fields) s.editTable.columns.append(field.field);
  return s;
}

// A missing value is written as NULL text.
QVariant NullIfInvalid(const QVariant& value) { return value.isValid() ? value : QVariant(QMetaType(QMetaType::QString)); }

// True when the table has a row whose column holds the value, with an optional extra condition
// (all names from the code). A table or column the database lacks holds nothing.
bool AnyRowNames(const QString& table, const QString& column, int id, const QString& extra = QString()) {
  // QSqlDatabase::record gives an empty record for an unknown table, so indexOf returns -1 and the
  // test answers false without running any SQL.
  if (MainDatabase().record(table).indexOf(column) < 0) return false;
  // %3 is the extra condition, empty by default, so the WHERE then ends right after the bound id.
  return ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?%3)").arg(table, column, extra), {id})
             .toInt() != 0;
}

// " AND <kindColumn> IN (3, 4)" with the kinds whose counterpart is a department.
QString DeptKindsCondition(const QString& kindColumn, TBillSide side) {
  return QStringLiteral(" AND %1 IN (%2)").arg(kindColumn, DepartmentKindList(side));
}

}  // namespace

// Function-local statics: each spec is built once, on the first call, and the returned references
// stay valid for the rest of the program. The last return only serves values outside the enum.
const SmallListSpec& SmallListSpecOf(SmallListKind kind) {
  static const SmallListSpec dept = Finished(MakeDept());
  static const SmallListSpec storage = Finished(MakeStorage());
  static const SmallListSpec unit = Finished(MakeGoodsUnit());
  static const SmallListSpec brand = Finished(MakeBrand());
  switch (kind) {
    case SmallListKind::Dept: return dept;
    case SmallListKind::Storage: return storage;
    case SmallListKind::GoodsUnit: return unit;
    case SmallListKind::Brand: return brand;
  }
  return dept;
}

QString SmallListStatement(SmallListKind kind) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  return QStringLiteral("SELECT * FROM %1").arg(spec.table);
}

EditRecord SmallListRecord(SmallListKind kind, int id) {
  EditRecord record(SmallListSpecOf(kind).editTable);
  // Any id of 0 or below gives a new row, not only 0; only a positive id loads a stored one.
  if (id > 0) record.Load(id);
  return record;
}

int SaveSmallListRecord(SmallListKind kind, EditRecord& record) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  // The name check comes before the transaction is begun, so a blank name writes nothing at all.
  if (record.Value(spec.nameField).toString().trimmed().isEmpty()) throw VarloError(spec.requiredMessage);
  // The record takes what was written only once it is committed.
  EditRecord saving = record;
  TransactionGuard guard;
  // written reports whether Save stored anything; a brand forces it to true below because the
  // goods update always runs.
  bool written = saving.Save();
  if (kind == SmallListKind::Brand) {
    // The brand's data flows into every goods carrying its name.
    ExecSql(QStringLiteral("UPDATE GoodsInfo SET ProducingArea = ?, Manufacturer = ? WHERE Brand = ?"),
            {NullIfInvalid(saving.Value(QStringLiteral("ProducingArea"))),
             NullIfInvalid(saving.Value(QStringLiteral("Manufacturer"))), saving.Value(QStringLiteral("BrandName"))});
    written = true;
  }
  // Departments and storage rooms never announce; units announce only when Save wrote something,
  // brands always.
  if (written && (kind == SmallListKind::Brand || kind == SmallListKind::GoodsUnit)) AnnounceChange(ChangeKind::Goods);
  guard.CommitOrThrow();
  // The record is replaced only after the commit succeeded, so it then holds what is in the table.
  record = saving;
  return record.Key();
}

SmallListRow LoadSmallListRow(SmallListKind kind, int id) {
  // Goes through SmallListRecord, so id 0 gives the values of a fresh row rather than an error.
  const EditRecord record = SmallListRecord(kind, id);
  SmallListRow row;
  for (const SmallListField& field : SmallListSpecOf(kind).fields) row.insert(field.field, record.Value(field.field));
  return row;
}

int SaveSmallListRow(SmallListKind kind, int id, const SmallListRow& values) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  EditRecord record = SmallListRecord(kind, id);
  // values.value of a name not in the hash gives an invalid QVariant, which empties that field.
  for (const SmallListField& field : spec.fields) record.SetValue(field.field, values.value(field.field));
  // The name check, transaction and announcements of SaveSmallListRecord apply here as well.
  return SaveSmallListRecord(kind, record);
}

bool StorageInUse(int storageId) {
  // Table and column pairs; GoodsMove appears twice, once for each side of a transfer.
  static const char* const references[][2] = {
      {"GoodsStockDetail", "StorageID"}, {"GoodsStock", "StorageID"},      {"StockDetail", "StorageID"},
      {"ShipmentDetail", "StorageID"},   {"StockBill", "StorageID"},       {"ShipmentBill", "StorageID"},
      {"StockInit", "StorageID"},        {"StockCheck", "StorageID"},      {"StockCheckDetail", "StorageID"},
      {"GoodsMove", "SourceStorageID"},  {"GoodsMove", "DestStorageID"},   {"GoodsMoveDetail", "StorageID"},
  };
  // Stops at the first table that names the room, in the order listed, so later tables are not
  // queried.
  for (const auto& reference : references)
    if (AnyRowNames(QString::fromLatin1(reference[0]), QString::fromLatin1(reference[1]), storageId)) return true;
  return false;
}

bool GoodsUnitInUse(int unitId) {
  // Deleting it would leave goods pointing at a unit that no longer exists.
  return AnyRowNames(QStringLiteral("GoodsInfo"), QStringLiteral("GoodsUnitID"), unitId) ||
         AnyRowNames(QStringLiteral("GoodsInfo"), QStringLiteral("SubUnitID"), unitId);
}

bool DeptInUse(int deptId) {
  // Any user of the department counts, with no condition on the user row.
  if (AnyRowNames(QStringLiteral("UserInfo"), QStringLiteral("DeptID"), deptId)) return true;
  // StockBill.ProviderID and ShipmentBill.CustomerID hold a partner for the other kinds.
  return AnyRowNames(QStringLiteral("StockBill"), QStringLiteral("ProviderID"), deptId,
                     DeptKindsCondition(QStringLiteral("StockTypeID"), TBillSide::StockIn)) ||
         AnyRowNames(QStringLiteral("ShipmentBill"), QStringLiteral("CustomerID"), deptId,
                     DeptKindsCondition(QStringLiteral("ShipmentTypeID"), TBillSide::StockOut));
}

void DeleteSmallListRow(SmallListKind kind, int id) {
  const SmallListSpec& spec = SmallListSpecOf(kind);
  TransactionGuard guard;
  // Checking that the row exists first makes deleting a missing row a quiet no-op; the empty
  // transaction is still committed.
  if (!ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)").arg(spec.table, spec.keyField), {id}).toInt()) {
    guard.CommitOrThrow();
    return;
  }
  // Brands have no in-use test and fall straight through to the delete.
  if ((kind == SmallListKind::Storage && StorageInUse(id)) || (kind == SmallListKind::Dept && DeptInUse(id)) ||
      (kind == SmallListKind::GoodsUnit && GoodsUnitInUse(id)))
    throw guard.Refuse(Refusal(QString::fromUtf8(RecordInUseMessage)));
  ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(spec.table, spec.keyField), {id});
  // Announced before the commit; storage rooms and departments announce nothing.
  if (kind == SmallListKind::Brand || kind == SmallListKind::GoodsUnit) AnnounceChange(ChangeKind::Goods);
  guard.CommitOrThrow();
}
