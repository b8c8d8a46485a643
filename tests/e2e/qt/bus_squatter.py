# Holds a well-known name on the bus at ADDRESS (unix:path=...) as whatever user runs it,
# answers nothing, and notes each method call of our interface that reaches it.
#   squat.py ADDRESS NAME
import os, socket, struct, sys

def pad(b, n):
    return b + b"\0" * (-len(b) % n)

def field(arr, code, sig, value):
    arr = pad(arr, 8) + bytes([code, len(sig)]) + sig.encode() + b"\0"
    data = value.encode()
    if sig == "g":
        return arr + bytes([len(data)]) + data + b"\0"
    return pad(arr, 4) + struct.pack("<I", len(data)) + data + b"\0"

def call(sock, serial, member, body=b"", signature=None):
    arr = b""
    for code, sig, value in [(1, "o", "/org/freedesktop/DBus"), (2, "s", "org.freedesktop.DBus"),
                             (3, "s", member), (6, "s", "org.freedesktop.DBus")] + \
            ([(8, "g", signature)] if signature else []):
        arr = field(arr, code, sig, value)
    head = struct.pack("<cBBBIII", b"l", 1, 0, 1, len(body), serial, len(arr)) + arr
    sock.sendall(pad(head, 8) + body)

def recv_exact(sock, n):
    b = b""
    while len(b) < n:
        chunk = sock.recv(n - len(b))
        if not chunk:
            sys.exit(0)
        b += chunk
    return b

s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1].split("=", 1)[1])
s.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
assert s.recv(256).startswith(b"OK"), "not authenticated"
s.sendall(b"BEGIN\r\n")
call(s, 1, "Hello")
name = sys.argv[2].encode()
call(s, 2, "RequestName", pad(struct.pack("<I", len(name)) + name + b"\0", 4) + struct.pack("<I", 4), "su")
while True:
    fixed = recv_exact(s, 16)
    body_len, serial, fields_len = struct.unpack("<III", fixed[4:16])
    rest = recv_exact(s, fields_len + (-(16 + fields_len) % 8) + body_len)
    # The reply to RequestName: 1, the primary owner.
    if fixed[1] == 2 and rest[-4:] == struct.pack("<I", 1):
        print("owned", flush=True)
    if fixed[1] == 1 and b"org.vellomira.Vellomira" in rest:
        print("called: " + ("Open" if b"Open" in rest else "other"), flush=True)
