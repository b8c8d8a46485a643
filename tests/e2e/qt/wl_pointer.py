#!/usr/bin/env python3
"""A pointer for a headless wlroots compositor, which has no input devices of its own.

Speaks the Wayland wire protocol on WAYLAND_DISPLAY and makes one virtual pointer
(zwlr_virtual_pointer_manager_v1), then reads commands from stdin, one a line:
  move X Y       the pointer to X,Y of the layout (needs "extent W H" first, or 1024x768)
  extent W H     the layout's size
  press B / release B / click B   B = left | right | middle
and answers each with "ok" once the compositor has handled it (a wl_display.sync
round trip). The device lives as long as this process, as a mouse would.
"""
import os
import socket
import struct
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}


class Wire:
    def __init__(self):
        name = os.environ["WAYLAND_DISPLAY"]
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buf = b""
        self.globals = {}
        self.done = set()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    @staticmethod
    def string(s):
        b = s.encode() + b"\0"
        return struct.pack("<I", len(b)) + b + b"\0" * (-len(b) % 4)

    def read_event(self):
        while len(self.buf) < 8 or len(self.buf) < (struct.unpack_from("<I", self.buf, 4)[0] >> 16):
            chunk = self.sock.recv(65536)
            if not chunk:
                sys.exit("the compositor closed the connection")
            self.buf += chunk
        obj, word = struct.unpack_from("<II", self.buf)
        size = word >> 16
        event, self.buf = (obj, word & 0xFFFF, self.buf[8:size]), self.buf[size:]
        return event

    def roundtrip(self):
        cb = self.new_id()
        self.send(1, 0, struct.pack("<I", cb))  # wl_display.sync
        while cb not in self.done:
            obj, opcode, args = self.read_event()
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("<III", args)
                sys.exit("protocol error %d: %s" % (code, args[12:12 + length - 1].decode()))
            if obj == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", args)
                iface = args[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", args, 8 + length + (-length % 4))[0]
                self.globals[iface] = (name, version)
            elif opcode == 0:  # wl_callback.done
                self.done.add(obj)

    def bind(self, iface, version):
        if iface not in self.globals:
            sys.exit("the compositor has no " + iface)
        name, offered = self.globals[iface]
        obj = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + self.string(iface) +
                  struct.pack("<II", min(version, offered), obj))
        return obj


def main():
    w = Wire()
    w.registry = w.new_id()
    w.send(1, 1, struct.pack("<I", w.registry))  # wl_display.get_registry
    w.roundtrip()
    seat = w.bind("wl_seat", 1)
    manager = w.bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = w.new_id()
    w.send(manager, 0, struct.pack("<II", seat, pointer))  # create_virtual_pointer
    w.roundtrip()
    extent = (1024, 768)
    ms = lambda: int(time.monotonic() * 1000) & 0xFFFFFFFF
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "extent":
            extent = (int(words[1]), int(words[2]))
        elif words[0] == "move":
            w.send(pointer, 1, struct.pack("<IIIII", ms(), int(words[1]), int(words[2]), *extent))
            w.send(pointer, 4)  # frame
        elif words[0] in ("press", "release", "click"):
            button = BUTTONS[words[1]]
            states = {"press": [1], "release": [0], "click": [1, 0]}[words[0]]
            for state in states:
                w.send(pointer, 2, struct.pack("<III", ms(), button, state))
                w.send(pointer, 4)
        else:
            print("unknown command: " + line.strip(), flush=True)
            continue
        w.roundtrip()
        print("ok", flush=True)


if __name__ == "__main__":
    main()
