#!/usr/bin/env python3
"""Checks the direction of every project #include under src/ (or the folder given).

Layers: app -> gui -> core -> platform; core never includes gui or app, platform includes no
core. Inside core the subsystems are floors, and a file includes only its own floor and those
below it (plus platform):

    base < money, controls < stock < bills < masterdata < shell < reports, maintenance

A wrong include is printed as "file:line: #include ... (reason)" and the exit status is 1.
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
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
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
                match = INCLUDE.match(line)
                if not match:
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
        print("%d include(s) point the wrong way" % len(problems))
        return 1
    print("includes point one way")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
