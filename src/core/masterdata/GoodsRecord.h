#pragma once
// One goods row being entered or changed: an EditRecord of GoodsInfo, and the paths that create one
// (add and copy-add in the goods list). Saving writes only the columns that changed.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/controls/EditRecord.h"

class TGoodsRecord : public EditRecord {
 public:
  // The columns of GoodsInfo in table order (GoodsID first), those the schema upgrade adds included.
  static const QStringList& Columns();
  static const EditTable& Table();

  // A row not yet stored (GoodsID 0) with every column empty.
  TGoodsRecord();

  int GoodsID() const { return Key(); }

  // The stored goods; raises VarloError when there is none.
  static TGoodsRecord Load(int goodsId);
  // What " 添加(&A)" of the goods list presets: the type, IsValid 1, AddDate now, HasSubUnit 0,
  // IsScoreGood 1, IsWarn 1.
  static TGoodsRecord ForAdd(int goodsTypeId);
  // What "复制添加" presets: every column of the stored goods but GoodsID (AddDate included);
  // raises VarloError when there is no such goods.
  static TGoodsRecord CopyOf(int goodsId);

  // Inserts a new row or updates the changed columns of the stored one (EditRecord::Save); a new
  // row gets its GoodsID. Announces the change of the goods when something was written. Raises
  // DbError.
  bool Save();
};
