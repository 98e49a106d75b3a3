#pragma once
// The single-goods picker for its callers (the initial-stock editor, the formula editors): what it
// hands back and its typed show procedure. Registered in RegisterStockWindows(); a caller keeps its
// button disabled while it is not.

#include <QString>

#include "gui/shell/ShowRegistry.h"

// The chosen goods; GoodsID -1 when the picker was left without a choice. The texts are cut to
// 120, 50, 120 and 120 characters.
struct TSelectedGoods {
  int GoodsID = -1;
  QString GoodsName;
  QString GoodCode;
  QString Spec;
  QString Model;
};

// The text widths of TSelectedGoods.
inline constexpr int SelectedGoodsNameLength = 120;
inline constexpr int SelectedGoodsCodeLength = 50;
inline constexpr int SelectedGoodsSpecLength = 120;
inline constexpr int SelectedGoodsModelLength = 120;

inline constexpr ShowProcedureName<TSelectedGoods()> SelectSingleGoodProcedure{"ShowSelectSingleGood"};
