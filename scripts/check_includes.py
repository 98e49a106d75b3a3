#!/usr/bin/env python3
"""Checks the direction of every project #include under src/ (or the folder given), and that no
window holds statement text.

Layers: app -> gui -> core -> platform; core never includes gui or app, platform includes no
core. Inside core the subsystems are floors, and a file includes only its own floor and those
below it (plus platform):

    base < money, controls < stock < bills < masterdata < shell < reports, maintenance

In gui the folders are floors too: controls (the own controls and the window kit) < shell (the
main window and the program's services) < the subsystems' windows (masterdata, money, stock, bills,
reports, maintenance), which include one another only through their <X>Procedures.h, where every
show procedure (ShowProcedureName) is declared.

Statements are written in core: a string literal of a gui file that holds SQL is refused (the SQL
console, which runs what its user types, is allowed by name).

A problem is printed as "file:line: ... (reason)" and the exit status is 1.
"""

import pathlib
import re
import sys

CORE_FLOORS = {
    "base": 0,
    "money": 1,
    "controls": 1,  # the window kit's and the grid's models: base only
    "stock": 2,
    "bills": 3,
    "masterdata": 4,
    "shell": 5,
    "reports": 6,
    "maintenance": 6,
}
GUI_FLOORS = {
    "controls": 0,
    "shell": 1,
    "masterdata": 2,
    "money": 2,
    "stock": 2,
    "bills": 2,
    "reports": 2,
    "maintenance": 2,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
# Keywords of statement text, in the capitals the project writes them in.
SQL_WORDS = re.compile(
    r"\b(SELECT|INSERT\s+INTO|REPLACE\s+INTO|DELETE\s+FROM|UPDATE\s+\w+\s+SET|WHERE|ORDER\s+BY|GROUP\s+BY|"
    r"(LEFT|INNER|CROSS)\s+JOIN|CREATE\s+(TABLE|INDEX|VIEW|TRIGGER)|DROP\s+(TABLE|INDEX|VIEW|TRIGGER)|"
    r"ALTER\s+TABLE|PRAGMA|VACUUM)\b")
SQL_ALLOWED = {"gui/maintenance/ExecSQL.cpp", "gui/maintenance/ExecSQL.h"}
PROCEDURE_DECLARATION = re.compile(r"\bShowProcedureName<.*>\s*\w+\s*\{")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def refusal(file_parts, target):
    """Why the file (path parts under src/) may not include target, or None."""
    target_parts = target.split("/")
    layer, target_layer = file_parts[0], target_parts[0]
    if target_layer not in ("app", "gui", "core", "platform"):
        return None  # a header beside the file or of a library
    if layer == "platform" and target_layer != "platform":
        return "platform includes no " + target_layer
    if layer == "core":
        if target_layer in ("gui", "app"):
            return "core never includes " + target_layer
        if target_layer == "platform":
            return None
        own, other = file_parts[1], target_parts[1] if len(target_parts) > 2 else ""
        if own not in CORE_FLOORS:
            return "core/%s is not in the floor table of scripts/check_includes.py" % own
        if other not in CORE_FLOORS:
            return "core/%s is not in the floor table of scripts/check_includes.py" % other
        if other != own and CORE_FLOORS[other] >= CORE_FLOORS[own]:
            return "core/%s may include only the floors below it, not core/%s" % (own, other)
    if layer == "gui" and target_layer == "app":
        return "gui never includes app"
    if layer == "gui" and target_layer == "gui":
        own, other = file_parts[1], target_parts[1] if len(target_parts) > 2 else ""
        for folder in (own, other):
            if folder not in GUI_FLOORS:
                return "gui/%s is not in the gui floor table of scripts/check_includes.py" % folder
        if own == other:
            return None
        if GUI_FLOORS[other] < GUI_FLOORS[own]:
            return None
        if GUI_FLOORS[other] == GUI_FLOORS[own] == 2 and target_parts[-1].endswith("Procedures.h"):
            return None
        if GUI_FLOORS[other] == GUI_FLOORS[own]:
            return "gui/%s includes gui/%s only through its <X>Procedures.h" % (own, other)
        return "gui/%s may include only the floors below it, not gui/%s" % (own, other)
    return None


def literals(line):
    """The string literals of a line of code, up to a // comment outside them."""
    found = []
    at = 0
    while at < len(line):
        comment = line.find("//", at)
        match = STRING.search(line, at)
        if match is None or (comment != -1 and comment < match.start()):
            break
        found.append(match.group(0)[1:-1])
        at = match.end()
    return found


def sql_refusal(file_parts, line):
    """Why the line of a gui file may not stand there, or None."""
    if file_parts[0] != "gui" or "/".join(file_parts) in SQL_ALLOWED:
        return None
    if line.lstrip().startswith(("//", "*", "#")):
        return None
    for text in literals(line):
        match = SQL_WORDS.search(text)
        if match:
            return "statement text in gui (%s): statements are written in core" % match.group(0)
    return None


def check(root):
    root = pathlib.Path(root)
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        parts = path.relative_to(root).parts
        if len(parts) < 2:
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                if (parts[0] == "gui" and PROCEDURE_DECLARATION.search(line) and not line.lstrip().startswith("//")
                        and not path.name.endswith("Procedures.h")):
                    problems.append("%s:%d: %s (a show procedure is declared in its subsystem's <X>Procedures.h)"
                                    % (path, number, line.strip()))
                match = INCLUDE.match(line)
                if not match:
                    reason = sql_refusal(parts, line)
                    if reason:
                        problems.append("%s:%d: %s" % (path, number, reason))
                    continue
                reason = refusal(parts, match.group(1))
                if reason:
                    problems.append("%s:%d: #include \"%s\" (%s)" % (path, number, match.group(1), reason))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else str(pathlib.Path(__file__).resolve().parent.parent / "src")
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print("%d problem(s): an include points the wrong way, a window holds statement text or declares a show "
              "procedure outside its <X>Procedures.h" % len(problems))
        return 1
    print("includes point one way; no window holds statement text")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
