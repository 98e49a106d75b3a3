#!/usr/bin/env python3
"""The include-direction check: quiet on the tree, and it names file and line of a wrong include."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = SOURCE / "scripts" / "check_includes.py"


def run(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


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

    def test_windows_without_statements_and_the_sql_console_pass(self):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in [
                # Captions, key names and comments that only mention statements are no statements.
                ("gui/controls/A.cpp", 'add(menu, "删除列", QStringLiteral("DELETE"));\n'
                                       "// SELECT the rows WHERE the grid stands\n"
                                       'box->setText("Select the rows where it stands");  // SELECT\n'),
                # The console runs what its user types; its own texts may show statements.
                ("gui/maintenance/ExecSQL.cpp", 'edit->setPlaceholderText("SELECT * FROM GoodsInfo");\n'),
                # Core writes its statements.
                ("core/stock/B.cpp", 'ExecSql(QStringLiteral("SELECT StorageName FROM StorageInfo"));\n'),
            ]:
                path = pathlib.Path(root) / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
