/*
 * Checks that ReadWorkbook turns .xlsx and .xls files into one sheet of cell texts, and that
 * damaged or oversized input fails with a readable Chinese reason. Fixture files come from three
 * sources: Python scripts run through RunPython (openpyxl and xlwt), libxlsxwriter, and
 * hand-written XML packed by WriteZipEntries. A generated 3000-row sheet, written in many
 * equivalent ways, must always read as the same map of cells. Every failing read must report ok
 * false, carry the expected reason and leave the sheet with no rows. Each test writes into its own
 * temporary directory, so files never collide between tests.
 */
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QMap>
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

// Builds the same Data sheet as a legacy .xls file. xlwt stores no result for a formula, so the
// script replaces the formula record's constructor to pack 24.5 as the stored double next to the
// row, column and format index. The script also sets the 1904 date system when asked, and fills
// rows 2 to 4 with formatted blanks across 11 columns. Unlike the openpyxl script, it adds "Other"
// after "Data", so the sheet order matches the order of the parts.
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

// Column F is expected as 2026-12-14 under both the 1900 and the 1904 date systems, so the reader
// must apply the file's own date system rather than assume one. Column G is expected as the cached
// 24.5, so the formula text itself is never shown.
const QStringList ExpectedFirstRow{"text", "12", "12.5", "0.1", "100080", "2026-12-14", "24.5", "TRUE"};
// libfreexl gives a boolean as the number it stores and does not hand out a formula's cached
// result, so those two cells read differently from a legacy file.
const QStringList ExpectedFirstXlsRow{"text", "12", "12.5", "0.1", "100080", "2026-12-14", "", "1"};

// Gives every test its own temporary directory, so files of the same name in different tests do
// not clash.
class WorkbookReaderTest : public ::testing::Test {
 protected:
  // Returns a path inside the temporary directory; no file is created by this call.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // QTemporaryDir deletes the directory and everything written into it when the fixture is
  // destroyed.
  QTemporaryDir dir_;
};

}  // namespace

// Reads the same cells from four files (two formats, two date systems) and compares them against
// one expected table.
TEST_F(WorkbookReaderTest, ReadsTheSameTextsFromXlsxAndXls) {
  struct Case {
    const char* what;
    const char* script;
    const char* file;
    const char* epoch;
  };
  // The openpyxl cases insert "Data" in front of the default sheet, so its XML part is sheet2
  // while it is listed first in the workbook. Expecting the name "Data" therefore checks that the
  // reader picks the sheet by workbook order, not by part name.
  const Case cases[] = {
      {"openpyxl .xlsx, first sheet stored as sheet2", OpenpyxlScript, "book.xlsx", "1900"},
      {"openpyxl .xlsx, 1904 dates", OpenpyxlScript, "mac.xlsx", "1904"},
      {"xlwt .xls", XlwtScript, "book.xls", "1900"},
      {"xlwt .xls, 1904 dates", XlwtScript, "mac.xls", "1904"},
  };
  // SCOPED_TRACE labels every failure inside this iteration with its case, because the assertions
  // themselves are shared by all four cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    // ASSERT stops this test at the first script that fails, for example when Python or one of its
    // modules is missing. The script's error text is printed with the failure.
    ASSERT_TRUE(RunPython(QString::fromUtf8(c.script), {Path(c.file), c.epoch}, &error)) << error.toStdString();
    const WorkbookReadResult read = ReadWorkbook(Path(c.file));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.sheet.Name(), QStringLiteral("Data"));
    // The formatted empty rows and columns do not count.
    EXPECT_EQ(read.sheet.RowCount(), 2);
    // Eight columns, A to H, hold values. The yellow fill reaches column K and rows 3 to 5, yet
    // none of those cells may widen or lengthen the sheet.
    EXPECT_EQ(read.sheet.ColumnCount(), 8);
    QStringList first;
    for (int column = 0; column < 8; ++column) first.append(read.sheet.Cell(0, column));
    // The expected row depends on the file extension, because the legacy reader gives the boolean
    // as 1 and the formula as empty text.
    EXPECT_EQ(first, QString::fromLatin1(c.file).endsWith(QLatin1String(".xls")) ? ExpectedFirstXlsRow : ExpectedFirstRow);
    EXPECT_EQ(read.sheet.Cell(1, 0), QStringLiteral("a"));
    // A position with no value in a sparse row reads as a null QString. There is no placeholder
    // text.
    EXPECT_EQ(read.sheet.Cell(1, 1), QString());
    EXPECT_EQ(read.sheet.Cell(1, 4), QStringLiteral("z"));
  }
}

