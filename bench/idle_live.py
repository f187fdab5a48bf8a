#!/usr/bin/env python3
"""What TAVRO costs while it waits, on the live clock.

Runs the real program on a pseudo-terminal of 80x25 in a run folder of its
own and measures, from /proc, the share of one core it uses and how often it
wakes up: idle at the main screen, and waiting for a reply that never comes
(EXPD/KBD with pc.cfg `midi = none`). It also times how long the program
takes to answer a key at the main screen (from the key to the first byte it
draws). Fails when a figure is above its goal.

Usage: bench/idle_live.py [--build BUILD] [--bin TAVRO] [--seconds N]
(from the source tree; BUILD defaults to build, TAVRO to BUILD/apps/tavro)
"""
import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

IDLE_CPU_GOAL = 0.3  # percent of one core
IDLE_WAKEUPS_GOAL = 25.0  # a second
REPLY_CPU_GOAL = 1.0

CSI = re.compile(rb"\x1b(\[[0-9;?>=<]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78M])")


class Program:
    def __init__(self, binary, folder):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        self.proc = subprocess.Popen([binary], cwd=folder, stdin=slave, stdout=slave,
                                     stderr=slave, env=env, start_new_session=True)
        os.close(slave)
        self.text = b""

    def read(self, seconds):
        """Reads what the program draws for that long; the bytes, escapes removed."""
        got = b""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            got += chunk
        plain = CSI.sub(b"", got)
        self.text += plain
        return plain

    def until(self, word, key=b" ", tries=10):
        """Types key whenever the screen is quiet until word has been drawn."""
        seen = self.read(1.0)
        for _ in range(tries):
            if word in seen:
                return
            os.write(self.master, key)
            seen = self.read(1.0)
        if word not in seen:
            self.stop()
            sys.exit("FAIL: %r never shown; last: %r" % (word, self.text[-400:]))

    def type(self, keys, wait=0.5):
        os.write(self.master, keys)
        return self.read(wait)

    def usage(self):
        """CPU nanoseconds and context switches so far."""
        pid = self.proc.pid
        try:
            with open("/proc/%d/schedstat" % pid) as f:
                cpu_ns = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu_ns = (int(fields[11]) + int(fields[12])) * 10**9 // os.sysconf("SC_CLK_TCK")
        switches = 0
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
        return cpu_ns, switches

    def measure(self, seconds):
        """Share of one core (percent) and wake-ups a second over that time."""
        cpu0, sw0 = self.usage()
        t0 = time.monotonic()
        self.read(seconds)
        cpu1, sw1 = self.usage()
        dt = time.monotonic() - t0
        return 100.0 * (cpu1 - cpu0) / 1e9 / dt, (sw1 - sw0) / dt

    def key_latency(self, keys, times=10):
        """Seconds from a key to the first byte drawn: the median and the worst.
        The keys are typed in turn; each must change the screen."""
        lat = []
        for i in range(times):
            self.read(0.3)
            t0 = time.monotonic()
            os.write(self.master, keys[i % len(keys)])
            if select.select([self.master], [], [], 2.0)[0]:
                lat.append(time.monotonic() - t0)
            else:
                lat.append(2.0)
        lat.sort()
        return lat[len(lat) // 2], lat[-1]

    def stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        os.close(self.master)


def run_folder(build, folder, cfg):
    subprocess.run(["scripts/run-folder.sh", build, folder], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "pc.cfg"), "w") as f:
        f.write(cfg)


def to_main_screen(prog):
    prog.until(b"UTILITY")
    prog.read(2.0)  # settle


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--bin")
    ap.add_argument("--seconds", type=float, default=10.0)
    a = ap.parse_args()
    binary = os.path.abspath(a.bin or os.path.join(a.build, "apps", "tavro"))
    tmp = tempfile.mkdtemp(prefix="tavro-idle-")
    ok = True
    try:
        folder = os.path.join(tmp, "sim")
        run_folder(a.build, folder, "midi = sim\n")
        prog = Program(binary, folder)
        to_main_screen(prog)
        cpu, wakeups = prog.measure(a.seconds)
        median, worst = prog.key_latency([b"\x1b[C", b"\x1b[D"])
        prog.stop()
        print("idle at the main screen: %.2f%% of a core, %.1f wake-ups/s (goals %.1f%%, %.0f/s)"
              % (cpu, wakeups, IDLE_CPU_GOAL, IDLE_WAKEUPS_GOAL))
        print("a key answered in %.1f ms (median), %.1f ms (worst of 10)"
              % (median * 1000, worst * 1000))
        ok = cpu <= IDLE_CPU_GOAL and wakeups <= IDLE_WAKEUPS_GOAL

        folder = os.path.join(tmp, "none")
        run_folder(a.build, folder, "midi = none\n")
        prog = Program(binary, folder)
        to_main_screen(prog)
        prog.type(b"e", 1.0)
        prog.type(b"0\r", 1.0)
        cpu, wakeups = prog.measure(a.seconds)
        prog.stop()
        print("waiting for a reply: %.2f%% of a core, %.1f wake-ups/s (goal %.1f%%)"
              % (cpu, wakeups, REPLY_CPU_GOAL))
        ok = ok and cpu <= REPLY_CPU_GOAL
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS" if ok else "FAIL: above a goal")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
