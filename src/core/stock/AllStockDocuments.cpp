/*
 * Loads, in one query per table, every posted stock document a stock rebuild needs and hands them
 * out one goods-and-storage pair at a time. The constructor reads stock-in sums, shipment lines,
 * counts, transfers out, stored stock rows and lots in that order, calling pump between steps.
 * Each list is sorted by pair, and each has a private cursor that Take and TakeStockIn advance
 * through PairRange. Pairs must therefore be asked for in increasing order, and any pair passed
 * over is dropped. Lots are packed into 64-bit keys and radix sorted; when they cannot be packed,
 * lotsHeld_ is false and Take gives no lots.
 */
#include "core/stock/AllStockDocuments.h"

#include <QByteArray>
#include <string>
#include <string_view>
#include <cstdio>
#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"

namespace {

// These bits record which optional columns were NULL and whether a batch text waits in a side map,
// so Line and Lot keep plain fields.
enum TLineFlag : quint8 { lnCostNull = 1, lnBatch = 2 };
enum TLotFlag : quint8 { ltAmountNull = 1, ltRetainNull = 2, ltBillNull = 4, ltMoved = 8, ltBatch = 16 };

// Keys that order dates as the database orders them (the columns hold texts; a blob, which
// sorts after every text, only if written so): none first, then the texts byte by byte. A text
// of the form yyyy-MM-dd is its number yyyyMMdd, which orders alike; any other value is numbered
// as it comes, and only then, when there is one, are all keys given their rank among them all.
class TDateKeys {
 public:
  // Lies below every date number and every rank, so NULL dates sort first and a lower_bound with
  // it lands on a bill's first entry.
  static constexpr qint32 NullKey = -1;

  qint32 Key(const DirectQuery& q, int column) { return Key(q, column, q.KindOf(column)); }
  // The same when the column's kind is known.
  qint32 Key(const DirectQuery& q, int column, DirectQuery::Kind kind) {
    if (kind == DirectQuery::Kind::Null) return NullKey;
    const std::string_view text = q.Utf8(column);
    // Digits at places 0-3, 5-6 and 8-9 are joined, so year Y, month M and day D give Y*10000 +
    // M*100 + D.
    if (kind == DirectQuery::Kind::Text && text.size() == 10 && text[4] == '-' && text[7] == '-') {
      qint32 number = 0;
      bool digits = true;
      for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char c = text[size_t(i)];
        digits = digits && c >= '0' && c <= '9';
        number = number * 10 + (c - '0');
      }
      // A non-digit makes the partial number meaningless, so such a value falls through to the
      // other keys.
      if (digits) return number;
    }
    // Texts before blobs (numbers never come from a text column).
    std::string other(1, kind == DirectQuery::Kind::Blob ? 'u' : 't');
    other.append(text);
    // Consecutive rows often share a date, so a repeat of the last value reuses its key without a
    // map lookup.
    if (!others_.empty() && other == lastOther_) return lastKey_;
    // A new value gets OtherBase plus its number in first-seen order; these keys are unordered
    // until Rank runs.
    const auto [it, added] = others_.try_emplace(other, OtherBase + qint32(others_.size()));
    lastOther_ = std::move(other);
    lastKey_ = it->second;
    return lastKey_;
  }

  // When another value was met: every key of the rows becomes its rank among them all.
  template <class Rows, class KeyOf>
  void Rank(Rows& rows, KeyOf keyOf) const {
    // With no other values every key is a yyyyMMdd number, which already orders as the texts do.
    if (others_.empty()) return;
    std::unordered_set<qint32> plain;
    for (auto& row : rows)
      if (const qint32 key = keyOf(row); key != NullKey && key < OtherBase) plain.insert(key);
    std::vector<std::pair<std::string, qint32>> all(others_.begin(), others_.end());
    for (qint32 key : plain) {
      char text[48];
      // Each number is turned back into its 't'-prefixed text so that it sorts among the other
      // values exactly as its text would.
      std::snprintf(text, sizeof text, "t%04d-%02d-%02d", key / 10000, key / 100 % 100, key % 100);
      all.emplace_back(text, key);
    }
    // Ranks run from 0 upward in byte order, and NullKey stays below them all.
    std::sort(all.begin(), all.end());
    std::unordered_map<qint32, qint32> rank;
    for (size_t i = 0; i < all.size(); ++i) rank.emplace(all[i].second, qint32(i));
    for (auto& row : rows)
      if (qint32& key = keyOf(row); key != NullKey) key = rank.at(key);
  }

