#pragma once
// Builds goods, rooms, bills and lots for the stock and bill tests, and reads back what the engine
// left (lots in first-in, first-out order, stock rows, line costs, whole tables for comparisons).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <random>
#include <vector>

#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

struct TestLot {
  qint64 id = 0;
  double amount = 0;
  double retain = 0;
  double price = 0;
  QString addDate;
  qint64 stockBillId = 0;
};

// One bill line: goods, room, quantity, unit price.
struct TestLine {
  qint64 goods;
  qint64 room;
  double amount;
  double price = 0;
};

class StockFixture {
 public:
  explicit StockFixture(const TestDatabase& db);

  qint64 AddGoods(const QString& name);
  qint64 AddRoom(const QString& name);
  // An account holding nothing and without an opening journal row: where the money a bill pays
  // or receives at once goes.
  qint64 AddAccount(const QString& name);
  // The goods' stock limits (NULL for an empty variant) and its forewarning flag.
  void SetLimits(qint64 goods, const QVariant& lower, const QVariant& top, int isWarn = 1);
  // An initial-stock record (imported unless said otherwise); returns its InitID.
  qint64 AddInitialStock(qint64 goods, qint64 room, double amount, double price, const QString& initDate,
                         int isImport = 1);
  // A lot as a posting leaves it.
  qint64 AddLot(qint64 goods, qint64 room, double amount, double retain, double price, const QString& addDate,
                qint64 stockBillId = 1);
  // A GoodsStock row.
  void AddStockRow(qint64 goods, qint64 room, double amount, double avePrice);

  // Saved bills (IsSent 0) with their lines, dated billDate, of the given kind.
  qint64 AddStockBill(int kind, const QString& billDate, const std::vector<TestLine>& lines, double realPay = 0);
  qint64 AddShipmentBill(int kind, const QString& billDate, const std::vector<TestLine>& lines,
                         double realReceive = 0);

  // A posted stock-in bill of one line together with the lot its posting made; returns the lot.
  qint64 AddReceivedLot(qint64 goods, qint64 room, double amount, double price, const QString& addDate);
  // Marks a saved bill posted (IsSent 1), as if its posting had run.
  void MarkStockBillPosted(qint64 stockBillId);
  void MarkShipmentBillPosted(qint64 shipmentBillId);
  // A count (IsUpdate as given) and one line of it: the counted lot with its book and counted quantity.
  qint64 AddCount(const QString& checkDate, qint64 room, int isUpdate);
  void AddCountLine(qint64 check, qint64 lot, qint64 goods, qint64 room, double book, double counted, double price = 10);
  // A transfer (IsExec as given) and one line of it moving part of a source lot; the line records
  // the source lot's origin, date and price as the transfer window does.
  qint64 AddMove(const QString& moveDate, qint64 sourceRoom, qint64 destRoom, int isExec);
  qint64 AddMoveLine(qint64 move, qint64 lot, double moveAmount);

  // The lots of a goods in a room, in first-in, first-out order.
  std::vector<TestLot> Lots(qint64 goods, qint64 room) const;
  std::vector<double> Retains(qint64 goods, qint64 room) const;
  // Stock on hand: the sum of the lots' RetainAmount.
  double OnHand(qint64 goods, qint64 room) const;
  // The GoodsStock row of a pair: Amount and AvePrice (invalid when there is no row).
  QVariant StockRowAmount(qint64 goods, qint64 room) const;
  QVariant StockRowPrice(qint64 goods, qint64 room) const;
  qint64 StockRowCount(qint64 goods) const;
  // StockPrice2 of a stock-out bill's lines, in line order.
  std::vector<QVariant> LineCosts(qint64 shipmentBillId) const;

  // Every row of the tables as text, for comparing the database before and after an action.
  QString Dump(const QStringList& tables) const;
  // The tables a bill posting may touch.
  static QStringList PostingTables();

 private:
  const TestDatabase& db_;
  int serial_ = 0;
};

// What the random sequences of postings share: a fresh database with the first user signed in, a
// clock standing at the first morning of 2024 that the sequence moves on, messages recorded, the
// fixture and a seeded source of numbers.
struct RandomStockScene {
  explicit RandomStockScene(unsigned seed) : rng(seed) { TestDatabase::SignIn(1, 0); }
  // A whole number from low to high, both included.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

  TestDatabase db;
  QDateTime now{QDate(2024, 1, 1), QTime(10, 0)};
  FixedClock clock{now};
  MessageRecorder messages;
  StockFixture fx{db};
  std::mt19937 rng;
};
