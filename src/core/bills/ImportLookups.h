#pragma once
// Find-or-create of the master data that the Excel imports of bills, initial stock and formulas
// name by text: units, storage rooms, goods types and goods. Every text is bound, never pasted
// into a statement. Names compare without regard to case (the columns' collation); where several
// rows match, the one with the highest key counts. An empty text is looked up, and created when
// missing, as the empty text.
//
// They write inside the caller's transaction and announce nothing: the import that calls them
// announces once when it ends.
//
// Their statements stay prepared for the connection's life (DirectQuery::Cached). An import that
// walks many rows keeps one TImportLookups, which remembers the units, rooms and types it found or
// made. Its keys stay true while the transactions it wrote in commit: anything that goes on after
// a rollback takes a new one.

#include <QHash>
#include <QString>
#include <functional>

// The duplicate criteria of goods ("商品判重条件"): the columns that must agree, besides the name
// (which always counts), for a sheet row to name a stored goods. Ticked columns compare as the
// goods editor's duplicate test compares them: without regard to case, and an empty cell equal
// to an empty column or NULL.
struct TGoodsMatchCriteria {
  bool goodCode = true;  // "编码相同"
  bool spec = false;     // "规格相同"
  bool model = false;    // "型号相同"
};

// The goods a sheet row names, as read (untrimmed).
struct TImportGoodsText {
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString unitName;
};

// Where a goods the import has to create goes, and its remark.
inline constexpr const char* ImportedGoodsTypeName = "导入产品分类";
struct TNewGoodsPlacement {
  QString goodsTypeName = QString::fromUtf8(ImportedGoodsTypeName);  // a root type, made when missing
  QString remark;                                                     // empty: none
};

class TImportLookups {
 public:
  // The unit of that name, else a new GoodsUnit row with it.
  int GetGoodsUnitID(const QString& name);
  // The room of that name, else a new StorageInfo row with it as name and code.
  int GetStorageID(const QString& name);
  // The type of that name wherever it sits in the tree, else a new valid root type.
  int GetGoodsTypeID(const QString& name);
  // The unit of the row is found or created first, for every row. Then the valid goods of that
  // name agreeing on the ticked columns, else a new valid goods with the row's name, code, 规格,
  // model and unit in the placement's type. Sets *created when it made the goods.
  int GetGoodsID(const TImportGoodsText& goods, const TGoodsMatchCriteria& criteria = {},
                 const TNewGoodsPlacement& placement = {}, bool* created = nullptr);

 private:
  static int FindOrInsert(const QString& findSql, const QString& insertSql, int placeholders, const QString& name,
                          bool* inserted);
  static int Remembered(QHash<QString, int>& known, const QString& name, const std::function<int()>& find);
  static const QString& GoodsFinder(const TGoodsMatchCriteria& criteria);
  int FindOrMakeType(const QString& name);

  QHash<QString, int> units_, rooms_, types_;  // by the exact text
};

int GetGoodsUnitID(const QString& name);
int GetStorageID(const QString& name);
int GetGoodsTypeID(const QString& name);
int GetGoodsID(const TImportGoodsText& goods, const TGoodsMatchCriteria& criteria = {},
               const TNewGoodsPlacement& placement = {}, bool* created = nullptr);
