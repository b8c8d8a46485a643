#!/usr/bin/env python3
"""The backend contract holds: every function platform/components/backend.h declares is
defined by each backend (platform/headless, platform/qt, platform/win32) in namespace
ui::backend, and docs/ARCHITECTURE.md's table of backend.h functions has a row for it
that names, for each backend, the file that defines it.

    tools/check-contract.py [SOURCE_DIR]

Prints each fault on its own line, naming the function, the backend and the file; exits
1 when there is one. A reader of C++ as small as the contract needs: declarations and
definitions at namespace scope, one name each, no macros.
"""
import os
import re
import sys

BACKENDS = ("headless", "qt", "win32")
TABLE_HEADING = "`backend.h` functions"  # the paragraph that opens the table


def strip(text):
    """The text without comments, string and character literals or preprocessor lines."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', '""', text)
    return re.sub(r"^[ \t]*#[^\n]*", " ", text, flags=re.M)


def namespace_functions(text):
    """(namespace, name, is_definition) of each function declared or defined at namespace
    scope, the namespace as "a::b" (a qualified name adds its own qualifier)."""
    text = strip(text)
    found = []
    scopes = []  # for each open brace: the namespace it opens, or None for any other
    statement = ""
    i = 0
    while i < len(text):
        c = text[i]
        at_namespace_scope = all(s is not None for s in scopes)
        if c == "{":
            m = re.search(r"\bnamespace\s*([\w:]*)\s*$", statement)
            if at_namespace_scope and m:
                scopes.append(m.group(1) or "(anonymous)")
            else:
                if at_namespace_scope:
                    found.extend(_function(scopes, statement, True))
                scopes.append(None)
            statement = ""
        elif c == "}":
            if scopes:
                scopes.pop()
            statement = ""
        elif c == ";":
            if at_namespace_scope:
                found.extend(_function(scopes, statement, False))
            statement = ""
        elif at_namespace_scope:
            statement += c
        i += 1
    return found


def _function(scopes, statement, is_definition):
    s = " ".join(statement.split())
    if not s or re.match(r"(class|struct|enum|union|using|typedef|template|extern\s+\"\")\b", s):
        return []
    # The name is the qualified identifier just before the parameter list's "(", after a
    # return type (so not a call or an initialiser such as "int x(3)").
    m = re.match(r"(?:[\w:<>,*&\s]+?[\s*&>])((?:\w+::)*~?\w+)\s*\((.*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:->.*)?$", s)
    if not m or m.group(1).split("::")[-1] in ("if", "while", "for", "switch", "return"):
        return []
    qualified = m.group(1).split("::")
    namespace = "::".join([p for p in scopes] + qualified[:-1])
    return [(namespace, qualified[-1], is_definition)]


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def table_rows(architecture):
    """The table after TABLE_HEADING: {function name: {column header: cell}}."""
    lines = architecture.splitlines()
    try:
        start = next(i for i, l in enumerate(lines) if l.startswith(TABLE_HEADING))
    except StopIteration:
        return None
    table = []
    for l in lines[start + 1:]:
        if l.startswith("|"):
            table.append([c.strip() for c in l.strip().strip("|").split("|")])
        elif table:
            break
    if len(table) < 2:
        return None
    header = table[0]
    result = {}
    for cells in table[2:]:
        for name in re.findall(r"`(\w+)`", cells[0]):
            result[name] = dict(zip(header[1:], cells[1:]))
    return result


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    contract_file = os.path.join(root, "platform", "components", "backend.h")
    contract = sorted({name for ns, name, _ in namespace_functions(read(contract_file)) if ns == "ui::backend"})
    faults = []
    if not contract:
        faults.append(f"{contract_file}: no function declared in namespace ui::backend")

    definitions = {}  # backend -> name -> [file]
    for backend in BACKENDS:
        folder = os.path.join(root, "platform", backend)
        definitions[backend] = {}
        for file in sorted(os.listdir(folder)):
            if file.endswith(".cpp"):
                for ns, name, is_def in namespace_functions(read(os.path.join(folder, file))):
                    if is_def and ns == "ui::backend":
                        definitions[backend].setdefault(name, []).append(file)
        for name in contract:
            if name not in definitions[backend]:
                faults.append(f"ui::backend::{name} (backend.h) has no definition in platform/{backend}/")
        for name, files in definitions[backend].items():
            if name not in contract:
                faults.append(f"ui::backend::{name} is defined in platform/{backend}/{files[0]} but not declared in backend.h")

    doc = os.path.join(root, "docs", "ARCHITECTURE.md")
    rows = table_rows(read(doc))
    if rows is None:
        faults.append(f"{doc}: no table after the paragraph that begins {TABLE_HEADING!r}")
        rows = {}
    for name in contract:
        if rows and name not in rows:
            faults.append(f"{name} (backend.h) has no row in docs/ARCHITECTURE.md's table of backend.h functions")
            continue
        for backend in BACKENDS:
            cell = rows.get(name, {}).get(backend)
            if cell is None:
                if rows:
                    faults.append(f"docs/ARCHITECTURE.md's table of backend.h functions has no column {backend!r}")
                continue
            for file in definitions[backend].get(name, []):
                if f"`{file}`" not in cell:
                    faults.append(f"{name}: docs/ARCHITECTURE.md's {backend} column does not name {file}, which defines it")
    for name in rows:
        if name not in contract:
            faults.append(f"{name} has a row in docs/ARCHITECTURE.md's table of backend.h functions but is not in backend.h")

    for f in dict.fromkeys(faults):
        print(f"check-contract: {f}", file=sys.stderr)
    if faults:
        return 1
    print(f"check-contract: {len(contract)} functions of backend.h, each defined by {', '.join(BACKENDS)} and in the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
