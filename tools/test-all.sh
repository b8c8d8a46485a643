#!/usr/bin/env bash
# Builds and runs every suite, in three stages: the native build (Linux program on Qt, all
# unit, scenario and end-to-end tests), the same suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the 32-bit Windows program with its suites and
# end-to-end tests under Wine. Every stage runs even when an earlier one failed; a summary
# at the end gives each stage's result, tests run and failed, and time. Exit status 0 only
# when every stage passed; 2 when a tool is missing (nothing is built then).
# Run tools/install-deps.sh --all once before. Logs: build/logs/.
#   VM_JOBS=N   parallel build and test jobs (default: the processors, at most 8)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib/phase.sh

jobs=${VM_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
logs=$PWD/build/logs
mkdir -p "$logs"
t_all=$(phase_now_ms)

echo "test-all: checking that every tool the stages call is installed"
if ! tools/install-deps.sh --check --all; then
  echo "test-all: stopped before building: install the packages named above" >&2
  exit 2
fi

declare -a s_name=() s_result=() s_run=() s_failed=() s_time=() s_names=()

# ctest_outcome LOG: sets RUN, FAILED and FAILED_NAMES from ctest's closing lines.
ctest_outcome() {
  local line
  RUN="-" FAILED="-" FAILED_NAMES=""
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1) || true
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    FAILED=${BASH_REMATCH[1]} RUN=${BASH_REMATCH[2]}
  fi
  FAILED_NAMES=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$1" | tr '\n' ' ')
  FAILED_NAMES=${FAILED_NAMES% }
}

# ctest_report LOG: ctest's own closing lines, and the output of every failed test.
ctest_report() {
  sed -n '/^[0-9]*% tests passed/,$p' "$1"
  local t
  for t in $FAILED_NAMES; do
    echo "--- output of $t (from $1):"
    awk -v t="$t" '
      index($0, "Test") && index($0, ": " t " ") && /\*\*\*|Failed|Timeout|Exception/ { on = 1; n = 0; print; next }
      on && (/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+:/ || /^ *Start +[0-9]+:/) { on = 0 }
      on && n++ < 80 { print }' "$1"
  done
}

# stage NAME PRESET [BEFORE_TEST...]: configure, build and test one preset; BEFORE_TEST
# names functions run between build and test (each a phase of its own).
stage() {
  local name=$1 preset=$2
  shift 2
  local t0 result=passed hook
  t0=$(phase_now_ms)
  printf '\n=== stage %s (preset %s) ===\n' "$name" "$preset"
  RUN="-" FAILED="-" FAILED_NAMES=""
  if ! phase "$name: configure" "$logs/$name-configure.log" cmake --preset "$preset"; then
    result="configure FAILED"
  elif ! phase "$name: build" "$logs/$name-build.log" cmake --build --preset "$preset" -j "$jobs"; then
    result="build FAILED"
  else
    for hook in "$@"; do
      if ! "$hook"; then
        result="$hook FAILED"
        break
      fi
    done
    if [ "$result" = passed ]; then
      local ctest_jobs=$jobs
      [ "$preset" != win32 ] || ctest_jobs=1  # one Wine prefix and server for all
      # ctest_report below shows the closing lines and each failure's output.
      PHASE_TAIL=0 phase "$name: tests" "$logs/$name-tests.log" ctest --preset "$preset" -j "$ctest_jobs" ||
        result="tests FAILED"
      ctest_outcome "$logs/$name-tests.log"
      ctest_report "$logs/$name-tests.log"
      if [ "$result" = passed ] && [ "$RUN" = "-" ]; then
        result="tests FAILED (no closing line from ctest)"
      fi
    fi
  fi
  s_name+=("$name") s_result+=("$result") s_run+=("$RUN") s_failed+=("$FAILED")
  s_names+=("$FAILED_NAMES") s_time+=("$(phase_secs $(($(phase_now_ms) - t0)))")
}

# shellcheck disable=SC2317  # the stage hooks are called by name
wine_prefix() {
  # The prefix the win32 build's tests use (its cache may name one of its own).
  VM_WINEPREFIX=$(sed -n 's/^VM_WINEPREFIX:[A-Z]*=//p' build/win32/CMakeCache.txt)
  export VM_WINEPREFIX
  phase "win32: Wine prefix ($VM_WINEPREFIX)" "$logs/win32-prefix.log" tools/wine/make-prefix.sh "$VM_WINEPREFIX"
}
wine_server() {
  trap 'tools/wine/stop-server.sh || true' EXIT
  phase "win32: wineserver" "$logs/win32-server.log" tools/wine/start-server.sh
}

stage native native
stage asan asan
stage win32 win32 wine_prefix wine_server  # the build also makes the zip and the installer

status=0
printf '\n=== summary (logs in %s) ===\n' "$logs"
printf '%-8s %-34s %6s %7s %9s\n' stage result tests failed time
for i in "${!s_name[@]}"; do
  printf '%-8s %-34s %6s %7s %7s s\n' "${s_name[i]}" "${s_result[i]}" "${s_run[i]}" "${s_failed[i]}" "${s_time[i]}"
  [ "${s_result[i]}" = passed ] || status=1
done
for i in "${!s_name[@]}"; do
  [ -z "${s_names[i]}" ] || printf 'failed in %s: %s\n' "${s_name[i]}" "${s_names[i]}"
done
if [ "$status" -eq 0 ]; then
  echo "test-all: every stage passed in $(phase_secs $(($(phase_now_ms) - t_all))) s"
else
  echo "test-all: FAILED after $(phase_secs $(($(phase_now_ms) - t_all))) s"
fi
exit "$status"
