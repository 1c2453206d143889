#!/usr/bin/env python3
"""CPU without sound: cwdrill and morse beside Debian's `cw -s n`, in the same runs.

At each speed (--wpms), for --rounds rounds, cwdrill and morse practise
random groups with --sound=none (and cwdrill --key-line=none) in terminals
of their own while Debian's `cw -s n -e` (no sound, no echo; it takes at most
60 wpm) sends random groups from its standard input: the three run at once,
so they share the machine's load, and each round measures the same
--seconds of all three. Printed for each program and speed: the share of a
core (mean, standard deviation, min and max over the rounds) and the
wake-ups per second (voluntary and forced context switches of all its
threads), and per element (a mark and the gap after it) where the element
rate is known: cwdrill's and morse's counted on a key-line trace in a round
of their own (--key-line=trace:FILE; cwdrill only, morse keys no line, and
it sends the same groups), cw's from the text it sends at its speed.
Then, per round and averaged over the rounds, each program's CPU over cw's
(and over the OLD build's), measured in the same window.

With --syscalls, one more round under `strace -c -f` gives each program's
system calls per second (strace slows the calls it counts: for counts only).
With --normal, cwdrill and morse run without the right to realtime
scheduling (setpriv drops CAP_SYS_NICE), as most users run them.
With OLD given (a build folder, or a folder holding cwdrill/cwdrill and
morse/morse), its cwdrill and morse run beside the new ones in every round.

    bench/silent_cpu_bench.py BUILD_DIR [--old=OLD] [--wpms=20,40,60,99]
                              [--seconds=20] [--rounds=5] [--syscalls]
                              [--programs=cwdrill,morse,cw] [--normal]
"""

import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402

# Debian's cw takes 4 to 60 wpm.
CW_FASTEST = 60

# For the element rate of cw's text: marks of the letters and digits sent.
MORSE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.",
    "G": "--.", "H": "....", "I": "..", "J": ".---", "K": "-.-", "L": ".-..",
    "M": "--", "N": "-.", "O": "---", "P": ".--.", "Q": "--.-", "R": ".-.",
    "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
    "Y": "-.--", "Z": "--..", "0": "-----", "1": ".----", "2": "..---",
    "3": "...--", "4": "....-", "5": ".....", "6": "-....", "7": "--...",
    "8": "---..", "9": "----.",
}


def thread_counters(pid):
    """(CPU seconds, context switches) summed over the process's threads:
    the CPU in nanoseconds from each thread's scheduler statistics."""
    cpu, switches = 0, 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                cpu += int(f.read().split()[0])
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                switches += sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
        except OSError:
            continue  # a thread that ended
    return cpu / 1e9, switches


class Practice:
    """cwdrill or morse practising random groups in a pty of its own."""

    def __init__(self, label, binary, wpm, extra, prefix=()):
        self.label = label
        argv = list(prefix) + [binary, "--sound=none", "--source=random", "--response=no",
                "--wpm=%d" % wpm, "--seed=7"] + extra
        self.run = ptyharness.PtyProgram(argv)
        self.run.wait_for("freq:", timeout=10)

    @property
    def pid(self):
        return self.run.process.pid

    def pump(self):
        self.run.pump(0.05)

    def close(self):
        self.run.type("\x03")
        try:
            self.run.wait_exit(10)
        finally:
            self.run.close()


