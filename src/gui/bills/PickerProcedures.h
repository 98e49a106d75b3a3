#pragma once
// The show procedures of other subsystems that the goods pickers call (the stock-in picker and the
// single-goods picker): a goods added on the spot under the picker's type, or copied from a listed
// goods. Registered where the dialog is built (gui/masterdata); a picker whose procedure is missing
// keeps its button disabled.

#include "gui/shell/ShowRegistry.h"

inline constexpr ShowProcedureName<void(int goodsTypeId)> QuickAddGoodsProcedure{"QuickAddGoods"};
inline constexpr ShowProcedureName<void(int goodsId)> QuickCopyGoodsProcedure{"QuickCopyGoods"};