// libxlsxwriter in constant-memory mode writes strings inline instead of into a shared-strings
// table. This test checks that inline texts and stored formula results are both read.
TEST_F(WorkbookReaderTest, ReadsInlineStringsAndFormulaResultsOfAConstantMemoryWorkbook) {
  const QString file = Path("constant.xlsx");
  lxw_workbook_options options{};
  // options is value-initialised first, so every field other than constant_memory keeps its zero
  // default.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
  ASSERT_NE(workbook, nullptr);
  // The sheet name and the texts are non-ASCII, to check that UTF-8 survives both the name lookup
  // and the cell reading.
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "清单");
  worksheet_write_string(sheet, 0, 0, "名称", nullptr);
  worksheet_write_string(sheet, 0, 1, "单价", nullptr);
  worksheet_write_string(sheet, 1, 0, "螺丝 M3", nullptr);
  worksheet_write_number(sheet, 1, 1, 100080, nullptr);
  // The formula is given its cached result 50040. The reader is expected to show this stored
  // number, not to evaluate =B2/2.
  worksheet_write_formula_num(sheet, 1, 2, "=B2/2", nullptr, 50040);
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

  const WorkbookReadResult read = ReadWorkbook(file);
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  // Constant-memory mode writes rows as soon as they are added, so the workbook must be closed
  // before it is read.
  EXPECT_EQ(read.sheet.Name(), QStringLiteral("清单"));
  EXPECT_EQ(read.sheet.Cell(0, 0), QStringLiteral("名称"));
  EXPECT_EQ(read.sheet.Cell(1, 0), QStringLiteral("螺丝 M3"));
  EXPECT_EQ(read.sheet.Cell(1, 1), QStringLiteral("100080"));
  // 50040 is written without a decimal point, matching the whole-number form that
  // WorkbookNumberText gives.
  EXPECT_EQ(read.sheet.Cell(1, 2), QStringLiteral("50040"));
}

// Builds a package by hand so that the shared-strings part sits at an unusual path and holds rich
// text.
TEST_F(WorkbookReaderTest, ReadsRichSharedStringsWithoutPhoneticRuns) {
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  // The shared-strings target is an absolute path to a non-standard part name, so the reader can
  // only find xl/strings.xml by following this relationship.
  const QByteArray rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/s.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/></Relationships>)";
  // The string is split into two runs, the second with preserved leading space, plus a phonetic
  // run ホン that must not appear in the cell text.
  const QByteArray strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>红</t></r><r><rPr><b/></rPr><t xml:space="preserve"> 色</t></r><rPh sb="0" eb="1"><t>ホン</t></rPh></si></sst>)";
  // The second cell has no r attribute, so its place comes only from following B1.
  const QByteArray sheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="B1" t="s"><v>0</v></c><c t="b"><v>0</v></c></row></sheetData></worksheet>)";
  const QString file = Path("rich.xlsx");
  ASSERT_TRUE(WriteZipEntries(file, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
                                     {"xl/strings.xml", strings}, {"xl/worksheets/s.xml", sheet}}));
  const WorkbookReadResult read = ReadWorkbook(file);
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  // The runs are joined in order with the space kept, and the phonetic text is dropped.
  EXPECT_EQ(read.sheet.Cell(0, 1), QStringLiteral("红 色"));
  EXPECT_EQ(read.sheet.Cell(0, 2), QStringLiteral("FALSE"));  // a cell without reference follows the previous one
  // The cell without a reference lands in column C, so the sheet is three columns wide even though
  // column A is empty.
  EXPECT_EQ(read.sheet.ColumnCount(), 3);
}

