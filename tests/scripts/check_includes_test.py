#!/usr/bin/env python3
"""The include check: quiet on the tree, and it names file and line of a wrong include, a statement in a window
and a window that runs one."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = SOURCE / "scripts" / "check_includes.py"


def run(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


def plant(root, files):
    """Writes each (path under root, text); gives the paths."""
    paths = []
    for relative, text in files:
        path = pathlib.Path(root) / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        paths.append(path)
    return paths


class IncludeCheck(unittest.TestCase):
    def test_passes_on_the_tree(self):
        result = run(SOURCE / "src")
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_planted_wrong_includes_fail_with_file_and_line(self):
        cases = [
            ("core/stock/A.cpp", '#include "core/shell/DataModule.h"', "core/stock may include only the floors below it"),
            ("core/base/A.h", '#include "core/money/Ledger.h"', "core/base may include only the floors below it"),
            ("core/money/A.cpp", '#include "gui/controls/DataGrid.h"', "core never includes gui"),
            ("platform/A.cpp", '#include "core/base/Storage.h"', "platform includes no core"),
            ("core/nowhere/A.cpp", '#include "core/base/Storage.h"', "not in the floor table"),
            ("gui/controls/A.cpp", '#include "gui/shell/Main.h"', "gui/controls may include only the floors below it"),
            ("gui/shell/A.cpp", '#include "gui/stock/GoodsStock.h"', "gui/shell may include only the floors below it"),
            ("gui/bills/A.cpp", '#include "gui/masterdata/CustomerInfo.h"', "only through its <X>Procedures.h"),
            ("gui/nowhere/A.cpp", '#include "gui/controls/DataGrid.h"', "not in the gui floor table"),
        ]
        for relative, include, reason in cases:
            with self.subTest(relative), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True)
                path.write_text('#include "core/base/Clock.h"\n#include <QString>\n\n' + include + "\n")
                result = run(root)
                self.assertEqual(result.returncode, 1)
                self.assertIn("%s:4: %s" % (path, include), result.stdout)
                self.assertIn(reason, result.stdout)

    def test_a_show_procedure_declared_outside_a_procedures_header_fails(self):
        with tempfile.TemporaryDirectory() as root:
            path = pathlib.Path(root) / "gui" / "stock" / "GoodsStock.h"
            path.parent.mkdir(parents=True)
            path.write_text('#pragma once\ninline const ShowProcedureName<void(int id)> StockDetailProc{"TFm_StockDetail"};\n')
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("%s:2:" % path, result.stdout)
            self.assertIn("declared in its subsystem's <X>Procedures.h", result.stdout)

    def test_allowed_directions_pass(self):
        with tempfile.TemporaryDirectory() as root:
            for relative, include in [
                ("core/shell/A.cpp", '#include "core/stock/StockEngine.h"'),
                ("core/bills/A.cpp", '#include "core/base/BillKinds.h"'),
                ("core/base/A.cpp", '#include "platform/Launcher.h"'),
                ("gui/shell/A.cpp", '#include "core/shell/DataModule.h"'),
                ("app/main.cpp", '#include "gui/shell/Main.h"'),
                ("gui/bills/B.cpp", '#include "gui/masterdata/MasterDataProcedures.h"'),
                ("gui/stock/B.cpp", '#include "gui/shell/DataCombos.h"'),
                ("gui/shell/B.cpp", '#include "gui/controls/ShowRegistry.h"'),
                ("gui/stock/StockProcedures.h", 'inline const ShowProcedureName<void(int id)> ShowThingProc{"ShowThing"};'),
            ]:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(include + "\n")
            self.assertEqual(run(root).returncode, 0)

    def test_planted_statement_text_in_a_window_fails_with_file_and_line(self):
        cases = [
            ("gui/stock/A.cpp", 'QSqlQuery q = ExecSql(QStringLiteral("SELECT StorageName FROM StorageInfo"));', "SELECT"),
            ("gui/bills/B.h", '  list_->SetQuery(columns + QStringLiteral("WHERE IsValid = 1"));', "WHERE"),
            ("gui/shell/C.cpp", 'const char* sql = "DELETE FROM ToolBarConfig";  // "SELECT" too', "DELETE FROM"),
            ("gui/maintenance/D.cpp", 'ExecSql("UPDATE Account SET IsDel = 1 WHERE AccountID = ?", {id});', "UPDATE Account SET"),
        ]
        for relative, line, words in cases:
            with self.subTest(relative), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True)
                path.write_text('#include "core/base/Storage.h"\n\nvoid F() {\n  ' + line + "\n}\n")
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("%s:4: statement text in gui (%s)" % (path, words), result.stdout)

    def test_planted_statement_forms_fail_with_file_and_line(self):
        # Each form holds its statement on the line given (from 1), which the problem names.
        cases = [
            ("lower-case", "gui/stock/A.cpp",
             'list_->SetQuery(QStringLiteral("select goodsname, spec from goodsinfo"));', 1,
             "select goodsname, spec"),
            ("a table put in later", "gui/bills/B.cpp",
             'const QString sql = QStringLiteral("UPDATE %1 SET").arg(table) + assignments;', 1, "UPDATE %1 SET"),
            ("a keyword split over two literals", "gui/money/C.cpp",
             'const QString sql = QStringLiteral("upd" "ate goodsinfo set spec = model");', 1, "update goodsinfo set"),
            ("two literals side by side", "gui/shell/D.cpp",
             'const char* sql = "DELETE "\n                  "FROM ToolBarConfig";', 1, "DELETE FROM"),
            ("literals joined in code", "gui/reports/E.cpp",
             'const QString sql = QString("delete from ") + table + QLatin1String(" where id = 1");', 1,
             "delete from %0"),
            ("a multi-line raw string", "gui/masterdata/F.cpp",
             'const QString sql = QStringLiteral(R"(\n    select g.GoodsName\n      from GoodsInfo g)");', 2,
             "select g.GoodsName"),
            ("a macro", "gui/maintenance/G.h", '#define GOODS_OF_TYPE \\\n  "select * from goodsinfo"', 2,
             "select *"),
            ("a macro that makes a literal of its argument", "gui/stock/H.cpp",
             "#define SQL(text) #text\nconst char* sql = SQL(delete from goodsinfo);", 2, "delete from goodsinfo"),
            ("a condition", "gui/masterdata/I.cpp",
             'GoodsListStatement({QStringLiteral("G.GoodsID IN (?, ?)"), {id1, id2}});', 1, "G.GoodsID IN (?"),
            ("a condition with a name", "gui/bills/J.cpp", 'const QString where = "isvalid = :valid";', 1,
             "isvalid = :valid"),
        ]
        for name, relative, code, line, words in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True)
                path.write_text('#include "core/base/Clock.h"\n\n' + code + "\n")
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("%s:%d: statement text in gui (%s)" % (path, line + 2, words), result.stdout)

    def test_the_pieces_of_a_split_statement_pass_alone(self):
        # The split forms above are found only because their pieces are read together.
        with tempfile.TemporaryDirectory() as root:
            path = pathlib.Path(root) / "gui" / "money" / "C.cpp"
            path.parent.mkdir(parents=True)
            path.write_text('const QString a = QStringLiteral("upd");\nconst QString b = "ate goodsinfo set spec = model";\n'
                            'const char* c = "delete ";\nconst char* d = "from";\n')
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_running_statements_in_a_window_fails_with_file_and_line(self):
        cases = [
            ("gui/stock/A.cpp", "#include <QSqlQuery>", "#include <QSqlQuery> (Qt's Sql module in gui"),
            ("gui/stock/B.h", "#include <QSqlDatabase>", "#include <QSqlDatabase> (Qt's Sql module in gui"),
            ("gui/bills/C.cpp", "#include <QtSql/QSqlRecord>", "#include <QtSql/QSqlRecord> (Qt's Sql module in gui"),
            ("gui/stock/D.cpp", "auto goods = ExecSql(StockDetailGoodsSql(), {goodsId});", "ExecSql in gui"),
            ("gui/money/E.cpp", "const double sum = ScalarSql(SumSql(), {id}).toDouble();", "ScalarSql in gui"),
            ("gui/shell/F.cpp", "QSqlQuery query = PrepareQuery(CoreSql());", "QSqlQuery in gui"),
            ("gui/reports/G.cpp", "DirectQuery rows(ReportSql());", "DirectQuery in gui"),
            ("gui/controls/H.cpp", "const QString name = DM_Main->LookupValue(NameSql(), {id});", "LookupValue in gui"),
            ("gui/stock/I.cpp", "#include <sqlite3.h>", "#include <sqlite3.h> (SQLite's C API in gui"),
            ("gui/bills/J.h", '#include "third/sqlite3.h"', '#include "third/sqlite3.h" (SQLite\'s C API in gui'),
            ("gui/reports/K.cpp", "sqlite3_prepare_v2(handle, text, -1, &statement, nullptr);",
             "sqlite3_prepare_v2 in gui (SQLite's C API runs statements"),
        ]
        for relative, code, reason in cases:
            with self.subTest(relative), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True)
                path.write_text('#include "core/base/Clock.h"\n\n' + code + "\n")
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("%s:3: %s" % (path, reason), result.stdout)

    def test_includes_by_angle_brackets_and_relative_paths_are_checked(self):
        cases = [
            ("core/stock/A.cpp", "#include <core/shell/DataModule.h>", "core/stock may include only the floors below it"),
            ("core/stock/B.cpp", '#include "../shell/DataModule.h"', "core/stock may include only the floors below it"),
            ("core/money/C.cpp", '#include "../../gui/controls/DataGrid.h"', "core never includes gui"),
            ("gui/bills/D.cpp", '#include "../masterdata/CustomerInfo.h"', "only through its <X>Procedures.h"),
            ("platform/E.cpp", "#include <core/base/Storage.h>", "platform includes no core"),
        ]
        for relative, include, reason in cases:
            with self.subTest(relative), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True)
                path.write_text("#include <QString>\n\n" + include + "\n")
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("%s:3: %s" % (path, include), result.stdout)
                self.assertIn(reason, result.stdout)
        with tempfile.TemporaryDirectory() as root:
            # A header beside the file, and one of a library, are not the project's floors.
            plant(root, [("gui/stock/GoodsStock.h", "#pragma once\n"),
                         ("gui/stock/GoodsStock.cpp", '#include "GoodsStock.h"\n#include "gtest/gtest.h"\n'),
                         ("core/stock/A.cpp", '#include "../base/Storage.h"\n#include <core/base/Clock.h>\n')])
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_fragment_a_window_includes_is_read_under_the_windows_rules(self):
        # The fragment's own line is named, and the file it is compiled into.
        cases = [
            ("gui/bills/A.cpp", '#include "ListRows.inc"', "gui/bills/ListRows.inc",
             'const char* sql = "SELECT BillID FROM StockBill";', "statement text in gui (SELECT)"),
            ("gui/stock/B.cpp", '#include "gui/stock/detail/Lines.ipp"', "gui/stock/detail/Lines.ipp",
             '#include "gui/masterdata/CustomerInfo.h"', "only through its <X>Procedures.h"),
            ("gui/reports/C.cpp", "#include <core/reports/Rows.tpp>", "core/reports/Rows.tpp",
             "QSqlQuery rows = ExecSql(RowsSql());", "QSqlQuery in gui"),
        ]
        for relative, include, fragment, code, reason in cases:
            with self.subTest(fragment), tempfile.TemporaryDirectory() as root:
                path, part = plant(root, [(relative, "#include <QString>\n" + include + "\n"),
                                          (fragment, "// rows\n\n" + code + "\n")])
                result = run(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("%s:3: " % part, result.stdout)
                self.assertIn(reason, result.stdout)
                self.assertIn("(included by %s)" % path, result.stdout)
        with tempfile.TemporaryDirectory() as root:
            # The same fragment compiled into core is core's.
            plant(root, [("core/reports/A.cpp", '#include "Rows.tpp"\n'),
                         ("core/reports/Rows.tpp", 'QSqlQuery rows = ExecSql("SELECT 1");\n')])
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_windows_without_statements_and_the_sql_console_pass(self):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in [
                # Captions, key names and comments that only mention statements are no statements.
                ("gui/controls/A.cpp", 'add(menu, "删除列", QStringLiteral("DELETE"));\n'
                                       "// SELECT the rows WHERE the grid stands\n"
                                       'box->setText("Select the rows where it stands");  // SELECT\n'),
                ("gui/controls/B.cpp",
                 "/* select * from GoodsInfo where GoodsID = ?: ExecSql runs it in core\n"
                 "   UPDATE GoodsInfo SET IsValid = 0 */\n"
                 '// QSqlQuery q = ExecSql("delete from goodsinfo");\n'
                 'const QString hints[] = {"Select one from the list", "Update the settings", "Delete from the list",\n'
                 '    "Insert into the table", "Order by name", "Group by type", "Create table", "Drop the index",\n'
                 '    "where it is", "Values (may be empty)", "Begin", "from %1 to %2", "The value is null",\n'
                 '    "select all from the list", "Click Update to set it"};\n'
                 'label->setText(QStringLiteral("请选择要删除的记录") + name + "吗?");\n'
                 'const QString format = "0.00;-0.00", filter = "Excel 文件 (*.xlsx *.xls)", key = "Select";\n'
                 'setStyleSheet("QLabel { color: red; } QPushButton:hover { border: 1px; }");\n'
                 "const int n = 1'000'000; const char c = '\"';\n"
                 'const QString title = "删除(&D)", tip = "从列表中选择 (F2)";\n'),
                ("gui/bills/C.cpp", "#pragma once\n#include \"core/bills/BillService.h\"\n"
                                    "const SqlStatement bills = StockBillListStatement(kind_);\n"
                                    "list_->SetQuery(bills.sql, bills.values);\n"),
                # The console runs what its user types; its own texts may show statements.
                ("gui/maintenance/ExecSQL.cpp", '#include <QSqlQuery>\n'
                                                'edit->setPlaceholderText("SELECT * FROM GoodsInfo");\n'
                                                'edit->setToolTip("select goodsname from goodsinfo where goodsid = ?");\n'),
                # Core writes and runs its statements.
                ("core/stock/B.cpp", '#include <QSqlQuery>\n#include <sqlite3.h>\n'
                                     'ExecSql(QStringLiteral("select StorageName from StorageInfo"));\n'
                                     'sqlite3_finalize(statement);\n'),
            ]:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)

if __name__ == "__main__":
    unittest.main()
