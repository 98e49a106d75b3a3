// The growing arrays of the stock rebuild: their values survive every move of their memory, from
// the heap into huge pages and from one mapping to a bigger one.

#include <gtest/gtest.h>

#include <QString>
#include <utility>
#include <vector>

#include "platform/BulkArena.h"

TEST(BulkVector, KeepsItsValuesAcrossEveryGrowth) {
  struct Entry {
    quint64 key;
    double value;
  };
  BulkVector<Entry> entries;
  // Past the heap's block, then through several moves of the mapping (16 bytes an entry).
  constexpr quint64 Count = 3'000'000;
  for (quint64 i = 0; i < Count; ++i) entries.push_back({i * 7919, double(i) / 4});
  ASSERT_EQ(entries.size(), Count);
  bool same = true;
  for (quint64 i = 0; i < Count; ++i) same = same && entries[i].key == i * 7919 && entries[i].value == double(i) / 4;
  EXPECT_TRUE(same);

  BulkVector<Entry> moved = std::move(entries);
  EXPECT_EQ(moved.back().key, (Count - 1) * 7919);
  moved.resize(10);
  moved.reserve(Count * 2);
  EXPECT_EQ(moved.size(), 10u);
  EXPECT_EQ(moved[9].key, 9u * 7919);
}

TEST(BulkAllocator, HoldsContainersOfAnySize) {
  std::vector<QString, BulkAllocator<QString>> texts;
  for (int i = 0; i < 200'000; ++i) texts.push_back(QString::number(i));  // grows past 2 MB
  EXPECT_EQ(texts[123'456], QStringLiteral("123456"));
  texts.resize(3);
  texts.shrink_to_fit();
  EXPECT_EQ(texts.back(), QStringLiteral("2"));
}