// Every damage case must fail with a reason that contains a known fragment, and must yield no
// rows.
TEST_F(WorkbookReaderTest, ADamagedFileIsAnErrorWithItsReason) {
  // A good package to damage.
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
  const QByteArray strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>名称</t></si></sst>)";
  // Wraps the given cells in one row r="1" of an otherwise valid worksheet.
  const auto sheetWith = [](const QByteArray& cells) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)" + cells +
           "</row></sheetData></worksheet>";
  };
  // The package always contains all four parts, so each case differs from the good one only in the
  // sheet or strings it passes in.
  const auto packageWith = [&](const QString& name, const QByteArray& sharedStrings, const QByteArray& sheet) {
    const QString file = Path(name);
    EXPECT_TRUE(WriteZipEntries(file, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
                                       {"xl/sharedStrings.xml", sharedStrings}, {"xl/worksheets/sheet1.xml", sheet}}));
    return file;
  };
  // Uses the valid one-string shared-strings part, so any failure must come from the sheet alone.
  const auto package = [&](const QString& name, const QByteArray& sheet) { return packageWith(name, strings, sheet); };
  const QString good = package("good.xlsx", sheetWith(R"(<c r="A1" t="s"><v>0</v></c>)"));
  // Proves the base package reads, so each failure below comes from its own change and not from
  // the shared parts.
  ASSERT_TRUE(ReadWorkbook(good).ok);

  QString error;
  // A real .xls file serves both as the cell-limit case and as the source for the truncated legacy
  // copy.
  ASSERT_TRUE(RunPython(QString::fromUtf8(XlwtScript), {Path("good.xls"), "1900"}, &error)) << error.toStdString();
  // A CSV text saved under a .xlsx name is not a zip archive, so the reader must reject its
  // format, not report it as damaged.
  QFile text(Path("notes.xlsx"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("名称,单价\n螺丝,1\n");
  text.close();
  // Cutting the zip at half its size loses the central directory at its end, so the archive cannot
  // be opened as a whole.
  ASSERT_TRUE(WriteTruncatedCopy(good, Path("truncated.xlsx"), QFile(good).size() / 2));
  // The .xls is cut to its first 1000 bytes, which drops most of its records.
  ASSERT_TRUE(WriteTruncatedCopy(Path("good.xls"), Path("truncated.xls"), 1000));
  QByteArray big;
  // 2000 copies of a 21-byte cell make a sheet part of 42000 bytes. That is larger than the 16 KiB
  // entry limit set below, even though it is small when compressed.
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
  // The cells case holds four values and one empty cell. Only valued cells count, so four goes
  // past the limit of 3.
  fewCells.maxCells = 3;
  WorkbookLimits shortCells;
  shortCells.maxCellChars = 1;
  // The reasons are fragments checked with contains, so file names and numbers around them may
  // vary. The last two parts of the "damaged" reason end at the part name, because the parser's
  // own message follows it.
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
      // A part of no bytes is read as nothing, never copied from (nor is the empty rest of any part).
      {"an empty sheet part", package("emptysheet.xlsx", ""), {}, "工作簿已损坏（xl/worksheets/sheet1.xml: "},
      {"an empty shared-strings part", packageWith("emptystrings.xlsx", "", sheetWith(R"(<c r="A1" t="s"><v>0</v></c>)")), {},
       "工作簿已损坏（xl/sharedStrings.xml: "},
      {"truncated .xls", Path("truncated.xls"), {}, "工作簿已损坏"},
      {"missing file", Path("none.xlsx"), {}, "文件无法打开"},
  };
  // The limits travel with each case. {} keeps the reader's defaults.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WorkbookReadResult read = ReadWorkbook(c.file, c.limits);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reasonHas))) << read.error.toStdString();
    // A failed read must not leave a partly filled sheet behind.
    EXPECT_EQ(read.sheet.RowCount(), 0);
  }
}

// Numbers read as the shortest text that gives back the same double. They never use an exponent
// here, even for the 13-digit barcode-length value.
TEST(WorkbookNumberText, IsTheShortestExactText) {
  EXPECT_EQ(WorkbookNumberText(12), QStringLiteral("12"));
  EXPECT_EQ(WorkbookNumberText(100000), QStringLiteral("100000"));
  EXPECT_EQ(WorkbookNumberText(0.1), QStringLiteral("0.1"));
  // Negative zero prints as "0", not "-0".
  EXPECT_EQ(WorkbookNumberText(-0.0), QStringLiteral("0"));
  EXPECT_EQ(WorkbookNumberText(6901234567892), QStringLiteral("6901234567892"));
  EXPECT_EQ(WorkbookColumnName(0), QStringLiteral("A"));
  // Column indexes are zero-based: 0 is A, and 27 is A then B, since 26 is AA.
  EXPECT_EQ(WorkbookColumnName(27), QStringLiteral("AB"));
}

