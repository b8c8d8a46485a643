#!/usr/bin/env bash
# The Windows program as a screen reader reads it under Wine (probe accessible: MSAA from
# the window's client area down), on a day at noon:
#   accessible.sh [DATE]      (default 2026-12-21; not the last day of its month)
# Open, and until a reader asks no accessibility library in the program. Then
# every caption of the window and the month's phase days as texts, the calendar a table
# whose selected and focused cell is named by today's full date and described as today,
# the lists' selected items, no picture without a name, and the photograph, once the
# program names it, named by the date's phase in words. Right on the calendar moves the
# selected and focused cell to the next day, read again. Last, with the system told that a
# reader runs, the program has the libraries from its start. The trees are in the
# artifacts folder: tree-open.txt, tree-right.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

today=${1:-2026-12-21}
vm_wine_desktop_begin "$today"
read -r year month day <<<"$(date -d "$today" '+%Y %-m %-d')"
next=$(date -d "$today + 1 day" '+%Y-%m-%d')
[ "$(date -d "$next" +%-m)" = "$month" ] || vm_fail "$today is the last day of its month: Right would not move"

# No reader running (a run stopped before its end may have left the flag on).
[ "$(vm_wine_probe screen-reader off)" = off ] || vm_fail "the screen-reader flag stays on"
vm_wine_app_start

