#!/usr/bin/env python3
"""Key to heard tone, echo against the heard gap, CPU: prints the figures.

Under a private PulseAudio server (null sink, its monitor recorded), keys are
written into each program's terminal one at a time at random moments, and
the onset of the tone each key starts is found in the recording, both as
it reaches the sink (the monitor) and as the sink plays it (that plus the
sink's own latency: see harness/private_sound_server.py):

  - cwdrill in keyboard mode at 40 wpm ("e" typed);
  - linesend ("e" typed);
  - Debian's curses tutor `cwcp` (if installed) in its keyboard mode through
    the same server, for comparison;

and for cwdrill, when each key's echo reaches the terminal against when the
gap after the character's last element starts to be heard.
Then the CPU used per minute of cwdrill practising random groups at 5, 20,
40, 60 and 99 wpm (--wpms) with sound through the server and with
--sound=none (and the wake-ups per second of its busiest thread), beside
Debian's `cw -s n` (no sound; it takes at most 60 wpm) if installed, and the underruns of the
sound output at 40 wpm over --underrun-seconds (the sound timing bench, each
in a server of its own, after the rest and one at a time, so that the machine
is otherwise idle).

Each of the --sounds is measured: "default" (ALSA's default device, pointed
at the server through ALSA's pulse plugin) and "pulse" (the programs' own
PulseAudio client, --sound=pulse), both by default.

    bench/latency_bench.py BUILD_DIR [--keys=60] [--cpu-seconds=30]
                           [--underrun-seconds=600] [--latency=MS]
                           [--sounds=default,pulse]
                           [--only=latency,cpu,underruns] [--wpms=5,20,40,60,99]
                           [--server=pulseaudio|pipewire] [--quantum=FRAMES]

--server=pipewire runs it all under PipeWire and its PulseAudio server
instead (harness/private_pipewire_server.py), --quantum forcing its period.
"""

import argparse
import os
import random
import re
import select
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from private_sound_server import PrivateSoundServer, percentile, tone_edges  # noqa: E402

DOT_40 = 0.030


def figures(name, ms):
    if not ms:
        return "%-50s no tones found" % name
    return "%-50s n=%3d median %6.2f ms  p90 %6.2f ms  max %6.2f ms" % (
        name, len(ms), statistics.median(ms), percentile(ms, 90), max(ms))


def type_keys(server, run, key, count, echo=None):
    """Types `key` count times, 0.35 to 0.5 s apart at random phases; returns
    the monotonic time of each write and, when echo(run) is given, of the
    arrival of the output with which echo(run) became true. A thread of its
    own reads and stamps the output as it comes, so the time the screen
    model takes to digest it never delays a stamp."""
    import queue
    import threading
    written, echoed = [], []
    run.pump(0.3)
    arrived = queue.Queue()
    stop = threading.Event()

    def read():
        while not stop.is_set():
            ready, _, _ = select.select([run.master], [], [], 0.05)
            if not ready:
                continue
            stamp = time.monotonic()
            try:
                data = os.read(run.master, 65536)
            except OSError:
                return
            arrived.put((stamp, data))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        for _ in range(count):
            before = echo(run) if echo else 0
            at = time.monotonic()
            run.type(key)
            written.append(at)
            deadline = at + random.uniform(0.35, 0.5)
            seen = None
            while time.monotonic() < deadline:
                try:
                    stamp, data = arrived.get(timeout=max(0.0, deadline - time.monotonic()))
                except queue.Empty:
                    continue
                run.feed(data)
                if echo and seen is None and echo(run) > before:
                    seen = stamp
            echoed.append(seen)
    finally:
        stop.set()
        reader.join()
    while not arrived.empty():
        run.feed(arrived.get()[1])
    # More than the second after the last tone that maps it: when the
    # program's stream closes the server rewinds the sink and sends its
    # monitor that stretch again, which would put the last tone early.
    run.pump(1.2)
    return written, echoed