 private:
  // 100000000 exceeds 99991231, the largest yyyyMMdd, so the two kinds of key never meet.
  static constexpr qint32 OtherBase = 100000000;  // above every yyyyMMdd
  std::unordered_map<std::string, qint32> others_;
  std::string lastOther_;
  qint32 lastKey_ = 0;
};

}  // namespace

// pump may be empty; the constructor calls it only between reading steps.
TAllStockDocuments::TAllStockDocuments(bool lotBatches, bool lineBatches, bool lineCosts,
                                       const std::function<void()>& pump) {
  auto between = [&pump] {
    if (pump) pump();
  };
  ReadStockIn();
  between();
  ReadLines(lineBatches, lineCosts);
  between();
  ReadCounts();
  ReadTransfersOut();
  ReadRows();
  between();
  lotsHeld_ = ReadLots(lotBatches);
  between();
}

void TAllStockDocuments::ReadStockIn() {
  // The posted bills: a bitmap by key where the keys are dense enough, else a sorted list.
  std::vector<qint64> posted;
  {
    DirectQuery q(QStringLiteral("SELECT StockBillID FROM StockBill WHERE IsSent = 1"));
    while (q.Next()) posted.push_back(q.Int(0));
  }
  std::sort(posted.begin(), posted.end());
  std::vector<bool> postedMap;
  // The keys must be nonnegative and below 8 × count + 4096; for 1000 bills with a top key of 9000
  // that bound is 12096, so a 9001-entry bitmap is used.
  const bool dense = !posted.empty() && posted.front() >= 0 && posted.back() < qint64(8 * posted.size() + 4096);
  if (dense) {
    postedMap.assign(size_t(posted.back()) + 1, false);
    for (qint64 id : posted) postedMap[size_t(id)] = true;
  }
  auto isPosted = [&](qint64 id) {
    if (dense) return id >= 0 && id < qint64(postedMap.size()) && postedMap[size_t(id)];
    return std::binary_search(posted.begin(), posted.end(), id);
  };

  // Lines are stored in key order, so each pair's are added in the order the grouped statement
  // over the lines adds them.
  struct PairHash {
    // Joins goods and room into one number for std::hash.
    size_t operator()(const TGoodsRoom& pair) const { return std::hash<qint64>()(pair.first * 1000003 + pair.second); }
  };
  std::unordered_map<TGoodsRoom, std::pair<double, double>, PairHash> sums;
  {
    DirectQuery q(QStringLiteral(
        "SELECT GoodsID, StorageID, StockBillID, Amount, Amount * UnitPrice FROM StockDetail WHERE Amount <> 0"));
    while (q.Next()) {
      const std::optional<qint64> goods = q.OptionalInt(0), room = q.OptionalInt(1), bill = q.OptionalInt(2);
      // Rows with a NULL key or an unposted bill are left out.
      if (!goods || !room || !bill || !isPosted(*bill)) continue;
      auto& sum = sums[{*goods, *room}];
      sum.first += q.Double(3);
      if (const std::optional<double> value = q.OptionalDouble(4)) sum.second += *value;
    }
  }
  stockIn_.reserve(sums.size());
  for (const auto& [pair, sum] : sums) stockIn_.push_back({pair.first, pair.second, sum.first, sum.second});
  // The sort puts the map's entries in pair order, which PairRange needs.
  std::sort(stockIn_.begin(), stockIn_.end(),
            [](const StockIn& a, const StockIn& b) { return std::tie(a.goods, a.room) < std::tie(b.goods, b.room); });
}

