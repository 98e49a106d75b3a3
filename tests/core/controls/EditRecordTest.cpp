// The record that editors write through: which columns a save writes, and what it writes.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/controls/EditRecord.h"
#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"

namespace {

const EditTable& Table() {
  // The last list holds Amount alone, the column the cases expect rounded to four decimals:
  // 1.234567 is stored as 1.2346 and 0.00001 as 0.0.
  static const EditTable table{"Rec", "RecKey", {"Name", "Amount", "Day", "Note", "Qty"}, {"Amount"}};
  return table;
}

struct RecFixture {
  TestDatabase db;
  RecFixture() {
    // Name compares without case in SQL, yet the case turning 'a' into 'A' expects Name written,
    // so the record's own comparison decides what changed.
    db.Exec("CREATE TABLE Rec (RecKey INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE, Amount REAL, Day TEXT, "
            "Note TEXT, Qty INTEGER)");
  }
  int Insert() const {
    db.Exec("INSERT INTO Rec (Name, Amount, Day, Note, Qty) VALUES ('a', 2.5, '2024-01-01', NULL, 3)");
    // AUTOINCREMENT keys only grow, so the largest key is the row just inserted.
    return db.Scalar("SELECT max(RecKey) FROM Rec").toInt();
  }
  // The row as text: NULL shows as "-".
  QString Row(int key) const {
    // Amount is REAL, so the 9 set meanwhile reads back as 9.0 in this text.
    return db.Scalar("SELECT IFNULL(Name, '-') || '|' || IFNULL(Amount, '-') || '|' || IFNULL(Day, '-') || '|' || "
                     "IFNULL(Note, '-') || '|' || IFNULL(Qty, '-') FROM Rec WHERE RecKey = ?",
                     {key})
        .toString();
  }
};

}  // namespace

TEST(EditRecord, WritesOnlyWhatChanged) {
  const struct {
    const char* what;
    const char* meanwhile;  // run after loading: another action's change
    std::vector<std::pair<const char*, QVariant>> set;
    QStringList written;
    const char* row;
  } cases[] = {
      {"unchanged record writes nothing", "", {}, {}, "a|2.5|2024-01-01|-|3"},
      {"the same values, typed anew, write nothing",
       "",
       {{"Name", "a"}, {"Amount", 2.50004}, {"Day", QDate(2024, 1, 1)}, {"Note", ""}, {"Qty", 3.0}},
       {},
       "a|2.5|2024-01-01|-|3"},
      {"one changed column only: a concurrent change of another survives",
       "UPDATE Rec SET Note = 'x', Amount = 9",
       {{"Name", "b"}},
       {"Name"},
       "b|9.0|2024-01-01|x|3"},
      {"a change of case is a change", "", {{"Name", "A"}}, {"Name"}, "A|2.5|2024-01-01|-|3"},
      {"NULL kept NULL", "", {{"Note", QVariant()}, {"Qty", QVariant(3)}}, {}, "a|2.5|2024-01-01|-|3"},
      {"cleared text stored as NULL", "", {{"Name", ""}, {"Day", QDate()}}, {"Name", "Day"}, "-|2.5|-|-|3"},
      {"currency rounded, dates as text", "", {{"Amount", 1.234567}, {"Day", QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6))}},
       {"Amount", "Day"}, "a|1.2346|2024-02-03 04:05:06|-|3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecFixture f;
    const int key = f.Insert();
    EditRecord record(Table());
    record.Load(key);
    // The change lands after Load, so the record still holds the old Note and Amount.
    if (*c.meanwhile) f.db.Exec(c.meanwhile);
    for (const auto& [column, value] : c.set) EXPECT_TRUE(record.SetValue(column, value)) << column;
    // Only values that differ from the loaded ones count: 2.50004 rounds to 2.5, 3.0 equals 3, and
    // an empty Note equals its NULL, so that case lists no column.
    EXPECT_EQ(record.ChangedColumns(), c.written);
    EXPECT_EQ(record.Save(), !c.written.isEmpty());
    // In the concurrent case Note x and Amount 9.0 remain, so Save writes only the listed columns,
    // not the whole loaded row.
    EXPECT_EQ(f.Row(key), c.row);
    // Saved: nothing is pending any more.
    EXPECT_FALSE(record.IsModified());
    EXPECT_FALSE(record.Save());
  }
}

TEST(EditRecord, NewRowsAndCopies) {
  RecFixture f;
  EditRecord record(Table());
  EXPECT_TRUE(record.IsNew());
  EXPECT_FALSE(record.Value("RecKey").isValid());
  // The lowercase name is accepted and listed as Name, so names match without case; the empty Note
  // stays out of the list because empty text is stored as NULL.
  record.SetValue("name", "O'Neil");
  record.SetValue("Amount", 0.00001);
  record.SetValue("Note", "");
  EXPECT_EQ(record.ChangedColumns(), (QStringList{"Name", "Amount"}));
  EXPECT_TRUE(record.Save());
  // Save on a new record inserts it and sets Key, which Value of the key column then returns too.
  ASSERT_GT(record.Key(), 0);
  EXPECT_EQ(record.Value("RecKey").toInt(), record.Key());
  EXPECT_EQ(f.Row(record.Key()), "O'Neil|0.0|-|-|-");

  // A copy of a stored row is a new row with every value.
  const int source = f.Insert();
  EditRecord copy(Table());
  copy.Load(source);
  // MakeNew keeps the loaded values, and Save then inserts a new row; every non-NULL column counts
  // as changed, while the NULL Note is left out.
  copy.MakeNew();
  EXPECT_EQ(copy.ChangedColumns(), (QStringList{"Name", "Amount", "Day", "Qty"}));
  copy.Save();
  EXPECT_NE(copy.Key(), source);
  EXPECT_EQ(f.Row(copy.Key()), f.Row(source));
  // Three rows: the one saved above, the source and its copy.
  EXPECT_EQ(f.db.Count("Rec"), 3);
}

TEST(EditRecord, RefusesUnknownColumnsAndMissingRows) {
  RecFixture f;
  const int key = f.Insert();
  EditRecord record(Table());
  EXPECT_THROW(record.Load(key + 1), VarloError);
  record.Load(key);
  // Not in the table's list, or the key: refused, nothing changes.
  EXPECT_FALSE(record.SetValue("Nope", 1));
  EXPECT_FALSE(record.SetValue("RecKey", 99));
  // A name carrying SQL is refused like any other name not in the table's list.
  EXPECT_FALSE(record.SetValue("Name; DROP TABLE Rec", 1));
  EXPECT_FALSE(record.Value("Nope").isValid());
  EXPECT_FALSE(record.IsModified());
  EXPECT_EQ(record.Key(), key);

  // A row deleted meanwhile is not reported as saved.
  record.SetValue("Name", "b");
  f.db.Exec("DELETE FROM Rec");
  try {
    record.Save();
    ADD_FAILURE() << "saved a deleted row";
  } catch (const VarloError& e) {
    EXPECT_EQ(e.Message(), "该记录已不存在!");
  }
  // The count of zero shows Save did not insert the deleted row again.
  EXPECT_EQ(f.db.Count("Rec"), 0);
}
