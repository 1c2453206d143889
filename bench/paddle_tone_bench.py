#!/usr/bin/env python3
"""Hand key press to side tone: prints the figures.

Under a private PulseAudio server (null sink, its monitor recorded: see
harness/private_sound_server.py), presses of a straight key are written at
random moments into a FIFO of Linux input event records, as a paddle
adapter's would come, each stamped with CLOCK_MONOTONIC, to

  - linesend --paddle=evdev:FIFO (its side tone, the line traced);
  - cwdrill --send --paddle=evdev:FIFO (the sending drill's side tone);

and the onset of the tone each press starts is found in the recording, as it
reaches the sink (the monitor) and as the sink plays it (that plus the sink's
own latency), against the press's own stamp: median, p90, p99 and max, for
each of the --sounds ("default": ALSA's default device pointed at the server
through ALSA's pulse plugin; "pulse": the programs' own client). The key
line's key-down on the trace against the same stamp is printed beside it, and
the underruns the server logged of the program's stream during the run.

    bench/paddle_tone_bench.py BUILD_DIR [--presses=100] [--sounds=default,pulse]
                               [--programs=linesend,cwdrill] [--latency=MS]
                               [--extra=OPTION,...]
"""

import argparse
import os
import random
import shutil
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from key_trace import read_trace  # noqa: E402
from latency_bench import match_tones  # noqa: E402
from private_sound_server import PrivateSoundServer, percentile  # noqa: E402

EV_KEY = 1
KEY_LEFTCTRL = 29


def figures(name, ms, presses):
    if not ms:
        return "%-48s no tones found of %d presses" % (name, presses)
    ms = sorted(ms)
    return "%-48s n=%3d/%d median %6.2f  p90 %6.2f  p99 %6.2f  max %6.2f ms" % (
        name, len(ms), presses, percentile(ms, 50), percentile(ms, 90), percentile(ms, 99),
        ms[-1])


def record(stamp, pressed):
    return struct.pack("qqHHi", int(stamp), int(stamp % 1 * 1e6), EV_KEY, KEY_LEFTCTRL,
                       1 if pressed else 0)


def press_at_random(run, writer, count, rng):
    """count presses of 40 to 80 ms, 0.35 to 0.6 s apart at random phases;
    returns each press's stamp (as written into its record)."""
    stamps = []

    def hold(seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            run.pump(min(0.01, max(0.0, end - time.monotonic())))

    for _ in range(count):
        t = time.clock_gettime(time.CLOCK_MONOTONIC)
        os.write(writer, record(t, True))
        # The stamp as the record carries it, to the microsecond.
        stamps.append(int(t) + int(t % 1 * 1e6) / 1e6)
        hold(rng.uniform(0.04, 0.08))
        os.write(writer, record(time.clock_gettime(time.CLOCK_MONOTONIC), False))
        hold(rng.uniform(0.35, 0.6))
    return stamps


def argv_of(program, build, fifo, trace, sound, extra):
    common = ["--paddle=evdev:" + fifo, "--keyer=straight", "--sound=" + sound,
              "--key-line=trace:" + trace, "--wpm=20"] + extra
    if program == "linesend":
        return [os.path.join(build, "linesend", "linesend")] + common
    return [os.path.join(build, "cwdrill", "cwdrill"), "--send", "--groups=1000"] + common


def bench(server, program, build, sound, count, extra, rng):
    folder = tempfile.mkdtemp(prefix="paddle_tone.")
    try:
        fifo = os.path.join(folder, "paddle")
        trace = os.path.join(folder, "key.txt")
        os.mkfifo(fifo)
        run = ptyharness.PtyProgram(argv_of(program, build, fifo, trace, sound, extra),
                                    env=server.env)
        try:
            writer = os.open(fifo, os.O_WRONLY)
            run.wait_for("Send: " if program == "cwdrill" else "ESC 2", timeout=10)
            run.pump(1.0)  # past the output's start
            underruns = len(server.stream_underruns())
            since = time.monotonic()
            stamps = press_at_random(run, writer, count, rng)
            # Past the second after the last tone that maps it (see
            # latency_bench.type_keys).
            end = time.monotonic() + 1.2
            while time.monotonic() < end:
                run.pump(0.05)
            underruns = len(server.stream_underruns()) - underruns
            os.close(writer)
            run.type("\x1b" if program == "cwdrill" else "\x1b1\r")
            try:
                run.wait_exit(10)
            except AssertionError:
                pass
        finally:
            run.close()
        into, heard, tones = match_tones(server, stamps, since)
        edges = read_trace(trace)
        marks = [(at, edges[i + 1][0]) for i, (at, on) in enumerate(edges)
                 if on and i + 1 < len(edges) and not edges[i + 1][1]]
        line, lengths = [], []
        for stamp, tone in zip(stamps, tones):
            after = [m for m in marks if m[0] >= stamp - 0.001]
            if after and after[0][0] - stamp < 0.3:
                line.append((after[0][0] - stamp) * 1000)
                if tone:
                    # The heard tone against the mark keyed.
                    lengths.append(((tone[1] - tone[0]) - (after[0][1] - after[0][0])) * 1000)
        return into, heard, line, lengths, underruns
    finally:
        shutil.rmtree(folder, True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--presses", type=int, default=100)
    parser.add_argument("--sounds", default="default,pulse,alsa:default")
    parser.add_argument("--programs", default="linesend,cwdrill")
    parser.add_argument("--latency", default="", help="MS passed on as --latency")
    parser.add_argument("--extra", default="", help="more options, comma-separated")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    extra = (["--latency=" + args.latency] if args.latency else []) + \
        [o for o in args.extra.split(",") if o]
    rng = random.Random(args.seed)
    with PrivateSoundServer(log_level="debug") as server:
        server.watch_sink_latency()
        print("hand key press to side tone through a private PulseAudio server (null sink;"
              " its own latency %.1f ms now), against the press record's stamp:"
              % (server.sink_latency() * 1000))
        for program in [p for p in args.programs.split(",") if p]:
            for sound in [s for s in args.sounds.split(",") if s]:
                into, heard, line, lengths, underruns = bench(server, program, args.build, sound,
                                                     args.presses, extra, rng)
                name = "%s --sound=%s%s" % (program, sound,
                                            " " + " ".join(extra) if extra else "")
                print(figures(name + ", into the sink", into, args.presses))
                print(figures(name + ", heard", heard, args.presses))
                print(figures(name + ", key-down (trace)", line, args.presses))
                if lengths:
                    print("%-48s n=%3d median %+6.2f  min %+6.2f  max %+6.2f ms" % (
                        name + ", tone less its mark", len(lengths), percentile(lengths, 50),
                        min(lengths), max(lengths)))
                print("%-48s %d underruns of the program's stream (the server's log)"
                      % (name + ",", underruns))
                sys.stdout.flush()
        server.stop_watching_sink_latency()


if __name__ == "__main__":
    main()
