#!/usr/bin/python3
"""How long each program takes to show its first screen with a sound server
running: from the start of the process to the moment its first screen's
title has been written to the terminal, in a pseudo-terminal of 80x25.
cwdrill (the builds given, with its default sound and with --sound=none)
runs beside Debian's cwcp and qrq, each run in turn, in the same private
PulseAudio server (harness/private_sound_server.py); every program ends
after the screen is read.

Usage: bench/first_screen_bench.py BUILD [BUILD...] [--runs=N]
Prints the median, the lowest and the highest of N runs (20 by default).
"""

import argparse
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

from private_sound_server import PrivateSoundServer, percentile  # noqa: E402

# What each program writes on its first screen.
TITLES = {
    "cwdrill": b"Morse Code Practice Program.",
    "cwcp": b"UNIX/Linux Morse Tutor",
    "qrq": b"qrq v",
}


def first_screen(argv, title, env, cwd, timeout=5.0):
    """Seconds from the start of `argv` in a pty to `title` on its screen."""
    master, slave = pty.openpty()
    environment = dict(env, TERM="xterm-256color", LINES="25", COLUMNS="80")
    start = time.monotonic()
    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=environment,
                               cwd=cwd, start_new_session=True, close_fds=True)
    os.close(slave)
    seen = b""
    took = None
    deadline = start + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            seen += data
            if title in seen:
                took = time.monotonic() - start
                break
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        os.close(master)
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    programs = []
    for build in args.builds:
        cwdrill = os.path.join(os.path.abspath(build), "cwdrill", "cwdrill")
        programs.append(("%s cwdrill" % build, [cwdrill], TITLES["cwdrill"]))
        programs.append(("%s cwdrill --sound=none" % build, [cwdrill, "--sound=none"],
                         TITLES["cwdrill"]))
    for peer in ("cwcp", "qrq"):
        if shutil.which(peer):
            programs.append((peer, [peer], TITLES[peer]))
        else:
            print("%s is not installed (apt-get install %s)" % (peer, peer))
    home = tempfile.mkdtemp(prefix="first-screen.")
    try:
        with PrivateSoundServer() as server:
            env = dict(server.env, HOME=home)
            # qrq copies its settings into the home folder on its first run.
            first_screen(["qrq"], TITLES["qrq"], env, home) if shutil.which("qrq") else None
            times = {name: [] for name, _, _ in programs}
            for _ in range(args.runs):
                for name, argv, title in programs:
                    took = first_screen(argv, title, env, home)
                    if took is not None:
                        times[name].append(took * 1e3)
                    time.sleep(0.1)
            print("first screen with a private PulseAudio server, %d runs each (ms):" % args.runs)
            for name, _, _ in programs:
                ms = times[name]
                if not ms:
                    print("  %-48s no screen" % name)
                    continue
                print("  %-48s median %7.1f  min %7.1f  max %7.1f  (%d shown)"
                      % (name, percentile(ms, 50), min(ms), max(ms), len(ms)))
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
