// Workbooks read in the helper process: the same cells as the reader gives, hostile files and a
// misbehaving helper ended by the limits, and an answer that does not decode refused whole.

#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include "platform/WorkbookChannel.h"
#include "platform/WorkbookHelper.h"
#include "support/core/TestSupport.h"
#include "support/core/WorkbookFixtures.h"

namespace {

class WorkbookHelper : public ::testing::Test {
 protected:
  ~WorkbookHelper() override { SetWorkbookHelperProgram(QString()); }

  // A stand-in helper: a shell script of the given body.
  QString Script(const QString& name, const QByteArray& body) const {
    const QString path = folder_.File(name);
    EXPECT_TRUE(WriteFileBytes(path, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

  TempFolder folder_;
};

QStringList Cells(const WorkbookSheet& sheet) {
  QStringList cells;
  for (int row = 0; row < sheet.RowCount(); ++row)
    for (const WorkbookCell& cell : sheet.Row(row)) cells << QStringLiteral("%1,%2=%3").arg(row).arg(cell.column).arg(cell.text);
  return cells;
}

}  // namespace

TEST_F(WorkbookHelper, GivesTheCellsTheReaderGives) {
  const QString xlsx = folder_.File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(xlsx, {{"名称", "单价", QVariant(), "备注"}, {"螺丝 M3", 12.5}, {}, {QVariant(), 100080, "第\n二行"}}));
  QString error;
  const QString xls = folder_.File("goods.xls");
  ASSERT_TRUE(RunPython("import sys, xlwt\nwb = xlwt.Workbook(encoding='utf-8')\nws = wb.add_sheet('清单')\n"
                        "ws.write(0, 0, '名称')\nws.write(0, 1, '单价')\nws.write(2, 1, 7.25)\nwb.save(sys.argv[1])\n",
                        {xls}, &error))
      << error.toStdString();
  for (const QString& file : {xlsx, xls}) {
    SCOPED_TRACE(file.toStdString());
    const WorkbookReadResult inProcess = ReadWorkbook(file);
    const WorkbookReadResult apart = ReadWorkbookApart(file);
    ASSERT_TRUE(apart.ok) << apart.error.toStdString();
    EXPECT_EQ(apart.sheet.Name(), inProcess.sheet.Name());
    EXPECT_EQ(apart.sheet.ColumnCount(), inProcess.sheet.ColumnCount());
    EXPECT_EQ(Cells(apart.sheet), Cells(inProcess.sheet));
    EXPECT_FALSE(Cells(apart.sheet).isEmpty());
  }
  // A reason the reader gives comes through as it is.
  const WorkbookReadResult missing = ReadWorkbookApart(folder_.File("none.xlsx"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.startsWith("文件无法打开")) << missing.error.toStdString();
}

TEST_F(WorkbookHelper, AFileThatCrashesTheReaderIsADamagedWorkbook) {
  for (const QString& file : CrashingXlsFiles()) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(QFile::exists(file));
    const WorkbookReadResult read = ReadWorkbookApart(file);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "工作簿已损坏");
    EXPECT_EQ(read.sheet.RowCount(), 0);
  }
}

TEST_F(WorkbookHelper, AReaderOutOfMemoryStopsWhileTheCallerKeepsPainting) {
  // The oversized workbooks under the default limits: HostileWorkbookImportTest.
  WorkbookLimits lowMemory;
  lowMemory.maxMemoryBytes = 256LL * 1024 * 1024;
  const QString file = folder_.File("hostile.xlsx");
  ASSERT_TRUE(WriteHostileWorkbook(file, HostileWorkbook::HugeCell));
  int waits = 0;
  const WorkbookReadResult read = ReadWorkbookApart(file, lowMemory, [&waits] {
    ++waits;
    return true;
  });
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(read.error == "文件过大" || read.error == "工作簿已损坏") << read.error.toStdString();
  EXPECT_EQ(read.sheet.RowCount(), 0);
  EXPECT_GT(waits, 0);
}

TEST_F(WorkbookHelper, AHelperThatHangsCrashesFloodsOrBabblesIsEnded) {
  const QString file = folder_.File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(file, {{"名称"}}));
  WorkbookLimits limits;
  // Small, so that a flood passes the output limit within a few seconds on a loaded machine too
  // (a helper's output is read at some tens of MB a second).
  limits.maxMemoryBytes = 16LL * 1024 * 1024;
  // Only the hanging helper meets the time limit; the others end on their own, also on a loaded
  // machine, where the flood may take more than a second to pass the output limit.
  const struct {
    const char* what;
    QByteArray body;
    int maxSeconds;
    QString reason;
  } cases[] = {
      {"hangs", "exec sleep 60", 1, "读取工作簿超过1秒,已停止（工作簿过大或已损坏）"},
      {"crashes", "kill -SEGV $$", 8, "工作簿已损坏"},
      {"fails", "exit 1", 8, "工作簿已损坏"},
      {"answers without end", "printf 'VWB1\\001'", 8, "工作簿已损坏"},
      {"floods its output", "exec cat /dev/zero", 8, "工作簿过大"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    limits.maxSeconds = c.maxSeconds;
    SetWorkbookHelperProgram(Script(QStringLiteral("helper.sh"), c.body));
    QElapsedTimer clock;
    clock.start();
    const WorkbookReadResult read = ReadWorkbookApart(file, limits);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, c.reason);
  }
  SetWorkbookHelperProgram(folder_.File("WorkbookReader"));
  const WorkbookReadResult missing = ReadWorkbookApart(file);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "缺少读取Excel文件的程序WorkbookReader");
}

