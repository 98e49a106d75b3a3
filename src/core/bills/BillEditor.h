#pragma once
// The bill editing service: one stock-out or stock-in bill as its editor window holds it, without
// the window. Both bill editors are thin views over a TBillEditor; what differs between the two
// sides (tables, columns, messages, checks) is in a TBillSideInfo (ShipmentSide(), StockSide()).
//
// Modes (TBillEditMode): "Add" while the bill is new: the header is an unsaved row and the lines are
// kept here until the first save, which writes header and lines in one transaction. "Edit" once the
// bill is stored: line additions, changes (UpdateLine, ReturnLine) and deletions are written at once,
// each in one transaction with the header totals they give (so the stored totals always follow the
// stored lines); other header edits wait for the next Save or Post. The mode and BillID change
// only after a commit, so a failed save or post leaves the editor as it was.
//
//   TBillEditor bill(ShipmentSide());
//   bill.StartNew(shkSale);                       // a new number, today, the signed-in user
//   bill.Header().SetValue("CustomerName", name);  // header columns as the side lists them
//   bill.AppendLines(picked);                     // also what the pickers call (TOpenBill)
//   if (bill.Post(true)) ...                      // asks, checks, saves and posts in one transaction
//
// Checks and questions go through the message service; a save or post that fails raises a
// VarloError under "保存失败!" / "出库失败!" / "入库失败!" for the command's RunGuarded to show.
// Saving announces a change of bills.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

#include "core/base/SqlCondition.h"
#include "core/base/BillKinds.h"
#include "core/bills/OpenBill.h"
#include "core/controls/EditRecord.h"

class TBillService;

// What differs between the stock-out and the stock-in side.
struct TBillSideInfo {
  TBillSide side = TBillSide::StockOut;
  EditTable header;            // ShipmentBill / StockBill with the columns the editor edits
  QString codeColumn;          // ShipmentBillCode / StockBillCode
  QString kindColumn;          // ShipmentTypeID / StockTypeID
  QString dateColumn;          // ShipmentDate / StockDate
  QString counterpartColumn;   // CustomerID / ProviderID
  QString counterpartNameColumn;  // CustomerName; empty on the stock-in side (always picked)
  QString dueColumn;           // ShouldReceive / ShouldPay
  QString paidColumn;          // RealReceive / RealPay
  QString cancelColumn;        // IsCancelUpdate / IsCancelImport
  QStringList totalsColumns;   // the header columns the lines drive (OriginalPrice, ShouldReceive, Rebate / ShouldPay)
  QString lineTable;           // ShipmentDetail / StockDetail
  QString noLinesMessage;      // "请输入出库商品" / "请输入入库商品"
  QString overpaidQuestion;    // 实收 > 应收 / 实付 > 应付
  QString noAccountMessage;    // 实收 / 实付 without 收款帐户 / 付款帐户
  QString postQuestion;        // "您确信出库吗?" / "您确信入库吗?..."
  QString postedMessage;       // "出库成功" / "入库成功"
};

const TBillSideInfo& ShipmentSide();
const TBillSideInfo& StockSide();

// A line as the editor holds it: the open bill's line plus the stock-out line's delivery columns.
struct TBillEditLine : TBillLine {
  QVariant deliverPrice;  // 送货价格
  QVariant otherCharge;   // 其他费用
  QString title;          // 项目
};

// The header totals a change of lines gives.
struct TBillTotals {
  double originalPrice = 0;  // OriginalPrice (stock-out only)
  double due = 0;            // ShouldReceive / ShouldPay
};

// The totals rule, run whenever the lines change. linesTotal is the sum of the line totals.
// Stock-out: OriginalPrice := linesTotal; the amount due follows it: with a discount (Rebate > 0)
// it is linesTotal x Rebate %; without one it follows while it equals OriginalPrice, and a
// hand-set amount due otherwise stays. Stock-in: the amount due := linesTotal.
TBillTotals BillTotalsRule(TBillSide side, double linesTotal, const TBillTotals& current, const QVariant& rebate);

// The counterpart panel of a bill editor: the departments of a department kind (DeptID, DeptName,
// DeptCode, Remark), else the valid partners of the kind's partner kind (CustomerID, CustomerName,
// ContactMan, ContactPhone, MobilePhone, Address); a text keeps those whose name (a partner's
// mobile or contact phone too) holds it. A voided partner is never offered for a bill.
SqlStatement CounterpartListStatement(const TBillKindInfo& kind, const QString& text);
// The name of the counterpart with the key: the department or the partner, by the kind; empty when
// it is gone.
QString CounterpartNameOf(const TBillKindInfo& kind, int id);
// The handlers named on the side's bills, each once, in order; empty names left out.
QStringList BillManagers(const TBillSideInfo& side);

class TBillEditor : public TOpenBill {
 public:
  // Posts through the service (DM_Main->Bills()).
  TBillEditor(const TBillSideInfo& side, TBillService* service);

  const TBillSideInfo& SideInfo() const { return *side_; }

  // A new bill of the kind ("Add"): a new number (made today), the date today, the signed-in user,
  // IsSent 0; no lines. Raises VarloError for an unknown kind, DbError on failure.
  void StartNew(int kind);
  // The next new bill of the same kind ("…并新增"): as StartNew, with the account cleared (AccountID 0).
  void StartNext();
  // The stored bill with its lines ("Edit"). Raises VarloError when it does not exist.
  void Open(int kind, qint64 billId);

