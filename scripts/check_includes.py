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
console, which runs what its user types, is allowed by name), and so are SQLite's C API
(<sqlite3.h>, sqlite3_* calls) and Qt's Sql module there.

A file that is no header or source of its own (.inc, .ipp, .tpp, ...) is read where it is included,
under the rules of the file that includes it: its text is compiled as part of that file.

A problem is printed as "file:line: ... (reason)" and the exit status is 1.
"""

import pathlib
import posixpath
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
PROCEDURE_DECLARATION = re.compile(r"\bShowProcedureName<.*>\s*\w+\s*\{")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
LAYERS = ("app", "gui", "core", "platform")
# ---- Statements in gui ----
# A window holds no statement and runs none: statements are written and run in core, and a window gets
# an SqlStatement for its grid or a function's result. The check reads the file as the compiler does
# (comments left out; adjacent literals, raw strings, literals joined with + or % and the bodies of
# macros read as the text they make) and looks for the shape of a statement in any case. Ordinary
# words of captions ("Select the rows where it stands") have no such shape.

# The project writes statements in capitals: one of these words in a literal is enough.
SQL_CAPITALS = re.compile(
    r"\b(SELECT|INSERT\s+INTO|REPLACE\s+INTO|DELETE\s+FROM|UPDATE\s+\w+\s+SET|WHERE|ORDER\s+BY|GROUP\s+BY|"
    r"(LEFT|INNER|CROSS)\s+JOIN|CREATE\s+((UNIQUE|TEMP|TEMPORARY)\s+)?(TABLE|INDEX|VIEW|TRIGGER)|"
    r"DROP\s+(TABLE|INDEX|VIEW|TRIGGER)|ALTER\s+TABLE|PRAGMA|VACUUM|IS\s+(NOT\s+)?NULL|FROM(?=\s+[\w%\"(]))\b")
# A name of a table or column, or a placeholder for one ("%1", an operand joined in code: "%0").
_NAME = r'(?:[\w%]+(?:\.[\w%]+)*|"\w+"|\[\w+\])'
# A word of a sentence where a statement has a name.
_NOT_A_NAME = (r"(?!(?:the|a|an|this|that|these|those|all|each|every|any|your|my|our|its|it|them|one|to|and|or|"
               r"of|in|on|for|with|from|by|is|as|at|if|so|then|now)\b)")
_COMPARE = r"(?:=|==|<>|!=|<=|>=|<|>)"
_FUNCTION = (r"(?:count|sum|max|min|avg|total|ifnull|coalesce|iif|nullif|round|abs|cast|substr|length|"
             r"date|datetime|strftime|julianday|group_concat|last_insert_rowid|changes|typeof|upper|lower|"
             r"trim|instr|replace)\s*\(")
SQL_SHAPES = [re.compile(pattern, re.I | re.S) for pattern in [
    # SELECT with a select list
    r"\bselect\s+(?:distinct\s+|all\s+)?(?:\*|" + _FUNCTION + r"|case\s+when\b|[\w%]+\.[\w%]+|\d+\b|"
    r"[\w%]+\s*,\s*[\w%]|" + _NOT_A_NAME + _NAME + r"(?:\s+as\s+\w+)?\s+from\s+" + _NOT_A_NAME + _NAME + r")",
    r"\b(?:insert|replace)\s+(?:or\s+\w+\s+)?into\s+" + _NOT_A_NAME + _NAME,
    r"\bdelete\s+from\s+" + _NOT_A_NAME + _NAME,
    r"\bupdate\s+(?:or\s+\w+\s+)?" + _NOT_A_NAME + _NAME + r"\s+set\b",
    # a condition: after WHERE, ON or HAVING, or with a placeholder, a list or a qualified name
    r"\b(?:where|having)\s+(?:not\s+)?(?:\(|exists\s*\(|" + _NAME + r"\s*(?:" + _COMPARE +
    r"|(?:not\s+)?(?:in\s*\(|like\b|glob\b|between\b)|is\s+(?:not\s+)?null\b))",
    _NAME + r"\s*" + _COMPARE + r"\s*(?:\?|:[A-Za-z_]\w*)",
    r"\b(?:[\w%]+(?:\.[\w%]+)*\s+)?(?:not\s+)?(?:in\s*\(\s*(?:\?|:[A-Za-z_]|'|-?\d|select\b)|(?:like|glob)\s+(?:\?|:[A-Za-z_]|'))",
    r"\b[A-Za-z_]\w*\.[A-Za-z_]\w*\s*(?:=|<>|!=|<=|>=)\s*(?:[\w'?:\"]|-\d)",
    r"(?:\b[\w%]+\.[\w%]+|%\d|\))\s+is\s+(?:not\s+)?null\b",
    r"\b(?:and|or)\s+(?:not\s+)?" + _NAME + r"\s*(?:" + _COMPARE + r"\s*(?:[\w'?:%\"]|-\d)|is\s+(?:not\s+)?null\b"
    r"|(?:not\s+)?in\s*\()",
    r"\bbetween\s+(?:\?|:\w+|'[^']*'|-?\d+)\s+and\b",
    r"\b(?:order|group)\s+by\s+" + _NAME + r"(?:\s+(?:asc|desc|collate|limit|having)\b|\s*,\s*[\w%\"])",
    r"\b(?:order|group)\s+by\s+(?:[\w%]+\.[\w%]+|" + _FUNCTION + ")",
    r"\b(?:left\s+(?:outer\s+)?|inner\s+|cross\s+|natural\s+)join\s+" + _NAME,
    r"\bjoin\s+" + _NAME + r"(?:\s+(?:as\s+)?\w+)?\s+on\s+" + _NAME + r"\s*=",
    r"\bcreate\s+(?:unique\s+)?(?:temp(?:orary)?\s+)?(?:table|index|view|trigger)\s+(?:if\s+not\s+exists\s+)?"
    + _NAME + r"\s*(?:\(|as\b|on\b|before\b|after\b|instead\b)",
    r"\bdrop\s+(?:table|index|view|trigger)\s+(?:if\s+exists\s+)?" + _NOT_A_NAME + _NAME,
    r"\balter\s+table\s+" + _NAME + r"\s+(?:add|rename|drop)\b",
    r"\bpragma\s+\w+(?:\.\w+)?\s*(?:=|\(|;|$)",
    r"\bvacuum\s+into\b|^\s*vacuum\s*;?\s*$",
    r"^\s*(?:begin\s+(?:immediate|deferred|exclusive|transaction)|commit(?:\s+transaction)?|rollback"
    r"|end\s+transaction|savepoint\s+\w+|release\s+(?:savepoint\s+)?\w+)\b[^\n]{0,40}$",
    r"\bvalues\s*\(\s*(?:\?|:[A-Za-z_]|%\d)",
    r"\bwith\s+(?:recursive\s+)?\w+(?:\s*\([^)]*\))?\s+as\s*\(\s*select\b",
    r"\b(?:ifnull|coalesce|iif|group_concat|strftime|julianday|last_insert_rowid)\s*\(",
]]
# Calls and types that run statements. A window that needs what a statement reads calls core.
STATEMENT_RUNNERS = {
    "ExecSql", "ScalarSql", "PrepareQuery", "ExecQuery", "ReadRowOrFail", "MainDatabase", "DirectQuery",
    "LookupValue", "QSqlQuery", "QSqlDatabase", "QSqlQueryModel", "QSqlTableModel", "QSqlRelationalTableModel",
}
# Qt's Sql module is core's: a window includes none of its headers.
QT_SQL_HEADER = re.compile(r"^(?:QSql\w*|QtSql(?:/.*)?)$")
# SQLite's C API runs statements as well: core's DirectQuery is the one user.
SQLITE_HEADER = re.compile(r"(?:^|/)sqlite3(?:ext)?\.h$")
SQLITE_NAME = re.compile(r"^sqlite3_\w+$")
SQL_ALLOWED = {"gui/maintenance/ExecSQL.cpp", "gui/maintenance/ExecSQL.h"}

_TOKEN = re.compile(r"""
    (?P<nl>\n)
  | (?P<ws>[ \t\r\f\v]+|\\\r?\n)
  | (?P<lc>//[^\n]*)
  | (?P<bc>/\*.*?(?:\*/|\Z))
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s"]{0,16})\()
  | (?P<str>(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*"?)
  | (?P<chr>(?:u8|[uUL])?'(?:[^'\\\n]|\\.)*'?)
  | (?P<num>\.?\d(?:[eEpP][+-]|[\w.]|'(?=\w))*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<op>\#\#|->|::|.)
""", re.S | re.X)
_ESCAPES = {"n": " ", "t": " ", "r": " ", "f": " ", "v": " "}
# Calls that only wrap a literal into a string of another type.
_WRAPPERS = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QString", "QStringView", "QByteArray",
             "QByteArrayLiteral", "fromLatin1", "fromUtf8", "fromLocal8Bit", "tr", "QT_TR_NOOP", "u8"}


class Token:
    __slots__ = ("kind", "text", "line", "lines")

    def __init__(self, kind, text, line, lines=None):
        self.kind, self.text, self.line, self.lines = kind, text, line, lines


def _string_content(literal, line):
    """The text and the line of each character of an ordinary string literal."""
    body = literal[literal.index('"') + 1:]
    if body.endswith('"'):
        body = body[:-1]
    text = []
    at = 0
    while at < len(body):
        char = body[at]
        if char == "\\" and at + 1 < len(body):
            following = body[at + 1]
            text.append(_ESCAPES.get(following, following))
            at += 2
        else:
            text.append(char)
            at += 1
    return "".join(text), [line] * len(text)


def lex(source):
    """The tokens of a C++ source: identifiers, punctuation, literals with their text; #include as one
    token ("include", (bracket, target)); comments and the other directives' lines are left out, except
    #define, whose body is code."""
    tokens = []
    line = 1
    at = 0
    line_start = True  # only blanks and comments since the line began
    directive = None   # the directive of the line being read
    while at < len(source):
        match = _TOKEN.match(source, at)
        kind = match.lastgroup if match.lastgroup != "delim" else "raw"
        text = match.group(0)
        if kind == "nl":
            line += 1
            line_start = True
            if directive:
                tokens.append(Token("end", "", line - 1))
            directive = None
            at = match.end()
            continue
        if kind in ("ws", "lc", "bc"):
            line += text.count("\n")
            at = match.end()
            continue
        if kind == "raw":
            delim = match.group("delim")
            close = source.find(")" + delim + '"', match.end())
            close = len(source) if close == -1 else close
            body = source[match.end():close]
            lines = []
            for char in body:
                lines.append(line)
                if char == "\n":
                    line += 1
            line += text.count("\n")
            tokens.append(Token("str", body, lines[0] if lines else line, lines))
            at = close + len(delim) + 2
            line_start = False
            continue
        if kind == "op" and text == "#" and line_start:
            name = re.match(r"[ \t]*(\w*)", source[match.end():])
            directive = name.group(1)
            if directive == "include":
                found = re.match(r'[ \t]*include[ \t]*([<"])([^>"\n]*)', source[match.end():])
                if found:
                    tokens.append(Token("include", (found.group(1), found.group(2)), line))
            if directive != "define":
                # The rest of the line (with its continuations) is no code.
                end = match.end()
                while True:
                    newline = source.find("\n", end)
                    if newline == -1:
                        end = len(source)
                        break
                    if source[newline - 1:newline] != "\\":
                        end = newline
                        break
                    line += 1
                    end = newline + 1
                at = end
                continue
            tokens.append(Token("define", "#", line))
            at = match.end() + name.end()
            line_start = False
            continue
        line_start = False
        if kind == "str":
            content, lines = _string_content(text, line)
            tokens.append(Token("str", content, line, lines))
        elif kind != "chr":
            tokens.append(Token(kind if kind in ("id", "num") else "op", text, line))
        at = match.end()
    return tokens


def _skip_group(tokens, at):
    """The index after the bracketed group that opens at tokens[at]."""
    depth = 0
    while at < len(tokens):
        token = tokens[at]
        if token.kind == "op" and token.text in "([{":
            depth += 1
        elif token.kind == "op" and token.text in ")]}":
            depth -= 1
            if depth == 0:
                return at + 1
        elif token.kind == "end":
            return at
        at += 1
    return at


def _operand(tokens, at, used):
    """Reads one operand of a string expression at tokens[at]: (text, lines, next index), the text of
    literals as they join, a placeholder "%0" for anything else; None when nothing is there."""
    def is_op(index, text):
        return index < len(tokens) and tokens[index].kind == "op" and tokens[index].text == text

    text, lines = "", []
    start = at
    if at < len(tokens) and tokens[at].kind == "str":
        while at < len(tokens) and tokens[at].kind == "str":
            text += tokens[at].text
            lines += tokens[at].lines
            used.add(at)
            at += 1
    elif at < len(tokens) and tokens[at].kind == "id" and tokens[at].text in _WRAPPERS and is_op(at + 1, "("):
        inner = at + 2
        found = _operand(tokens, inner, used)
        if found is None:
            return None
        text, lines, inner = found
        while is_op(inner, "+") or is_op(inner, "%"):
            more = _operand(tokens, inner + 1, used)
            if more is None:
                break
            text, lines, inner = text + more[0], lines + more[1], more[2]
        at = _skip_group(tokens, at + 1)
    elif at < len(tokens) and tokens[at].kind in ("id", "num"):
        while at < len(tokens) and tokens[at].kind in ("id", "num"):
            at += 1
            if is_op(at, "(") or is_op(at, "["):
                at = _skip_group(tokens, at)
            if is_op(at, ".") or is_op(at, "->") or is_op(at, "::"):
                at += 1
                continue
            break
        text, lines = "%0", [tokens[start].line] * 2
    elif is_op(at, "("):
        end = _skip_group(tokens, at)
        found = _operand(tokens, at + 1, used)
        if found is None or found[2] != end - 1:
            text, lines = "%0", [tokens[start].line] * 2
        else:
            text, lines = found[0], found[1]
        at = end
    else:
        return None
    # Calls on the result (.arg(...), .toUtf8()) keep its text.
    while (is_op(at, ".") or is_op(at, "->")) and at + 1 < len(tokens) and tokens[at + 1].kind == "id":
        at += 2
        if is_op(at, "("):
            at = _skip_group(tokens, at)
    return text, lines, at


def string_expressions(tokens):
    """The texts the file's literals make: adjacent literals, and literals joined with + or %
    (other operands read as "%0"), each with the line of every character."""
    used = set()
    stringifying = set()
    found = []
    at = 0
    while at < len(tokens):
        token = tokens[at]
        if token.kind == "define" and at + 1 < len(tokens) and tokens[at + 1].kind == "id":
            # A function-like macro that makes literals of its arguments (#x): its calls are text.
            params, end = set(), at + 2
            if end < len(tokens) and tokens[end].text == "(" and tokens[end].line == token.line:
                close = _skip_group(tokens, end)
                params = {t.text for t in tokens[end:close] if t.kind == "id"}
                end = close
                while end < len(tokens) and tokens[end].kind != "end":
                    if tokens[end].text == "#" and end + 1 < len(tokens) and tokens[end + 1].text in params:
                        stringifying.add(tokens[at + 1].text)
                    end += 1
            at += 2
            continue
        if token.kind == "id" and token.text in stringifying and at + 1 < len(tokens) and tokens[at + 1].text == "(":
            close = _skip_group(tokens, at + 1)
            words = tokens[at + 2:close - 1]
            if words:
                found.append((" ".join(t.text if t.kind != "str" else '"%s"' % t.text for t in words),
                              None, words[0].line))
            at = close
            continue
        if at in used or (token.kind != "str" and not (token.kind == "id" and token.text in _WRAPPERS)):
            at += 1
            continue
        operand = _operand(tokens, at, used)
        if operand is None or not operand[1]:
            at += 1
            continue
        text, lines, end = operand
        while end < len(tokens) and tokens[end].kind == "op" and tokens[end].text in ("+", "%"):
            more = _operand(tokens, end + 1, used)
            if more is None:
                break
            text, lines, end = text + more[0], lines + more[1], more[2]
        if any(tokens[i].kind == "str" for i in range(at, max(end, at + 1))):
            found.append((text, lines, token.line))
        at = max(end, at + 1)
    return found


def statement_in(text):
    """The first piece of a statement in a text, or None."""
    best = SQL_CAPITALS.search(text)
    if best is None:
        for shape in SQL_SHAPES:
            match = shape.search(text)
            if match and (best is None or match.start() < best.start()):
                best = match
    return best


def sql_problems(path, parts, tokens):
    """Statements, statement runners and Qt Sql headers in a gui file, as (line, reason)."""
    if parts[0] != "gui" or "/".join(parts) in SQL_ALLOWED:
        return []
    problems = []
    for token in tokens:
        if token.kind == "include" and token.text[0] == "<" and QT_SQL_HEADER.match(token.text[1]):
            problems.append((token.line, "#include <%s> (Qt's Sql module in gui: statements run in core)"
                             % token.text[1]))
        elif token.kind == "include" and SQLITE_HEADER.search(token.text[1]):
            shown = '"%s"' % token.text[1] if token.text[0] == '"' else "<%s>" % token.text[1]
            problems.append((token.line, "#include %s (SQLite's C API in gui: statements run in core)" % shown))
        elif token.kind == "id" and SQLITE_NAME.match(token.text):
            problems.append((token.line, "%s in gui (SQLite's C API runs statements: a window calls core for what a "
                             "statement reads or writes)" % token.text))
        elif token.kind == "id" and token.text in STATEMENT_RUNNERS:
            problems.append((token.line, "%s in gui (it runs statements: a window calls core for what a "
                             "statement reads or writes)" % token.text))
    for text, lines, line in string_expressions(tokens):
        match = statement_in(text)
        if match:
            at = lines[min(match.start(), len(lines) - 1)] if lines else line
            end = match.end()
            while end < len(text) and (text[end].isalnum() or text[end] == "_"):
                end += 1  # the whole of the last word
            shown = " ".join(text[match.start():end].split())
            problems.append((at, "statement text in gui (%s): statements are written in core" % shown))
    return problems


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


def project_header(root, parts, bracket, target):
    """The project header an include names, as a path under src/, or None for a header of a library.
    A quoted include is looked for beside the file first, as the compiler does."""
    if bracket == '"':
        beside = posixpath.normpath(posixpath.join(*parts[:-1], target)) if len(parts) > 1 else target
        if target.startswith(".") or (root / beside).is_file():
            return None if beside.startswith("..") else beside
    target = posixpath.normpath(target)
    return target if target.split("/")[0] in LAYERS else None


def file_problems(root, path, parts, rule_parts, seen):
    """The problems of one file read under the rules of rule_parts (the path parts of the file
    itself, or of the file that includes it when it is a fragment), then those of the fragments it
    includes, each as (path, line, reason)."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    found, fragments = [], []
    for number, line in enumerate(text.split("\n"), 1):
        if (rule_parts[0] == "gui" and PROCEDURE_DECLARATION.search(line) and not line.lstrip().startswith("//")
                and not path.name.endswith("Procedures.h")):
            found.append((number, "%s (a show procedure is declared in its subsystem's <X>Procedures.h)"
                          % line.strip()))
    tokens = lex(text)
    for token in tokens:
        if token.kind != "include":
            continue
        bracket, target = token.text
        header = project_header(root, parts, bracket, target)
        reason = refusal(rule_parts, header) if header else None
        if reason:
            shown = '"%s"' % target if bracket == '"' else "<%s>" % target
            found.append((token.line, "#include %s (%s)" % (shown, reason)))
        if (header and posixpath.splitext(header)[1] not in SOURCE_SUFFIXES and header not in seen
                and (root / header).is_file()):
            seen.add(header)
            fragments.append(header)
    found += sql_problems(path, rule_parts, tokens)
    problems = [(path, number, reason) for number, reason in sorted(found)]
    for fragment in fragments:
        problems += file_problems(root, root / fragment, tuple(fragment.split("/")), rule_parts, seen)
    return problems


def check(root):
    root = pathlib.Path(root)
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        parts = path.relative_to(root).parts
        if len(parts) < 2:
            continue
        for where, number, reason in file_problems(root, path, parts, parts, set()):
            included = "" if where == path else " (included by %s)" % path
            problems.append("%s:%d: %s%s" % (where, number, reason, included))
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