void TAllStockDocuments::ReadLines(bool batches, bool costs) {
  // The posted bills with their dates, in key order.
  TDateKeys dates;
  std::vector<std::pair<qint64, qint32>> bills;
  {
    DirectQuery q(QStringLiteral("SELECT ShipmentBillID, ShipmentDate FROM ShipmentBill WHERE IsSent = 1"));
    while (q.Next()) bills.emplace_back(q.Int(0), dates.Key(q, 1));
  }
  // Ranking waits until every bill is read, because a rank needs all values.
  dates.Rank(bills, [](std::pair<qint64, qint32>& bill) -> qint32& { return bill.second; });
  // Sorted by key so lower_bound can find each line's bill.
  if (!std::is_sorted(bills.begin(), bills.end())) std::sort(bills.begin(), bills.end());

  // Columns 6 and 7 become NULL when not wanted, so the loop reads the same columns either way.
  DirectQuery q(QStringLiteral("SELECT ShipmentBillID, GoodsID, StorageID, DetailID, Amount, StockPrice, %1, %2 "
                               "FROM ShipmentDetail WHERE Amount <> 0")
                    .arg(costs ? QStringLiteral("StockPrice2") : QStringLiteral("NULL"),
                         batches ? QStringLiteral("BatchNo") : QStringLiteral("NULL")));
  while (q.Next()) {
    const std::optional<qint64> bill = q.OptionalInt(0), goods = q.OptionalInt(1), room = q.OptionalInt(2);
    if (!bill || !goods || !room) continue;
    // Pairing the bill key with NullKey finds that bill's first entry, whatever date key it holds.
    const auto found = std::lower_bound(bills.begin(), bills.end(), std::pair<qint64, qint32>(*bill, TDateKeys::NullKey));
    if (found == bills.end() || found->first != *bill) continue;
    const std::optional<double> storedCost = q.OptionalDouble(6);
    Line line{*goods, *room, *bill, q.Int(3), q.Double(4), q.Double(5), storedCost.value_or(0), found->second, 0};
    if (!storedCost) line.flags |= lnCostNull;
    // An empty batch text counts as no batch.
    if (!q.IsNull(7) && !q.Utf8(7).empty()) {
      line.flags |= lnBatch;
      lineBatches_.emplace(line.id, q.Text(7));
    }
    lines_.push_back(line);
  }
  // Lines of one day in bill and line order, so the result does not depend on how they are stored.
  std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
    return std::tie(a.goods, a.room, a.date, a.bill, a.id) < std::tie(b.goods, b.room, b.date, b.bill, b.id);
  });
}

// The count quantity is CheckAmount - Amount, taken only from applied counts (IsUpdate 1) where it
// is nonzero, then sorted by pair and CheckDetailID.
void TAllStockDocuments::ReadCounts() {
  DirectQuery q(QStringLiteral(
      "SELECT B.GoodsID, B.StorageID, B.CheckDetailID, B.DetailID, B.CheckAmount - B.Amount, A.CheckDate, B.Price "
      "FROM StockCheckDetail B INNER JOIN StockCheck A ON A.CheckID = B.CheckID "
      "WHERE A.IsUpdate = 1 AND (B.CheckAmount - B.Amount) <> 0"));
  while (q.Next())
    if (!q.IsNull(0) && !q.IsNull(1))
      counts_.push_back({q.Int(0), q.Int(1), q.Int(2),
                       TRebuildCount{q.OptionalInt(3), q.Double(4), DbToDate(q.Value(5)), q.Double(6)}});
  std::sort(counts_.begin(), counts_.end(), [](const Count& a, const Count& b) {
    return std::tie(a.goods, a.room, a.order) < std::tie(b.goods, b.room, b.order);
  });
}

// The source storage serves as the room, so each line is a transfer out of that room; only
// executed moves are read.
void TAllStockDocuments::ReadTransfersOut() {
  DirectQuery q(QStringLiteral(
      "SELECT B.GoodsID, A.SourceStorageID, B.MoveDetailID, B.DetailID, B.StockBillID, B.MoveAmount, A.MoveDate, B.Price "
      "FROM GoodsMoveDetail B INNER JOIN GoodsMove A ON A.MoveID = B.MoveID "
      "WHERE A.IsExec = 1 AND B.MoveAmount <> 0"));
  while (q.Next())
    if (!q.IsNull(0) && !q.IsNull(1))
      transfersOut_.push_back({q.Int(0), q.Int(1), q.Int(2),
                             TRebuildTransferOut{q.OptionalInt(3), q.OptionalInt(4), q.Double(5),
                                                 DbToDate(q.Value(6)), q.Double(7)}});
  std::sort(transfersOut_.begin(), transfersOut_.end(), [](const TransferOut& a, const TransferOut& b) {
    return std::tie(a.goods, a.room, a.order) < std::tie(b.goods, b.room, b.order);
  });
}

