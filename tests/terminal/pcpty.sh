#!/usr/bin/env bash
# pcdemo on a pseudo-terminal driven byte by byte: what the PC writes to ask
# for the kitty keyboard protocol and to give it back on the way out, and a
# terminal that goes away without a hang-up signal (the program is not in its
# session) ending the program instead of leaving it spinning on the dead
# terminal. Arguments: the build folder and the source folder.
set -u
build=${1:?build folder}
bin="$build/apps/pcdemo"
if ! command -v python3 >/dev/null 2>&1; then
    if [ "${CI:-}" = true ]; then echo "FAIL: python3 is not installed"; exit 1; fi
    echo "SKIP: python3 is not installed"
    exit 77
fi
[ -x "$bin" ] || { echo "FAIL: $bin is not built"; exit 1; }

python3 - "$bin" <<'PY'
import fcntl, os, select, struct, subprocess, sys, termios, time

def start():
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
    # A session of its own: the pty is no controlling terminal, so closing
    # it sends no SIGHUP.
    child = subprocess.Popen([sys.argv[1], "keys"], stdin=slave, stdout=slave, stderr=slave,
                             env=env, start_new_session=True)
    os.close(slave)
    return master, child

def read_until(master, child, text, seen=b""):
    deadline = time.time() + 10
    while text not in seen and time.time() < deadline:
        if select.select([master], [], [], 0.1)[0]:
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
    if text not in seen:
        child.kill()
        sys.exit("FAIL: no %r in %r" % (text, seen[-300:]))
    return seen

# The query at start; the push after the terminal's answer; the pop at the end.
master, child = start()
seen = read_until(master, child, b"Keys (q ends)")
if b"\x1b[?u" not in seen:
    child.kill()
    sys.exit("FAIL: the kitty protocol was not asked for")
os.write(master, b"\x1b[?0u")
seen = read_until(master, child, b"\x1b[>27u")
os.write(master, b"\x1b[113u")  # q, as the protocol sends it
seen = read_until(master, child, b"\x1b[<u", seen)
child.wait(timeout=5)
if child.returncode != 0:
    sys.exit("FAIL: q ended the program with %d" % child.returncode)
os.close(master)

# The terminal goes away.
master, child = start()
read_until(master, child, b"Keys (q ends)")
os.close(master)
try:
    child.wait(timeout=5)
except subprocess.TimeoutExpired:
    child.kill()
    sys.exit("FAIL: the program went on after its terminal went away")
print("PASS")
PY
