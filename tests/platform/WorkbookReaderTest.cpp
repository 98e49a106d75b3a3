#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/WorkbookReader.h"
#include "support/core/WorkbookFixtures.h"

namespace {

// One sheet "Data" holding the same cells in both formats: row 1 the kinds of value, row 2 a
// sparse row, then empty rows that carry only a format. The formula's cached result is written
// in as Excel would have stored it (neither library computes it).
const char* const OpenpyxlScript = R"PY(
import sys, datetime, zipfile, shutil, openpyxl
from openpyxl.styles import PatternFill
path, epoch = sys.argv[1], sys.argv[2]
wb = openpyxl.Workbook()
if epoch == "1904":
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb.epoch = CALENDAR_MAC_1904
other = wb.active
other.title = "Other"
other["A1"] = "not this one"
ws = wb.create_sheet("Data", 0)
ws.append(["text", 12, 12.5, 0.1, 100080, datetime.date(2026, 12, 14), "=B1+C1", True])
ws["A2"] = "a"
ws["E2"] = "z"
for r in range(3, 6):
    for c in range(1, 12):
        ws.cell(row=r, column=c).fill = PatternFill("solid", fgColor="FFFF00")
wb.save(path)
# Put the cached result behind the formula, as Excel leaves it.
tmp = path + ".tmp"
with zipfile.ZipFile(path) as zin, zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if b"<f>B1+C1</f>" in data:
            data = data.replace(b"<f>B1+C1</f><v></v>", b"<f>B1+C1</f><v>24.5</v>").replace(b"<f>B1+C1</f><v/>", b"<f>B1+C1</f><v>24.5</v>")
        zout.writestr(item, data)
shutil.move(tmp, path)
)PY";

const char* const XlwtScript = R"PY(
import sys, datetime, struct, xlwt
from xlwt import BIFFRecords
path, epoch = sys.argv[1], sys.argv[2]
def formula_with_result(self, row, col, xf_index, rpn, calc_flags=0):
    self._rec_data = struct.pack('<3HdHL', row, col, xf_index, 24.5, calc_flags & 3, 0) + rpn
BIFFRecords.FormulaRecord.__init__ = formula_with_result
wb = xlwt.Workbook(encoding="utf-8")
wb.dates_1904 = epoch == "1904"
ws = wb.add_sheet("Data")
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
for c, v in enumerate(["text", 12, 12.5, 0.1, 100080]):
    ws.write(0, c, v)
ws.write(0, 5, datetime.date(2026, 12, 14), date_style)
ws.write(0, 6, xlwt.Formula("B1+C1"))
ws.write(0, 7, True)
ws.write(1, 0, "a")
ws.write(1, 4, "z")
filled = xlwt.easyxf("pattern: pattern solid, fore_colour yellow")
for r in range(2, 5):
    for c in range(0, 11):
        ws.write(r, c, None, filled)
wb.add_sheet("Other").write(0, 0, "not this one")
wb.save(path)
)PY";

const QStringList ExpectedFirstRow{"text", "12", "12.5", "0.1", "100080", "2026-12-14", "24.5", "TRUE"};
// libfreexl gives a boolean as the number it stores and does not hand out a formula's cached
// result, so those two cells read differently from a legacy file.
const QStringList ExpectedFirstXlsRow{"text", "12", "12.5", "0.1", "100080", "2026-12-14", "", "1"};

class WorkbookReaderTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(WorkbookReaderTest, ReadsTheSameTextsFromXlsxAndXls) {
  struct Case {
    const char* what;
    const char* script;
    const char* file;
    const char* epoch;
  };
  const Case cases[] = {
      {"openpyxl .xlsx, first sheet stored as sheet2", OpenpyxlScript, "book.xlsx", "1900"},
      {"openpyxl .xlsx, 1904 dates", OpenpyxlScript, "mac.xlsx", "1904"},
      {"xlwt .xls", XlwtScript, "book.xls", "1900"},
      {"xlwt .xls, 1904 dates", XlwtScript, "mac.xls", "1904"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    ASSERT_TRUE(RunPython(QString::fromUtf8(c.script), {Path(c.file), c.epoch}, &error)) << error.toStdString();
    const WorkbookReadResult read = ReadWorkbook(Path(c.file));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.sheet.Name(), QStringLiteral("Data"));
    // The formatted empty rows and columns do not count.
    EXPECT_EQ(read.sheet.RowCount(), 2);
    EXPECT_EQ(read.sheet.ColumnCount(), 8);
    QStringList first;
    for (int column = 0; column < 8; ++column) first.append(read.sheet.Cell(0, column));
    EXPECT_EQ(first, QString::fromLatin1(c.file).endsWith(QLatin1String(".xls")) ? ExpectedFirstXlsRow : ExpectedFirstRow);
    EXPECT_EQ(read.sheet.Cell(1, 0), QStringLiteral("a"));
    EXPECT_EQ(read.sheet.Cell(1, 1), QString());
    EXPECT_EQ(read.sheet.Cell(1, 4), QStringLiteral("z"));
  }
}

TEST_F(WorkbookReaderTest, ReadsInlineStringsAndFormulaResultsOfAConstantMemoryWorkbook) {
  const QString file = Path("constant.xlsx");
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
  ASSERT_NE(workbook, nullptr);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "清单");
  worksheet_write_string(sheet, 0, 0, "名称", nullptr);
  worksheet_write_string(sheet, 0, 1, "单价", nullptr);
  worksheet_write_string(sheet, 1, 0, "螺丝 M3", nullptr);
  worksheet_write_number(sheet, 1, 1, 100080, nullptr);
  worksheet_write_formula_num(sheet, 1, 2, "=B2/2", nullptr, 50040);
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

  const WorkbookReadResult read = ReadWorkbook(file);
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  EXPECT_EQ(read.sheet.Name(), QStringLiteral("清单"));
  EXPECT_EQ(read.sheet.Cell(0, 0), QStringLiteral("名称"));
  EXPECT_EQ(read.sheet.Cell(1, 0), QStringLiteral("螺丝 M3"));
  EXPECT_EQ(read.sheet.Cell(1, 1), QStringLiteral("100080"));
  EXPECT_EQ(read.sheet.Cell(1, 2), QStringLiteral("50040"));
}

TEST_F(WorkbookReaderTest, ReadsRichSharedStringsWithoutPhoneticRuns) {
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/s.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/></Relationships>)";
  const QByteArray strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>红</t></r><r><rPr><b/></rPr><t xml:space="preserve"> 色</t></r><rPh sb="0" eb="1"><t>ホン</t></rPh></si></sst>)";
  const QByteArray sheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="B1" t="s"><v>0</v></c><c t="b"><v>0</v></c></row></sheetData></worksheet>)";
  const QString file = Path("rich.xlsx");
  ASSERT_TRUE(WriteZipEntries(file, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
                                     {"xl/strings.xml", strings}, {"xl/worksheets/s.xml", sheet}}));
  const WorkbookReadResult read = ReadWorkbook(file);
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  EXPECT_EQ(read.sheet.Cell(0, 1), QStringLiteral("红 色"));
  EXPECT_EQ(read.sheet.Cell(0, 2), QStringLiteral("FALSE"));  // a cell without reference follows the previous one
  EXPECT_EQ(read.sheet.ColumnCount(), 3);
}

