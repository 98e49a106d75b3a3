#pragma once
// Partners (table CustomerInfo): providers, customers and related companies, told apart by
// CustomerKind. What the partner list, its search dialog and its editor need without a widget:
// the captions by kind, the repair made when the list opens, the list statements and search
// conditions (values always bound), the in-use test and the delete, voiding, and saving a partner
// with what that does to its stock-out bills and its member row.

#include <QString>
#include <QVector>

#include "core/base/SqlCondition.h"
#include "core/controls/EditRecord.h"
#include "core/masterdata/PartnerGroups.h"

// ---- Captions by kind ----
// Title of the list, its print and the editor: "供应商资料", "客户资料", "往来单位信息".
QString PartnerListCaption(int kind);
// The name column of the list and the print: "供应商名称", "客户名称", "往来单位名称".
QString PartnerNameCaption(int kind);
// The name label of the editor and the view: "供应商名称", "客户名称", "单位名称".
QString PartnerEditorNameLabel(int kind);
// Title of the search dialog: "供应商查询", "客户查询", "往来单位查询".
QString PartnerSearchCaption(int kind);

// ---- Messages ----
inline constexpr const char* AddGroupFirstMessage = "请先添加分组！";
inline constexpr const char* EditOneRecordMessage = "请选择单条记录进行修改!";
inline constexpr const char* DeletePartnersQuestion = "您确信要删除所选记录吗？";
inline constexpr const char* DeleteGroupQuestion = "您确定要删除当前节点吗?";
inline constexpr const char* PartnerNameRequiredMessage = "客户名称不能为空,请输入!";
inline constexpr const char* NoRecordMessage = "无记录";
inline constexpr const char* ChooseOneRecordMessage = "你选择了多条记录，请选择一条记录。";
inline constexpr const char* ChooseInGroupMessage = "请选择分组记录中一条记录进行修改。";

// ---- Opening the list ----
// In one transaction: IsMember becomes "1" for every partner that has a MemberInfo row and empty
// (NULL) for every other; an empty IsValid becomes 1. Only rows whose value differs are written,
// and nothing is written (no transaction is begun) when none differs.
void PreparePartnerList();

// ---- Listing (never filtered on IsValid) ----
// The partners filed under the group, in the order of entry; none for no group (0).
SqlStatement PartnersOfGroupStatement(int groupId);
// The partners of the kind that meet the condition (empty: all of the kind), in the order of entry.
SqlStatement PartnersOfKindStatement(int kind, const SqlCondition& condition = {});
// The quick search: the key (SearchText, trimmed) found anywhere in any of CustomerName,
// ContactMan, ContactPhone, MobilePhone, FaxNum, Address, ZipCode. "%", "_" and quotes are plain
// characters. An empty key: an empty condition.
SqlCondition PartnerQuickSearchCondition(const QString& key);
// The boxes of the search dialog; every filled box must match, its text as typed found anywhere in
// its column.
struct PartnerSearchFields {
  QString customerName;
  QString contactMan;
  QString contactPhone;
  QString mobilePhone;
  QString faxNum;
};
SqlCondition PartnerSearchCondition(const PartnerSearchFields& fields);

// ---- Deleting and voiding ----
// Whether anything still refers to the partner: a stock-in bill or a stock-out bill of a kind whose
// counterpart is a partner, a receivable, a payable or a member row. The bills whose counterpart
// is a department carry a DeptID in the same column and never count.
bool IsProviderInUse(int customerId);
struct PartnerDeleteOutcome {
  QVector<int> deleted;  // in the order given
  int inUseId = 0;       // the partner that stopped the run; 0 when none did
};
// Deletes the partners outright in the order given, each with its test in a transaction of its
// own; the run stops at the first one in use, and those deleted before it stay deleted.
PartnerDeleteOutcome DeletePartners(const QVector<int>& customerIds);
// "注销" (false: IsValid 0) and "取消注销" (true: IsValid 1); false when there is no such partner.
bool SetPartnerValid(int customerId, bool valid);

// ---- Saving ----
// The columns of CustomerInfo the partner editor works on.
const EditTable& PartnerTable();
// A new partner of the kind filed under the group: valid, every other column empty.
EditRecord NewPartnerRecord(int kind, int groupId);
// The stored partner; raises VarloError when it is gone.
EditRecord LoadPartnerRecord(int customerId);
// Stores the editor's record in one transaction, with what that does to other rows:
//  - a partner stored before gives its name to its stock-out bills whose counterpart is a partner
//    (every kind but requisitions), whether or not the name changed;
//  - a partner just added detaches stock-out bills of those kinds that carry its new key;
//  - a customer whose IsMember is "1" and who has no MemberInfo row gets one (AddDate today,
//    ContractPhone the mobile or else the contact phone, Address).
// A blank name raises VarloError (PartnerNameRequiredMessage) and writes nothing. The record takes
// what was written only once it is committed. Announces a partner change (and a bill change when
// bills were touched). Returns the key.
int SavePartner(EditRecord& record);
