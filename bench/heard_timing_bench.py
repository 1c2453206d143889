#!/usr/bin/env python3
"""What a sound server really plays of the sound timing bench: prints it.

Runs build/bench/sound_timing_bench (PARIS at --wpm for --seconds) through
a --sound output under a private sound server (PulseAudio, or PipeWire with
its PulseAudio server), records the server's null sink and, from the
recording, prints against what the bench laid:

  - each keyed tone's heard onset against the time the program holds it is
    heard (its timeline time plus the output's latency): p50, p99, spread;
  - tones missing (laid, not in the recording) and extra ones;
  - each tone's length against its laid one (a dot or a dash: a stretch of a
    tone written twice or lost, as a write over queued frames can do, shows
    here), and how many words the dots and dashes heard spell PARIS in;
  - the bench's own lines (underruns, frames added, dropped, skipped) and the
    underruns the server saw.

    bench/heard_timing_bench.py BUILD_DIR [--sound=pulse] [--seconds=60]
        [--wpm=40] [--server=pulseaudio|pipewire] [--quantum=FRAMES]
        [--latency=MS] [--wav=PATH]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

from private_sound_server import PrivateSoundServer, percentile, tone_edges  # noqa: E402

PARIS = ".--. .- .-. .. ...".replace(" ", "")


def open_server(kind, quantum):
    if kind == "pipewire":
        from private_pipewire_server import PrivatePipeWireServer
        return PrivatePipeWireServer(log_level="debug", quantum=quantum)
    return PrivateSoundServer(log_level="debug")


def spread(name, ms):
    if not ms:
        return "%-30s none" % name
    return "%-30s n=%d p50 %+.2f ms  p1 %+.2f  p99 %+.2f  min %+.2f  max %+.2f" % (
        name, len(ms), percentile(ms, 50), percentile(ms, 1), percentile(ms, 99),
        min(ms), max(ms))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--sound", default="pulse")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--wpm", type=float, default=40)
    parser.add_argument("--server", default="pulseaudio", choices=("pulseaudio", "pipewire"))
    parser.add_argument("--quantum", type=int, default=0,
                        help="PipeWire's graph period forced, in frames")
    parser.add_argument("--latency", default="")
    parser.add_argument("--wav", default="", help="keep the recording as this WAV")
    args = parser.parse_args()

    dot = 1.2 / args.wpm
    with open_server(args.server, args.quantum or None) as server, \
            tempfile.TemporaryDirectory() as work:
        times = os.path.join(work, "times")
        argv = [os.path.join(os.path.abspath(args.build), "bench", "sound_timing_bench"),
                "--sound=" + args.sound, "--seconds=%g" % args.seconds,
                "--wpm=%g" % args.wpm, "--times=" + times]
        if args.latency:
            argv.append("--latency=" + args.latency)
        server.watch_sink_latency()
        run = subprocess.run(argv, env=server.env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        wall_minus_mono = time.time() - time.monotonic()
        time.sleep(0.3)
        samples, _ = server.recording()
        underruns = server.stream_underruns()
        print("%s through %s%s, %g s at %g wpm (exit status %d):" % (
            args.sound, args.server,
            " (quantum %d)" % args.quantum if args.quantum else "", args.seconds,
            args.wpm, run.returncode))
        for line in run.stdout.splitlines():
            print("  " + line)
        print("  the server's underruns of the program's stream: %d%s" % (
            len(underruns), " at %s s" % ", ".join("%.1f" % t for t in underruns[:10])
            if underruns else ""))
        if run.returncode != 0:
            return 1
        with open(times) as f:
            held = [float(line) - wall_minus_mono for line in f if line.strip()]

    if args.wav:
        with wave.open(args.wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(server.rate)
            w.writeframes((np.clip(samples, -1, 1 - 1 / 32768) * 32768).astype("<i2").tobytes())
    edges = tone_edges(samples, server.rate)
    # When the sink plays each onset (its monitor has it up to the sink's
    # latency earlier).
    onsets = server.heard_times_of([a for a, _ in edges])
    lengths = [(b - a) * 1000 for a, b in edges]
    # Each laid tone matched with the heard onset nearest to it (within a dot).
    offsets, matched = [], set()
    for at in held:
        i = int(np.argmin([abs(o - at) for o in onsets])) if onsets else -1
        if i >= 0 and abs(onsets[i] - at) < dot:
            offsets.append((onsets[i] - at) * 1000)
            matched.add(i)
    first = min(matched) if matched else 0
    last = max(matched) if matched else -1
    extra = [i for i in range(first, last + 1) if i not in matched]
    print("heard against held (%d tones laid, %d heard in the run):" % (
        len(held), last - first + 1))
    print("  " + spread("onset heard - held", offsets))
    if offsets:
        print("  onset spread p99 - p1: %.2f ms" % (
            percentile(offsets, 99) - percentile(offsets, 1)))
    print("  missing tones %d, extra tones %d" % (len(held) - len(offsets), len(extra)))
    heard = lengths[first:last + 1]
    if heard:
        dots = [x for x in heard if x < 2 * dot * 1000]
        dashes = [x for x in heard if x >= 2 * dot * 1000]
        for name, values in (("dot", dots), ("dash", dashes)):
            if values:
                mid = statistics.median(values)
                off = [x - mid for x in values]
                print("  %-4s lengths: n=%d median %.2f ms, off it: min %+.2f max %+.2f; "
                      "%d off by more than 1 ms" % (name, len(values), mid, min(off),
                                                    max(off), sum(abs(x) > 1 for x in off)))
        code = "".join("." if x < 2 * dot * 1000 else "-" for x in heard)
        # A tone too many or too few spoils its own word only.
        print("  PARIS heard: %d of %d words right" % (
            code.count(PARIS), len(held) // len(PARIS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
