#!/usr/bin/env python3
"""The network keyer beside Debian's cwdaemon, on the real clock.

Both keyers get the same datagrams on a free UDP port and key a fake serial
port (bench/fake_serial_shim.c under LD_PRELOAD: DTR is the key, RTS the PTT,
each change logged with CLOCK_MONOTONIC by the same code for both). Printed
for each: the PARIS words' total length and every key-line edge against the
ideal timeline, the reply delay after the last key-up, PTT lead and tail,
and how long an abort takes to bring the line up.

    bench/network_keyer_bench.py BUILD_DIR/linesend/linesend [--cwdaemon PATH]
        [--sound-tools DIR] [--private-sound [--tone-only]]

With --sound-tools (a folder with capture-audio.sh and cwtiming.py) both
keyers also sound their side tone into a private PulseAudio null sink, and
the offset of each heard tone's start (its 50 % point) from its key-down is
printed; the capture maps the recording to the wall clock within about
+-5 ms, so the spread (p99 about the median) is the firmer figure.

With --private-sound, linesend alone keys PARIS words at its default rate
through harness/private_sound_server.py, with --listen (the datagrams; the
line delayed to the heard tone) on the default device and on ALSA's pulse
plugin by name, and once without (typed at its keyboard); the recording is mapped to when the null sink plays it
(PrivateSoundServer.heard_times_of: the monitor's arrival times plus the
sink's latency), and for every mark the offsets of the tone's 50 % points
from its key-down and key-up are printed (p50, p99, max), with the spread of
the mapping over the blocks and the sink's own latency. --tone-only skips
everything else.

Needs gcc (for the shim) and, for the second column, the cwdaemon package.
linesend's spacing puts 9 dots between words, cwdaemon's 7; each is measured
against its own.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

PARIS = [".--.", ".-", ".-.", "..", "..."]
WPM = 20
DOT_MS = 1200 / WPM
LEAD_MS = 10
TAIL_MS = 200
DTR, RTS = 0x002, 0x004


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def ideal_edges(words, word_gap_dots):
    """(ms, on) of the key edges of `words` PARIS words, the first at 0."""
    edges, t = [], 0.0
    for w in range(words):
        for c, code in enumerate(PARIS):
            for i, symbol in enumerate(code):
                mark = DOT_MS * (1 if symbol == "." else 3)
                edges += [(t, True), (t + mark, False)]
                t += mark
                t += DOT_MS if i + 1 < len(code) else 0
            t += 3 * DOT_MS if c + 1 < len(PARIS) else word_gap_dots * DOT_MS
    return edges


def read_log(path):
    """[(ms, key_down, ptt_up)] of every change, in CLOCK_MONOTONIC ms."""
    changes = []
    with open(path) as f:
        for line in f:
            ns, _port, what, value = line.split()
            if what == "MSET":
                bits = int(value)
                changes.append((int(ns) / 1e6, bool(bits & DTR), bool(bits & RTS)))
    return changes


def edges_of(changes, start_ms, end_ms, line=1):
    """Edges (ms, on) of one line between two times, one per change of it:
    line 1 is the key (DTR), 2 is PTT (RTS)."""
    edges, on = [], False
    for change in changes:
        ms, state = change[0], change[line]
        if state != on:
            if start_ms <= ms <= end_ms:
                edges.append((ms, state))
            on = state
    return edges


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def run_keyer(name, argv, port, log, word_gap_dots, env):
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=env)
    logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    logger.bind(("127.0.0.1", 0))
    logger.settimeout(30)
    to = ("127.0.0.1", port)
    time.sleep(1.0)  # start-up of the keyer under test
    results = {}
    try:
        words = 5
        t0 = time.monotonic() * 1000
        for d in (b"\x1b2 %d" % WPM, b"\x1bd %d" % LEAD_MS,
                  b" ".join([b"PARIS"] * words), b"\x1bhparis"):
            logger.sendto(d, to)
        logger.recv(100)
        replied = time.monotonic() * 1000
        time.sleep(1.0)  # past any PTT tail
        t1 = time.monotonic() * 1000
        # Abort in the middle of the fourth dash's mark.
        logger.sendto(b"T" * 20, to)
        # A T is a dash and a space of three dots: 6 dots each.
        time.sleep((3 * 6 * DOT_MS + 1.5 * DOT_MS) / 1000)
        abort_at = time.monotonic() * 1000
        logger.sendto(b"\x1b4", to)
        time.sleep(2.0)
        t2 = time.monotonic() * 1000
    finally:
        logger.sendto(b"\x1b5", to)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    changes = read_log(log)

    edges = edges_of(changes, t0, replied)
    ideal = ideal_edges(words, word_gap_dots)
    if len(edges) != len(ideal):
        print("%s: %d edges keyed, %d expected" % (name, len(edges), len(ideal)))
        return None
    first = edges[0][0]
    # Each word's edges against its own first key-down: the timing inside
    # the words; the word gaps are shown apart (spacing differs by keyer).
    per_word = len(ideal) // words
    errors, gaps = [], []
    for w in range(words):
        got, want = edges[w * per_word:(w + 1) * per_word], ideal[w * per_word:(w + 1) * per_word]
        errors += [abs((ms - got[0][0]) - (t - want[0][0])) for (ms, _), (t, _) in zip(got, want)]
        if w:
            gaps.append((got[0][0] - edges[w * per_word - 1][0]) / DOT_MS)
    results["gap"] = sum(gaps) / len(gaps)
    results["total"] = (edges[-1][0] - first) - ideal[-1][0]
    results["p50"], results["p99"], results["max"] = (
        percentile(errors, 50), percentile(errors, 99), max(errors))
    results["reply"] = replied - edges[-1][0]
    ptt = edges_of(changes, t0, t1, line=2)
    if len(ptt) >= 2 and ptt[0][1] and not ptt[-1][1]:
        results["lead"] = first - ptt[0][0]
        results["tail"] = ptt[-1][0] - edges[-1][0]
    abort_edges = edges_of(changes, t1, t2)
    ups = [ms for ms, on in abort_edges if not on and ms >= abort_at]
    downs_after = [ms for ms, on in abort_edges if on and ms > abort_at]
    downs_before = [ms for ms, on in abort_edges if on and ms <= abort_at]
    if ups and downs_before:
        results["abort"] = ups[0] - abort_at
        # The dash being keyed when the abort came should end as it would have.
        results["abort_past_end"] = ups[0] - (downs_before[-1] + 3 * DOT_MS)
        results["abort_downs_after"] = len(downs_after)
    return results


def side_tone_offsets(name, argv, port, work, tools, shim):
    """Offsets (ms) of heard tone starts from key-downs, through a capture."""
    log = os.path.join(work, name + "-tone.log")
    wav = os.path.join(work, name + ".wav")
    env = dict(os.environ, LD_PRELOAD=shim, FAKE_SERIAL_LOG=log,
               XDG_RUNTIME_DIR=tempfile.mkdtemp(dir=work))
    # The capture script itself runs without the shim; the keyer gets it.
    run_env = dict(os.environ, XDG_RUNTIME_DIR=env["XDG_RUNTIME_DIR"])
    wrapped = ["env", "LD_PRELOAD=" + shim, "FAKE_SERIAL_LOG=" + log] + argv
    proc = subprocess.Popen([os.path.join(tools, "capture-audio.sh"), "-o", wav, "--"] + wrapped,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=run_env)
    logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    logger.bind(("127.0.0.1", 0))
    logger.settimeout(30)
    to = ("127.0.0.1", port)
    time.sleep(3.0)  # the private sound server and the keyer start
    try:
        for d in (b"\x1b2 %d" % WPM, b"PARIS PARIS PARIS", b"\x1bhdone"):
            logger.sendto(d, to)
        logger.recv(100)
        time.sleep(0.5)
    finally:
        logger.sendto(b"\x1b5", to)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    # CLOCK_REALTIME - CLOCK_MONOTONIC, to put the key line on the capture's clock.
    offset_ms = (time.time() - time.monotonic()) * 1000
    with open(wav + ".log") as f:
        rec_start = next(float(line.split()[1]) for line in f if line.startswith("rec_start"))
    timing = subprocess.run(["/usr/bin/python3", os.path.join(tools, "cwtiming.py"), wav,
                             "--json"], stdout=subprocess.PIPE, check=True)
    tones = [rec_start * 1000 + t["start_ms"] for t in json.loads(timing.stdout)["tones"]]
    downs = [ms + offset_ms for ms, on in edges_of(read_log(log), 0, float("inf")) if on]
    if not tones or len(tones) != len(downs):
        print("%s: %d tones heard for %d key-downs" % (name, len(tones), len(downs)))
        return None
    return [t - d for t, d in zip(tones, downs)]


def mapping_spread(server):
    """How far each recorder block's (arrival - samples before) lies above
    the earliest one, in ms: the mapping takes the earliest, so this shows
    how much the arrivals wander; with the block lengths seen."""
    with server._lock:
        blocks = list(server._blocks)
    at, count, lengths = [], 0, []
    for stamp, data in blocks:
        count += len(data) // 2
        at.append(stamp - count / server.rate)
        lengths.append(len(data) // 2 / server.rate * 1000)
    low = min(at)
    return [(a - low) * 1000 for a in at], lengths


def private_side_tone(linesend, shim, work, listen, sound):
    """Tone 50 % points against their key-line edges, through a private
    server: {"down": [ms], "up": [ms]} (tone minus line) and the mapping's
    figures."""
    import ptyharness
    from private_sound_server import PrivateSoundServer, tone_edges

    name = ("listen" if listen else "keyboard") + "-" + sound.replace(":", "-")
    log = os.path.join(work, "private-%s.log" % name)
    port = free_port()
    argv = [linesend, "--key-line=dtr:/dev/ttyFAKE0", "--sound=" + sound]
    if listen:
        argv.append("--listen=127.0.0.1:%d" % port)
    text = " ".join(["PARIS"] * 5)
    with PrivateSoundServer() as server:
        server.watch_sink_latency()
        env = dict(server.env, LD_PRELOAD=shim, FAKE_SERIAL_LOG=log)
        with ptyharness.PtyProgram(argv, env=env) as run:
            run.pump(1.0)  # start-up of the keyer and its sound stream
            since = time.monotonic()
            if listen:
                logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                logger.bind(("127.0.0.1", 0))
                logger.settimeout(60)
                for d in (text.encode(), b"\x1bhdone"):
                    logger.sendto(d, ("127.0.0.1", port))
                logger.recv(100)
            else:
                run.type(text)
            # Until the line has been quiet for a second (the tone lags it).
            quiet_since = time.monotonic()
            size = -1
            while time.monotonic() - quiet_since < 1.0:
                run.pump(0.1)
                now = os.path.getsize(log) if os.path.exists(log) else 0
                if now != size:
                    size, quiet_since = now, time.monotonic()
            run.type("\x1b1\r")
            try:
                run.wait_exit(10)
            except AssertionError:
                pass
        samples, start = server.recording()
        # When the sink plays each edge, mapped by the blocks near it: the
        # monitor runs ahead of the clock over a long recording.
        edges_s = tone_edges(samples, server.rate)
        server_times = (server.heard_times_of([a for a, _ in edges_s]),
                        server.heard_times_of([b for _, b in edges_s]))
        spread, lengths = mapping_spread(server)
        latency = server.sink_latency()
        latency = latency * 1000 if latency is not None else None
    tones = [(x * 1000, y * 1000) for x, y in zip(*server_times)]
    tones = [t for t in tones if t[0] >= since * 1000]
    edges = edges_of(read_log(log), since * 1000, float("inf"))
    marks = [(a[0], b[0]) for a, b in zip(edges[::2], edges[1::2]) if a[1] and not b[1]]
    # Each mark with the tone whose start is nearest its key-down, if within
    # half the shortest space (a dot at 25 wpm is 48 ms): the nearest onset
    # is then its own even with the tone 20-25 ms behind an undelayed line.
    pairs = []
    for mark in marks:
        near = min(tones, key=lambda t: abs(t[0] - mark[0]), default=None)
        if near is not None and abs(near[0] - mark[0]) < 24:
            pairs.append((near, mark))
    result = {"marks": len(marks), "tones": len(tones), "paired": len(pairs),
              "spread": spread, "blocks": lengths, "sink_latency": latency}
    result["down"] = [t[0] - m[0] for t, m in pairs]
    result["up"] = [t[1] - m[1] for t, m in pairs]
    return result


def print_private_side_tone(linesend, shim, work):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "..", "harness"))
    print("side tone against the key line, private PulseAudio server, 5 PARIS words"
          " at linesend's default rate; tone 50 % point minus line edge, ms")
    # The default device (the server itself when ALSA's default leads to
    # it), ALSA's plugin by name, and the keyboard with the line undelayed.
    for listen, sound in ((True, "default"), (True, "alsa:default"), (False, "default")):
        r = private_side_tone(linesend, shim, work, listen, sound)
        label = ("--listen, %s" % sound) if listen else "keyboard, no --listen"
        for which in ("down", "up"):
            values = r.get(which)
            if not values:
                continue
            middle = percentile(values, 50)
            print("  %-26s key-%-4s n=%3d  p50 %+8.3f  min %+8.3f  p1 %+8.3f  p99 %+8.3f"
                  "  max %+8.3f  |x| p99 %.3f max %.3f  |x-p50| p99 %.3f" % (
                      label, which, len(values), middle, min(values),
                      percentile(values, 1), percentile(values, 99), max(values),
                      percentile([abs(v) for v in values], 99), max(abs(v) for v in values),
                      percentile([abs(v - middle) for v in values], 99)))
        print("  %-26s %d marks keyed, %d tones heard, %d paired" % (
            "", r["marks"], r["tones"], r["paired"]))
        s, lengths = r["spread"], r["blocks"]
        print("  %-26s mapping: %d recorder blocks, arrival - samples before above the"
              " earliest: p50 %.3f  p99 %.3f  max %.3f; block p50 %.2f ms;"
              " sink latency %s ms" % (
                  "", len(s), percentile(s, 50), percentile(s, 99), max(s),
                  percentile(lengths, 50),
                  "%.3f" % r["sink_latency"] if r["sink_latency"] is not None else "?"))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("linesend")
    parser.add_argument("--cwdaemon", default=shutil.which("cwdaemon"))
    parser.add_argument("--sound-tools")
    parser.add_argument("--private-sound", action="store_true")
    parser.add_argument("--tone-only", action="store_true")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        shim = os.path.join(work, "fake_serial_shim.so")
        subprocess.run(["gcc", "-O2", "-shared", "-fPIC", "-o", shim,
                        os.path.join(here, "fake_serial_shim.c"), "-ldl"], check=True)
        if args.private_sound:
            print_private_side_tone(os.path.abspath(args.linesend), shim, work)
            if args.tone_only:
                return 0
        rows = {}
        for name in ("linesend", "cwdaemon"):
            if name == "cwdaemon" and not args.cwdaemon:
                print("cwdaemon: not installed (apt-get install cwdaemon)")
                continue
            log = os.path.join(work, name + ".log")
            env = dict(os.environ, LD_PRELOAD=shim, FAKE_SERIAL_LOG=log)
            port = free_port()
            if name == "linesend":
                argv = [args.linesend, "--key-line=dtr:/dev/ttyFAKE0",
                        "--ptt=rts:/dev/ttyFAKE0", "--ptt-tail=%d" % TAIL_MS,
                        "--sound=none", "--listen=127.0.0.1:%d" % port]
                gap = 9
            else:
                argv = [args.cwdaemon, "-n", "-d", "ttyFAKE0", "-x", "n",
                        "-p", str(port), "-y", "n"]
                gap = 7
            rows[name] = run_keyer(name, argv, port, log, gap, env)
            if args.sound_tools and rows[name] is not None:
                port = free_port()
                if name == "linesend":
                    argv = [args.linesend, "--key-line=dtr:/dev/ttyFAKE0",
                            "--sound=default", "--listen=127.0.0.1:%d" % port]
                else:
                    argv = [args.cwdaemon, "-n", "-d", "ttyFAKE0", "-x", "p",
                            "-T", "600", "-p", str(port), "-y", "n"]
                offsets = side_tone_offsets(name, argv, port, work, args.sound_tools, shim)
                if offsets:
                    middle = percentile(offsets, 50)
                    rows[name]["tone_p50"] = middle
                    rows[name]["tone_spread"] = percentile(
                        [abs(o - middle) for o in offsets], 99)
                    rows[name]["tone_worst"] = max(abs(o) for o in offsets)

    def cell(r, key, fmt="%+.3f"):
        return (fmt % r[key]) if r and key in r else "-"

    print("network keyer, %d wpm, 5 PARIS words, PTT lead %d ms; ms" % (WPM, LEAD_MS))
    print("%-34s %12s %12s" % ("", "linesend", "cwdaemon"))
    lines = [
        ("PARIS total error (own word gap)", "total", "%+.3f"),
        ("word gap, dots (ideal 9 / 7)", "gap", "%.3f"),
        ("edge error in words p50", "p50", "%.3f"),
        ("edge error in words p99", "p99", "%.3f"),
        ("edge error in words max", "max", "%.3f"),
        ("reply after the last key-up", "reply", "%.3f"),
        ("PTT lead (set %d)" % LEAD_MS, "lead", "%.3f"),
        ("PTT tail (linesend set %d)" % TAIL_MS, "tail", "%.3f"),
        ("abort sent mid-dash: line up after", "abort", "%.3f"),
        ("  past that dash's own end", "abort_past_end", "%+.3f"),
        ("key-downs after the abort", "abort_downs_after", "%d"),
        ("side tone after key-down, p50", "tone_p50", "%+.3f"),
        ("  p99 about the p50", "tone_spread", "%.3f"),
        ("  largest", "tone_worst", "%.3f"),
    ]
    for label, key, fmt in lines:
        print("%-34s %12s %12s" % (label, cell(rows.get("linesend"), key, fmt),
                                   cell(rows.get("cwdaemon"), key, fmt)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
