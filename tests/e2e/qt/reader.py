#!/usr/bin/python3
# The program as a screen reader reads it: its window's tree on the accessibility bus
# (AT-SPI, through pyatspi of the system interpreter), and its events.
#
#   reader.py dump                      prints the window's tree, one object a line
#   reader.py check WORDS YEAR MONTH MONTHNAME DATE NEW FIRST FULL LAST
#                                       exits 0 when the tree tells all of these: the
#                                       lists "Year" and "Month" with YEAR and MONTH
#                                       selected (MONTHNAME its description), the
#                                       calendar's selected cell DATE, the photograph
#                                       named WORDS, the four phase days with their
#                                       captions; nothing hidden or unnamed
#   reader.py focused                   prints the focused object: "role|name"
#   reader.py photo                     prints the photograph's name
#   reader.py listen FILE               appends each focus and selection event to FILE
#                                       as "event|role|name" until ended
import sys

import pyatspi

TITLE = "Vellomira V1.5"


def window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            if frame is not None and frame.name == TITLE and frame.getRole() == pyatspi.ROLE_FRAME:
                return frame
    return None


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def describe(node):
    states = node.getState()
    flags = [name for name, state in (("focused", pyatspi.STATE_FOCUSED),
                                      ("selected", pyatspi.STATE_SELECTED),
                                      ("focusable", pyatspi.STATE_FOCUSABLE),
                                      ("showing", pyatspi.STATE_SHOWING))
             if states.contains(state)]
    text = f"{node.getRoleName()} \"{node.name}\""
    if node.description:
        text += f" ({node.description})"
    for relation in node.getRelationSet():
        targets = [relation.getTarget(i).name for i in range(relation.getNTargets())]
        text += f" [{pyatspi.relationToString(relation.getRelationType()).lower()}: {', '.join(targets)}]"
    try:
        value = node.queryValue()
        text += f" value={value.currentValue}"
    except NotImplementedError:
        pass
    if flags:
        text += " {" + ",".join(flags) + "}"
    return text


def dump(node, depth, out, limit):
    out.append("  " * depth + describe(node))
    if node.getRole() == pyatspi.ROLE_LIST:
        item = selected_item(node)
        table = node.queryTable()
        out.append("  " * (depth + 1) + f"{table.nRows} items; selected: " +
                   (describe(item) if item else "none"))
        return
    kids = children(node)
    shown = kids if limit is None or len(kids) <= limit else kids[:limit]
    for child in shown:
        dump(child, depth + 1, out, limit)
    if len(shown) < len(kids):
        out.append("  " * (depth + 1) + f"... {len(kids) - len(shown)} more")


def walk(node):
    """Every object but a list's items (two thousand years, read through the list's table)."""
    yield node
    if node.getRole() == pyatspi.ROLE_LIST:
        return
    for child in children(node):
        yield from walk(child)


def by_role(root, role):
    return [n for n in walk(root) if n.getRole() == role]


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def selected_item(lst):
    table = lst.queryTable()
    rows = table.getSelectedRows()
    return table.getAccessibleAt(rows[0], 0) if len(rows) == 1 else None


def check(words, year, month, month_name, date, days):
    root = window()
    problems = []
    if root is None:
        print("no window on the accessibility bus")
        return 1
    lists = {n.name: n for n in by_role(root, pyatspi.ROLE_LIST)}
    for name, item_name, description in (("Year", year, None), ("Month", month, month_name)):
        lst = lists.get(name)
        if lst is None:
            problems.append(f"no list named {name!r} (lists: {sorted(lists)})")
            continue
        item = selected_item(lst)
        if item is None or item.name != item_name:
            problems.append(f"{name}: selected {item.name if item else None!r}, not {item_name!r}")
        elif description is not None and item.description != description:
            problems.append(f"{name}: item {item_name!r} described {item.description!r}")
    tables = by_role(root, pyatspi.ROLE_TABLE)
    if len(tables) != 1 or tables[0].name != "Day":
        problems.append(f"calendar tables: {[t.name for t in tables]}")
    else:
        table = tables[0].queryTable()
        if table.nColumns != 7:
            problems.append(f"calendar columns: {table.nColumns}")
        headers = [table.getColumnHeader(c).name if table.getColumnHeader(c) else "" for c in range(7)]
        if headers != ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]:
            problems.append(f"calendar column headers: {headers}")
        chosen = [c.name for c in walk(tables[0])
                  if c.getRole() == pyatspi.ROLE_TABLE_CELL and c.getState().contains(pyatspi.STATE_SELECTED)]
        if chosen != [date]:
            problems.append(f"calendar selected cells: {chosen}, not [{date!r}]")
    photos = [n for n in by_role(root, pyatspi.ROLE_IMAGE) if "moon" in (n.description or "").lower()]
    if [p.name for p in photos] != [words]:
        problems.append(f"photograph: {[p.name for p in photos]}, not [{words!r}]")
    texts = by_role(root, pyatspi.ROLE_LABEL) + by_role(root, pyatspi.ROLE_STATIC)
    for caption, value in zip(("New moon:", "First quarter:", "Full moon:", "Last quarter:"), days):
        found = [t for t in texts if t.name == value and labelled_by(t) == [caption]]
        if len(found) != 1:
            problems.append(f"no text {value!r} labelled by {caption!r}")
    for node in walk(root):
        role = node.getRole()
        if not node.getState().contains(pyatspi.STATE_VISIBLE):
            problems.append(f"hidden in the tree: {describe(node)}")
        # A blank cell of the month grid is a blank cell; everything else says what it is.
        if not node.name and role != pyatspi.ROLE_TABLE_CELL:
            problems.append(f"unnamed: {describe(node)}")
    for p in problems[:40]:
        print(p)
    return 1 if problems else 0


def focused():
    root = window()
    if root is None:
        return 1
    # The control with the focus; in the calendar, the control, not its cell.
    for node in children(root):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            print(f"{node.getRoleName()}|{node.name}")
    return 0


def photo():
    root = window()
    if root is None:
        return 1
    for n in by_role(root, pyatspi.ROLE_IMAGE):
        if "moon" in (n.description or "").lower():
            print(n.name)
    return 0


def listen(path):
    out = open(path, "a", buffering=1)

    def on_event(event):
        source = event.source
        try:
            out.write(f"{event.type}|{event.detail1}|{source.getRoleName()}|{source.name}\n")
        except Exception as error:  # an object gone before it was read
            out.write(f"{event.type}|?|{error}\n")

    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused", "object:state-changed:selected",
        "object:selection-changed", "object:property-change:accessible-name", "focus:")
    out.write("listening\n")
    pyatspi.Registry.start()
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "dump":
        root = window()
        if root is None:
            return 1
        lines = []
        dump(root, 0, lines, None if len(argv) > 2 else 12)
        print("\n".join(lines))
        return 0
    if len(argv) == 11 and argv[1] == "check":
        return check(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7:11])
    if len(argv) == 2 and argv[1] == "focused":
        return focused()
    if len(argv) == 2 and argv[1] == "photo":
        return photo()
    if len(argv) == 3 and argv[1] == "listen":
        return listen(argv[2])
    print(__doc__ if __doc__ else "usage: see the head of reader.py", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
