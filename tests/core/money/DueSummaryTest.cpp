// The receivable and payable summaries by partner and one partner's items over small tables:
// settled partners hidden (residues too), the name filter found as typed, the period, empty
// Oddment values, items of a missing or empty partner; and the detail's workbook read back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/money/DueSummary.h"
#include "support/core/TestSupport.h"
#include "support/core/TestDatabase.h"
#include "support/core/XlsxReadBack.h"

namespace {

// Fixture that writes partners and items directly into the tables named by DueSpec, so one test
// body can run on both the receivable and the payable side.
class DueSummaryTest : public ::testing::Test {
 protected:
  // Inserts a partner with an explicit CustomerID, so items can point at ids that exist and at ids
  // that do not.
  void Partner(int id, const QString& name) {
    db_.Exec(QStringLiteral("INSERT INTO CustomerInfo (CustomerID, CustomerName) VALUES (?, ?)"), {id, name});
  }
  // One item of the side: its partner (empty QVariant for none), date, amount due, outstanding
  // amount and write-off (empty QVariant for none).
  void Item(DueSide side, const QVariant& partner, const QString& date, double should, double balance,
            const QVariant& oddment = 0.0) {
    // The table and column names come from the side's spec and are spliced in with arg. The values
    // are bound parameters, so an empty QVariant goes in as NULL.
    const DueSideSpec& s = DueSpec(side);
    db_.Exec(QStringLiteral("INSERT INTO %1 (%2, HappenDate, %3, Balance, Oddment) VALUES (?, ?, ?, ?, ?)")
                 .arg(QString::fromUtf8(s.table), QString::fromUtf8(s.partnerColumn), QString::fromUtf8(s.shouldColumn)),
             {partner, date, should, balance, oddment});
  }
  // Collects each summary row's CustomerName in order, so one comparison checks both which
  // partners appear and in what order.
  static QStringList Names(const QVector<TDueSummaryRow>& rows) {
    QStringList names;
    for (const TDueSummaryRow& r : rows) names << r.CustomerName;
    return names;
  }

  TestDatabase db_;
};

}  // namespace

// Partner 1 owes 100 + 50 = 150 with 40 + 50 = 90 outstanding and 10 written off. Partner 2 is
// settled, and partner 3's 0.1 + 0.2 - 0.3 is not exactly zero as doubles yet still counts as
// settled.
TEST_F(DueSummaryTest, SettledPartnersAndResiduesAreHiddenOnBothSides) {
  for (DueSide side : {DueSide::Receivable, DueSide::Payable}) {
    SCOPED_TRACE(DueSpec(side).table);
    // The partner table is emptied on each pass so the same ids can be inserted again. Each side's
    // items live in their own table and need no clearing.
    db_.Exec(QStringLiteral("DELETE FROM CustomerInfo"));
    Partner(1, QStringLiteral("甲"));
    Partner(2, QStringLiteral("乙"));
    Partner(3, QStringLiteral("丙"));
    Item(side, 1, "2024-03-01", 100, 40, 10);
    Item(side, 1, "2024-03-02", 50, 50);
    Item(side, 2, "2024-03-01", 80, 0, 0);   // settled
    Item(side, 3, "2024-03-01", 1, 0.1);
    Item(side, 3, "2024-03-02", 1, 0.2);
    Item(side, 3, "2024-03-03", 1, -0.3);   // 0.1 + 0.2 - 0.3 leaves a residue only
    const QVector<TDueSummaryRow> rows = BuildDueSummary(side, {});
    ASSERT_EQ(Names(rows), QStringList{"甲"});
    EXPECT_EQ(rows[0].CustomerID.toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[0].Should.toDouble(), 150);
    EXPECT_DOUBLE_EQ(rows[0].Real.toDouble(), 50);   // 150 - 90 - 10
    EXPECT_DOUBLE_EQ(rows[0].Oddment.toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows[0].Balance.toDouble(), 90);
    // The detail still lists a settled partner's items.
    EXPECT_EQ(BuildDueDetail(side, 2, {}, {}).size(), 1);
  }
}

