#!/usr/bin/python3
"""Runs two builds of the suite side by side on the same scripted inputs and
prints, case by case, where their behaviour differs.

Usage: bench/ab_compare.py OLD_BUILD NEW_BUILD [CASE_PREFIX...] [--workdir DIR]
       [--jobs N]

Each case runs the old and the new program at the same moment, each in a
fresh folder of its own holding MORSE.TXT and a few small practice files,
with standard input from a file and standard output to a file (the plain
stream). Compared: the standard output and error byte for byte, the exit
status, the --sound=file: WAV sample for sample, and the durations of the
edges in the --key-line=trace: file (within a tolerance, as the line is
keyed in real time). Random runs are started with the time of day pinned
through libfaketime (when installed) so that both builds draw the same
characters. The figures are printed; nothing here is a pass or a fail.
"""

import argparse
import array
import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(HERE)
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

PROGRAMS = {
    "cwdrill": "cwdrill/cwdrill",
    "morse": "morse/morse",
    "linesend": "linesend/linesend",
}

SMALL_FILES = {
    "small.txt": b"hello\n",
    "two.txt": b"CQ de test\nparis 73\n",
    "odd.txt": b"a#b\tc~d\x01e\n\xc3\xa9f\n",
    "empty.txt": b"",
}

WAV = ["--sound=file:out.wav"]
TRACE = ["--key-line=trace:trace.txt"]
ESC = b"\x1b"


class Case:
    def __init__(self, name, program, args, stdin, stop_after=None,
                 timeout=120.0, fake_time=False, hold_input=False):
        self.name = name
        self.program = program
        self.args = args
        self.stdin = stdin
        self.stop_after = stop_after   # SIGTERM after this many seconds
        self.timeout = timeout
        self.fake_time = fake_time
        self.hold_input = hold_input   # input is a pipe that stays open


