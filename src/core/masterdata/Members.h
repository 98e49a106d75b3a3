#pragma once
// Members and their scores without widgets: the member row and its editor's save, the member list
// statement, consumptions, manual additions, and the purchase lines of a customer with the score
// each line earns. The ledger ScoreHistory is keyed to the customer; every write here recomputes
// the member's totals (RecalcMemberScore) in the same transaction and announces a partner change.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/base/SqlCondition.h"
#include "core/controls/EditRecord.h"
#include "core/controls/ReportColumns.h"

inline constexpr const char* MemberCustomerRequiredMessage = "请选择客户!";
inline constexpr const char* MemberExistsMessage = "该客户的会员信息已经存在,不能再添加些客户的会员信息!";
inline constexpr const char* DeleteMemberQuestion = "您确认要删除当前会员吗?";
inline constexpr const char* ConsumeScoreRequiredMessage = "请输入消费积分";
inline constexpr const char* ConsumeScoreRangeMessage = "消费积分必须是0到32767之间的整数!";
inline constexpr const char* ConsumeScoreTooHighMessage = "消费积分大于了该用户的可用积分,请重新输入!";
inline constexpr const char* AddScoreRequiredMessage = "请输入积分分值！";
inline constexpr const char* AddScoreNotWholeMessage = "积分分值必须是整数!";
inline constexpr const char* MemberGoneMessage = "该会员已不存在!";

// The largest score one consumption takes (ScoreConsume.ConsumeScore is a short).
inline constexpr int MaxConsumeScore = 32767;

// ---- The member row ----
// MemberInfo as the member editor edits it.
const EditTable& MemberTable();
// A new member: AddDate today.
EditRecord NewMemberRecord();
// Raises VarloError (MemberGoneMessage) when the member is gone.
EditRecord LoadMemberRecord(int memberId);

// The customers a member may belong to: every customer (kind 2), voided ones too, by name.
struct MemberCustomerChoice {
  int customerId = 0;
  QString name;
};
QList<MemberCustomerChoice> MemberCustomerChoices();
// The telephone the editor proposes for a customer (the mobile, else the contact phone) and its
// address.
struct MemberContact {
  QString phone;
  QString address;
};
MemberContact MemberContactOf(int customerId);

// Saves the member in one transaction: the row, the customer's initial-score row (appended with
// the score, an empty one as 0, or its score rewritten) and the recalculated totals. Refused
// (information, nothing changed): no customer, or a customer that has another member row (new or
// moved member). Once saved the record holds the saved row.
void SaveMember(EditRecord& record);
// Deletes the member row only: the customer's ledger rows and consumptions stay.
void DeleteMember(int memberId);

// ---- Lists ----
// The member list: members joined with their customers, each filled box a contained text, ANDed.
struct MemberSearch {
  QString customerName;
  QString idCard;
  QString address;
  QString contractPhone;
};
SqlStatement MemberListStatement(const MemberSearch& search);
// Every consumption of a member still enrolled, with the customer's name.
SqlStatement ScoreConsumeListStatement();
// The ledger rows of a customer with the goods' names, by change date.
SqlStatement ScoreHistoryStatement(int customerId);

// ---- Consumption and manual addition ----
struct ScoreConsumeEntry {
  int memberId = 0;
  QString consumeScore;  // as typed
  QString source;
  QString aword;
  QString remark;
};
// Stores a consumption (its row, its type-4 ledger row, the totals) in one transaction. Refused
// (information): no score, not a whole number from 0 to MaxConsumeScore, more than the available
// score (an empty ScoreSum counts as 0). consumeId gets the new key.
void SaveScoreConsume(const ScoreConsumeEntry& entry, int* consumeId = nullptr);

struct ManualScoreEntry {
  int customerId = 0;
  QDate changeDate;  // empty: today
  QString score;     // as typed, a whole number of either sign
  QString source;
  QString remark;
};
// Appends a type-3 ledger row and recomputes the totals, in one transaction; refused (information)
// without a whole score.
void AddManualScore(const ManualScoreEntry& entry);

// ---- Purchase lines ----
// The score a sale line earns by hand: Floor(amount × price × R ÷ 100) with R the bill's Rebate
// (0 or empty: 100), the product taken to 4 decimals first so that 100 × 0.57 gives 57.
qint64 PurchaseLineScore(double amount, double unitPrice, const QVariant& rebate);

struct PurchaseLine {
  int goodsId = 0;
  QString goodsName;
  QString goodCode;
  QString spec;
  QDate shipmentDate;
  double amount = 0;  // as stored; the list shows it rounded
  double unitPrice = 0;
  qint64 shipmentBillId = 0;
  qint64 detailId = 0;
  qint64 score = 0;
  qint64 scoreId = 0;  // the line's purchase row in the ledger; 0 when not counted
};
struct PurchaseLines {
  QList<PurchaseLine> counted;     // lines with a purchase row of the customer
  QList<PurchaseLine> notCounted;  // lines without one
};
// The lists' grid and export (the tick IsSel, the goods, the sale, the score).
const ReportColumns& PurchaseLineColumns();
// Every line of the customer's stock-out bills, posted or saved, whatever the goods' score switch;
// bills whose counterpart is a department (a requisition) are left out.
PurchaseLines LoadPurchaseLines(int customerId);
// Appends a purchase row per line that has none yet (its date the sale day), then the totals; one
// transaction. The number of rows written.
int AddPurchaseScores(int customerId, const QList<PurchaseLine>& lines);
// Deletes the purchase rows of the lines by their ScoreID, then the totals; one transaction.
int RemovePurchaseScores(int customerId, const QList<PurchaseLine>& lines);