// A whole answer is the reading's result as soon as it is out: the caller does not wait for the
// helper to end, nor asks how it ended.
TEST_F(WorkbookHelper, AWholeAnswerIsTakenWithoutWaitingForTheHelpersEnd) {
  const QString file = folder_.File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(file, {{"名称", "单价"}, {"螺丝 M3", 12.5}}));
  const WorkbookReadResult read = ReadWorkbook(file);
  ASSERT_TRUE(read.ok);
  const QString answer = folder_.File("answer.bin");
  ASSERT_TRUE(WriteFileBytes(answer, "R" + EncodeWorkbookResult(read)));
  WorkbookLimits limits;
  limits.maxSeconds = 30;
  const QByteArray send = "cat '" + QFile::encodeName(answer) + "'\n";
  const struct {
    const char* what;
    QByteArray body;
  } cases[] = {
      {"lingers", send + "exec sleep 30 >&-"},
      {"ends badly", send + "exec >&-\nkill -SEGV $$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetWorkbookHelperProgram(Script(QStringLiteral("helper.sh"), c.body));
    QElapsedTimer clock;
    clock.start();
    const WorkbookReadResult taken = ReadWorkbookApart(file, limits);
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_TRUE(taken.ok) << taken.error.toStdString();
    EXPECT_EQ(Cells(taken.sheet), Cells(read.sheet));
  }
}

// A helper started while the user chooses the file reads as a fresh one, under the limits of the
// read it is given; one of another program is ended, not used.
TEST_F(WorkbookHelper, AHelperStartedAheadReadsUnderTheLimitsOfItsRead) {
  const QString file = folder_.File("goods.xlsx");
  ASSERT_TRUE(WriteSheetFile(file, {{"名称", "单价"}, {"螺丝 M3", 12.5}, {QVariant(), 100080}}));
  PrepareWorkbookReader();
  ASSERT_TRUE(WaitForPreparedWorkbookReader(10000));
  const WorkbookReadResult ahead = ReadWorkbookApart(file);
  ASSERT_TRUE(ahead.ok) << ahead.error.toStdString();
  EXPECT_EQ(Cells(ahead.sheet), Cells(ReadWorkbook(file).sheet));
  // Taken by the read: none waits any more.
  EXPECT_FALSE(WaitForPreparedWorkbookReader(0));

  // The memory limit is the read's, though the helper started with none.
  WorkbookLimits lowMemory;
  lowMemory.maxMemoryBytes = 256LL * 1024 * 1024;
  const QString hostile = folder_.File("hostile.xlsx");
  ASSERT_TRUE(WriteHostileWorkbook(hostile, HostileWorkbook::HugeCell));
  PrepareWorkbookReader();
  ASSERT_TRUE(WaitForPreparedWorkbookReader(10000));
  const WorkbookReadResult limited = ReadWorkbookApart(hostile, lowMemory);
  EXPECT_FALSE(limited.ok);
  EXPECT_TRUE(limited.error == "文件过大" || limited.error == "工作簿已损坏") << limited.error.toStdString();

  // Prepared as another program, then the real one asked for.
  const QString pidFile = folder_.File("helper.pid");
  const QString real = SetWorkbookHelperProgram(Script(QStringLiteral("other.sh"), "echo $$ > '" + pidFile.toUtf8() + "'\nprintf R\nexec sleep 60"));
  PrepareWorkbookReader();
  ASSERT_TRUE(WaitForPreparedWorkbookReader(10000));
  SetWorkbookHelperProgram(real);
  const WorkbookReadResult afterOther = ReadWorkbookApart(file);
  EXPECT_TRUE(afterOther.ok) << afterOther.error.toStdString();
  const qint64 otherPid = ReadFileBytes(pidFile).trimmed().toLongLong();
  ASSERT_GT(otherPid, 0);
  EXPECT_NE(::kill(static_cast<pid_t>(otherPid), 0), 0);

  // Dropped when no file was chosen.
  PrepareWorkbookReader();
  ASSERT_TRUE(WaitForPreparedWorkbookReader(10000));
  DropPreparedWorkbookReader();
  EXPECT_FALSE(WaitForPreparedWorkbookReader(0));
}

