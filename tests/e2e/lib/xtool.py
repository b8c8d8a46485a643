#!/usr/bin/python3
"""Small X11 and image queries for the end-to-end scripts (see desktop.sh).

  xtool.py selection-owner NAME        window id owning selection NAME, 0 when none
  xtool.py net-wm-state WINDOW         the atoms of _NET_WM_STATE, one per line
  xtool.py has-net-wm-state WINDOW ATOM
                                       exit 0 when _NET_WM_STATE holds ATOM, 1 when not
  xtool.py region-equal SHOT X Y REF [RX RY W H]
                                       exit 0 when the region of screenshot SHOT at
                                       X,Y equals REF (or its sub-rectangle), pixel for
                                       pixel; otherwise prints the mismatch and exits 1
  xtool.py region-uniform SHOT X Y W H  prints the colour when the region is one colour
  xtool.py crop SHOT X Y W H OUT       saves a region of SHOT
  xtool.py find SHOT REF [X Y W H]     prints "x y" where REF lies, pixel for pixel, in
                                       SHOT (or in its region X Y W H); exit 1 if nowhere
  xtool.py find-near SHOT REF SIZE LIMIT [X Y W H [MARGIN]]
                                       prints "x y diff" where REF, framed by MARGIN
                                       black pixels and resized to SIZE, lies within a
                                       mean difference of LIMIT; exit 1 if nowhere
  xtool.py wm-states OUT               runs until ended: each change of a top-level
                                       window's WM_STATE, as "WINDOW STATE" lines
                                       (decimal id; Normal, Iconic, Withdrawn or none)
                                       appended to OUT, after a first line "ready" once
                                       it watches the screen. A state held for a moment
                                       only (the window minimised through a short walk)
                                       is seen here, where polling can miss it.

A window that is gone (destroyed between the caller finding it and this query) is
said on stderr, "xtool: window 0x... is gone", and the verb exits 2: callers that walk a
list of windows skip it, the others fail with that message.

Images are read with Pillow: PNG from ImageMagick's import, BMP and ICO artwork.
A reference with transparency (an ICO, a PNG with alpha) compares its opaque pixels
only: the transparent ones show whatever lies behind, the tray for an icon.
"""
import ctypes
import ctypes.util
import sys


WINDOW_GONE = 2


class XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XErrorEvent))
_errors = []  # (error_code, resourceid) since the last _take_errors()


@_ERROR_HANDLER
def _on_x_error(_display, event):
    # Xlib's default handler exits the process; record the error for the caller instead.
    _errors.append((event.contents.error_code, event.contents.resourceid))
    return 0


def _take_errors():
    errors = list(_errors)
    _errors.clear()
    return errors


def _xlib():
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGetAtomName.restype = ctypes.c_void_p
    x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XSetErrorHandler.restype = ctypes.c_void_p
    x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    x.XSetErrorHandler(_on_x_error)
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("xtool: cannot open display")
    return x, d


def selection_owner(name):
    x, d = _xlib()
    print(hex(x.XGetSelectionOwner(d, x.XInternAtom(d, name.encode(), 0))))
    x.XCloseDisplay(d)


def _net_wm_state(window):
    """The atom names of WINDOW's _NET_WM_STATE, or None when the window is gone."""
    x, d = _xlib()
    prop = x.XInternAtom(d, b"_NET_WM_STATE", 0)
    kind, fmt = ctypes.c_ulong(), ctypes.c_int()
    count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    _take_errors()
    status = x.XGetWindowProperty(d, int(window, 0), prop, 0, 64, 0, 4,  # XA_ATOM
                                  ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                  ctypes.byref(after), ctypes.byref(data))
    names = []
    if status == 0 and data.value:
        atoms = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
        for i in range(count.value):
            name = x.XGetAtomName(d, atoms[i])
            if name:
                names.append(ctypes.string_at(name).decode())
                x.XFree(name)
        x.XFree(data)
    errors = _take_errors()
    x.XCloseDisplay(d)
    if status != 0 or any(code == 3 for code, _ in errors):  # BadWindow
        print(f"xtool: window {window} is gone", file=sys.stderr)
        return None
    if errors:
        sys.exit(f"xtool: X error {errors[0][0]} reading _NET_WM_STATE of {window}")
    return names


