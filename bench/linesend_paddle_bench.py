#!/usr/bin/env python3
"""linesend with a hand key: a FIFO of input event records written here as a
paddle adapter would, the key line traced. Prints the CPU share while idle
with the input open (clock ticks of /proc/PID/stat), then press to key-down
over a run of dit presses: the trace's key-down against the record's own
CLOCK_MONOTONIC stamp (p50, p99, max), and the dits' lengths. The rest
between two taps is past the word gap that ends the key's turn (500 ms);
--rest-ms=150 presses again inside the turn, while the keyer waits on the
keyboard and the key together. --pulse plays the side tone into a private
PulseAudio server (harness/private_sound_server.py) instead of none, and
the arguments after "--" go to linesend (e.g. --listen=0, or
--line-follows-tone to see the line wait for the heard tone).

    bench/linesend_paddle_bench.py BUILD_DIR [--seconds=20] [--presses=200] [--rest-ms=500]
                                   [--pulse] [-- LINESEND_ARGS...]
"""

import argparse
import os
import shutil
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from key_trace import read_trace  # noqa: E402
from process_cpu import cpu_seconds  # noqa: E402

EV_KEY = 1
KEY_LEFTCTRL = 29



def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--presses", type=int, default=200)
    parser.add_argument("--rest-ms", type=float, default=500)
    parser.add_argument("--pulse", action="store_true")
    argv = sys.argv[1:]
    extra = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:len(argv) - len(extra) - (1 if extra else 0)])
    args.extra = extra
    folder = tempfile.mkdtemp(prefix="linesend_paddle.")
    server = None
    try:
        env = None
        if args.pulse:
            from private_sound_server import PrivateSoundServer
            server = PrivateSoundServer()
            env = server.env
        fifo = os.path.join(folder, "paddle")
        trace = os.path.join(folder, "key.txt")
        os.mkfifo(fifo)
        run = ptyharness.PtyProgram([os.path.join(args.build_dir, "linesend", "linesend"),
                                     "--paddle=evdev:" + fifo,
                                     "--sound=pulse" if args.pulse else "--sound=none", "--wpm=20",
                                     "--key-line=trace:" + trace] + args.extra, env=env)
        run.wait_for("Enter ESC 2 to set the keying weighting.")
        writer = os.open(fifo, os.O_WRONLY)
        time.sleep(1)
        before, start = cpu_seconds(run.process.pid), time.monotonic()
        time.sleep(args.seconds)
        used, wall = cpu_seconds(run.process.pid) - before, time.monotonic() - start
        print("linesend idle with a FIFO hand key open: %.2f CPU s over %.1f s = %.3f %% of a core"
              % (used, wall, 100 * used / wall))
        stamps = []
        for _ in range(args.presses):
            for pressed in (1, 0):
                t = time.clock_gettime(time.CLOCK_MONOTONIC)
                if pressed:
                    stamps.append(int(t * 1e6) / 1e6)
                os.write(writer, struct.pack("qqHHi", int(t), int(t % 1 * 1e6), EV_KEY,
                                             KEY_LEFTCTRL, pressed))
                # A 20 ms tap, then a rest (by default past the word gap, 7
                # dots of 60 ms).
                end = time.monotonic() + (0.02 if pressed else args.rest_ms / 1000)
                while time.monotonic() < end:
                    run.pump(min(0.01, max(0.0, end - time.monotonic())))
        downs = [at for at, on in read_trace(trace) if on]
        ups = [at for at, on in read_trace(trace) if not on]
        delays = [(d - s) * 1000 for d, s in zip(downs, stamps)]
        lengths = [(u - d) * 1000 for d, u in zip(downs, ups)]
        print("press to key-down over %d presses %.0f ms apart (%d key-downs): "
              "p50 %.3f ms, p99 %.3f ms, max %.3f ms"
              % (len(stamps), 20 + args.rest_ms, len(downs), percentile(delays, 50), percentile(delays, 99), max(delays)))
        print("dit lengths (60 ms wanted): min %.3f ms, max %.3f ms" % (min(lengths), max(lengths)))
        os.close(writer)
        run.close()
    finally:
        if server is not None:
            server.close()
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    main()
