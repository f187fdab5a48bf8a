#!/usr/bin/env bash
# TAVRO on the live clock with a pseudo-terminal as its MIDI device (pc.cfg
# `midi = /dev/pts/N`), as a user tries it: UTILITY, FIL-DPM sends a SysEx
# file of 20 messages of 1501 bytes and QUIT follows at once; the device gets
# every byte, each message whole, and its line settings back. Esc during the
# send stops it within one message; a delay of 1 s between messages is at
# least 1 s on the wire; SIGTERM ends the program the same orderly way.
# Arguments: the build folder and the source folder.
set -u
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
bin="$build/apps/tavro"
if ! command -v python3 >/dev/null 2>&1; then
    if [ "${CI:-}" = true ]; then echo "FAIL: python3 is not installed"; exit 1; fi
    echo "SKIP: python3 is not installed"
    exit 77
fi
[ -x "$bin" ] || { echo "FAIL: $bin is not built"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$src" && scripts/run-folder.sh "$build" "$tmp/run" >/dev/null) || { echo "FAIL: no run folder"; exit 1; }

python3 - "$bin" "$tmp/run" <<'PY'
import fcntl, os, re, select, signal, struct, subprocess, sys, termios, time

binary, folder = sys.argv[1], sys.argv[2]
CSI = re.compile(rb"\x1b(\[[0-9;?>=<]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78M])")

def message(k, size=1501):
    body = bytes(((k * 7 + i) & 0x7F) for i in range(size - 2))
    return b"\xf0" + body + b"\xf7"

def write_sxc(name, count):
    data = b"".join(message(k) for k in range(count))
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    return data

big = write_sxc("BIG.SXC", 20)
small = write_sxc("SMALL.SXC", 3)

# The MIDI device: the program opens the slave end; the test keeps it open
# too, so the pty stays up between runs, and reads the master end.
dev_master, dev_slave = os.openpty()
dev_name = os.ttyname(dev_slave)
settings_before = termios.tcgetattr(dev_slave)
with open(os.path.join(folder, "pc.cfg"), "w") as f:
    f.write("midi = %s\n" % dev_name)

class Run:
    def __init__(self):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        self.proc = subprocess.Popen([binary], cwd=folder, stdin=slave, stdout=slave,
                                     stderr=slave, env=env, start_new_session=True)
        os.close(slave)
        self.screen = b""   # what the program drew, escapes removed
        self.got = b""      # what the device received
        self.reads = []     # (time of the read, bytes received by then)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready = select.select([self.master, dev_master], [], [], left)[0]
            if not ready:
                return
            if dev_master in ready:
                self.got += os.read(dev_master, 65536)
                self.reads.append((time.monotonic(), len(self.got)))
            if self.master in ready:
                try:
                    self.screen += CSI.sub(b"", os.read(self.master, 65536))
                except OSError:
                    time.sleep(0.01)

    def until(self, word, seconds=10, key=None, start=None):
        """Pumps until word is drawn after start (by default: from now on);
        key is typed whenever the screen is quiet."""
        if start is None:
            start = len(self.screen)
        end = time.monotonic() + seconds
        while word not in self.screen[start:] and time.monotonic() < end:
            before = len(self.screen)
            self.pump(0.5)
            if key is not None and len(self.screen) == before:
                os.write(self.master, key)
        if word not in self.screen[start:]:
            self.fail("%r never shown" % word)

    def type(self, keys, settle=0.3):
        os.write(self.master, keys)
        self.pump(settle)

    def answer(self, keys, word, seconds=10):
        """Types keys and waits until word is drawn after them."""
        start = len(self.screen)
        os.write(self.master, keys)
        self.until(word, seconds, start=start)

    def to_main_screen(self):
        self.until(b"UTILITY", 20, key=b" ")
        self.pump(0.5)

    def send_file(self, name, delay, from_main=True):
        if from_main:
            self.answer(b"u", b"FIL-DPM")
        self.type(b"F", 1.0)  # the file dialog; its text may not change
        self.answer(name + b"\r", b"Want to Display")
        self.answer(b"N", b"Want to Print")
        self.answer(b"N", b"SEND to MIDI")
        self.answer(b"Y", b"Enter Delay")
        start = len(self.screen)
        self.answer(delay, b"Sending Data")
        return start

    def quit(self):
        self.type(b"N", 1.0)  # no second send
        self.answer(b"Q", b"UTILITY")  # leave the utility
        self.pump(0.5)
        self.answer(b"q", b"ARE YOU SURE")
        os.write(self.master, b"y")
        return self.finish()

    def finish(self):
        end = time.monotonic() + 15
        while self.proc.poll() is None and time.monotonic() < end:
            self.pump(0.1)
        if self.proc.poll() is None:
            self.fail("the program did not end")
        self.pump(1.0)  # anything the device still gets after the end
        os.close(self.master)
        return self.proc.returncode

    def fail(self, why):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        sys.exit("FAIL: %s\nscreen: %r\ndevice got %d bytes"
                 % (why, self.screen[-600:], len(self.got)))

def check_settings(what):
    after = termios.tcgetattr(dev_slave)
    if after != settings_before:
        sys.exit("FAIL: %s: the device's settings were not given back:\n%r\n%r"
                 % (what, settings_before, after))

# A large send, then QUIT at once.
r = Run()
r.to_main_screen()
sending = r.send_file(b"BIG", b"\r")
r.until(b"MIDI send complete", 60, start=sending)
r.pump(0.05)
if len(r.got) < len(big) - 4:
    r.fail("'MIDI send complete' with only %d of %d bytes sent" % (len(r.got), len(big)))
status = r.quit()
if status != 0:
    sys.exit("FAIL: QUIT ended with %d" % status)
if r.got != big:
    sys.exit("FAIL: the device received %d bytes, not the %d sent in order"
             % (len(r.got), len(big)))
check_settings("after QUIT")

# Esc during the send.
r = Run()
r.to_main_screen()
r.send_file(b"BIG", b"\r")
end = time.monotonic() + 30
while len(r.got) < 5000 and time.monotonic() < end:
    r.pump(0.05)
at_esc = len(r.got)
os.write(r.master, b"\x1b")
r.until(b"Aborted", 10)
r.pump(2.0)
stopped = len(r.got)
if not big.startswith(r.got):
    r.fail("the bytes sent before the Esc are not the file's, in order")
if stopped - at_esc > 1501 or stopped >= len(big):
    r.fail("Esc after %d bytes stopped the send only after %d" % (at_esc, stopped))

# Then three messages with a delay of 1 s: the gap between an F7 and the
# next F0 is at least 1 s. Reads tell when a byte had come at the latest and
# when it had not come yet, so the gap measured is the longest it can have
# been.
r.answer(b"N", b"FIL-DPM")  # no second send: back on the utility screen
r.pump(0.5)
first = len(r.got)
sending = r.send_file(b"SMALL", b"1\r", from_main=False)
r.until(b"MIDI send complete", 30, start=sending)
r.pump(0.5)
if r.got[first:] != small:
    r.fail("the delayed send received %d bytes, not the %d sent" % (len(r.got) - first,
                                                                   len(small)))
def read_index(count):  # the first read by which count bytes had come
    return next(i for i, (_, n) in enumerate(r.reads) if n >= count)
for k in (1, 2):
    f7 = read_index(first + 1501 * k)      # the read that brought message k's F7
    f0 = read_index(first + 1501 * k + 1)  # the read that brought the next F0
    gap = r.reads[f0][0] - r.reads[f7 - 1][0]
    if gap < 1.0:
        r.fail("a gap of %.3f s after message %d, not 1 s" % (gap, k))

# Then SIGTERM while a send goes on: what the card took is sent, whole
# bytes, and the device's settings come back.
r.answer(b"N", b"FIL-DPM")
r.pump(0.5)
first = len(r.got)
r.send_file(b"BIG", b"\r", from_main=False)
end = time.monotonic() + 30
while len(r.got) < first + 3000 and time.monotonic() < end:
    r.pump(0.05)
os.kill(r.proc.pid, signal.SIGTERM)
status = r.finish()
if status != -signal.SIGTERM:
    sys.exit("FAIL: SIGTERM ended the program with %r" % status)
if not big.startswith(r.got[first:]) or len(r.got) - first >= len(big):
    sys.exit("FAIL: after SIGTERM the device has %d bytes, not a part of the file"
             % (len(r.got) - first))
check_settings("after SIGTERM")
print("PASS")
PY