// Rows missing goods or room are dropped; Amount and AvePrice keep their NULLs.
void TAllStockDocuments::ReadRows() {
  DirectQuery q(QStringLiteral("SELECT GoodsID, StorageID, Amount, AvePrice FROM GoodsStock"));
  while (q.Next())
    if (const std::optional<qint64> goods = q.OptionalInt(0), room = q.OptionalInt(1); goods && room)
      rows_.push_back({*goods, *room, TStoredStockRow{q.OptionalDouble(2), q.OptionalDouble(3)}});
  std::sort(rows_.begin(), rows_.end(),
            [](const Row& a, const Row& b) { return std::tie(a.goods, a.room) < std::tie(b.goods, b.room); });
}

namespace {

// The bits a number up to this one takes.
int BitsOf(quint64 span) { return span == 0 ? 0 : 64 - __builtin_clzll(span); }

// Sorts the first half of the numbers by their bits from `low` to `high`, keeping the order of
// those equal there, with the second half as room to move them: a pass per 11 bits.
void SortLotKeys(quint64* keys, size_t count, int low, int high) {
  // Each pass sorts on 11 bits, so it uses 2048 buckets.
  constexpr int DigitBits = 11;
  constexpr size_t Digits = size_t(1) << DigitBits;
  quint64* from = keys;
  quint64* to = keys + count;
  std::vector<size_t> place(Digits);
  for (int shift = low; shift < high; shift += DigitBits) {
    std::fill(place.begin(), place.end(), 0);
    for (size_t i = 0; i < count; ++i) ++place[(from[i] >> shift) & (Digits - 1)];
    size_t start = 0;
    // Turns the bucket counts into start offsets, an exclusive prefix sum.
    for (size_t& at : place) start += std::exchange(at, start);
    // The scatter is stable: keys equal in this digit keep their order from the previous pass.
    for (size_t i = 0; i < count; ++i) to[place[(from[i] >> shift) & (Digits - 1)]++] = from[i];
    std::swap(from, to);
  }
  // After an odd number of passes the sorted keys sit in the scratch half and are copied back.
  if (from != keys) std::copy(from, from + count, keys);
}

}  // namespace