def net_wm_state(window):
    names = _net_wm_state(window)
    if names is None:
        return WINDOW_GONE
    # One write of the whole answer, after every X round trip.
    sys.stdout.write("".join(n + "\n" for n in names))
    return 0


def has_net_wm_state(window, atom):
    names = _net_wm_state(window)
    if names is None:
        return WINDOW_GONE
    return 0 if atom in names else 1


def _rgba(path):
    from PIL import Image
    img = Image.open(path)
    if img.mode in ("RGBA", "LA", "PA") or "transparency" in img.info or path.lower().endswith(".ico"):
        return img.convert("RGBA"), True
    return img.convert("RGB"), False


def region_equal(shot, x, y, ref, rx=0, ry=0, w=None, h=None):
    import numpy as np
    from PIL import Image
    want, masked = _rgba(ref)
    w = want.width - rx if w is None else w
    h = want.height - ry if h is None else h
    want = np.asarray(want)[ry:ry + h, rx:rx + w]
    got = np.asarray(Image.open(shot).convert("RGB"))[y:y + h, x:x + w].astype(int)
    if got.shape[:2] != want.shape[:2]:
        print(f"region {w}x{h} at {x},{y} lies outside the screenshot")
        return 1
    if masked:
        opaque = want[:, :, 3] > 127
        diff = np.any(got != want[:, :, :3].astype(int), axis=2) & opaque
    else:
        diff = np.any(got != want.astype(int), axis=2)
    bad = int(diff.sum())
    if bad:
        ys, xs = np.nonzero(diff)
        print(f"{bad} of {w * h} pixels differ; first at {xs[0]},{ys[0]}: "
              f"got {tuple(got[ys[0], xs[0]])} want {tuple(want[ys[0], xs[0]][:3])}")
        return 1
    return 0


def region_uniform(shot, x, y, w, h):
    import numpy as np
    from PIL import Image
    got = np.asarray(Image.open(shot).convert("RGB"))[y:y + h, x:x + w].reshape(-1, 3)
    colours = np.unique(got, axis=0)
    if len(colours) != 1:
        print(f"{len(colours)} colours")
        return 1
    print("#%02x%02x%02x" % tuple(colours[0]))
    return 0


def crop(shot, x, y, w, h, out):
    from PIL import Image
    Image.open(shot).crop((x, y, x + w, y + h)).save(out)


def find(shot, ref, x=0, y=0, w=None, h=None):
    import numpy as np
    from PIL import Image
    want, masked = _rgba(ref)
    want = np.asarray(want).astype(int)
    got = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    w = got.shape[1] - x if w is None else w
    h = got.shape[0] - y if h is None else h
    rh, rw = want.shape[:2]
    opaque = want[:, :, 3] > 127 if masked else np.ones((rh, rw), bool)
    for oy in range(y, y + h - rh + 1):
        for ox in range(x, x + w - rw + 1):
            region = got[oy:oy + rh, ox:ox + rw]
            if region.shape[:2] != (rh, rw):
                continue
            if not np.any(np.any(region != want[:, :, :3], axis=2) & opaque):
                print(ox, oy)
                return 0
    return 1


