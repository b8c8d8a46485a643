#!/usr/bin/env bash
# One release check on the packages that make-debs.sh made:
#   check-debs.sh lintian|desktop_entries|appstream|hardening|depends DEBS_DIR
# Exits 77 (skipped) when the tool is not installed (tools/install-deps.sh --all has it).
set -euo pipefail
check=$1 dir=$2
root=$dir/root
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed" >&2; exit 77; }; }
fail() { echo "FAIL: $*" >&2; exit 1; }

case $check in
  lintian)
    need lintian
    # Errors and warnings fail; the info and pedantic tags are shown for the record.
    lintian --fail-on error,warning --display-info --tag-display-limit 0 "$dir"/*.deb
    echo "lintian: no errors or warnings on $(cd "$dir" && echo *.deb)"
    ;;
  desktop_entries)
    need desktop-file-validate
    entries=("$root"/usr/share/applications/*.desktop "$root"/etc/xdg/autostart/*.desktop)
    [ "${#entries[@]}" -eq 2 ] && [ -f "${entries[0]}" ] && [ -f "${entries[1]}" ] ||
      fail "expected one application entry and one autostart entry, found: ${entries[*]}"
    for e in "${entries[@]}"; do
      out=$(desktop-file-validate "$e" 2>&1) || fail "$e: $out"
      [ -z "$out" ] || fail "$e: $out"
      echo "desktop-file-validate ${e#"$root"}: clean"
    done
    ;;
  appstream)
    need appstreamcli
    files=("$root"/usr/share/metainfo/*.metainfo.xml)
    [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || fail "expected one metainfo file: ${files[*]}"
    # --pedantic: also the hints that a store would show; any line but the verdict fails.
    out=$(appstreamcli validate --pedantic --no-net --no-color "${files[0]}" 2>&1) || fail "$out"
    printf '%s\n' "$out"
    # One remark is a decision: the id keeps the capital of the program's name, as the
    # session-bus name does (a pedantic hint, not a fault).
    remarks=$(grep -E '^[EWIP]:' <<<"$out" | grep -v '^P: [^ ]*: cid-contains-uppercase-letter ' || true)
    [ -z "$remarks" ] || fail "appstreamcli has remarks: $remarks"
    # The launchable must name the desktop entry that the package installs.
    id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${files[0]}")
    [ -f "$root/usr/share/applications/$id" ] || fail "the launchable $id is not installed"
    ;;
  hardening)
    need hardening-check
    out=$(hardening-check "$root/usr/bin/vellomira" 2>&1) || true
    printf '%s\n' "$out"
    [ "$(grep -c ': ' <<<"$out")" -ge 7 ] || fail "hardening-check printed too little"
    while IFS= read -r line; do
      case $line in
        *": yes"*) ;;
        # The probes are built in (-fstack-clash-protection), but only a frame larger than
        # a page needs one, and the program has none.
        " Stack clash protection: unknown, no -fstack-clash-protection instructions found")
          grep -q -- -fstack-clash-protection "${VM_BUILD_DIR:?}/compile_commands.json" ||
            fail "the build has no -fstack-clash-protection" ;;
        # The linker marks a program for CET only when every object is marked; the C
        # library's start-up files of this system are not, whatever the program's code is.
        " Control flow integrity: no, not found!")
          grep -q -- -fcf-protection "$VM_BUILD_DIR/compile_commands.json" || fail "the build has no -fcf-protection"
          if readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'IBT'; then
            fail "the start-up files are CET-marked, yet the program is not"
          fi
          echo "(control flow integrity: our code is built with -fcf-protection; this system's Scrt1.o carries no CET marking)" ;;
        *": "*) fail "missing: $line" ;;
      esac
    done <<<"$(tail -n +2 <<<"$out")"
    ;;
  depends)
    # Qt's private symbols (its platform classes' type information, say) make the package
    # depend on qt6-base-abi, one exact build of Qt: the next Qt update would leave the
    # program uninstallable. The virtual calls of Qt's platform interfaces do not.
    deps=$(dpkg-deb -f "$dir"/vellomira_*.deb Depends)
    echo "Depends: $deps"
    ! grep -q 'qt6-base-abi' <<<"$deps" || fail "the program depends on one build of Qt (qt6-base-abi)"
    # The Wayland client library comes from the shared-library dependencies.
    grep -q 'libwayland-client0' <<<"$deps" || fail "the program does not depend on libwayland-client0"
    ;;
  *) fail "no such check: $check" ;;
esac