bool TAllStockDocuments::ReadLots(bool batches) {
  // In the order they are stored, which is their key's: a lot's place breaks ties as DetailID does.
  DirectQuery q(QStringLiteral("SELECT GoodsID, StorageID, DetailID, AddDate, Amount, RetainAmount, Price, StockBillID, "
                               "MoveID, %1 FROM GoodsStockDetail ORDER BY DetailID")
                    .arg(batches ? QStringLiteral("BatchNo") : QStringLiteral("NULL")));
  TDateKeys dates;
  // Empties the lot data and returns false, which the constructor stores in lotsHeld_, so Take
  // then hands out no lots.
  auto readInGoodsOrder = [this] {
    lots_ = {};
    lotKeys_ = {};
    lotBatches_.clear();
    return false;
  };
  while (q.Next()) {
    const DirectQuery::Kind goodsKind = q.KindOf(0), roomKind = q.KindOf(1), dateKind = q.KindOf(3);
    if (goodsKind == DirectQuery::Kind::Null || roomKind == DirectQuery::Kind::Null) continue;
    // Ordered by the database otherwise than by the numbers the rebuild keys pairs with.
    if (goodsKind != DirectQuery::Kind::Integer || roomKind != DirectQuery::Kind::Integer ||
        dateKind == DirectQuery::Kind::Integer || dateKind == DirectQuery::Kind::Real) {
      q.Reset();
      return readInGoodsOrder();
    }
    const std::optional<double> amount = q.OptionalDouble(4), retain = q.OptionalDouble(5);
    const std::optional<qint64> bill = q.OptionalInt(7);
    Lot lot{q.Int(2), bill.value_or(0), amount.value_or(0), retain.value_or(0), q.Double(6), dates.Key(q, 3, dateKind), 0};
    if (!amount) lot.flags |= ltAmountNull;
    if (!retain) lot.flags |= ltRetainNull;
    if (!bill) lot.flags |= ltBillNull;
    if (!q.IsNull(8)) lot.flags |= ltMoved;
    if (!q.IsNull(9)) {
      lot.flags |= ltBatch;
      // Keyed by the lot's index in lots_, which is also what the packed key's low bits hold.
      lotBatches_.emplace(lots_.size(), q.Text(9));
    }
    // Two entries per lot make lotKeys_ twice the lot count; the second half is the radix sort's
    // scratch room.
    lotKeys_.push_back(quint64(q.Int(0)));
    lotKeys_.push_back(quint64(q.Int(1)));
    lots_.push_back(lot);
  }
  dates.Rank(lots_, [](Lot& lot) -> qint32& { return lot.date; });
  const size_t count = lots_.size();
  // Nothing to pack; lots count as held, and there are none.
  if (count == 0) return true;

  // One number per lot: goods, room and date as offsets from the least of each, then the lot's
  // place, when they fit; the keys move into the first half of the goods and rooms read.
  qint64 goodsLow = qint64(lotKeys_[0]), goodsHigh = goodsLow;
  qint64 roomLow = qint64(lotKeys_[1]), roomHigh = roomLow;
  qint32 dateLow = lots_[0].date, dateHigh = dateLow;
  for (size_t i = 0; i < count; ++i) {
    goodsLow = std::min(goodsLow, qint64(lotKeys_[2 * i]));
    goodsHigh = std::max(goodsHigh, qint64(lotKeys_[2 * i]));
    roomLow = std::min(roomLow, qint64(lotKeys_[2 * i + 1]));
    roomHigh = std::max(roomHigh, qint64(lotKeys_[2 * i + 1]));
    dateLow = std::min(dateLow, lots_[i].date);
    dateHigh = std::max(dateHigh, lots_[i].date);
  }
  // For goods 100..130 (5 bits), rooms 1..3 (2 bits), date ranks 0..9 (4 bits) and 20 lots (5
  // bits), the key is goods<<11 | room<<9 | date<<5 | index.
  const int goodsBits = BitsOf(quint64(goodsHigh) - quint64(goodsLow));
  const int roomBits = BitsOf(quint64(roomHigh) - quint64(roomLow));
  const int dateBits = BitsOf(quint64(qint64(dateHigh) - qint64(dateLow)));
  const int indexBits = BitsOf(count - 1);
  // The fields would not fit in 64 bits.
  if (goodsBits + roomBits + dateBits + indexBits > 64) return readInGoodsOrder();
  lotGoodsBase_ = goodsLow;
  lotRoomBase_ = roomLow;
  lotIndexMask_ = indexBits == 0 ? 0 : ~quint64(0) >> (64 - indexBits);
  lotRoomShift_ = indexBits + dateBits;
  lotGoodsShift_ = lotRoomShift_ + roomBits;
  lotRoomMask_ = roomBits == 0 ? 0 : ~quint64(0) >> (64 - roomBits);
  for (size_t i = 0; i < count; ++i) {
    const quint64 goods = lotKeys_[2 * i] - quint64(goodsLow);
    const quint64 room = lotKeys_[2 * i + 1] - quint64(roomLow);
    const quint64 date = quint64(qint64(lots_[i].date) - qint64(dateLow));
    // A zero-width field is left out, so no shift reaches 64. Writing entry i is safe: it was read
    // in an earlier iteration, or in this one before the write.
    lotKeys_[i] = (goodsBits ? goods << lotGoodsShift_ : 0) | (roomBits ? room << lotRoomShift_ : 0) |
                  (dateBits ? date << indexBits : 0) | i;
  }
  // The index bits are not sorted; the first pass meets keys in index order and is stable, so lots
  // equal in goods, room and date stay in DetailID order.
  SortLotKeys(lotKeys_.data(), count, indexBits, lotGoodsShift_ + goodsBits);
  // Drops the scratch half.
  lotKeys_.resize(count);
  return true;
}

TGoodsRoom TAllStockDocuments::PairOf(quint64 key) const {
  // A shift of 64 or more means the field has no bits, so it is 0.
  const quint64 goods = lotGoodsShift_ >= 64 ? 0 : key >> lotGoodsShift_;
  const quint64 room = lotRoomShift_ >= 64 ? 0 : (key >> lotRoomShift_) & lotRoomMask_;
  return {qint64(goods + quint64(lotGoodsBase_)), qint64(room + quint64(lotRoomBase_))};
}

