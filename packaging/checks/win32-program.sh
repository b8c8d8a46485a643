#!/usr/bin/env bash
# Vellomira.exe as Windows and its shell read it: ASLR, DEP and terminal-server awareness
# in the header and no link time; the manifest's supported versions and DPI statement;
# CompanyName and LegalCopyright in the version; the program icon with its 16, 32, 48
# and 256 pixel images, built in as they are in the artwork.
#   win32-program.sh Vellomira.exe VellomiraProgram.ico
set -euo pipefail
exe=$1 ico=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
objdump=${VM_OBJDUMP:-objdump}

header=$("$objdump" -p "$exe")
for flag in DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE; do
  grep -qw "$flag" <<<"$header" || fail "the header lacks $flag"
done
stamp=$(sed -n 's/^Time\/Date[[:space:]]*//p' <<<"$header")
grep -q '1970' <<<"$stamp" || fail "the header carries a link time: $stamp"
echo "header: DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE, time stamp $stamp"

python3 - "$exe" "$ico" <<'PY'
import re, struct, sys
exe = open(sys.argv[1], "rb").read()
ico = open(sys.argv[2], "rb").read()

def fail(msg):
    sys.exit("FAIL: " + msg)

# The manifest is stored as it is written (UTF-8 XML).
m = re.search(rb"<assembly.*?</assembly>", exe, re.S)
if not m:
    fail("no manifest")
manifest = m.group(0).decode()
wanted = {"Vista": "e2011457-1546-43c5-a5fe-008deee3d3f0", "7": "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
          "8": "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "8.1": "1f676c76-80e1-4239-95bb-83d0f6d0da78",
          "10 and 11": "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}
for name, guid in wanted.items():
    if f'<supportedOS Id="{{{guid}}}"/>' not in manifest:
        fail(f"the manifest does not name Windows {name}")
if not re.search(r"<dpiAwareness[^>]*>PerMonitorV2(, ?PerMonitor)?</dpiAwareness>", manifest):
    fail("the manifest does not declare per-monitor DPI awareness (v2)")
if not re.search(r"<dpiAware[^>]*>true/pm</dpiAware>", manifest):
    fail("the manifest has no dpiAware true/pm for the systems before v2")
print("manifest: supportedOS Vista, 7, 8, 8.1, 10/11; dpiAwareness PerMonitorV2, dpiAware true/pm")

# Version strings are UTF-16: key, padding, value.
def version_value(key):
    k = key.encode("utf-16-le") + b"\0\0"
    i = exe.find(k)
    if i < 0:
        fail(f"no {key} in the version")
    j = i + len(k)
    while exe[j:j + 2] == b"\0\0":
        j += 2
    end = exe.find(b"\0\0", j)
    while (end - j) % 2:
        end = exe.find(b"\0\0", end + 1)
    return exe[j:end].decode("utf-16-le")
for key in ("CompanyName", "LegalCopyright", "FileVersion"):
    value = version_value(key)
    if not value.strip():
        fail(f"{key} is empty")
    print(f"version {key}: {value}")
if "MIT" not in version_value("LegalCopyright"):
    fail("LegalCopyright does not name the licence")

# The icon file: four images, 16/32/48 as 32-bit DIBs with alpha, 256 as PNG.
_, kind, count = struct.unpack_from("<HHH", ico, 0)
if kind != 1:
    fail("the program icon is not an icon file")
sizes = []
for n in range(count):
    w, h, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * n)
    w = w or 256
    image = ico[offset:offset + size]
    png = image.startswith(b"\x89PNG")
    if w == 256 and not png:
        fail("the 256-pixel image is not PNG")
    if w < 256 and (png or struct.unpack_from("<H", image, 14)[0] != 32):
        fail(f"the {w}-pixel image is not a 32-bit bitmap")
    # The resource compiler copies each image as it is into the program.
    if image not in exe:
        fail(f"the {w}-pixel image is not built into the program")
    sizes.append(w)
if sorted(sizes) != [16, 32, 48, 256]:
    fail(f"the program icon has the sizes {sizes}")
print(f"icon: {', '.join(map(str, sorted(sizes)))} pixels, built in")
PY