// The filter text matches as a plain substring: a quote, a percent sign and an underscore each
// match only themselves, so "a_b" skips axb. Spaces around " 店 " are dropped. An empty start or
// end leaves that side open, and the end day includes times on it. The expected lists follow
// CustomerID order. O'Neil's balance is 20 when both of its items count and 10 when the period
// keeps only the one on March 31.
TEST_F(DueSummaryTest, NameFilterAndPeriodAloneAndTogether) {
  Partner(1, QStringLiteral("O'Neil"));
  Partner(2, QStringLiteral("50%折扣店"));
  Partner(3, QStringLiteral("500号店"));
  Partner(4, QStringLiteral("a_b"));
  Partner(5, QStringLiteral("axb"));
  Item(DueSide::Receivable, 1, "2024-02-29", 10, 10);
  Item(DueSide::Receivable, 1, "2024-03-31 15:00:00", 10, 10);   // a time on the end day counts
  Item(DueSide::Receivable, 2, "2024-03-10", 10, 10);
  Item(DueSide::Receivable, 3, "2024-03-10", 10, 10);
  Item(DueSide::Receivable, 4, "2024-03-10", 10, 10);
  Item(DueSide::Receivable, 5, "2024-04-01", 10, 10);
  const QDate from(2024, 3, 1), to(2024, 3, 31);
  struct Case {
    QString name;
    QDate from, to;
    QStringList names;
    double firstBalance;
  } cases[] = {
      {"Nei", {}, {}, {"O'Neil"}, 20},
      {"O'N", {}, {}, {"O'Neil"}, 20},
      {"50%", {}, {}, {"50%折扣店"}, 10},
      {"a_b", {}, {}, {"a_b"}, 10},
      {"", from, to, {"O'Neil", "50%折扣店", "500号店", "a_b"}, 10},
      {"", {}, to, {"O'Neil", "50%折扣店", "500号店", "a_b"}, 20},
      {" 店 ", from, to, {"50%折扣店", "500号店"}, 10},
      {"", QDate(2024, 4, 1), {}, {"axb"}, 10},
  };
  // Each failure message carries the filter text, so it names the failing case.
  for (const Case& c : cases) {
    const QVector<TDueSummaryRow> rows = BuildDueSummary(DueSide::Receivable, {c.name, c.from, c.to});
    EXPECT_EQ(Names(rows), c.names) << c.name.toStdString();
    if (!rows.isEmpty()) {
      EXPECT_DOUBLE_EQ(rows[0].Balance.toDouble(), c.firstBalance) << c.name.toStdString();
    }
  }
}

// ZeroEmptyOddments turns the stored NULL write-offs into zero. The second item is inserted
// afterwards and keeps its NULL, yet the summary still reads it as nothing written off: received
// is (100 - 30) + (50 - 20) = 100 with write-off 0.
TEST_F(DueSummaryTest, EmptyOddmentCountsAsNothingWrittenOff) {
  for (DueSide side : {DueSide::Receivable, DueSide::Payable}) {
    SCOPED_TRACE(DueSpec(side).table);
    // The partner ids differ per side because the partner table is not cleared between passes.
    Partner(side == DueSide::Receivable ? 1 : 2, QStringLiteral("客户"));
    const int id = side == DueSide::Receivable ? 1 : 2;
    Item(side, id, "2024-03-01", 100, 30, QVariant());
    ZeroEmptyOddments(side);
    EXPECT_EQ(db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Oddment IS NULL")
                             .arg(QString::fromUtf8(DueSpec(side).table)))
                  .toInt(),
              0);
    Item(side, id, "2024-03-02", 50, 20, QVariant());   // entered after the window opened
    const QVector<TDueSummaryRow> rows = BuildDueSummary(side, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].Real.toDouble(), 100);   // 70 + 30
    EXPECT_DOUBLE_EQ(rows[0].Oddment.toDouble(), 0);
    // detail[1] is the later item, with 50 - 20 = 30 received and its NULL write-off counted as
    // zero.
    const QVector<TDueDetailRow> detail = BuildDueDetail(side, id, {}, {});
    ASSERT_EQ(detail.size(), 2);
    EXPECT_DOUBLE_EQ(detail[1].Real.toDouble(), 30);
  }
}