// Gives the pair of the next lot still to be handed out, or nothing when lots are not held or all
// have been taken.
std::optional<TGoodsRoom> TAllStockDocuments::NextLotPair() const {
  if (!lotsHeld_ || lot_ >= lotKeys_.size()) return std::nullopt;
  return PairOf(lotKeys_[lot_]);
}

namespace {

// Passes over the entries before the pair; the end of the pair's entries.
template <class Entries>
std::pair<size_t, size_t> PairRange(const Entries& entries, size_t& cursor, const TGoodsRoom& pair) {
  while (cursor < entries.size() && TGoodsRoom{entries[cursor].goods, entries[cursor].room} < pair) ++cursor;
  // Entries must be sorted by pair; any entries below the pair are passed over for good, and the
  // cursor ends after the pair's entries.
  size_t end = cursor;
  while (end < entries.size() && entries[end].goods == pair.first && entries[end].room == pair.second) ++end;
  const std::pair<size_t, size_t> range{cursor, end};
  cursor = end;
  return range;
}

}  // namespace

std::pair<double, double> TAllStockDocuments::TakeStockIn(const TGoodsRoom& pair) {
  const auto [begin, end] = PairRange(stockIn_, stockInAt_, pair);
  // The sums hold at most one entry per pair; a pair with none gives zero quantity and value.
  if (begin == end) return {0, 0};
  return {stockIn_[begin].quantity, stockIn_[begin].value};
}

void TAllStockDocuments::Take(const TGoodsRoom& pair, TPairDocuments& docs, std::vector<TStoredStockRow>& rows) {
  // Every output is cleared first, so a pair without documents comes back empty.
  docs.lots.clear();
  docs.counts.clear();
  docs.transfersOut.clear();
  docs.shipmentLines.clear();
  rows.clear();

  const auto [countBegin, countEnd] = PairRange(counts_, count_, pair);
  for (size_t i = countBegin; i < countEnd; ++i) docs.counts.push_back(counts_[i].count);
  const auto [moveBegin, moveEnd] = PairRange(transfersOut_, transfer_, pair);
  for (size_t i = moveBegin; i < moveEnd; ++i) docs.transfersOut.push_back(transfersOut_[i].line);
  const auto [lineBegin, lineEnd] = PairRange(lines_, line_, pair);
  for (size_t i = lineBegin; i < lineEnd; ++i) {
    const Line& row = lines_[i];
    TRebuildShipmentLine& line = docs.shipmentLines.emplace_back();
    line.detailId = row.id;
    line.amount = row.amount;
    // Only lines flagged lnBatch have an entry in the side map.
    if (row.flags & lnBatch) line.batchNo = lineBatches_.at(row.id);
    if (!(row.flags & lnCostNull)) line.storedCost = row.storedCost;
    line.listCost = row.listCost;
  }
  const auto [rowBegin, rowEnd] = PairRange(rows_, row_, pair);
  for (size_t i = rowBegin; i < rowEnd; ++i) rows.push_back(rows_[i].row);

  if (!lotsHeld_) return;
  while (lot_ < lotKeys_.size() && PairOf(lotKeys_[lot_]) < pair) ++lot_;
  size_t end = lot_;
  while (end < lotKeys_.size() && PairOf(lotKeys_[end]) == pair) ++end;
  // Room for a lot the rebuild may add.
  docs.lots.reserve(end - lot_ + 1);
  for (; lot_ < end; ++lot_) {
    // The low bits hold the lot's index in lots_.
    const size_t index = lotKeys_[lot_] & lotIndexMask_;
    const Lot& stored = lots_[index];
    TRebuildLot& lot = docs.lots.emplace_back();
    lot.id = stored.id;
    lot.amountNull = stored.flags & ltAmountNull;
    lot.amount = stored.amount;
    if (!(stored.flags & ltRetainNull)) lot.storedRetain = stored.retain;
    lot.price = stored.price;
    if (!(stored.flags & ltBillNull)) lot.stockBillId = stored.stockBill;
    lot.isTransferLot = stored.flags & ltMoved;
    if (stored.flags & ltBatch) lot.batchNo = lotBatches_.at(index);
  }
}
