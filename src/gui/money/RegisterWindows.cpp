// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/controls/ShowRegistry.h"
#include "gui/money/AccountDues.h"
#include "gui/money/AccountManage.h"
#include "gui/money/Balance.h"
#include "gui/money/BalanceAnalyse.h"
#include "gui/money/BalanceType.h"
#include "gui/money/BalanceTypeStat.h"
#include "gui/money/DueSummaries.h"
#include "gui/money/FinAnalyse.h"

// Binds each show procedure name to a lambda that adapts its arguments to the window's show
// function. It also registers each MDI child window type. Typed names from MoneyProcedures.h make
// the lambda's parameters match the declared signature.
void RegisterMoneyWindows() {
  // These two procedures are named by plain strings rather than typed names. ShowBalanceAnalyse's
  // lambda still takes an int and discards it.
  RegisterShowProcedure("ShowBalanceAnalyse", [](int) { ShowBalanceAnalyse(); });
  RegisterShowProcedure("ShowBalanceTypeStat", [](int kind) { ShowBalanceTypeStat(kind); });
  RegisterChildWindow<TFm_AccountReceivable>();
  RegisterChildWindow<TFm_AccountPayable>();
  // Each add/edit/reg lambda forwards its ids unchanged. The reg procedures take the item id first
  // and the account id second.
  RegisterShowProcedure(ShowReceivableAddProc, [] { ShowReceivableAdd(); });
  RegisterShowProcedure(ShowReceivableEditProc, [](int id) { ShowReceivableEdit(id); });
  RegisterShowProcedure(ShowReceiveRegAddProc, [](int id, int accountId) { ShowReceiveRegAdd(id, accountId); });
  RegisterShowProcedure(ShowReceiveRegEditProc, [](int regId) { ShowReceiveRegEdit(regId); });
  RegisterShowProcedure(ShowPayableAddProc, [] { ShowPayableAdd(); });
  RegisterShowProcedure(ShowPayableEditProc, [](int id) { ShowPayableEdit(id); });
  RegisterShowProcedure(ShowPayRegAddProc, [](int id, int accountId) { ShowPayRegAdd(id, accountId); });
  RegisterShowProcedure(ShowPayRegEditProc, [](int regId) { ShowPayRegEdit(regId); });
  RegisterChildWindow<TFm_Balance>();
  RegisterShowProcedure(ShowBalanceAddProc, [](int kind) { ShowBalanceAdd(kind); });
  RegisterShowProcedure(ShowBalanceEditProc, [](int id) { ShowBalanceEdit(id); });
  RegisterShowProcedure(ShowBalanceSetProc, [] { ShowBalanceSet(); });
  RegisterChildWindow<TFm_AccountManage>();
  RegisterShowProcedure(ShowAccountTransferProc, [] { ShowAccountTransfer(); });
  RegisterShowProcedure(ShowAccountDetailProc, [](int id) { ShowAccountDetail(id); });
  RegisterShowProcedure(ShowBalanceTypeProc, [] { ShowBalanceType(); });
  RegisterChildWindow<TFm_ReportFinAnalyse>();
  // The two due summary windows share TDueSummaryWindow and differ only by the side their
  // constructors pass.
  RegisterChildWindow<TFm_ReportShouldReceiveByCustomer>();
  RegisterChildWindow<TFm_ReportShouldPayByProvider>();
  // The request is forwarded by reference with its side, partner and period intact. An empty
  // partnerId selects the items without a partner.
  RegisterShowProcedure(ShowDueSummaryDetailProc, [](const DueDetailRequest& request) { ShowDueSummaryDetail(request); });
}
