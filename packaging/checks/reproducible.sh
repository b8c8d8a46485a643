#!/usr/bin/env bash
# Two builds of the same source from two different directories give the same bytes:
# the Linux program and the payload of each .deb (and the .debs themselves), and, when
# the mingw-w64 cross compilers are here, Vellomira.exe, its zip and the installer. The
# packaging steps take SOURCE_DATE_EPOCH from the last commit, as a release does.
#   reproducible.sh SOURCE_DIR WORK
set -euo pipefail
src=$1 work=$2
jobs=${VM_REPRO_JOBS:-2}
log() { printf '[%s] %s\n' "$(date +%T)" "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
# The comparison, also kept in WORK/summary.txt for the record.
exec > >(tee "$work/summary.txt")

# The tree as it stands (tracked and new files, not what git ignores), so that the
# check sees uncommitted work too; two copies at paths of different lengths.
copy_tree() {
  mkdir -p "$2"
  (cd "$1" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$2")
}
a="$work/a"
b="$work/second-tree/b"
copy_tree "$src" "$a"
copy_tree "$src" "$b"
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
log "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH (the last commit)"

win32=0
command -v i686-w64-mingw32-g++-posix >/dev/null && win32=1

build_one() {  # tree
  local t=$1
  cmake -S "$t" -B "$t/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_BACKEND=qt \
    -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF >"$t/configure.log" 2>&1 || { tail "$t/configure.log"; fail "configure $t"; }
  cmake --build "$t/build/native" -j "$jobs" >"$t/build.log" 2>&1 || { tail -30 "$t/build.log"; fail "build $t"; }
  (cd "$t/build/native" && cpack -B "$t/debs" >"$t/cpack.log" 2>&1) || { tail "$t/cpack.log"; fail "cpack $t"; }
  if [ "$win32" -eq 1 ]; then
    cmake -S "$t" -B "$t/build/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$t/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DVM_BACKEND=win32 -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF \
      >"$t/configure-win32.log" 2>&1 || { tail "$t/configure-win32.log"; fail "configure win32 $t"; }
    cmake --build "$t/build/win32" -j "$jobs" --target vm_packages >"$t/build-win32.log" 2>&1 ||
      { tail -30 "$t/build-win32.log"; fail "build win32 $t"; }
  fi
}
log "building in $a"
build_one "$a"
log "building in $b"
build_one "$b"

same() {  # what file-in-a file-in-b
  if cmp -s "$2" "$3"; then
    printf 'same: %-28s %9s bytes  sha256 %s\n' "$1" "$(stat -c %s "$2")" "$(sha256sum <"$2" | cut -c1-16)"
  else
    printf 'DIFFERENT: %s\n  %s\n  %s\n' "$1" "$2" "$3"
    return 1
  fi
}
status=0
same vellomira "$a/build/native/vellomira" "$b/build/native/vellomira" || status=1
for deb in "$a"/debs/*.deb; do
  n=$(basename "$deb")
  [ -f "$b/debs/$n" ] || fail "$n only in the first build"
  dpkg-deb --ctrl-tarfile "$deb" >"$work/a-$n-control.tar"
  dpkg-deb --ctrl-tarfile "$b/debs/$n" >"$work/b-$n-control.tar"
  dpkg-deb --fsys-tarfile "$deb" >"$work/a-$n-data.tar"
  dpkg-deb --fsys-tarfile "$b/debs/$n" >"$work/b-$n-data.tar"
  same "$n control.tar" "$work/a-$n-control.tar" "$work/b-$n-control.tar" || status=1
  same "$n data.tar" "$work/a-$n-data.tar" "$work/b-$n-data.tar" || status=1
  same "$n" "$deb" "$b/debs/$n" || status=1
done
if [ "$win32" -eq 1 ]; then
  same Vellomira.exe "$a/build/win32/Vellomira.exe" "$b/build/win32/Vellomira.exe" || status=1
  for p in "$a"/build/win32/packages/*.zip "$a"/build/win32/packages/*.exe; do
    same "$(basename "$p")" "$p" "$b/build/win32/packages/$(basename "$p")" || status=1
  done
else
  log "no mingw-w64 cross compilers: the Windows program was not built"
fi
[ "$status" -eq 0 ] || fail "the two builds differ"
log "pass: the two builds are byte for byte the same"
rm -rf "$a" "$b"
