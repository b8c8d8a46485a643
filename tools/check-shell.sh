#!/usr/bin/env bash
# Runs ShellCheck (errors and warnings) over every shell script of the repository: the
# tracked files named *.sh and those whose first line runs a shell. Sourced libraries are
# followed (-x), so that a variable set for a library, or an array expanded as a string,
# is judged with the library in view.
#   tools/check-shell.sh [SOURCE_DIR]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
command -v shellcheck >/dev/null ||
  { echo "check-shell: shellcheck is not installed (Debian package shellcheck; tools/install-deps.sh)" >&2; exit 1; }
cd "$root"
scripts=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  if [[ $f == *.sh ]] || head -n 1 "$f" | grep -qE '^#!.*\b(ba|da)?sh\b'; then
    scripts+=("$f")
  fi
done < <(git ls-files -z --cached --others --exclude-standard)
[ "${#scripts[@]}" -gt 0 ] || { echo "check-shell: no shell script found under $root" >&2; exit 1; }
if shellcheck -x --source-path=SCRIPTDIR -S warning -s bash -f gcc "${scripts[@]}"; then
  echo "check-shell: ${#scripts[@]} scripts, no error or warning"
else
  echo "check-shell: shellcheck -S warning found the faults above" >&2
  exit 1
fi