def find_near(shot, ref, size, limit, x=0, y=0, w=None, h=None, margin=0):
    """Where REF, resized to SIZE x SIZE with an area filter, stands in the region within
    a mean difference of LIMIT grey levels: a host that draws a larger image of ours at
    its own smaller size, with its own filter. MARGIN frames REF first with that many
    pixels of a black panel's background: a host that took a margin around the image."""
    import numpy as np
    from PIL import Image
    image = Image.open(ref).convert("RGB")
    if margin:
        framed = Image.new("RGB", (image.width + 2 * margin, image.height + 2 * margin))
        framed.paste(image, (margin, margin))
        image = framed
    want = np.asarray(image.resize((size, size), Image.BOX)).astype(int)
    got = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    w = got.shape[1] - x if w is None else w
    h = got.shape[0] - y if h is None else h
    best = None
    for oy in range(y, y + h - size + 1):
        for ox in range(x, x + w - size + 1):
            region = got[oy:oy + size, ox:ox + size]
            if region.shape[:2] != (size, size):
                continue
            diff = float(np.abs(region - want).mean())
            if best is None or diff < best[0]:
                best = (diff, ox, oy)
    if best is not None and best[0] <= limit:
        print(best[1], best[2], "%.2f" % best[0])
        return 0
    print("nearest %.2f" % best[0] if best else "no region")
    return 1


_SUBSTRUCTURE_NOTIFY = 1 << 19
_PROPERTY_CHANGE = 1 << 22
_CREATE_NOTIFY, _PROPERTY_NOTIFY = 16, 28
_WM_STATES = {0: "Withdrawn", 1: "Normal", 3: "Iconic"}


def _wm_state(x, d, window, prop):
    kind, fmt = ctypes.c_ulong(), ctypes.c_int()
    count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    status = x.XGetWindowProperty(d, window, prop, 0, 2, 0, prop,
                                  ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                  ctypes.byref(after), ctypes.byref(data))
    state = "none"
    if status == 0 and data.value:
        if count.value:
            value = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            state = _WM_STATES.get(value, str(value))
        x.XFree(data)
    return state


def wm_states(out):
    x, d = _xlib()
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    prop = x.XInternAtom(d, b"WM_STATE", 0)
    x.XSelectInput(d, x.XDefaultRootWindow(d), _SUBSTRUCTURE_NOTIFY)
    x.XSync(d, 0)
    log = open(out, "a", buffering=1)
    log.write("ready\n")
    last = {}

    def note(window):
        state = _wm_state(x, d, window, prop)
        if last.get(window, "none") != state:
            last[window] = state
            log.write(f"{window} {state}\n")

    # XEvent is a union of 24 longs; the fields read here are longs at fixed places:
    # [0] type, [4] the window (parent for CreateNotify), [5] the created window or atom.
    event = (ctypes.c_long * 24)()
    while True:
        x.XNextEvent(d, event)
        kind = event[0] & 0xFFFFFFFF
        if kind == _CREATE_NOTIFY:
            window = event[5] & 0xFFFFFFFFFFFFFFFF
            x.XSelectInput(d, window, _PROPERTY_CHANGE)
            # Anything set before the selection took effect is read once here.
            note(window)
        elif kind == _PROPERTY_NOTIFY and event[5] == prop:
            note(event[4] & 0xFFFFFFFFFFFFFFFF)
        _take_errors()  # a window gone meanwhile is no fault of the watch


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    cmd, args = argv[1], argv[2:]
    if cmd == "selection-owner":
        selection_owner(args[0])
    elif cmd == "net-wm-state":
        return net_wm_state(args[0])
    elif cmd == "has-net-wm-state":
        return has_net_wm_state(args[0], args[1])
    elif cmd == "find-near":
        return find_near(args[0], args[1], int(args[2]), float(args[3]), *map(int, args[4:9]))
    elif cmd == "region-equal":
        nums = [int(a) for a in args[1:3]] + [args[3]] + [int(a) for a in args[4:]]
        return region_equal(args[0], *nums)
    elif cmd == "region-uniform":
        return region_uniform(args[0], *[int(a) for a in args[1:5]])
    elif cmd == "find":
        return find(args[0], args[1], *[int(a) for a in args[2:6]])
    elif cmd == "wm-states":
        wm_states(args[0])
    elif cmd == "crop":
        crop(args[0], *[int(a) for a in args[1:5]], args[5])
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
