#pragma once
// An open bill for tests of the line sources (pickers, line dialogs) before and beside the real
// bill editors: in "Add" mode it keeps the lines handed to it; in "Edit" mode it writes them as
// ShipmentDetail rows of its bill, as a stored stock-out bill does (StockDetail rows on the
// stock-in side).

#include <QVector>

#include "core/bills/OpenBill.h"

class FakeOpenBill : public TOpenBill {
 public:
  FakeOpenBill(TBillEditMode mode, int kind, qint64 billId, int counterpartId, const QString& counterpartName,
               TBillSide side = TBillSide::StockOut)
      : mode_(mode), side_(side), kind_(kind), billId_(billId), counterpartId_(counterpartId),
        counterpartName_(counterpartName) {}

  TBillSide Side() const override { return side_; }
  int Kind() const override { return kind_; }
  TBillEditMode Mode() const override { return mode_; }
  qint64 BillID() const override { return mode_ == TBillEditMode::Edit ? billId_ : 0; }
  int CounterpartID() const override { return counterpartId_; }
  QString CounterpartName() const override { return counterpartName_; }

  void AppendLines(const QVector<TBillLine>& lines) override;
  // "Edit": it holds nothing of the bill's rows, so there is nothing to take back.
  void TakeBackAppendedLines() override {}
  int HeaderRoom() const override { return side_ == TBillSide::StockIn ? headerRoom : 0; }
  // "Add": merges into lines (deliverPrices beside them); "Edit": into the rows of the bill.
  void MergeLine(const TBillLine& line, const QVariant& deliverPrice) override;
  bool LendCurrentLine(TBillLine* line) override;
  void ReturnLine(const TBillLine& line) override;

  // The lines kept in "Add" mode (in "Edit" mode the rows are in the database).
  QVector<TBillLine> lines;
  int current = 0;         // the editor's current line in lines ("Add") or its DetailID ("Edit")
  int appendCalls = 0;
  int headerRoom = 0;               // the stock-in header's StorageID
  QVector<QVariant> deliverPrices;  // beside lines ("Add"): the delivery price each was given

 private:
  TBillEditMode mode_;
  TBillSide side_;
  int kind_;
  qint64 billId_;
  int counterpartId_;
  QString counterpartName_;
};