def match_tones(server, written, since):
    """For the first tone that starts after each write: the latency in ms
    to when it reaches the sink (its monitor) and to when the sink plays it,
    and the tone as heard (onset, end) in monotonic seconds."""
    samples, _ = server.recording()
    # Each edge mapped by the blocks near it: the monitor runs ahead of the
    # clock over a long recording.
    edges = tone_edges(samples, server.rate)
    onsets = server.times_of([a for a, _ in edges])
    heard = list(zip(server.heard_times_of([a for a, _ in edges]),
                     server.heard_times_of([b for _, b in edges])))
    tones = [(at, tone) for at, tone in zip(onsets, heard) if at >= since]
    into, late, matched = [], [], []
    for at in written:
        after = [t for t in tones if t[0] > at]
        if after and after[0][0] - at < 0.3:
            into.append((after[0][0] - at) * 1000)
            late.append((after[0][1][0] - at) * 1000)
            matched.append(after[0][1])
        else:
            matched.append(None)
    return into, late, matched


def cwdrill_setup(run, speed):
    run.wait_for("Type any key to continue", timeout=10)
    run.type(" ")
    run.wait_for("or type a file name")


def echo_count(run):
    return sum(r.count("E") for r in run.screen.display[3:])


def bench_cwdrill(server, build, count, extra):
    argv = [os.path.join(build, "cwdrill", "cwdrill"), "--key-line=none"] + extra
    with ptyharness.PtyProgram(argv, env=server.env) as run:
        cwdrill_setup(run, "40")
        run.type("k\r")
        run.wait_until(lambda: "minute" in run.text(), "the speed prompt")
        run.type("40\r")
        run.wait_for("freq:")
        since = time.monotonic()
        written, echoed = type_keys(server, run, "e", count, echo_count)
        run.type("\x03")
        run.wait_exit(10)
    into, late, tones = match_tones(server, written, since)
    # The gap after "E" starts one dot after its tone ends.
    offsets = [(seen - (tone[1] + DOT_40)) * 1000
               for seen, tone in zip(echoed, tones) if seen is not None and tone]
    return into, late, offsets


def bench_linesend(server, build, count, extra):
    argv = [os.path.join(build, "linesend", "linesend"), "--key-line=none"] + extra
    with ptyharness.PtyProgram(argv, env=server.env) as run:
        run.pump(1.0)
        since = time.monotonic()
        written, _ = type_keys(server, run, "e", count)
        run.type("\x1b1\r")
        try:
            run.wait_exit(10)
        except AssertionError:
            pass
    return match_tones(server, written, since)[:2]


def bench_cwcp(server, count):
    with ptyharness.PtyProgram(["cwcp", "-s", "p", "-w", "40"], env=server.env) as run:
        run.pump(1.5)
        for _ in range(17):  # down the mode list to Keyboard
            run.key("f10")
            run.pump(0.05)
        run.key("f9")
        run.pump(0.5)
        since = time.monotonic()
        written, _ = type_keys(server, run, "e", count)
        run.key("f12")
        run.pump(0.5)
    return match_tones(server, written, since)[:2]


