#!/usr/bin/python3
"""Runs two builds of the practice programs and the keyer side by side in
pseudo-terminals (pyte, as the end-to-end tests do) on the same scripted keys:
arrow keys, F9, Ctrl-C in the set-up and while sending, the keyer's commands,
and prints where the screens, exit statuses, terminal modes and key-line
traces differ.

Usage: bench/ab_compare_pty.py OLD_BUILD NEW_BUILD [CASE_PREFIX...]
       [--workdir DIR]

Screens are compared at fixed points of each script (after a text appeared);
the key-line traces by their edge durations, within 1 ms (keys are typed in
real time, so a step that waits for a typed key moves with it). Random runs
start with the time of day pinned through libfaketime when it is installed.
"""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE_ROOT, "harness"))
sys.path.insert(0, HERE)

from ptyharness import PtyProgram  # noqa: E402
from ab_compare import FAKETIME_LIB, compare_trace, read_trace  # noqa: E402

FAKE = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@2026-06-01 12:00:07",
        "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_NO_CACHE": "1"}


def setup(source, speed, response=None):
    """The keys that answer the introduction, the source, the response
    question and the speed."""
    steps = [("wait", "Type any key to continue"), ("type", b" "),
             ("wait", "or type a file name"),
             ("type", source.encode() + b"\r")]
    if response is not None:
        steps += [("wait", "(y or n)"), ("type", response.encode() + b"\r")]
    return steps + [("wait", "minute"), ("type", speed.encode() + b"\r")]