# tree NAME: the tree now, as $VM_WORK/tree-NAME.txt; TREE holds its path.
tree() {
  TREE=$VM_WORK/tree-$1.txt
  vm_wine_probe accessible "$VM_TITLE" >"$TREE"
}
# has LINE: the tree holds the line (leading spaces aside) exactly; matches REGEX: a line
# matches the extended regular expression.
has() { sed 's/^ *//' "$TREE" | grep -qxF -- "$1"; }
matches() { sed 's/^ *//' "$TREE" | grep -qxE -- "$1"; }
expect() {  # WHAT LINE
  has "$2" || vm_fail "$1: no line '$2' in $TREE"
  vm_log "ok: $1"
}
expect_match() {  # WHAT REGEX
  matches "$2" || vm_fail "$1: no line matching '$2' in $TREE"
  vm_log "ok: $1"
}
# quoted TEXT: TEXT as a literal in an extended regular expression.
quoted() { sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$1"; }
# A description, where the program gives one.
described='( description="[^"]*")?'

# cell_name DATE: the full date a reader hears, "Monday 21 December 2026".
cell_name() { LC_ALL=C date -d "$1" '+%A %-d %B %Y'; }
# selected_cells: the lines of the cells that are selected.
selected_cells() { sed 's/^ *//' "$TREE" | grep -E '^cell .*\[([a-z]+,)*selected(,[a-z]+)*\]$' || true; }

vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"
vm_wait 10 "the window active" vm_window_active "$VM_TITLE"
# Until a reader asks, the program has not loaded the accessibility libraries (ole32
# itself comes with Wine's own libraries to every program with a window).
maps_library() { grep -qiF "/$1" "/proc/$(vm_pid "${2:-app}")/maps"; }
for library in oleacc.dll oleaut32.dll; do
  ! maps_library "$library" || vm_fail "the program loaded $library before a reader asked: $(grep -o '[^/]*\.dll' "/proc/$(vm_pid app)/maps" | sort -u | tr '\n' ' ')"
done
vm_log "ok: no accessibility library before a reader's question"
# The calendar, first in the tab order, takes the keyboard at Open.
# The table is named by the month shown, or by the name the program gives it.
calendar_focused() { tree open && matches "table \"[^\"]+\" value=\"$(cell_name "$today")\"$described \[focused,focusable\]"; }
vm_wait 30 "the calendar focused in the tree" calendar_focused
maps_library oleacc.dll || vm_fail "the program answered a reader without oleacc"

# ---- What the window shows, as text.
expect "the window's title" "client \"$VM_TITLE\" [focusable]"
while read -r caption; do
  expect "the caption \"$caption\"" "text \"$caption\" [readonly]"
done <<'CAPTIONS'
Year:
Month:
Day:
New moon:
First quarter:
Full moon:
Last quarter:
+/- 1 day
You can change year, month and day
CAPTIONS
# The phase days of the month shown, each after its caption (a text that a caption names
# is described by it).
mapfile -t days < <(vm_wine_probe phase-days "$year" "$month")
captions=("New moon" "First quarter" "Full moon" "Last quarter")
for i in 0 1 2 3; do
  line=$(sed 's/^ *//' "$TREE" | grep -E "^text \"${days[i]}\"( description=\"${captions[i]}\")? \[readonly\]$" || true)
  [ -n "$line" ] || vm_fail "the ${captions[i]} days \"${days[i]}\" are not a text of the tree"
  after=$(sed 's/^ *//' "$TREE" | grep -nF -- "text \"${captions[i]}:\"" | cut -d: -f1)
  at=$(sed 's/^ *//' "$TREE" | grep -nxF -- "$line" | head -1 | cut -d: -f1)
  [ "$at" -gt "$after" ] || vm_fail "the ${captions[i]} days come before their caption"
done
vm_log "ok: the phase days ${days[*]}"

# ---- The calendar: today selected, focused and described.
expect "today's cell selected and focused" \
  "cell \"$(cell_name "$today")\" description=\"Today\" [focused,selected,focusable,selectable]"
[ "$(selected_cells | wc -l)" = 1 ] || vm_fail "not one selected cell: $(selected_cells)"
for column in Sunday Monday Tuesday Wednesday Thursday Friday Saturday; do
  has "columnheader \"$column\" [readonly]" || vm_fail "no column header $column"
done
vm_log "ok: the calendar's column headers"
expect "the year selected in its list" "listitem \"$year\" [selected,focusable,selectable]"
expect_match "the month selected in its list" "listitem \"$month\"$described \[selected,focusable,selectable\]"
expect "the Hide button" 'client "Hide" [focusable]'
expect "the Exit button" 'client "Exit" [focusable]'

# ---- Pictures: only named ones are read (the background is decoration), and the
# photograph, once named, says the date's phase in words.
unnamed=$(sed 's/^ *//' "$TREE" | grep -E '^graphic ""' || true)
[ -z "$unnamed" ] || vm_fail "an unnamed picture is read: $unnamed"
photograph_reads() {  # DATE: the photograph named by the date's phase in words
  local words ymd
  read -ra ymd <<<"$(date -d "$1" '+%Y %-m %-d')"
  words=$(vm_wine_probe words "${ymd[@]}")
  matches "graphic \"$(quoted "$words")\"$described \[[a-z,]*\]"
}
if matches 'pane "" \[[a-z,]*\]'; then
  photograph_named=0
  vm_log "note: the photograph has no name from the program yet (the date's phase in words: \"$(vm_wine_probe words "$year" "$month" "$day")\")"
else
  photograph_named=1
  photograph_reads "$today" || vm_fail "the photograph is not named by the phase in words of $today"
  vm_log "ok: the photograph read as the phase of $today"
fi

# ---- Right on the calendar: the next day selected and focused, today no longer.
vm_press "$VM_TITLE" Right
moved() {
  tree right && has "cell \"$(cell_name "$next")\" [focused,selected,focusable,selectable]"
}
vm_wait 30 "the next day's cell selected and focused after Right" moved
expect "today's cell described, no longer selected" \
  "cell \"$(cell_name "$today")\" description=\"Today\" [focusable,selectable]"
[ "$(selected_cells | wc -l)" = 1 ] || vm_fail "not one selected cell after Right: $(selected_cells)"
expect_match "the calendar's value the next day" \
  "table \"[^\"]+\" value=\"$(cell_name "$next")\"$described \[focused,focusable\]"
if [ "$photograph_named" = 1 ]; then
  # Named anew at the end of the walk to the next day's picture.
  next_read() { tree right && photograph_reads "$next"; }
  vm_wait 30 "the photograph read as the phase of $next" next_read
fi

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app

# A reader running before the program starts: the lists are annotated as they are made,
# with the accessibility libraries loaded at start-up, before any question.
vm_on_exit vm_wine_probe screen-reader off
[ "$(vm_wine_probe screen-reader on)" = on ] || vm_fail "the system keeps no screen-reader flag"
vm_wine_app_start "$VM_PROGRAM" with_reader
vm_wait 30 "the icon docked, a reader running" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"
maps_library oleacc.dll with_reader || vm_fail "with a reader running, the program started without oleacc"
vm_log "ok: oleacc at start-up with a reader running"
vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended with_reader
vm_log "PASS"