// An item whose partner id has no CustomerInfo row, or is NULL, forms a row of its own with an
// empty name. The NULL row comes first, and ids 7 and 8 stay separate instead of merging under the
// shared empty name.
TEST_F(DueSummaryTest, MissingAndEmptyPartnersAreRowsOfTheirOwnWithADetail) {
  Partner(1, QStringLiteral("甲"));
  for (DueSide side : {DueSide::Receivable, DueSide::Payable}) {
    SCOPED_TRACE(DueSpec(side).table);
    // Each side writes to its own table, so every pass sees exactly these four items.
    Item(side, 1, "2024-03-01", 10, 10);
    Item(side, 7, "2024-03-01", 20, 20);          // a partner that was deleted
    Item(side, 8, "2024-03-01", 40, 40);          // another one
    Item(side, QVariant(), "2024-03-01", 30, 30); // none at all
    const QVector<TDueSummaryRow> rows = BuildDueSummary(side, {});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].CustomerID.isNull());
    EXPECT_EQ(Names(rows), (QStringList{"", "甲", "", ""}));
    EXPECT_DOUBLE_EQ(rows[0].Balance.toDouble(), 30);
    EXPECT_DOUBLE_EQ(rows[2].Balance.toDouble(), 20);
    EXPECT_DOUBLE_EQ(rows[3].Balance.toDouble(), 40);
    // The null CustomerID taken from the summary row is passed back as it is and selects only the
    // item without a partner, not the items of missing partners.
    const QVector<TDueDetailRow> none = BuildDueDetail(side, rows[0].CustomerID, {}, {});
    ASSERT_EQ(none.size(), 1);
    EXPECT_DOUBLE_EQ(none[0].Should.toDouble(), 30);
    // rows[2] carries id 7 although no partner has that id, so its detail holds just the item of
    // 20.
    const QVector<TDueDetailRow> gone = BuildDueDetail(side, rows[2].CustomerID, {}, {});
    ASSERT_EQ(gone.size(), 1);
    EXPECT_DOUBLE_EQ(gone[0].Should.toDouble(), 20);
  }
}

// The end day includes the 23:00 item on it and excludes April 1. An empty start sets no lower
// bound, so the 2020 item counts.
TEST_F(DueSummaryTest, DetailPeriodHasNoLowerBoundWithAnEmptyStart) {
  Partner(1, QStringLiteral("甲"));
  Item(DueSide::Payable, 1, "2020-01-01", 5, 0);
  Item(DueSide::Payable, 1, "2024-03-31 23:00:00", 6, 6);
  Item(DueSide::Payable, 1, "2024-04-01", 7, 7);
  EXPECT_EQ(BuildDueDetail(DueSide::Payable, 1, {}, QDate(2024, 3, 31)).size(), 2);
  EXPECT_EQ(BuildDueDetail(DueSide::Payable, 1, QDate(2024, 3, 1), QDate(2024, 3, 31)).size(), 1);
  const QVector<TDueDetailRow> all = BuildDueDetail(DueSide::Payable, 1, {}, {});
  ASSERT_EQ(all.size(), 3);
  // With no bounds all three come back in date order, and HappenDate is a plain QDate even though
  // the stored text had a time.
  EXPECT_EQ(all[1].HappenDate, QDate(2024, 3, 31));
}