def cases():
    d = "cwdrill"
    m = "morse"
    k = "linesend"
    both = WAV + TRACE
    return [
        # The full edition's set-up and sources.
        Case("drill-devnull", d, both, b""),
        Case("drill-intro-only", d, both, b"x"),
        Case("drill-small-copy", d, both, b"xsmall.txt\nn\n60\n"),
        Case("drill-two-copy", d, both, b"xtwo.txt\nn\n40\n"),
        Case("drill-odd-copy", d, both, b"xodd.txt\nn\n50\n"),
        Case("drill-empty-file", d, both, b"xempty.txt\nn\n40\n"),
        Case("drill-morse-txt-99", d, both, b"x\n99\n"),
        Case("drill-MORSE.TXT-typed", d, both, b"xMORSE.TXT\n90\n", stop_after=6),
        Case("drill-morse.txt-lower", d, both, b"xmorse.txt\nn\n90\n"),
        Case("drill-slow-12.5", d, both, b"xsmall.txt\nn\n12.5\n"),
        Case("drill-slow-5", d, both, b"xsmall.txt\nn\n5\n", stop_after=8),
        Case("drill-redo", d, both, b"xa,b\nsmall.txt\nn\nabc\n1,2\n60\n"),
        Case("drill-response-right", d, both, b"xsmall.txt\ny\n60\nhello"),
        Case("drill-response-wrong", d, both, b"xsmall.txt\ny\n60\nqhzzello"),
        Case("drill-response-yes-blank", d, both, b"xsmall.txt\n  yes\n60\nhello"),
        Case("drill-response-capital-Y", d, both, b"xsmall.txt\nY\n60\nhello"),
        Case("drill-response-capital-Y-wrong", d, both,
             b"xsmall.txt\nY\n60\nqhello"),
        Case("drill-response-eof", d, both, b"xsmall.txt\ny\n60\nhe"),
        Case("drill-keyboard-k", d, both, b"xk\n40\nCQ de test\n"),
        Case("drill-keyboard-K", d, both, b"xK\n40\nparis\n"),
        Case("drill-keyboard-word", d, both, b"xkeyboard\n40\nab 12\n"),
        Case("drill-keyboard-WORD", d, both, b"xKEYBOARD\n40\nab\n"),
        Case("drill-keyboard-kybd", d, both, b"xkybd:\n40\nab\n"),
        Case("drill-keyboard-ctrl-c", d, both, b"xk\n40\nab\x03cd\n"),
        Case("drill-keyboard-arrows", d, both,
             b"xk\n40\nab\x1b[Ccd\x1b[Aef\x1b[Dgh\x1b[Bij\n"),
        Case("drill-keyboard-f9", d, both, b"xk\n40\nab\x1b[20~xcd\n"),
        Case("drill-Keyboard-is-file", d, both, b"xKeyboard\nn\n40\n"),
        Case("drill-missing-file", d, both, b"xnofile.txt\nn\n40\n"),
        Case("drill-missing-dir", d, both, b"xnodir/x.txt\nn\n40\n"),
        Case("drill-speed-0", d, both, b"xsmall.txt\nn\n0\n", stop_after=5),
        Case("drill-speed-neg", d, both, b"xsmall.txt\nn\n-5\n", stop_after=5),
        Case("drill-random-copy", d, both, b"xrandom\nn\n60\n",
             stop_after=8, fake_time=True),
        Case("drill-RANDOM-copy", d, both, b"xRANDOM\nn\n60\n",
             stop_after=8, fake_time=True),
        Case("drill-random-response", d, both, b"xrandom\ny\n60\nabcdefgh",
             stop_after=8, fake_time=True),
        # The same with an input that stays open: the draws themselves.
        Case("drill-random-open-input", d, both, b"xrandom\nn\n60\n",
             stop_after=8, fake_time=True, hold_input=True),
        Case("drill-random-response-open-input", d, both,
             b"xrandom\ny\n60\nabcdefgh", stop_after=8, fake_time=True,
             hold_input=True),
        Case("drill-no-sound-no-line", d, ["--sound=none", "--key-line=none"],
             b"xsmall.txt\nn\n60\n"),
        # The compact edition.
        Case("morse-devnull", m, WAV, b""),
        Case("morse-small-copy", m, WAV, b"xsmall.txt\nn\n60\n"),
        Case("morse-two-copy", m, WAV, b"xtwo.txt\nn\n40\n"),
        Case("morse-odd-copy", m, WAV, b"xodd.txt\nn\n50\n"),
        Case("morse-morse-txt-99", m, WAV, b"x\n99\n"),
        Case("morse-response-right", m, WAV, b"xsmall.txt\ny\n60\nhello"),
        Case("morse-response-wrong", m, WAV, b"xsmall.txt\ny\n60\nqhzzello"),
        Case("morse-response-capital-Y", m, WAV, b"xsmall.txt\nY\n60\nhello"),
        Case("morse-keyboard", m, WAV, b"xkeyboard\n40\nCQ de test\n"),
        Case("morse-keyboard-arrows", m, WAV,
             b"xkeyboard\n40\nab\x1b[Ccd\x1b[Aef\n"),
        Case("morse-keyboard-ctrl-c", m, WAV, b"xkeyboard\n40\nab\x03cd\n"),
        Case("morse-k-is-file", m, WAV, b"xk\nn\n40\n"),
        Case("morse-missing-file", m, WAV, b"xnofile.txt\nn\n40\n"),
        Case("morse-redo", m, WAV, b"xa,b\nsmall.txt\nn\nabc\n60\n"),
        Case("morse-random-copy", m, WAV, b"xrandom\nn\n60\n",
             stop_after=8, fake_time=True),
        Case("morse-random-open-input", m, WAV, b"xrandom\nn\n60\n",
             stop_after=8, fake_time=True, hold_input=True),
        Case("morse-RANDOM-is-file", m, WAV, b"xRANDOM\nn\n60\n"),
        # The keyer.
        Case("keyer-devnull", k, both, b""),
        Case("keyer-text", k, both, b"cq de test 73\n"),
        Case("keyer-rate", k, both, ESC + b"40\nparis paris\n"),
        Case("keyer-rate-redo", k, both, ESC + b"abc\n1,2\n99.5\n30\nab\n"),
        Case("keyer-weighting", k, both, ESC + b"2\n20\n20\neee tt\n"),
        Case("keyer-weighting-range", k, both, ESC + b"2\n20\n101\n-1\n0\net\n"),
        Case("keyer-end", k, both, b"e" + ESC + b"1\nnot keyed\n"),
        Case("keyer-ctrl-c", k, both, b"ab\x03cd\n"),
        Case("keyer-ctrl-c-prompt", k, both, ESC + b"3\x03\nab\n"),
        Case("keyer-arrows", k, both, b"a\x1b[Cb\n"),
        Case("keyer-paris", k, both, ESC + b"0\n", timeout=90),
        Case("keyer-paris-empty", k, both, ESC + b"\n", stop_after=3),
        Case("keyer-step-us", k, both + ["--step-us=250"], b"paris\n"),
    ]


def read_wav(path):
    if not os.path.exists(path):
        return None
    try:
        with wave.open(path, "rb") as w:
            return (w.getnchannels(), w.getsampwidth(), w.getframerate(),
                    w.readframes(w.getnframes()))
    except (wave.Error, EOFError) as error:
        return ("unreadable", str(error))