class Cw:
    """Debian's cw sending random groups with no sound and no echo."""

    def __init__(self, wpm, seconds):
        self.label = "cw -s n" + (" (at %d)" % CW_FASTEST if wpm > CW_FASTEST else "")
        self.wpm = min(wpm, CW_FASTEST)
        rng = random.Random(wpm)
        letters = sorted(MORSE)
        groups = ["".join(rng.choice(letters) for _ in range(5))
                  for _ in range(int(seconds * self.wpm / 10 + 60))]
        self.text = " ".join(groups)
        self.process = subprocess.Popen(["cw", "-s", "n", "-w", str(self.wpm), "-e"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.process.stdin.write(self.text.encode() + b"\n")
        self.process.stdin.flush()

    @property
    def pid(self):
        return self.process.pid

    def pump(self):
        pass

    def elements_per_second(self):
        """Marks per second of the text at cw's speed (PARIS timing: a dot is
        1.2 / wpm seconds, 3 dots between letters, 7 between groups)."""
        marks, dots = 0, 0
        for group in self.text.split(" "):
            for code in (MORSE[c] for c in group):
                marks += len(code)
                dots += sum(1 if s == "." else 3 for s in code) + len(code) - 1
            dots += 3 * (len(group) - 1) + 7
        return marks / (dots * 1.2 / self.wpm)

    def close(self):
        self.process.kill()
        self.process.wait()


def measure(programs, seconds):
    """{label: (% of a core, wake-ups per second)} over the same `seconds`."""
    deadline = time.monotonic() + 2.0  # past their start
    while time.monotonic() < deadline:
        for p in programs:
            p.pump()
    before = {p.label: thread_counters(p.pid) for p in programs}
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        for p in programs:
            p.pump()
    wall = time.monotonic() - t0
    out = {}
    for p in programs:
        cpu, switches = thread_counters(p.pid)
        out[p.label] = ((cpu - before[p.label][0]) / wall * 100,
                        (switches - before[p.label][1]) / wall)
    return out


def syscalls(programs, seconds):
    """{label: {system call: calls per second}} under strace -c."""
    out = {}
    with tempfile.TemporaryDirectory() as work:
        tracers = []
        for p in programs:
            path = os.path.join(work, re.sub(r"\W", "_", p.label))
            tracers.append((p.label, path, subprocess.Popen(
                ["strace", "-c", "-f", "-o", path, "-p", str(p.pid)],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
        time.sleep(0.5)  # attached
        t0 = time.monotonic()
        while time.monotonic() - t0 < seconds:
            for p in programs:
                p.pump()
        wall = time.monotonic() - t0
        for label, path, tracer in tracers:
            tracer.send_signal(2)
            tracer.wait()
            calls = {}
            with open(path) as f:
                for line in f:
                    fields = line.split()
                    # % time, seconds, usecs/call, calls, [errors,] name
                    if len(fields) >= 5 and fields[3].isdigit() and fields[-1] != "total":
                        calls[fields[-1]] = int(fields[3]) / wall
            out[label] = calls
    return out


def traced_elements(binary, wpm, seconds):
    """Key-downs per second of cwdrill's random groups, on a key-line trace."""
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "key.txt")
        p = Practice("trace", binary, wpm, ["--key-line=trace:" + trace])
        try:
            measure([p], seconds)
        finally:
            p.close()
        with open(trace) as f:
            ons = [float(l.split()[0]) for l in f if l.split()[1] == "on"]
    return (len(ons) - 1) / ((ons[-1] - ons[0]) / 1000) if len(ons) > 1 else None


def binaries(folder):
    return (os.path.join(folder, "cwdrill", "cwdrill"), os.path.join(folder, "morse", "morse"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--old", default="", help="a build to run beside BUILD_DIR's")
    parser.add_argument("--wpms", default="20,40,60,99")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--syscalls", action="store_true")
    parser.add_argument("--programs", default="cwdrill,morse,cw")
    parser.add_argument("--normal", action="store_true",
                        help="cwdrill and morse without the right to realtime scheduling")
    args = parser.parse_args()
    wanted = args.programs.split(",")
    have_cw = "cw" in wanted and shutil.which("cw")
    if "cw" in wanted and not have_cw:
        print("cw not installed (Debian package cw): no figures beside it")
    # Without CAP_SYS_NICE (and RLIMIT_RTPRIO 0) a program stays on normal
    # scheduling, as a user without realtime rights.
    normal = ("setpriv", "--bounding-set=-sys_nice", "--") if args.normal else ()
    builds = [("", args.build)] + ([("old ", args.old)] if args.old else [])

    def start(wpm):
        programs = []
        for prefix, folder in builds:
            drill, morse = binaries(folder)
            if "cwdrill" in wanted:
                programs.append(Practice(prefix + "cwdrill", drill, wpm, ["--key-line=none"],
                                         normal))
            if "morse" in wanted:
                programs.append(Practice(prefix + "morse", morse, wpm, [], normal))
        if have_cw:
            programs.append(Cw(wpm, args.seconds + 5))
        return programs

    print("without sound: share of a core over %d rounds of %g s (mean, sd, min..max), "
          "wake-ups per second and per element" % (args.rounds, args.seconds))
    for wpm in [int(w) for w in args.wpms.split(",") if w]:
        figures, rates = {}, {}
        for prefix, folder in builds:
            if "cwdrill" in wanted:
                rate = traced_elements(binaries(folder)[0], wpm, min(args.seconds, 10))
                rates[prefix + "cwdrill"] = rates[prefix + "morse"] = rate
        for _ in range(args.rounds):
            programs = start(wpm)
            try:
                for label, pair in measure(programs, args.seconds).items():
                    figures.setdefault(label, []).append(pair)
                for p in programs:
                    if isinstance(p, Cw):
                        rates[p.label] = p.elements_per_second()
            finally:
                for p in programs:
                    p.close()
        print("%d wpm:" % wpm)
        # Paired in each round: the same window, so most of the machine's
        # load cancels out of the ratio.
        def ratio(a, b):
            rs = [x[0] / y[0] for x, y in zip(figures[a], figures[b]) if y[0] > 0]
            return "%s / %s %.3f (sd %.3f)" % (a, b, statistics.mean(rs),
                                              statistics.stdev(rs) if len(rs) > 1 else 0)
        cw_label = next((l for l in figures if l.startswith("cw -s")), None)
        paired = []
        for label in figures:
            if args.old and label.startswith("old "):
                continue
            if args.old and "old " + label in figures:
                paired.append(ratio(label, "old " + label))
            if cw_label and label != cw_label:
                paired.append(ratio(label, cw_label))
        for label, pairs in figures.items():
            cpu = [c for c, _ in pairs]
            wakes = statistics.mean(w for _, w in pairs)
            rate = rates.get(label)
            print("  %-18s %.4f %% (sd %.4f, %.4f..%.4f)  %5.1f wake-ups/s%s" % (
                label, statistics.mean(cpu), statistics.stdev(cpu) if len(cpu) > 1 else 0,
                min(cpu), max(cpu), wakes,
                "  %.2f per element (%.1f elements/s)" % (wakes / rate, rate) if rate else ""))
        if paired:
            print("  per round: " + ";  ".join(paired))
        if args.syscalls:
            programs = start(wpm)
            try:
                measure(programs, 0)
                for label, calls in syscalls(programs, args.seconds).items():
                    rate = rates.get(label)
                    print("  %-18s system calls/s: %s" % (label, ", ".join(
                        "%s %.1f%s" % (name, n, " (%.2f/element)" % (n / rate) if rate else "")
                        for name, n in sorted(calls.items(), key=lambda kv: -kv[1]))))
            finally:
                for p in programs:
                    p.close()
        sys.stdout.flush()


if __name__ == "__main__":
    main()