namespace {

// A sheet large enough to be read in pieces, with the texts each cell must read as (a later cell
// in a place takes it over). Options change how it is written, never what it holds.
struct LargeSheetOptions {
  // Each text field is pasted into the sheet or the strings part exactly as given, so a test can
  // place any fragment, well-formed or not.
  QByteArray head;          // before <worksheet> (a DOCTYPE)
  QByteArray early;         // put among the rows at about a tenth
  QByteArray inside;        // put among the rows at about two thirds
  QByteArray lastString;    // put after the last shared string
  // With both reference flags false, rows are written in their natural order, because no attribute
  // could put them anywhere else.
  bool rowReferences = true;
  bool cellReferences = true;
  QByteArray rowAttributes;  // more attributes of every row
  bool prefixedRow = false;  // one row written with a prefix bound to the sheet's namespace
  bool cdataValue = false;   // one value written as CDATA
};

// Starts from default options and lets a lambda change only the fields one case needs.
template <typename Set>
LargeSheetOptions With(Set set) {
  LargeSheetOptions options;
  set(options);
  return options;
}

// strings and sheet are the two XML parts. expected maps a zero-based (row, column) pair to the
// exact text that cell must read as.
struct LargeSheet {
  QByteArray strings;
  QByteArray sheet;
  QMap<QPair<int, int>, QString> expected;
};

// 3000 rows of seven valued cells make 21000 cells, enough for the reader to treat the part as
// large.
constexpr int LargeRows = 3000;
constexpr int LargeStrings = 2000;

QString LargeString(int i) { return QStringLiteral("货品%1").arg(i); }

// Builds the shared strings and the sheet together and records every expected cell while writing
// it, so the expectations always match the options given.
LargeSheet MakeLargeSheet(const LargeSheetOptions& options = {}) {
  LargeSheet made;
  made.strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  // For i = 70, the rich string is the run 货品 followed by the run 70. It reads as 货品70, the same
  // as LargeString(70), so expectations never need to know which strings are rich.
  for (int i = 0; i < LargeStrings; ++i) {
    // Every tenth a rich text with a phonetic run that is left out.
    if (i % 10 == 0)
      made.strings += QStringLiteral(R"(<si><r><t>货品</t></r><r><rPr><b/></rPr><t>%1</t></r><rPh sb="0" eb="1"><t>か</t></rPh></si>)").arg(i).toUtf8();
    else
      made.strings += "<si><t>" + LargeString(i).toUtf8() + "</t></si>";
  }
  // lastString goes after all 2000 strings, so anything it adds takes index 2000 onward.
  made.strings += options.lastString + "</sst>";

  const QStringList numbers{"12", "0.5", "-3.25", "1.0", "1E3", " 7 ", "0.1000000000000000055511151231257827", "abc", "-0", "123456789012345678"};
  // Writes one row of valued cells in columns A to G plus an empty formatted H. The prefix p is
  // applied to every element of the row when prefixed is set.
  const auto rowXml = [&](int row, bool prefixed) {
    const QByteArray p = prefixed ? "x:" : "";
    const auto ref = [&](char column) { return options.cellReferences ? QByteArray(" r=\"") + column + QByteArray::number(row) + "\"" : QByteArray(); };
    const auto put = [&](int column, const QString& text) { made.expected.insert({row - 1, column}, text); };
    QByteArray xml = "<" + p + "row" + (options.rowReferences ? " r=\"" + QByteArray::number(row) + "\"" : QByteArray()) + " spans=\"1:8\"" + options.rowAttributes + ">";
    // Row 10 uses shared string 70, and row 300 wraps around to index 100.
    const int index = (row * 7) % LargeStrings;
    xml += "<" + p + "c" + ref('A') + " t=\"s\"><" + p + "v>" + QByteArray::number(index) + "</" + p + "v></" + p + "c>";
    put(0, LargeString(index));
    const QString number = numbers.at(row % numbers.size());
    // Only row 2321 is ever wrapped in CDATA. 2321 % 10 is 1, so it carries "0.5".
    const QByteArray value = options.cdataValue && row == 2321 ? "<![CDATA[" + number.toUtf8() + "]]>" : number.toUtf8();
    xml += "<" + p + "c" + ref('B') + "><" + p + "v>" + value + "</" + p + "v></" + p + "c>";
    bool ok = false;
    const double parsed = number.trimmed().toDouble(&ok);
    put(1, ok ? WorkbookNumberText(parsed) : number);
    // Style 1 points to the number format 14 declared in styles.xml, so serial 46000 + row must
    // read as a date counted from 1899-12-30.
    xml += "<" + p + "c" + ref('C') + " s=\"1\"><" + p + "v>" + QByteArray::number(46000 + row) + "</" + p + "v></" + p + "c>";
    put(2, QDate(1899, 12, 30).addDays(46000 + row).toString(QStringLiteral("yyyy-MM-dd")));
    xml += "<" + p + "c" + ref('D') + " t=\"b\"><" + p + "v>" + QByteArray(row % 2 ? "1" : "0") + "</" + p + "v></" + p + "c>";
    put(3, row % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // The formula text is ignored and the stored result, twice the row number, is what the cell
    // reads as.
    xml += "<" + p + "c" + ref('E') + "><" + p + "f>B" + QByteArray::number(row) + "*2</" + p + "f><" + p + "v>" + QByteArray::number(row * 2) + "</" + p + "v></" + p + "c>";
    put(4, QString::number(row * 2));
    // An inline string of two runs 甲 and the row number, plus a phonetic run こう that must not
    // appear in the text.
    xml += "<" + p + "c" + ref('F') + " t=\"inlineStr\"><" + p + "is><" + p + "r><" + p + "t>甲</" + p + "t></" + p + "r><" + p + "r><" + p + "t>" +
           QByteArray::number(row) + "</" + p + "t></" + p + "r><" + p + "rPh><" + p + "t>こう</" + p + "t></" + p + "rPh></" + p + "is></" + p + "c>";
    put(5, QStringLiteral("甲%1").arg(row));
    // A t="str" formula result is text, so 式 followed by the row number is read as it is.
    xml += "<" + p + "c" + ref('G') + " t=\"str\"><" + p + "f>A1</" + p + "f><" + p + "v>式" + QByteArray::number(row) + "</" + p + "v></" + p + "c>";
    put(6, QStringLiteral("式%1").arg(row));
    // H is never put into expected, so a reader that keeps formatted empty cells fails the cell
    // count in ExpectCells.
    xml += "<" + p + "c" + ref('H') + " s=\"1\"/>";  // formatted, empty: holds no value
    return xml + "</" + p + "row>";
  };

  // The dimension element claims only A1:H2. The expected sizes come from the cells alone, so the
  // reader must not trust this element.
  made.sheet = options.head + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:H2"/><sheetData>)";
  // Rows out of order, the second half first, where their references say where they go.
  QList<int> order;
  // When at least one kind of reference exists, rows 1 to 1500 are appended after 1501 to 3000.
  // Otherwise each is inserted at index row - 1, which puts the whole sheet back in ascending
  // order.
  const bool placed = options.rowReferences || options.cellReferences;
  for (int row = LargeRows / 2 + 1; row <= LargeRows; ++row) order << row;
  for (int row = 1; row <= LargeRows / 2; ++row) order.insert(placed ? order.size() : row - 1, row);
  for (int i = 0; i < order.size(); ++i) {
    // early and inside are counted by position in the written order, not by row number, so with
    // 3000 rows they land before the 300th and the 2000th row written.
    if (i == order.size() / 10) made.sheet += options.early;
    if (i == order.size() * 2 / 3) made.sheet += options.inside;
    // The prefixed row is the 1500th row written.
    made.sheet += rowXml(order.at(i), options.prefixedRow && i == order.size() / 2);
  }
  // Places written again far from where they were first: the later text wins, an empty one does not.
  made.sheet += R"(<row r="10"><c r="A10" t="inlineStr"><is><t>改过</t></is></c><c r="B10"><v></v></c></row>)";
  // The empty <v></v> in B10 does not replace the number written earlier, so B10 keeps its first
  // expectation.
  made.expected.insert({9, 0}, QStringLiteral("改过"));
  // J2500 adds a tenth column to the expected width, and the second B2500 replaces the first, so
  // 3.5 is expected.
  made.sheet += R"(<row r="2500"><c r="J2500" t="s"><v>3</v></c><c r="B2500"><v>2.5</v></c><c r="B2500"><v>3.5</v></c></row>)";
  made.expected.insert({2499, 9}, LargeString(3));
  made.expected.insert({2499, 1}, QStringLiteral("3.5"));
  made.sheet += "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
  return made;
}

// Packs the generated parts with fixed workbook, relationship and style parts, and returns the
// file path for chaining.
QString WriteLargeWorkbook(const QString& file, const QByteArray& strings, const QByteArray& sheet) {
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
  // Style index 1 is the date format 14, which makes column C read as dates.
  const QByteArray styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
  EXPECT_TRUE(WriteZipEntries(file, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/styles.xml", styles},
                                     {"xl/sharedStrings.xml", strings}, {"xl/worksheets/sheet1.xml", sheet}}));
  return file;
}

// Compares the whole sheet with the expected map. The expected row and column counts are one past
// the largest keys.
void ExpectCells(const WorkbookReadResult& read, const QMap<QPair<int, int>, QString>& expected) {
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  int rows = 0;
  int columns = 0;
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    rows = std::max(rows, it.key().first + 1);
    columns = std::max(columns, it.key().second + 1);
  }
  EXPECT_EQ(read.sheet.RowCount(), rows);
  EXPECT_EQ(read.sheet.ColumnCount(), columns);
  int mismatches = 0;
  qsizetype cells = 0;
  for (int row = 0; row < read.sheet.RowCount(); ++row) {
    cells += read.sheet.Row(row).size();
    for (const WorkbookCell& cell : read.sheet.Row(row)) {
      // A cell the map does not hold is compared with an empty QString, so any extra non-empty
      // cell counts as a mismatch.
      const QString want = expected.value({row, cell.column});
      // Only the first five mismatches are reported, to keep a broken reader from flooding the
      // output.
      if (cell.text != want && ++mismatches <= 5)
        ADD_FAILURE() << "row " << row << " column " << cell.column << ": " << cell.text.toStdString() << " instead of " << want.toStdString();
    }
  }
  // Equal counts, together with no mismatches, mean the read cells and the expected cells are the
  // same set.
  EXPECT_EQ(cells, expected.size());
}

}  // namespace

