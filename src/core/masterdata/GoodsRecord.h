#pragma once
// One goods row being entered or changed: the values of every GoodsInfo column by name, and the
// paths that create one (add and copy-add in the goods list) and store it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class TGoodsRecord {
 public:
  // The columns of GoodsInfo in table order (GoodsID first), those the schema upgrade adds included.
  static const QStringList& Columns();

  // A row not yet stored (GoodsID 0) with every column empty.
  TGoodsRecord() = default;

  int GoodsID() const { return goodsId_; }
  bool IsNew() const { return goodsId_ <= 0; }
  // A column's value (names matched ignoring case); invalid for an empty or unknown column.
  QVariant Value(const QString& column) const;
  // Sets a column (names matched ignoring case); false for an unknown column or GoodsID.
  bool SetValue(const QString& column, const QVariant& value);

  // The stored goods; raises VarloError when there is none.
  static TGoodsRecord Load(int goodsId);
  // What " 添加(&A)" of the goods list presets: the type, IsValid 1, AddDate now, HasSubUnit 0,
  // IsScoreGood 1, IsWarn 1.
  static TGoodsRecord ForAdd(int goodsTypeId);
  // What "复制添加" presets: every column of the stored goods but GoodsID (AddDate included);
  // raises VarloError when there is no such goods.
  static TGoodsRecord CopyOf(int goodsId);

  // Inserts a new row or updates the stored one with every column the table has; a new row gets
  // its GoodsID. Announces the change of the goods. Raises DbError.
  void Save();

 private:
  static int ColumnIndex(const QString& column);

  int goodsId_ = 0;
  QHash<int, QVariant> values_;  // by position in Columns()
};
