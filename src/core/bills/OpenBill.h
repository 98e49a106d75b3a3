#pragma once
// The bill open in an editor, as the line sources see it: the goods pickers, the bar-code dialogs,
// the line import and the formula picker take one of these instead of reaching into the editor
// window. The bill editors implement it; a line source reads the bill's kind, mode and counterpart,
// appends lines, and (the line dialog opened by the editor's "修改(&A)") borrows one line to change.
//
// Lines are always in the goods' base unit: a source that offers a sub unit converts before it
// hands a line over.

#include <QString>
#include <QVariant>
#include <QVector>

#include "core/base/BillKinds.h"

// "Add": a new bill whose lines the editor keeps until its first save. "Edit": a stored bill whose
// lines are rows of StockDetail or ShipmentDetail, written as they are added or changed.
enum class TBillEditMode { Add, Edit };
// "Add" or "Edit", as the design names the modes.
QString BillEditModeText(TBillEditMode mode);

// One line of a bill as a source hands it over.
struct TBillLine {
  qint64 lineKey = 0;  // set by the bill on a lent line (its DetailID in "Edit" mode); 0 for a new line
  int goodsId = 0;
  // Shown on the line; in "Edit" mode the editor looks them up itself.
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString goodsUnitName;
  QString subUnitName;
  double subUnitRate = 0;
  int storageId = 0;  // the room; 0 leaves it to the editor (stock-in lines get the bill's room)
  QString storageName;
  double amount = 0;     // in the base unit
  double unitPrice = 0;  // per base unit
  QVariant stockPrice;   // the cost known when picked (stock-out lines of a new bill), else empty
  QString remark;
  QVariant produceDate;       // stock-in lines; empty stays empty
  QVariant periodOfValidity;  // stock-in lines
  QVariant isPrint;           // IsPrint of the line: empty or 1 prints, 0 keeps it off the prints

  double TotalPrice() const { return amount * unitPrice; }
};

class TOpenBill {
 public:
  virtual ~TOpenBill() = default;

  virtual TBillSide Side() const = 0;
  // StockTypeID or ShipmentTypeID of the bill.
  virtual int Kind() const = 0;
  virtual TBillEditMode Mode() const = 0;
  // The stored bill's key in "Edit" mode; 0 in "Add" mode.
  virtual qint64 BillID() const = 0;
  // The header's counterpart: CustomerID of a stock-out bill, ProviderID of a stock-in bill (a
  // department's key for the department kinds); 0 when the header has none (a typed name).
  virtual int CounterpartID() const = 0;
  // The header's counterpart name (CustomerName of a stock-out bill).
  virtual QString CounterpartName() const = 0;

  // Appends the lines in their order, each as a line of its own (a goods and room the bill holds
  // already gets a second line). "Add": the editor keeps them. "Edit": each becomes a row of the
  // bill's line table at once, all of them in one transaction, without the cost known at the pick
  // (StockPrice stays empty until the posting). Raises VarloError or DbError; then no line was
  // appended.
  virtual void AppendLines(const QVector<TBillLine>& lines) = 0;
  // "Edit": AppendLines inside a transaction of the caller's (an import row) is stored only by that
  // transaction's commit. When it was rolled back instead, the caller calls this before anything
  // else changes the bill: the editor drops those lines and goes back to the header (its totals)
  // and the current line it had before (the rollback took their rows and stored totals). Nothing
  // when the last AppendLines ran in a transaction of its own or another change of lines followed.
  virtual void TakeBackAppendedLines() = 0;

  // The stock-in header's room (StorageID): a room's key, -99 for "多个仓库", 0 when none is
  // chosen; 0 on the stock-out side.
  virtual int HeaderRoom() const = 0;
  // The bar-code entry's line: when the bill holds a line of the same goods and room (GoodsID and
  // StorageID exactly), its quantity grows by the line's and everything else of it stays; else the
  // line is appended as AppendLines does, a stock-out line with the delivery price given (empty:
  // none). "Edit": the change or the new row is written at once. Raises VarloError or DbError;
  // then nothing changed.
  virtual void MergeLine(const TBillLine& line, const QVariant& deliverPrice) = 0;

  // Lends the editor's current line for changing: a copy, with lineKey set. False, and nothing
  // lent, when the bill has no line.
  virtual bool LendCurrentLine(TBillLine* line) = 0;
  // Takes a lent line back with its changes (found by lineKey); in "Edit" mode its row is written
  // at once. Raises VarloError or DbError; then the line stays as it was.
  virtual void ReturnLine(const TBillLine& line) = 0;
};