TEST_F(WorkbookReaderTest, ADamagedFileIsAnErrorWithItsReason) {
  // A good package to damage.
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
  const QByteArray strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>名称</t></si></sst>)";
  const auto sheetWith = [](const QByteArray& cells) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)" + cells +
           "</row></sheetData></worksheet>";
  };
  const auto package = [&](const QString& name, const QByteArray& sheet) {
    const QString file = Path(name);
    EXPECT_TRUE(WriteZipEntries(file, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
                                       {"xl/sharedStrings.xml", strings}, {"xl/worksheets/sheet1.xml", sheet}}));
    return file;
  };
  const QString good = package("good.xlsx", sheetWith(R"(<c r="A1" t="s"><v>0</v></c>)"));
  ASSERT_TRUE(ReadWorkbook(good).ok);

  QString error;
  ASSERT_TRUE(RunPython(QString::fromUtf8(XlwtScript), {Path("good.xls"), "1900"}, &error)) << error.toStdString();
  QFile text(Path("notes.xlsx"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("名称,单价\n螺丝,1\n");
  text.close();
  ASSERT_TRUE(WriteTruncatedCopy(good, Path("truncated.xlsx"), QFile(good).size() / 2));
  ASSERT_TRUE(WriteTruncatedCopy(Path("good.xls"), Path("truncated.xls"), 1000));
  QByteArray big;
  for (int i = 0; i < 2000; ++i) big += R"(<c t="s"><v>0</v></c>)";

  struct Case {
    const char* what;
    QString file;
    WorkbookLimits limits;
    const char* reasonHas;
  };
  WorkbookLimits smallEntries;
  smallEntries.maxEntryBytes = 16 * 1024;
  WorkbookLimits fewCells;
  fewCells.maxCells = 3;
  WorkbookLimits shortCells;
  shortCells.maxCellChars = 1;
  const Case cases[] = {
      {"truncated zip", Path("truncated.xlsx"), {}, "工作簿已损坏"},
      {"a text file named .xlsx", Path("notes.xlsx"), {}, "不是Excel工作簿"},
      {"shared-string index out of range", package("index.xlsx", sheetWith(R"(<c r="A1" t="s"><v>7</v></c>)")), {}, "共享字符串序号7超出范围"},
      {"column past the sheet", package("wide.xlsx", sheetWith(R"(<c r="XFE1"><v>1</v></c>)")), {}, "超出工作表范围"},
      {"row past the sheet", package("deep.xlsx", sheetWith(R"(<c r="A1048577"><v>1</v></c>)")), {}, "超出工作表范围"},
      {"entry unpacking past the cap", package("bomb.xlsx", sheetWith(big)), smallEntries, "过大"},
      {"more cells than the limit", package("cells.xlsx", sheetWith(R"(<c><v>1</v></c><c><v>2</v></c><c/><c><v>3</v></c><c><v>4</v></c>)")),
       fewCells, "有值的单元格超过3个"},
      {"a shared string longer than a cell", package("long1.xlsx", sheetWith(R"(<c r="A1" t="s"><v>0</v></c>)")), shortCells,
       "超过1个字符"},
      {"an inline text longer than a cell", package("long2.xlsx", sheetWith(R"(<c t="inlineStr"><is><t>甲乙丙丁戊</t></is></c>)")),
       shortCells, "超过1个字符"},
      {"too many cells in a .xls", Path("good.xls"), fewCells, "有值的单元格超过3个"},
      {"truncated .xls", Path("truncated.xls"), {}, "工作簿已损坏"},
      {"missing file", Path("none.xlsx"), {}, "文件无法打开"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WorkbookReadResult read = ReadWorkbook(c.file, c.limits);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reasonHas))) << read.error.toStdString();
    EXPECT_EQ(read.sheet.RowCount(), 0);
  }
}

TEST(WorkbookNumberText, IsTheShortestExactText) {
  EXPECT_EQ(WorkbookNumberText(12), QStringLiteral("12"));
  EXPECT_EQ(WorkbookNumberText(100000), QStringLiteral("100000"));
  EXPECT_EQ(WorkbookNumberText(0.1), QStringLiteral("0.1"));
  EXPECT_EQ(WorkbookNumberText(-0.0), QStringLiteral("0"));
  EXPECT_EQ(WorkbookNumberText(6901234567892), QStringLiteral("6901234567892"));
  EXPECT_EQ(WorkbookColumnName(0), QStringLiteral("A"));
  EXPECT_EQ(WorkbookColumnName(27), QStringLiteral("AB"));
}
