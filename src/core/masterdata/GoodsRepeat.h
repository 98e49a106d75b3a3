#pragma once
// What makes two goods the same: the duplicate finder's condition and the goods settings that the
// goods editor's duplicate test and the goods list read.

#include "core/base/SqlCondition.h"

// ---- The duplicate finder ----
// The columns compared besides the name, which is always compared.
struct RepeatColumns {
  bool goodCode = true;
  bool spec = false;
  bool model = false;
};
// The valid goods that share their name, and the chosen columns, with another valid goods: a
// condition on the goods list's alias "G." (GoodsListStatement). Texts compare as the duplicate
// test of the goods editor compares them: without regard to case, an empty text and a missing one
// the same. A goods without a name is never listed.
SqlCondition RepeatGoodsCondition(const RepeatColumns& columns);

// ---- The goods settings ----
// The values in force: each key read with the default of the code that applies it (the goods
// editor's duplicate test for the [Goods] keys, the goods list for DisplaySubType). The name is
// always compared, so it has no flag here.
struct GoodsSettings {
  bool notAllowRepeat = true;
  bool goodsCodeRepeat = true;
  bool specRepeat = true;
  bool modelRepeat = true;
  bool displaySubType = false;
};
GoodsSettings ReadGoodsSettings();
// Writes all six keys as "1" or "0", GoodsNameRepeat as "1".
void WriteGoodsSettings(const GoodsSettings& settings);