def compare_wav(a, b):
    if a is None and b is None:
        return "no file"
    if a is None or b is None:
        return "only %s has a WAV" % ("new" if a is None else "old")
    if a[0] == "unreadable" or b[0] == "unreadable":
        return "unreadable: old %s new %s" % (a[:2], b[:2])
    if a[:3] != b[:3]:
        return "format differs: old %s new %s" % (a[:3], b[:3])
    if a[3] == b[3]:
        return "equal (%d samples)" % (len(a[3]) // a[1])
    if a[1] != 2:
        return "differs (%d against %d bytes)" % (len(a[3]), len(b[3]))
    old = array.array("h", a[3])
    new = array.array("h", b[3])
    common = min(len(old), len(new))
    differing = sum(1 for i in range(common) if old[i] != new[i])
    samples = "%d against %d samples, %d differ" % (len(old), len(new),
                                                    differing)
    # A live run places each tone at a fraction of a sample that depends on
    # the moment it ran: compare each tone's centre (of its energy) and its
    # length (its energy over that of a steady tone of its peak) instead.
    tones_old = tone_measures(old, a[2])
    tones_new = tone_measures(new, a[2])
    if len(tones_old) != len(tones_new):
        return "tones differ: %d against %d (%s)" % (len(tones_old),
                                                     len(tones_new), samples)
    if not tones_old:
        return "differs without tones (%s)" % samples
    base_old, base_new = tones_old[0][0], tones_new[0][0]
    place = max(abs((co - base_old) - (cn - base_new))
                for (co, _), (cn, _) in zip(tones_old, tones_new))
    length = max(abs(lo - ln) for (_, lo), (_, ln) in zip(tones_old, tones_new))
    verdict = "equal timing" if max(place, length) <= 1.0 else "timing differs"
    return ("%s: %d tones, centres within %.2f and lengths within %.2f "
            "samples, first tone %+.2f samples (%s)" % (
                verdict, len(tones_old), place, length, base_new - base_old,
                samples))


def tone_measures(samples, rate):
    """(centre, length) in samples of each tone."""
    measures = []
    for first, last in tone_spans(samples, rate):
        span = samples[first:last + 1]
        energy = sum(float(v) * v for v in span)
        peak = max(abs(v) for v in span)
        centre = first + sum(i * float(v) * v for i, v in enumerate(span)) / energy
        measures.append((centre, energy / (peak * peak / 2.0)))
    return measures


def tone_spans(samples, rate):
    """(first, last) sample of each tone: runs of sound between silences of
    at least a millisecond of zero samples."""
    quiet = max(1, rate // 1000)
    spans = []
    start = None
    zeros = 0
    for i, value in enumerate(samples):
        if value != 0:
            if start is None:
                start = i
            zeros = 0
            last = i
        elif start is not None:
            zeros += 1
            if zeros >= quiet:
                spans.append((start, last))
                start = None
    if start is not None:
        spans.append((start, last))
    return spans


def read_trace(path):
    if not os.path.exists(path):
        return None
    edges = []
    with open(path, "r", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                try:
                    edges.append((float(parts[0]), parts[1]))
                except ValueError:
                    edges.append((None, line.strip()))
    return edges


def compare_trace(a, b, tolerance_ms=1.0):
    if a is None and b is None:
        return "no file"
    if a is None or b is None:
        return "only %s has a trace" % ("new" if a is None else "old")
    states_a = [s for _, s in a]
    states_b = [s for _, s in b]
    if states_a != states_b:
        common = min(len(states_a), len(states_b))
        first = next((i for i in range(common)
                      if states_a[i] != states_b[i]), common)
        return ("edges differ: %d against %d, first difference at edge %d "
                "(old %s, new %s)" % (len(a), len(b), first, a[first:first + 2],
                                      b[first:first + 2]))
    durations_a = [a[i + 1][0] - a[i][0] for i in range(len(a) - 1)]
    durations_b = [b[i + 1][0] - b[i][0] for i in range(len(b) - 1)]
    errors = [abs(x - y) for x, y in zip(durations_a, durations_b)]
    worst = max(errors, default=0.0)
    verdict = "equal" if worst <= tolerance_ms else "durations differ"
    return "%s (%d edges, largest duration difference %.3f ms)" % (
        verdict, len(a), worst)


def run_program(build, case, folder, fake_start):
    for name, content in SMALL_FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    shutil.copy(os.path.join(SOURCE_ROOT, "MORSE.TXT"), folder)
    with open(os.path.join(folder, "stdin"), "wb") as f:
        f.write(case.stdin)
    env = dict(os.environ)
    env.pop("TERM", None)
    if case.fake_time and os.path.exists(FAKETIME_LIB):
        env["LD_PRELOAD"] = FAKETIME_LIB
        env["FAKETIME"] = fake_start
        env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
        env["FAKETIME_NO_CACHE"] = "1"
    argv = [os.path.join(os.path.abspath(build), PROGRAMS[case.program])] + case.args
    with open(os.path.join(folder, "stdin"), "rb") as stdin, \
            open(os.path.join(folder, "stdout"), "wb") as stdout, \
            open(os.path.join(folder, "stderr"), "wb") as stderr:
        started = time.monotonic()
        process = subprocess.Popen(argv, cwd=folder,
                                   stdin=subprocess.PIPE if case.hold_input
                                   else stdin,
                                   stdout=stdout, stderr=stderr, env=env,
                                   start_new_session=True)
        if case.hold_input:
            process.stdin.write(case.stdin)
            process.stdin.flush()
        stopped = False
        try:
            if case.stop_after is not None:
                try:
                    process.wait(case.stop_after)
                except subprocess.TimeoutExpired:
                    process.send_signal(signal.SIGTERM)
                    stopped = True
            status = process.wait(case.timeout)
        except subprocess.TimeoutExpired:
            if process.stdin:
                process.stdin.close()
            process.kill()
            status = "hung (killed after %.0f s)" % case.timeout
            process.wait()
        elapsed = time.monotonic() - started
        if process.stdin:
            process.stdin.close()
    with open(os.path.join(folder, "stdout"), "rb") as f:
        out = f.read()
    with open(os.path.join(folder, "stderr"), "rb") as f:
        err = f.read()
    return {
        "status": status,
        "stopped": stopped,
        "elapsed": elapsed,
        "stdout": out,
        "stderr": err,
        "wav": read_wav(os.path.join(folder, "out.wav")),
        "trace": read_trace(os.path.join(folder, "trace.txt")),
    }


def first_difference(a, b):
    common = min(len(a), len(b))
    first = next((i for i in range(common) if a[i] != b[i]), common)
    return ("differ at byte %d of %d/%d: old %r new %r" % (
        first, len(a), len(b), a[max(0, first - 20):first + 40],
        b[max(0, first - 20):first + 40]))


def compare_case(old_build, new_build, case, workdir):
    fake_start = "@2026-06-01 12:00:07"
    folders = []
    for side in ("old", "new"):
        folder = os.path.join(workdir, case.name, side)
        os.makedirs(folder, exist_ok=True)
        folders.append(folder)
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        runs = list(pool.map(
            lambda pair: run_program(pair[0], case, pair[1], fake_start),
            [(old_build, folders[0]), (new_build, folders[1])]))
    old, new = runs
    lines = []
    same = True
    if old["status"] == new["status"]:
        lines.append("status: both %s%s" % (
            old["status"], " (after SIGTERM)" if old["stopped"] else ""))
    else:
        same = False
        lines.append("status: old %s new %s" % (old["status"], new["status"]))
    for stream in ("stdout", "stderr"):
        if old[stream] == new[stream]:
            lines.append("%s: equal (%d bytes)" % (stream, len(old[stream])))
        else:
            same = False
            lines.append("%s: %s" % (stream, first_difference(old[stream],
                                                               new[stream])))
    wav = compare_wav(old["wav"], new["wav"])
    trace = compare_trace(old["trace"], new["trace"])
    if not (wav.startswith("equal") or wav == "no file"):
        same = False
    if not (trace.startswith("equal") or trace == "no file"):
        same = False
    lines.append("wav: " + wav)
    lines.append("trace: " + trace)
    lines.append("time: old %.1f s new %.1f s" % (old["elapsed"], new["elapsed"]))
    return same, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old_build")
    parser.add_argument("new_build")
    parser.add_argument("prefixes", nargs="*")
    parser.add_argument("--workdir")
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    workdir = options.workdir or tempfile.mkdtemp(prefix="ab-compare-")
    selected = [c for c in cases()
                if not options.prefixes
                or any(c.name.startswith(p) for p in options.prefixes)]
    print("work folder:", workdir)
    if not os.path.exists(FAKETIME_LIB):
        print("libfaketime not installed: random runs draw different characters")
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [(c, pool.submit(compare_case, options.old_build,
                                   options.new_build, c, workdir))
                   for c in selected]
        differing = 0
        for case, future in futures:
            same, lines = future.result()
            differing += 0 if same else 1
            print("%s %s" % ("SAME" if same else "DIFF", case.name))
            for line in lines:
                print("    " + line)
            sys.stdout.flush()
    print("%d cases, %d differ" % (len(selected), differing))


if __name__ == "__main__":
    main()