TEST(WorkbookChannel, AnAnswerIsTakenOnlyWhenItIsWholeAndWithinTheLimits) {
  WorkbookReadResult result;
  result.ok = true;
  result.sheet.SetName(QStringLiteral("清单"));
  result.sheet.SetCell(0, 0, QStringLiteral("名称"));
  result.sheet.SetCell(0, 3, QStringLiteral("备注"));
  result.sheet.SetCell(4, 1, QStringLiteral("12.5"));
  const QByteArray answer = EncodeWorkbookResult(result);

  WorkbookReadResult decoded;
  ASSERT_TRUE(DecodeWorkbookResult(answer, {}, &decoded));
  EXPECT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.sheet.Name(), "清单");
  EXPECT_EQ(Cells(decoded.sheet), Cells(result.sheet));
  EXPECT_EQ(decoded.sheet.ColumnCount(), 4);

  WorkbookLimits fewRows;
  fewRows.maxRows = 4;
  WorkbookLimits fewCells;
  fewCells.maxCells = 2;
  WorkbookLimits shortCells;
  shortCells.maxCellChars = 1;
  QByteArray hugeLength = answer;
  hugeLength.replace(QByteArray("\x06\0\0\0", 4) + QStringLiteral("名称").toUtf8(), QByteArray("\xff\xff\xff\x7f", 4));
  WorkbookReadResult failedWithCells;
  failedWithCells.error = QStringLiteral("x");
  failedWithCells.sheet.SetCell(0, 0, QStringLiteral("a"));
  const struct {
    const char* what;
    QByteArray data;
    WorkbookLimits limits;
  } refused[] = {
      {"nothing", QByteArray(), {}},
      {"cut short", answer.left(answer.size() - 5), {}},
      {"bytes after the end", answer + "x", {}},
      {"another magic", "XWB1" + answer.mid(4), {}},
      {"a row past the limit", answer, fewRows},
      {"more cells than the limit", answer, fewCells},
      {"a cell longer than the limit", answer, shortCells},
      {"a length past the data", hugeLength, {}},
      {"a failure carrying cells", EncodeWorkbookResult(failedWithCells), {}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    WorkbookReadResult untouched;
    untouched.error = QStringLiteral("kept");
    EXPECT_FALSE(DecodeWorkbookResult(r.data, r.limits, &untouched));
    EXPECT_EQ(untouched.error, "kept");
  }
}

// The cells of an answer as SetCell would take them one by one, whatever their order: a later
// repeat wins, an empty text holds nothing, bytes that are no UTF-8 read as the replacement.
TEST(WorkbookChannel, CellsOutOfOrderOrRepeatedReadAsSetOneByOne) {
  const struct {
    quint32 row;
    quint32 column;
    QByteArray utf8;
  } cells[] = {
      {3, 2, "c"}, {0, 1, "b"}, {0, 0, "a"}, {3, 2, "repeat"}, {1, 0, ""}, {0, 5, "\xff\xfe"}, {2, 1, "名"}, {0, 1, "b2"},
  };
  const auto number = [](QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
  };
  QByteArray answer("VWB1\1", 5);
  number(answer, 0);
  number(answer, 1);
  answer += "S";
  number(answer, std::size(cells));
  WorkbookSheet expected;
  for (const auto& cell : cells) {
    number(answer, cell.row);
    number(answer, cell.column);
    number(answer, static_cast<quint32>(cell.utf8.size()));
    answer += cell.utf8;
    expected.SetCell(static_cast<int>(cell.row), static_cast<int>(cell.column), QString::fromUtf8(cell.utf8));
  }
  answer += "END.";
  WorkbookReadResult decoded;
  ASSERT_TRUE(DecodeWorkbookResult(answer, {}, &decoded));
  EXPECT_EQ(decoded.sheet.RowCount(), expected.RowCount());
  EXPECT_EQ(decoded.sheet.ColumnCount(), expected.ColumnCount());
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 7; ++column)
      EXPECT_EQ(decoded.sheet.Cell(row, column), expected.Cell(row, column)) << row << "," << column;
  // Asked for as rows, the same cells.
  EXPECT_EQ(Cells(decoded.sheet), Cells(expected));
  EXPECT_EQ(decoded.sheet.Cell(3, 2), "repeat");
}

TEST(WorkbookChannel, TheHelpersArgumentsCarryTheFileAndTheLimits) {
  WorkbookLimits limits;
  limits.maxCells = 77;
  limits.maxCellChars = 5;
  limits.maxEntryBytes = 1234567890123LL;
  const QString file = QStringLiteral("--rows=1 甲.xlsx");
  QString parsedFile;
  WorkbookLimits parsed;
  ASSERT_TRUE(ParseWorkbookHelperArguments(WorkbookHelperArguments(file, limits), &parsedFile, &parsed));
  EXPECT_EQ(parsedFile, file);
  EXPECT_EQ(parsed.maxCells, 77);
  EXPECT_EQ(parsed.maxCellChars, 5);
  EXPECT_EQ(parsed.maxEntryBytes, 1234567890123LL);
  EXPECT_EQ(parsed.maxRows, limits.maxRows);
  for (const QStringList& bad : {QStringList{"a.xlsx"}, QStringList{"--rows=x", "--", "a.xlsx"}, QStringList{"--what=1", "--", "a.xlsx"},
                                 QStringList{"--", "a.xlsx", "b.xlsx"}, QStringList{"--rows=-1", "--", "a.xlsx"}})
    EXPECT_FALSE(ParseWorkbookHelperArguments(bad, &parsedFile, &parsed)) << bad.join(' ').toStdString();
}
