// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/money/BalanceAnalyse.h"
#include "gui/money/BalanceTypeStat.h"
#include "gui/shell/ShowRegistry.h"

void RegisterMoneyWindows() {
  RegisterShowProcedure("ShowBalanceAnalyse", [](int) { ShowBalanceAnalyse(); });
  RegisterShowProcedure("ShowBalanceTypeStat", [](int kind) { ShowBalanceTypeStat(kind); });
}