def cpu_of(pid):
    """CPU seconds of the process, in nanoseconds from the scheduler's
    statistics of each thread where the kernel keeps them (a few seconds of
    a quiet program are a tick or two of /proc/PID/stat's clock)."""
    try:
        total = 0
        for tid in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                continue  # a thread that ended
        if total > 0:
            return total / 1e9
    except OSError:
        pass
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def threads_of(pid):
    """{thread id: (name, CPU seconds, context switches)}."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                stat = f.read()
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                switches = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
        except OSError:
            continue
        fields = stat.rsplit(")", 1)[1].split()
        out[tid] = (stat[stat.index("(") + 1:stat.rindex(")")].strip(),
                    (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), switches)
    return out


def thread_figures(before, after, wall):
    """Per thread over the span: "name cpu% wake-ups/s", busiest first."""
    rows = []
    for tid, (name, cpu, switches) in after.items():
        if tid in before:
            rows.append(((cpu - before[tid][1]) / wall * 100,
                         (switches - before[tid][2]) / wall, name))
    rows.sort(key=lambda r: (-r[1], -r[0]))
    return ", ".join("%s %.2f %% %.0f/s" % (name, cpu, wakes) for cpu, wakes, name in rows
                     if wakes >= 1)


def bench_cpu(server, build, wpm, sound, seconds, extra):
    argv = [os.path.join(build, "cwdrill", "cwdrill"), "--key-line=none",
            "--sound=" + sound] + extra
    with ptyharness.PtyProgram(argv, env=server.env) as run:
        cwdrill_setup(run, str(wpm))
        run.type("random\r")
        run.wait_until(lambda: "(y or n)" in run.text(), "the response question")
        run.type("n\r")
        run.wait_until(lambda: "minute" in run.text(), "the speed prompt")
        run.type("%d\r" % wpm)
        run.wait_for("freq:")
        run.pump(2.0)  # past the sound server's start
        cpu0, t0 = cpu_of(run.process.pid), time.monotonic()
        threads0 = threads_of(run.process.pid)
        while time.monotonic() - t0 < seconds:
            run.pump(0.5)
        cpu = cpu_of(run.process.pid) - cpu0
        wall = time.monotonic() - t0
        threads = thread_figures(threads0, threads_of(run.process.pid), wall)
        run.type("\x03")
        run.wait_exit(10)
    return cpu / wall * 60, cpu / wall * 100, threads


# Debian's cw takes 4 to 60 wpm.
CW_FASTEST = 60


def bench_cw(wpm, seconds):
    """CPU of Debian's `cw -s n` (no sound) sending random groups at `wpm`
    (at most 60): (s/min, % of a core, per thread), or None when cw is not
    installed."""
    if not shutil.which("cw"):
        return None
    rng = random.Random(wpm)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    text = " ".join("".join(rng.choice(letters) for _ in range(5))
                    for _ in range(int(seconds * 2 + 60)))
    run = subprocess.Popen(["cw", "-s", "n", "-w", str(min(wpm, CW_FASTEST)), "-e"],
                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        run.stdin.write(text.encode() + b"\n")
        run.stdin.flush()
        time.sleep(2.0)  # past its start, as for cwdrill
        cpu0, t0 = cpu_of(run.pid), time.monotonic()
        threads0 = threads_of(run.pid)
        time.sleep(seconds)
        cpu, wall = cpu_of(run.pid) - cpu0, time.monotonic() - t0
        threads = thread_figures(threads0, threads_of(run.pid), wall)
    finally:
        run.kill()
        run.wait()
    return cpu / wall * 60, cpu / wall * 100, threads


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--keys", type=int, default=60)
    parser.add_argument("--cpu-seconds", type=float, default=30)
    parser.add_argument("--underrun-seconds", type=float, default=600)
    parser.add_argument("--latency", default="", help="MS passed on as --latency")
    parser.add_argument("--only", default="", help="latency, cpu or underruns")
    parser.add_argument("--wpms", default="5,20,40,60,99", help="the speeds of the CPU figures")
    parser.add_argument("--sounds", default="default,pulse",
                        help="the --sound values measured: default, pulse or both")
    parser.add_argument("--server", default="pulseaudio", choices=("pulseaudio", "pipewire"),
                        help="the private sound server: PulseAudio, or PipeWire with its "
                             "PulseAudio server (harness/private_pipewire_server.py)")
    parser.add_argument("--quantum", type=int, default=0,
                        help="PipeWire's graph period forced, in frames")
    args = parser.parse_args()
    extra = ["--latency=" + args.latency] if args.latency else []
    want = lambda part: not args.only or part in args.only.split(",")
    sounds = [s for s in args.sounds.split(",") if s]
    sound_arg = lambda sound: ["--sound=" + sound]

    def new_server(**kw):
        if args.server == "pipewire":
            from private_pipewire_server import PrivatePipeWireServer
            return PrivatePipeWireServer(quantum=args.quantum or None, **kw)
        return PrivateSoundServer(**kw)

    with new_server() as server:
        if want("latency"):
            server.watch_sink_latency()
            print("key to tone through a private %s server (null sink): when it"
                  " reaches the sink (its monitor), and when the sink plays it (plus the"
                  " sink's own latency, %.1f ms now):" % (
                      "PipeWire" if args.server == "pipewire" else "PulseAudio",
                      server.sink_latency() * 1000))
            both = lambda name, pair: "\n".join([
                figures(name + ", into the sink", pair[0]),
                figures(name + ", heard", pair[1])])
            for sound in sounds:
                into, late, offsets = bench_cwdrill(server, args.build, args.keys,
                                                    sound_arg(sound) + extra)
                print(both("cwdrill keyboard mode, 40 wpm, %s" % sound, (into, late)))
                print(both("linesend, %s" % sound,
                           bench_linesend(server, args.build, args.keys,
                                          sound_arg(sound) + extra)))
                if offsets:
                    print("cwdrill echo of E against its heard gap, %s: n=%d p50 %+.2f ms  "
                          "p99 %+.2f ms  (min %+.2f, max %+.2f)" % (
                              sound, len(offsets), percentile(offsets, 50),
                              percentile(offsets, 99), min(offsets), max(offsets)))
                sys.stdout.flush()
            if shutil.which("cwcp"):
                print(both("cwcp keyboard mode (-s p), 40 wpm", bench_cwcp(server, args.keys)))
            else:
                print("cwcp not installed (Debian package cwcp)")
            server.stop_watching_sink_latency()
            sys.stdout.flush()
        if want("cpu"):
            print("cwdrill CPU, random groups (%g s each); per thread: CPU and wake-ups:"
                  % args.cpu_seconds)
            for wpm in [int(w) for w in args.wpms.split(",") if w]:
                for sound in sounds:
                    on = bench_cpu(server, args.build, wpm, sound, args.cpu_seconds, extra)
                    print("  %2d wpm  sound %-7s %6.3f s/min (%5.2f %% of a core)  [%s]"
                          % (wpm, sound, on[0], on[1], on[2]))
                    sys.stdout.flush()
                off = bench_cpu(server, args.build, wpm, "none", args.cpu_seconds, [])
                print("  %2d wpm  sound off      %6.3f s/min (%5.3f %%)  [%s]"
                      % (wpm, off[0], off[1], off[2]))
                cw = bench_cw(wpm, args.cpu_seconds)
                if cw:
                    print("  %2d wpm  cw -s n%s      %6.3f s/min (%5.3f %%)  [%s]"
                          % (wpm, " (at %d)" % CW_FASTEST if wpm > CW_FASTEST else "",
                             cw[0], cw[1], cw[2]))
                sys.stdout.flush()
        if want("underruns"):
            # After the rest and one at a time, so the machine is otherwise
            # idle; each in a server of its own.
            for sound in sounds:
                soak_server = new_server(log_level="debug")
                soak = subprocess.run(
                    [os.path.join(build_path(args.build), "bench", "sound_timing_bench"),
                     "--sound=" + sound, "--seconds=%g" % args.underrun_seconds, "--wpm=40"]
                    + extra, env=soak_server.env, stdout=subprocess.PIPE,
                    stderr=subprocess.STDOUT, text=True)
                ends = soak_server.stream_underruns()
                keepalive = soak_server.keepalive_underruns()
                soak_server.close()
                print("--sound=%s at 40 wpm for %g s:" % (sound, args.underrun_seconds))
                for line in soak.stdout.splitlines():
                    if re.search(r"underrun|latency|cpu|frames", line, re.I):
                        print("  " + line.strip())
                # The sink sees an underrun only when the device reports one; a
                # sound server may also play silence for a stream that came late
                # and hide it from its ALSA plugin: its own log shows each.
                print("  the server's underruns of the program's stream: %d%s" % (
                    len(ends), " at %s s" % ", ".join("%.1f" % t for t in ends[:20]) if ends else ""))
                # The recorder's keep-alive stream is an ordinary process; its
                # own underruns are shown apart, as the instrument's.
                print("  (the keep-alive stream's own: %d%s)" % (
                    len(keepalive), " at %s s" % ", ".join("%.1f" % t for t in keepalive[:20])
                    if keepalive else ""))
                sys.stdout.flush()


def build_path(build):
    return os.path.abspath(build)


if __name__ == "__main__":
    main()