// Writes three fixed detail rows and reads the file back to check the merged title cells,
// captions, fonts, number formats, value types and column widths.
TEST_F(DueSummaryTest, WorkbookLayoutReadBack) {
  TempFolder folder;
  const QString file = folder.File("detail.xlsx");
  const QVector<TDueDetailRow> rows{{1, 11, QDate(2024, 3, 1), 1234.5, 1000.0, 0.0, 234.5},
                                    {1, 12, QDate(2024, 3, 2), 10.0, 0.0, 2.0, 8.0},
                                    {1, 13, QDate(2024, 3, 3), -5.0, -5.0, 0.0, 0.0}};
  int steps = 0;
  // The header texts are passed in the order company, partner, start text, end text, and an empty
  // end prints as nothing after the dashes. The callback's last value equals the number of data
  // rows written.
  const DueWorkbookResult result = WriteDueDetailWorkbook(
      DueSide::Receivable, {"O'Brien & 子", "甲", "2024-03-01", ""}, rows, file, [&](int n) { steps = n; });
  ASSERT_TRUE(result.started);
  ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
  EXPECT_EQ(steps, 3);
  const XlsxReadBack book = ReadXlsxBack(file);
  ASSERT_TRUE(book.ok) << book.error.toStdString();
  // Seven sheet rows in all: three title rows, one caption row and three data rows.
  ASSERT_EQ(book.rows.size(), 7);
  EXPECT_EQ(book.mergedRanges, (QStringList{"A1:F1", "A2:F2", "A3:C3", "D3:F3"}));
  EXPECT_EQ(book.Text(0, 0), "O'Brien & 子");
  EXPECT_EQ(book.rows[0][0].horizontal, "center");
  EXPECT_EQ(book.Text(1, 0), "客户往来明细帐");
  EXPECT_EQ(book.Text(2, 0), "客户名称:甲");
  EXPECT_EQ(book.rows[2][0].horizontal, "left");
  EXPECT_EQ(book.Text(2, 3), "日期范围:2024-03-01--");
  QStringList captions;
  for (int c = 0; c < 6; ++c) captions << book.Text(3, c);
  EXPECT_EQ(captions, (QStringList{"序号", "业务日期", "应收款", "去零头", "已收款", "期末结余"}));
  EXPECT_EQ(book.rows[3][2].horizontal, "center");
  QStringList first;
  for (int c = 0; c < 6; ++c) first << book.Text(4, c);
  // Amounts are stored as numbers, so 1234.5 reads back as "1234.5" and zero as "0". The number
  // format only changes how a spreadsheet shows them.
  EXPECT_EQ(first, (QStringList{"1", "2024-03-01", "1234.5", "0", "1000", "234.5"}));
  EXPECT_EQ(book.Text(6, 0), "3");
  EXPECT_EQ(book.Text(6, 2), "-5");
  for (int c = 0; c < 6; ++c) {
    const XlsxCellReadBack& cell = book.rows[4][c];
    EXPECT_EQ(cell.fontName, "宋体") << c;
    EXPECT_DOUBLE_EQ(cell.fontSize, 10) << c;
    if (c >= 2) {
      EXPECT_EQ(cell.numberFormat, "#,##0.00;-#,##0.00") << c;
      EXPECT_EQ(cell.value.typeId(), QMetaType::Double) << c;
    }
  }
  // The sequence number in column A is stored as a double and the date in column B as text.
  EXPECT_EQ(book.rows[4][0].value.typeId(), QMetaType::Double);
  EXPECT_EQ(book.rows[4][1].value.typeId(), QMetaType::QString);
  // The 0.75 tolerance lets a stored width differ from the nominal one.
  const QMap<QString, double> widths{{"A", 6}, {"B", 12.63}, {"C", 13}, {"D", 35}, {"E", 12.63}, {"F", 12.63}};
  for (auto it = widths.begin(); it != widths.end(); ++it)
    EXPECT_NEAR(book.columnWidths.value(it.key()), it.value(), 0.75) << it.key().toStdString();

  // The payable workbook's own texts.
  const QString payFile = folder.File("pay.xlsx");
  // Leaving out the progress callback still gives a successful write.
  ASSERT_TRUE(WriteDueDetailWorkbook(DueSide::Payable, {"公司", "乙", "", ""}, rows, payFile).error.isEmpty());
  const XlsxReadBack pay = ReadXlsxBack(payFile);
  ASSERT_TRUE(pay.ok);
  EXPECT_EQ(pay.Text(1, 0), "供应商往来明细帐");
  EXPECT_EQ(pay.Text(2, 0), "供应商名称:乙");
  // Empty start and end texts leave only the dashes after the range label.
  EXPECT_EQ(pay.Text(2, 3), "日期范围:--");
  EXPECT_EQ(pay.Text(3, 2), "应付款");
  EXPECT_EQ(pay.Text(3, 4), "已付款");
}

TEST_F(DueSummaryTest, AFailedWorkbookLeavesTheOlderFileUntouched) {
  TempFolder folder;
  // A name the system takes, but too long for the temporary file written beside it first: the
  // write fails even for a user that may write anywhere.
  const QString target = folder.File(QString(245, QLatin1Char('x')) + QStringLiteral(".xlsx"));
  {
    // The older file is written first, so the later failed write has something to overwrite.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older bytes");
  }
  const DueWorkbookResult result =
      WriteDueDetailWorkbook(DueSide::Receivable, {"公司", "甲", "", ""}, {{1, 1, QDate(2024, 3, 1), 1.0, 0.0, 0.0, 1.0}},
                             target);
  EXPECT_FALSE(result.error.isEmpty());
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("older bytes"));
  // After the failure the target keeps its old bytes, and with Hidden also listing dot-files the
  // folder holds just that one file.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}
