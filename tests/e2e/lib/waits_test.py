#!/usr/bin/env python3
"""The tally of waits.py on small scripts, and on every end-to-end script of the tree."""

import glob
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "waits.py")
LIBRARY = """
vm_until() { :; }
vm_wait() { :; }
vm_stop() { vm_until 5 true; }
"""


def tally(script, files=None):
    """Runs the tool on SCRIPT (with FILES beside it); its exit code, output and errors."""
    with tempfile.TemporaryDirectory() as d:
        for name, text in {"lib.sh": LIBRARY, **(files or {})}.items():
            with open(os.path.join(d, name), "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
        path = os.path.join(d, "script.sh")
        with open(path, "w", encoding="utf-8") as f:
            f.write('#!/usr/bin/env bash\nhere=$(cd "$(dirname "$0")" && pwd)\n. "$here/lib.sh"\n')
            f.write(textwrap.dedent(script))
        run = subprocess.run([sys.executable, TOOL, path], capture_output=True, text=True, cwd=d)
        return run.returncode, run.stdout.strip(), run.stderr


class Tally(unittest.TestCase):
    # (what, script, seconds)
    BOUNDED = [
        ("waits add up, the polled command's own waits included", """
            vm_wait 10 "the icon" true
            vm_until 2.5 true || true
            VM_POLL=0 vm_wait 5 "a frame" vm_stop app
            timeout 60 wine x.exe
            """, 83),  # 82.5 s, rounded up
        ("a function counts its body at each call, in a substitution too", """
            look() { vm_until 3 true; }
            look
            x=$(look)
            [ "$(look)" = y ] || echo "$(look)"
            """, 12),
        ("of an if, the conditions and the dearest branch", """
            if vm_until 1 true; then
              vm_wait 10 w true
            elif vm_until 2 true; then
              vm_wait 20 w true
            else
              :
            fi
            """, 23),
        ("of a case, the dearest arm", """
            case $1 in
              a|b) vm_wait 4 w true ;;
              *) vm_wait 7 w true; vm_wait 1 w true ;;
            esac
            """, 8),
        ("loops by their words, their literal bounds, their here-document's lines", """
            for try in 1 2 3; do vm_until 5 true; done
            for ((i = 0; i < 4; i++)); do vm_until 1 true; done
            for d in $(seq 1 2); do vm_until 10 true; done
            while read -r x; do
              vm_wait 2 "$x" true
            done <<'ROWS'
            one
            two
            ROWS
            """, 15 + 4 + 20 + 4),
        ("a loop that does not wait costs nothing, bound or not", """
            while :; do [ -e x ] && break; done
            for w in $(ls); do echo "$w"; done
            """, 0),
        ("eval's literal text and vm_on_exit's command are followed", """
            look() { vm_until 3 true; }
            vm_wait 5 w eval '[ "$(look)" != x ]'
            vm_on_exit look
            """, 11),
        ("a function called through a variable set to functions' names: the dearest", """
            short() { vm_until 1 true; }
            long() { vm_until 9 true; }
            case $1 in a) start=short ;; *) start=long ;; esac
            "$start"
            """, 9),
        ("an unbounded wait with its figure declared, and one as a function", """
            # waits: 25 (ten seconds to the hour and fifteen after it)
            vm_wait $((10 + 15 - SECONDS)) w true
            # waits: as vm_stop (stopped at exit)
            spawn() { :; }
            spawn
            """, 30),
        ("another script run counts its own tally", """
            bash "$here/other.sh"
            """, 6),
    ]

    def test_bounded(self):
        other = {"other.sh": '#!/usr/bin/env bash\n. "$(dirname "$0")/lib.sh"\nvm_wait 6 w true\n'}
        for what, script, seconds in self.BOUNDED:
            with self.subTest(what):
                rc, out, err = tally(script, other)
                self.assertEqual((rc, out), (0, str(seconds)), err)

    # (what, script, words of the message)
    FAULTS = [
        ("a timeout that is not a literal", 'vm_wait "$t" w true\n', "script.sh:4: vm_wait \"$t\""),
        ("a loop of waits without a bound", "while :; do vm_until 1 true; done\n",
         "script.sh:4: a loop of waits without a literal bound"),
        ("a loop over an array", 'for p in "${all[@]}"; do vm_stop "$p"; done\n', "without a literal bound"),
        ("a function that calls itself", "again() { vm_until 1 true; again; }\nagain\n", "again calls itself"),
        ("a declared figure below what it covers", "# waits: 5 (the icon)\nvm_wait 10 w true\n",
         "declares waits of 5 s, but what it covers waits up to 10 s"),
        ("a script's head figure below its tally", None,
         "declares waits of 20 s, but what it covers waits up to 30 s"),
    ]

    def test_faults(self):
        for what, script, message in self.FAULTS:
            with self.subTest(what):
                if script is None:
                    rc, out, err = self.head_case(20)
                else:
                    rc, out, err = tally(script)
                self.assertEqual(rc, 1, out)
                self.assertIn(message, err)

    def head_case(self, figure):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "lib.sh"), "w", encoding="utf-8") as f:
                f.write(LIBRARY)
            path = os.path.join(d, "script.sh")
            with open(path, "w", encoding="utf-8") as f:
                f.write(f'#!/usr/bin/env bash\n# A script.\n# waits: {figure} (the icon and the window)\n'
                        'set -eu\n. "$(dirname "$0")/lib.sh"\nvm_wait 10 w true\nvm_wait 20 w true\n')
            run = subprocess.run([sys.executable, TOOL, path], capture_output=True, text=True, cwd=d)
            return run.returncode, run.stdout.strip(), run.stderr

    def test_a_head_figure_above_the_tally_is_taken(self):
        rc, out, err = self.head_case(40)
        self.assertEqual((rc, out), (0, "40"), err)

    def test_every_end_to_end_script_is_bounded(self):
        e2e = os.path.dirname(HERE)
        scripts = sorted(glob.glob(os.path.join(e2e, "*", "*.sh")))
        self.assertTrue(scripts)
        for script in scripts:
            with self.subTest(os.path.relpath(script, e2e)):
                run = subprocess.run([sys.executable, TOOL, script], capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertRegex(run.stdout, r"^[0-9]+\n$")


if __name__ == "__main__":
    unittest.main()