CASES = [
  ("pty-drill-keyboard-ctrlc", "cwdrill", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   setup("k", "20") + [("wait", "freq:"), ("snap",), ("type", b"paris"), ("wait", "PARIS"), ("sleep", 2.5), ("snap",), ("type", b"\x03"), ("exit",)]),
  ("pty-drill-random-arrows-f9", "cwdrill", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], True,
   setup("random", "30", "n") + [("wait", "freq:"), ("snap",), ("key", "up"), ("wait", "662.4"), ("key", "right"), ("wait", "wpm:  31"), ("snap",),
     ("key", "left"), ("wait", "wpm:  30"), ("key", "down"), ("wait", "freq:  600"), ("key", "down"), ("wait", "freq:  543"), ("snap",), ("key", "f9"), ("sleep", 1.5), ("snap",),
     ("type", b"x"), ("sleep", 1.0), ("type", b"\x03"), ("exit",)]),
  ("pty-drill-file-arrows", "cwdrill", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   setup("two.txt", "25", "n") + [("wait", "freq:"), ("key", "right"), ("key", "right"), ("key", "up"), ("exit",)]),
  ("pty-drill-response", "cwdrill", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   setup("small.txt", "30", "y") + [("wait", "freq:"), ("type", b"h"), ("wait", "H"), ("type", b"q"), ("sleep", 0.5), ("type", b"e"), ("wait", "HE"), ("type", b"llo"), ("exit",)]),
  ("pty-drill-ctrlc-setup", "cwdrill", ["--sound=none", "--key-line=trace:trace.txt"], False,
   [("wait", "Type any key to continue"), ("type", b" "), ("wait", "Your response"), ("type", b"\x03"), ("exit",)]),
  ("pty-drill-ctrlc-intro", "cwdrill", ["--sound=none", "--key-line=none"], False,
   [("wait", "Type any key to continue"), ("type", b"\x03"), ("exit",)]),
  ("pty-drill-missing", "cwdrill", ["--sound=none", "--key-line=none"], False,
   setup("nofile.txt", "20", "n")[:-2] + [("exit",)]),
  ("pty-drill-ctrlc-sending", "cwdrill", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   setup("", "20") + [("wait", "freq:"), ("sleep", 1.0), ("type", b"\x03"), ("exit",)]),
  ("pty-morse-file-stop", "morse", ["--sound=file:out.wav"], False,
   setup("small.txt", "40", "n") + [("wait", "Hit any key"), ("snap",), ("sleep", 1.0), ("type", b"y"), ("exit",)]),
  ("pty-morse-random-arrows", "morse", ["--sound=file:out.wav"], True,
   setup("random", "30", "n") + [("wait", "freq:"), ("key", "up"), ("key", "right"), ("sleep", 1.0), ("key", "f9"), ("sleep", 1.0), ("snap",), ("type", b"z"), ("sleep", 0.5), ("type", b"\x03"), ("exit",)]),
  ("pty-morse-keyboard", "morse", ["--sound=file:out.wav"], False,
   setup("keyboard", "30") + [("wait", "freq:"), ("type", b"cq"), ("wait", "CQ"), ("sleep", 1), ("type", b"\x03"), ("exit",)]),
  ("pty-keyer-text-end", "linesend", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   [("wait", "Enter ESC 2"), ("type", b"paris "), ("sleep", 3), ("type", b"\x1b"), ("wait", "Enter keying speed"), ("type", b"40\r"), ("type", b"test"), ("sleep", 2), ("type", b"\x1b"), ("sleep", 0.5), ("type", b"1\r"), ("exit",)]),
  ("pty-keyer-ctrlc-keying", "linesend", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   [("wait", "Enter ESC 2"), ("type", b"paris paris"), ("sleep", 1.0), ("type", b"\x03"), ("exit",)]),
  ("pty-keyer-ctrlc-prompt", "linesend", ["--sound=none", "--key-line=trace:trace.txt"], False,
   [("wait", "Enter ESC 2"), ("type", b"\x03"), ("sleep", 0.5), ("type", b"\x1b"), ("wait", "Enter keying speed"), ("type", b"ab\r"), ("wait", "Redo"), ("type", b"\x03"), ("exit",)]),
  ("pty-keyer-weighting", "linesend", ["--sound=file:out.wav", "--key-line=trace:trace.txt"], False,
   [("wait", "Enter ESC 2"), ("type", b"\x1b"), ("wait", "Enter keying speed"), ("type", b"2\r"), ("wait", "weighted"), ("type", b"30\r"), ("wait", "factor"), ("type", b"150\r"), ("sleep", 0.3), ("type", b"25\r"), ("sleep", 0.3), ("type", b"ee"), ("sleep", 1.5), ("type", b"\x1b"), ("sleep", 0.3), ("type", b"1\r"), ("exit",)]),
]
def run(builds, root, side, case, results):
    name, prog, args, fake, steps = case
    folder = os.path.join(root, name, side)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(SOURCE_ROOT, "MORSE.TXT"), folder)
    with open(os.path.join(folder, "small.txt"), "wb") as f:
        f.write(b"hello\n")
    with open(os.path.join(folder, "two.txt"), "wb") as f:
        f.write(b"CQ de test\nparis 73\n")
    argv = ["env", "-C", folder,
            os.path.join(os.path.abspath(builds[side]), prog, prog)] + args
    use_fake = fake and os.path.exists(FAKETIME_LIB)
    p = PtyProgram(argv, env=FAKE if use_fake else None)
    snaps, status, error, restored, alternate = [], None, None, None, None
    try:
        for step in steps:
            if step[0] == "wait":
                p.wait_until(lambda: step[1] in p.text(), step[1], timeout=20)
            elif step[0] == "type":
                p.type(step[1])
            elif step[0] == "key":
                p.key(step[1])
            elif step[0] == "sleep":
                end = time.monotonic() + step[1]
                while time.monotonic() < end:
                    p.pump(0.05)
            elif step[0] == "snap":
                snaps.append(p.text())
            elif step[0] == "exit":
                status = p.wait_exit(timeout=60)
                snaps.append(p.text())
        restored = p.modes_restored()
        alternate = p.screen.on_alternate
    except AssertionError as e:
        error = str(e).split("\n")[0]
    finally:
        p.close()
    results[side] = dict(snaps=snaps, status=status, error=error,
                         restored=restored, alternate=alternate,
                         trace=read_trace(os.path.join(folder, "trace.txt")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old_build")
    parser.add_argument("new_build")
    parser.add_argument("prefixes", nargs="*")
    parser.add_argument("--workdir")
    options = parser.parse_args()
    root = options.workdir or tempfile.mkdtemp(prefix="ab-compare-pty-")
    builds = {"old": options.old_build, "new": options.new_build}
    print("work folder:", root)
    differing = 0
    selected = [c for c in CASES if not options.prefixes
                or any(c[0].startswith(p) for p in options.prefixes)]
    for case in selected:
        results = {}
        threads = [threading.Thread(target=run,
                                    args=(builds, root, side, case, results))
                   for side in ("old", "new")]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        old, new = results["old"], results["new"]
        trace = compare_trace(old["trace"], new["trace"])
        same = (all(old[k] == new[k] for k in
                    ("snaps", "status", "error", "restored", "alternate"))
                and (trace.startswith("equal") or trace == "no file"))
        differing += 0 if same else 1
        print(("SAME " if same else "DIFF ") + case[0])
        print("    status old %s new %s; terminal modes restored old %s new %s;"
              " alternate screen still on old %s new %s" % (
                  old["status"], new["status"], old["restored"],
                  new["restored"], old["alternate"], new["alternate"]))
        if old["error"] or new["error"]:
            print("    script stopped: old %s / new %s" % (old["error"],
                                                          new["error"]))
        print("    trace: " + trace)
        for i, (a, b) in enumerate(zip(old["snaps"], new["snaps"])):
            if a == b:
                print("    screen %d equal" % i)
                continue
            for r, (x, y) in enumerate(zip(a.split("\n"), b.split("\n"))):
                if x != y:
                    print("    screen %d row %d:\n      old %r\n      new %r" % (
                        i, r + 1, x.rstrip(), y.rstrip()))
        if len(old["snaps"]) != len(new["snaps"]):
            print("    screens taken: old %d new %d" % (len(old["snaps"]),
                                                       len(new["snaps"])))
        sys.stdout.flush()
    print("%d cases, %d differ" % (len(selected), differing))


if __name__ == "__main__":
    main()
