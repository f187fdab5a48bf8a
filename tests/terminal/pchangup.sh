#!/usr/bin/env bash
# A terminal that goes away without a hang-up signal (the program is not in
# its session) ends the program instead of leaving it spinning on the dead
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

master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
# A session of its own: the pty is no controlling terminal, so closing it
# sends no SIGHUP.
child = subprocess.Popen([sys.argv[1], "keys"], stdin=slave, stdout=slave, stderr=slave,
                         env=env, start_new_session=True)
os.close(slave)
seen = b""
deadline = time.time() + 10
while b"Keys (q ends)" not in seen and time.time() < deadline:
    if select.select([master], [], [], 0.1)[0]:
        seen += os.read(master, 4096)
if b"Keys (q ends)" not in seen:
    child.kill()
    sys.exit("FAIL: the program did not start: %r" % seen[-200:])
os.close(master)
try:
    child.wait(timeout=5)
except subprocess.TimeoutExpired:
    child.kill()
    sys.exit("FAIL: the program went on after its terminal went away")
print("PASS")
PY