  // The header row; the window reads and writes its columns through it. Use SetHeaderValue for
  // columns the totals depend on (Rebate), so the rule runs again.
  EditRecord& Header() { return header_; }
  const EditRecord& Header() const { return header_; }
  void SetHeaderValue(const QString& column, const QVariant& value);
  // Sets the counterpart picked from a list (key and, on the stock-out side, its name).
  void SetCounterpart(int id, const QString& name);
  // The counterpart name typed by hand: the key goes, so the next save looks the name up.
  void SetTypedCounterpartName(const QString& name);

  // IsSent 1: nothing but the delivery columns of the lines may change.
  bool IsPosted() const;
  bool IsStored() const { return mode_ == TBillEditMode::Edit; }

  const QVector<TBillEditLine>& Lines() const { return lines_; }
  int LineCount() const { return lines_.size(); }
  int CurrentLine() const { return current_; }
  void SetCurrentLine(int row);
  // The row of the line with the key (DetailID, or the negative key of a line kept in memory); -1.
  int RowOfKey(qint64 lineKey) const;
  double LinesTotal() const;

  // Replaces a line by its changed copy (a cell edited in the grid). "Edit": its row and the header
  // totals are written at once; on a posted bill only 送货价格, 其他费用 and 项目 may change.
  // Raises VarloError (nothing changed) when a locked column would change or the row is gone.
  void UpdateLine(int row, const TBillEditLine& line);
  // Deletes a line; "Edit": its row and the header totals at once. Raises VarloError on a posted bill.
  void DeleteLine(int row);

  // The checks before a save, with their messages; asks the overpaid question when it applies. A
  // stock-out line without a room that stops it becomes the current line.
  bool Check();
  // Checks, then writes: "Add" writes header and lines in one transaction and switches to "Edit";
  // "Edit" writes the changed header columns. "保存成功" with the message. False when a check
  // refused or the bill is posted; writing that fails raises under "保存失败!" and changes nothing
  // here.
  bool Save(bool withMessage);
  // Asks, checks, and saves and posts in one transaction through DM_Main->Bills(); the posted
  // message with withMessage. False when the user said no or a check refused. A failed post
  // raises under the side's heading and stores nothing (a new bill stays in "Add" with its lines,
  // a stored one keeps IsSent 0).
  bool Post(bool withMessage);

  // The stock check of a stock-out bill alone (ini ShipmentAmount): each line against the stock
  // of its goods and room, a room without lots counting as 0. The index of the first line above
  // its stock, or -1. One statement for the bill's pairs.
  int FirstLineOverStock() const;

  // TOpenBill
  TBillSide Side() const override { return side_->side; }
  int Kind() const override { return kind_; }
  TBillEditMode Mode() const override { return mode_; }
  qint64 BillID() const override { return mode_ == TBillEditMode::Edit ? billId_ : 0; }
  int CounterpartID() const override;
  QString CounterpartName() const override;
  void AppendLines(const QVector<TBillLine>& lines) override;
  void TakeBackAppendedLines() override;
  int HeaderRoom() const override;
  void MergeLine(const TBillLine& line, const QVariant& deliverPrice) override;
  bool LendCurrentLine(TBillLine* line) override;
  void ReturnLine(const TBillLine& line) override;

  // Appends full lines (imports, copies); as AppendLines.
  void AppendEditLines(const QVector<TBillEditLine>& lines);

 private:
  void ApplyTotals();
  void ApplyTotals(EditRecord& header, const QVector<TBillEditLine>& lines) const;
  // A change of the lines (change, and undo to take it back) with the header totals it gives.
  // "Edit": write puts the changed rows into the database and the totals follow in the same
  // transaction; a failure undoes the change, so the editor keeps it only after the commit.
  void CommitLines(const std::function<void()>& change, const std::function<void()>& undo,
                   const std::function<void()>& write);
  void LoadLines();
  void FillLineNames(QVector<TBillEditLine>& lines) const;
  QVector<qint64> InsertLines(qint64 billId, const QVector<TBillEditLine>& lines) const;
  void ResolveCounterpart(EditRecord& header) const;
  // Writes header (and in "Add" mode the lines) inside the caller's transaction; returns the
  // bill's key and the new line keys.
  qint64 WriteBill(EditRecord& header, QVector<qint64>* lineKeys) const;
  void AdoptWritten(const EditRecord& header, qint64 billId, const QVector<qint64>& lineKeys);

  const TBillSideInfo* side_;
  TBillService* service_;
  int kind_ = 0;
  TBillEditMode mode_ = TBillEditMode::Add;
  qint64 billId_ = 0;
  EditRecord header_;
  QVector<TBillEditLine> lines_;
  int current_ = 0;
  qint64 nextMemoryKey_ = -1;  // keys of lines kept in memory are negative
  // The last append that joined a caller's transaction, with what the editor held before it.
  struct JoinedAppend {
    int first = 0;
    EditRecord header;
    int current = 0;
  };
  std::optional<JoinedAppend> joinedAppend_;
};
