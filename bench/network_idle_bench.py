#!/usr/bin/env python3
"""linesend --listen idle, answering, and under a flood, on the real clock.

linesend keys a fake serial port (bench/fake_serial_shim.c under LD_PRELOAD:
DTR is the key, each change logged with CLOCK_MONOTONIC), with no sound.

    bench/network_idle_bench.py BUILD_DIR/linesend/linesend [--idle-s 60]
        [--answers 200] [--flood-s 60] [--cwdaemon PATH]

Printed:
  idle      CPU seconds per minute and wake-ups per second (context switches
            of all its threads, /proc) while nothing arrives;
  answer    from a datagram "E" being sent to the key-down it asks for
            (p50, p99, max over --answers datagrams, each after a pause);
  flood     dots at 25 wpm keyed from one long text while datagrams of every
            size (1 byte to 64 KiB, text and commands) are sent as fast as
            one sender can for --flood-s: the dot lengths (p50, p99, max,
            against 48 ms), the largest RSS, the datagrams sent and what
            linesend says it dropped.
--flood-s 0 skips the flood, --idle-s 0 the idle and answer figures. With --cwdaemon the idle and answer figures
are also taken for Debian's cwdaemon (its own keying of the same shim).
"""

import argparse
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from network_keyer_bench import free_port, percentile, read_log  # noqa: E402


def proc_figures(pid):
    """(CPU seconds, context switches) of every thread of `pid`."""
    cpu, switches = 0.0, 0
    tick = os.sysconf("SC_CLK_TCK")
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
            fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / tick
        with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches",
                                    "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return cpu, switches


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1])
    return 0


def key_downs(log):
    downs, on = [], False
    for ms, key, _ptt in read_log(log):
        if key and not on:
            downs.append(ms)
        on = key
    return downs


def marks(log):
    out, on, since = [], False, 0.0
    for ms, key, _ptt in read_log(log):
        if key and not on:
            since = ms
        elif on and not key:
            out.append(ms - since)
        on = key
    return out


def start(argv, env, stderr=subprocess.DEVNULL):
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=stderr, env=env)
    time.sleep(1.5)
    return proc


def stop(proc, to):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.sendto(b"\x1b5", to)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def idle_and_answer(name, argv, env, log, port, idle_s, answers):
    proc = start(argv, env)
    to = ("127.0.0.1", port)
    try:
        cpu0, sw0 = proc_figures(proc.pid)
        time.sleep(idle_s)
        cpu1, sw1 = proc_figures(proc.pid)
        print("%-9s idle: %.4f s CPU per minute, %.2f wake-ups per second over %d s"
              % (name, (cpu1 - cpu0) * 60 / idle_s, (sw1 - sw0) / idle_s, idle_s))
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sent = []
        for _ in range(answers):
            # A pause of a few dots, never a whole number of milliseconds.
            time.sleep(0.25 + random.random() * 0.05)
            sent.append(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000)
            sender.sendto(b"E", to)
        time.sleep(0.5)
    finally:
        stop(proc, to)
    downs = key_downs(log)
    delays = []
    for t in sent:
        after = [d for d in downs if d >= t]
        if after and after[0] - t < 200:
            delays.append(after[0] - t)
    if len(delays) != len(sent):
        print("%-9s answer: %d of %d datagrams keyed" % (name, len(delays), len(sent)))
    if delays:
        print("%-9s answer: datagram to key-down p50 %.3f ms, p99 %.3f ms, max %.3f ms (%d)"
              % (name, percentile(delays, 50), percentile(delays, 99), max(delays),
                 len(delays)))


def flood(linesend, env, log, port, seconds, work):
    argv = [linesend, "--key-line=dtr:/dev/ttyFAKE0", "--sound=none",
            "--listen=127.0.0.1:%d" % port]
    out_path = os.path.join(work, "flood.out")
    with open(out_path, "w") as out:
        proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=out,
                                stderr=subprocess.STDOUT, env=env)
        time.sleep(1.5)
    to = ("127.0.0.1", port)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    sender.setblocking(False)
    # 25 wpm, dots only: the text that is timed goes first.
    sender.sendto(b"\x1b2 25", to)
    sender.sendto(b"E" * 2000, to)
    time.sleep(0.2)
    rng = random.Random(1)
    payloads = []
    for size in [1, 2, 7, 64, 255, 256, 1000, 1500, 4096, 9000, 32768, 65000]:
        payloads.append(bytes(rng.choice(b"EIS5H") for _ in range(size)))
        payloads.append(b"\x1b" + bytes(rng.randrange(256) for _ in range(size)))
    payloads.append(b"\x1bc10")
    sent = biggest = 0
    t_end = time.monotonic() + seconds
    next_look = 0.0
    try:
        while time.monotonic() < t_end:
            for p in payloads:
                try:
                    sender.sendto(p, to)
                    sent += 1
                except BlockingIOError:
                    pass
            now = time.monotonic()
            if now >= next_look:
                biggest = max(biggest, rss_kib(proc.pid))
                next_look = now + 0.2
    finally:
        stop(proc, to)
    with open(out_path, errors="replace") as f:
        said = [line.strip() for line in f if "drop" in line or "full" in line]
    m = [x for x in marks(log) if x < 100]
    print("flood %d s: %d datagrams sent, largest RSS %.1f MiB" % (seconds, sent, biggest / 1024))
    if m:
        print("flood dots (48 ms at 25 wpm): %d, p50 %.3f ms, p99 %.3f ms, min %.3f ms, max %.3f ms"
              % (len(m), percentile(m, 50), percentile(m, 99), min(m), max(m)))
    print("flood: linesend said: %s" % (" | ".join(said) if said else "nothing of drops"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("linesend")
    parser.add_argument("--idle-s", type=int, default=60)
    parser.add_argument("--answers", type=int, default=200)
    parser.add_argument("--flood-s", type=int, default=60)
    parser.add_argument("--cwdaemon", default=None)
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        shim = os.path.join(work, "fake_serial_shim.so")
        subprocess.run(["gcc", "-O2", "-shared", "-fPIC", "-o", shim,
                        os.path.join(here, "fake_serial_shim.c"), "-ldl"], check=True)
        keyers = [("linesend", None)]
        if args.cwdaemon:
            keyers.append(("cwdaemon", shutil.which(args.cwdaemon) or args.cwdaemon))
        for name, path in keyers if args.idle_s > 0 else []:
            log = os.path.join(work, name + ".log")
            env = dict(os.environ, LD_PRELOAD=shim, FAKE_SERIAL_LOG=log)
            port = free_port()
            if name == "linesend":
                argv = [args.linesend, "--key-line=dtr:/dev/ttyFAKE0", "--sound=none",
                        "--listen=127.0.0.1:%d" % port]
            else:
                argv = [path, "-n", "-d", "ttyFAKE0", "-x", "n", "-p", str(port),
                        "-s", "25"]
            idle_and_answer(name, argv, env, log, port, args.idle_s, args.answers)
        if args.flood_s > 0:
            log = os.path.join(work, "flood.log")
            env = dict(os.environ, LD_PRELOAD=shim, FAKE_SERIAL_LOG=log)
            flood(os.path.abspath(args.linesend), env, log, free_port(), args.flood_s, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
