#pragma once
// The show procedures of the money windows (accounts, the journal, receivables and payables with
// their summaries), the one header of gui/money that other subsystems include. Each is registered
// in RegisterMoneyWindows(); a command whose procedure is not registered stays disabled.

#include <QDate>
#include <QString>
#include <QVariant>

#include "core/money/ReceivablePayable.h"
#include "gui/controls/ShowRegistry.h"

// The dialogs the account list opens.
inline const ShowProcedureName<void()> ShowAccountTransferProc{"ShowAccountTransfer"};
inline const ShowProcedureName<void(int accountId)> ShowAccountDetailProc{"ShowAccountDetail"};

// The dialogs the journal opens.
inline const ShowProcedureName<void(int kind)> ShowBalanceAddProc{"ShowBalanceAdd"};
inline const ShowProcedureName<void(int balanceId)> ShowBalanceEditProc{"ShowBalanceEdit"};
inline const ShowProcedureName<void()> ShowBalanceSetProc{"ShowBalanceSet"};
inline const ShowProcedureName<void()> ShowBalanceTypeProc{"ShowBalanceType"};

// The dialogs the receivable and payable lists open.
inline const ShowProcedureName<void()> ShowReceivableAddProc{"ShowReceivableAdd"};
inline const ShowProcedureName<void(int receivableId)> ShowReceivableEditProc{"ShowReceivableEdit"};
inline const ShowProcedureName<void(int receivableId, int accountId)> ShowReceiveRegAddProc{"ShowReceiveRegAdd"};
inline const ShowProcedureName<void(int regId)> ShowReceiveRegEditProc{"ShowReceiveRegEdit"};
inline const ShowProcedureName<void()> ShowPayableAddProc{"ShowPayableAdd"};
inline const ShowProcedureName<void(int payableId)> ShowPayableEditProc{"ShowPayableEdit"};
inline const ShowProcedureName<void(int payableId, int accountId)> ShowPayRegAddProc{"ShowPayRegAdd"};
inline const ShowProcedureName<void(int regId)> ShowPayRegEditProc{"ShowPayRegEdit"};

// The receivable and payable summaries' detail, opened with the summary's row and period.
struct DueDetailRequest {
  DueSide side = DueSide::Receivable;
  QVariant partnerId;  // may be empty: the items without a partner
  QString partnerName;
  QDate from;
  QDate to;
};
inline const ShowProcedureName<void(const DueDetailRequest& request)> ShowDueSummaryDetailProc{
    "ShowDueSummaryDetail"};