// Ten ways of writing the same sheet must all give identical cells.
TEST_F(WorkbookReaderTest, ALargeSheetReadsTheSameHoweverItIsWritten) {
  // The plain sheet may be read in pieces; each variant holds something that makes the reader
  // read it whole, or that a piece must not misread, and every one must give the same cells.
  struct Case {
    const char* what;
    LargeSheetOptions options;
  };
  // (Rows without references still land by their cells' references.)
  const Case cases[] = {
      {"plain", {}},
      {"a DOCTYPE", With([](LargeSheetOptions& o) { o.head = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]>"; })},
      {"a comment holding a row", With([](LargeSheetOptions& o) { o.inside = R"(<!-- <row r="1"><c r="A1"><v>9</v></c></row> -->)"; })},
      {"a processing instruction", With([](LargeSheetOptions& o) { o.inside = "<?mark here?>"; })},
      {"a CDATA value", With([](LargeSheetOptions& o) { o.cdataValue = true; })},
      {"a prefixed row", With([](LargeSheetOptions& o) { o.prefixedRow = true; })},
      {"rows without references", With([](LargeSheetOptions& o) { o.rowReferences = false; })},
      {"cells without references", With([](LargeSheetOptions& o) { o.cellReferences = false; })},
      {"an empty shared string, which places no cell", With([](LargeSheetOptions& o) {
         o.lastString = "<si><t></t></si>";
         // Row 9 refers to shared string 2000, the empty one added above. Empty text places no
         // cell, so I9 is not expected and the width stays ten.
         o.inside = "<row r=\"9\"><c r=\"I9\" t=\"s\"><v>" + QByteArray::number(LargeStrings) + "</v></c></row>";
       })},
      {"no references, one only seemingly", With([](LargeSheetOptions& o) {
         o.rowReferences = false;
         o.cellReferences = false;
         // The attribute value contains " r=1", which only looks like a row reference. The reader
         // must not take it as one and move this row.
         o.rowAttributes = " note=\" r=1\"";
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LargeSheet made = MakeLargeSheet(c.options);
    // The case's index in the array gives each variant its own file name.
    const QString file = WriteLargeWorkbook(Path(QStringLiteral("large-%1.xlsx").arg(&c - cases)), made.strings, made.sheet);
    const WorkbookReadResult read = ReadWorkbook(file);
    ExpectCells(read, made.expected);
  }
}

// Each case combines faults or limits at known positions in the sheet, and expects the exact
// message for whichever one the document reaches first.
TEST_F(WorkbookReaderTest, ALargeSheetFailsOnItsFirstFaultInDocumentOrder) {
  const QByteArray badIndex = R"(<row r="9"><c r="A9" t="s"><v>99999</v></c></row>)";
  const QByteArray badReference = R"(<row r="9"><c r="1A"><v>1</v></c></row>)";
  const QByteArray unclosedCell = R"(<row r="9"><c r="A9"><v>1</v></row>)";
  WorkbookLimits fewCells;
  // Seven valued cells per row reach 3000 cells after about 429 rows, a seventh of the sheet. That
  // is well before the bad index two thirds in.
  fewCells.maxCells = 3000;  // reached at a seventh of the rows
  WorkbookLimits manyCells;
  // 5000 cells take about 715 rows. The early fault, about 300 rows in, comes first.
  manyCells.maxCells = 5000;  // not reached at a tenth
  WorkbookLimits shortCells;
  // The long inline text below has 21 characters, one more than this limit.
  shortCells.maxCellChars = 20;
  struct Case {
    const char* what;
    LargeSheetOptions options;
    WorkbookLimits limits;
    const char* error;
  };
  const Case cases[] = {
      {"a shared-string index out of range", With([&](LargeSheetOptions& o) { o.inside = badIndex; }), {}, "工作簿已损坏（共享字符串序号99999超出范围）"},
      {"a bad reference before it", With([&](LargeSheetOptions& o) { o.early = badReference; o.inside = badIndex; }), {}, "工作簿已损坏（单元格引用“1A”）"},
      {"a cell left open", With([&](LargeSheetOptions& o) { o.inside = unclosedCell; }), {}, "工作簿已损坏（xl/worksheets/sheet1.xml: Opening and ending tag mismatch.）"},
      {"a bad index before a cell left open", With([&](LargeSheetOptions& o) { o.early = badIndex; o.inside = unclosedCell; }), {}, "工作簿已损坏（共享字符串序号99999超出范围）"},
      {"more cells than the limit before a bad index", With([&](LargeSheetOptions& o) { o.inside = badIndex; }), fewCells, "工作簿中有值的单元格超过3000个"},
      {"a bad index before the limit is reached", With([&](LargeSheetOptions& o) { o.early = badIndex; }), manyCells, "工作簿已损坏（共享字符串序号99999超出范围）"},
      {"a row past the sheet", With([&](LargeSheetOptions& o) { o.inside = R"(<row r="2000000"><c><v>1</v></c></row>)"; }), {}, "单元格引用超出工作表范围：第2000000行"},
      {"a cell too long", With([&](LargeSheetOptions& o) { o.inside = R"(<row r="9"><c r="A9" t="inlineStr"><is><t>一二三四五六七八九十一二三四五六七八九十一</t></is></c></row>)"; }), shortCells,
       "工作簿中有超过20个字符的单元格"},
      {"damaged shared strings before a damaged sheet", With([&](LargeSheetOptions& o) { o.early = badReference; o.lastString = "<si><t>断</si>"; }), {},
       "工作簿已损坏（xl/sharedStrings.xml: Opening and ending tag mismatch.）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LargeSheet made = MakeLargeSheet(c.options);
    const QString file = WriteLargeWorkbook(Path(QStringLiteral("fault-%1.xlsx").arg(&c - cases)), made.strings, made.sheet);
    const WorkbookReadResult read = ReadWorkbook(file, c.limits);
    EXPECT_FALSE(read.ok);
    // The message must match exactly, which pins both which fault wins and how its text is worded.
    EXPECT_EQ(read.error, QString::fromUtf8(c.error));
    // A failed read must leave the sheet empty.
    EXPECT_EQ(read.sheet.RowCount(), 0);
  }
}
