#pragma once
// Quick add of a goods from a picker: a new goods of the type chosen there, or a copy of a listed
// goods, carrying only the columns of the quick-add dialog. Custom fields, the sub unit and the flags
// IsScoreGood and IsWarn stay empty (the goods list sets empty flags when it next opens); no
// duplicate test is made.

#include <QString>
#include <QStringList>

#include "core/masterdata/GoodsRecord.h"

// The columns of the quick-add dialog, GoodsID first.
const QStringList& QuickGoodsColumns();

// A new goods of the type: IsValid 1, AddDate now.
TGoodsRecord NewQuickGoods(int goodsTypeId);
// A new goods holding the source's values of the quick columns but GoodsID, read from GoodsInfo
// alone (a goods whose type row is gone keeps its GoodsTypeID); IsValid 1, AddDate now. A source that
// does not exist gives a new goods of type 0 with nothing copied. Raises DbError.
TGoodsRecord QuickCopyOf(int goodsId);

// Refuses (information, "商品名称不能为空,请输入!") a goods without a name (blanks only count as none).
void CheckQuickGoods(const TGoodsRecord& record);
