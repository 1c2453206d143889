#!/usr/bin/python3
"""The pileup's figures: rendering speed with 8 callers and the live CPU.

Usage: pileup_bench.py BUILD_DIR [--minutes M] [--live-seconds S] [--sound DEV]
                       [--cwdecode PATH] [--keep DIR]

1. Renders `cwdrill --render --pileup=8 --minutes=M` with band noise, static
   crashes, fading and transmitter faults, mono and stereo, and prints wall
   and CPU time and how many times faster than real time that is.
2. When sox and a decoder (--cwdecode, an instrument such as a Debian
   decoder's wrapper) are there: band-passes every caller's carrier out of a
   clean 8-caller render alone and prints what the decoder reads beside the
   call.
3. Runs `cwdrill --pileup=8` live in a pseudo-terminal at 40 wpm with noise
   (the stations at 40 wpm too) on the sound device (default alsa:null, a
   real-time sink that renders every sample), calling CQ every 5 s, in mono
   and in stereo, and prints the program's CPU share of one core over each
   run.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "harness"))
from ptyharness import PtyProgram  # noqa: E402
from process_cpu import cpu_seconds  # noqa: E402

F1, F10 = b"\x1bOP", b"\x1b[21~"


def run_timed(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout.decode()
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, out



def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--live-seconds", type=float, default=60)
    parser.add_argument("--sound", default="alsa:null")
    parser.add_argument("--cwdecode")
    parser.add_argument("--private-pulse", action="store_true",
                        help="the live run also through a private PulseAudio "
                             "server's null sink (--sound=pulse)")
    parser.add_argument("--keep")
    args = parser.parse_args()
    cwdrill = os.path.join(args.build, "cwdrill", "cwdrill")
    work = args.keep or tempfile.mkdtemp(prefix="pileup_bench.")
    os.makedirs(work, exist_ok=True)

    print("Rendering 8 callers for %g minutes (noise 20 dB, 10 crashes/min, qsb 20 s, "
          "chirp, drift, clicks):" % args.minutes)
    for name, extra in (("mono", []), ("stereo", ["--stereo"])):
        wav = os.path.join(work, "render_%s.wav" % name)
        wall, cpu, _ = run_timed(
            [cwdrill, "--render", "--pileup=8", "--minutes=%g" % args.minutes, "--seed=1",
             "--noise=20", "--qrn=10", "--qsb=20", "--faults=chirp,drift,clicks",
             "--qrm", "--sound=file:" + wav] + extra)
        audio = args.minutes * 60
        print("  %-6s wall %6.3f s  cpu %6.3f s  %7.0f x real time (wall)" %
              (name, wall, cpu, audio / wall))

    sox = shutil.which("sox")
    if sox and args.cwdecode:
        wav = os.path.join(work, "clean.wav")
        _, _, out = run_timed([cwdrill, "--render", "--pileup=8", "--minutes=1",
                               "--seed=21", "--sound=file:" + wav])
        print("Each carrier of a clean 8-caller render band-passed alone "
              "(sox sinc, 44 Hz wide), read by %s:" % args.cwdecode)
        for call, hertz in re.findall(r"^  (\S+) +599 \d+ +(\d+) Hz", out, re.M):
            alone = os.path.join(work, "carrier_%s.wav" % hertz)
            f = int(hertz)
            subprocess.run([sox, wav, alone, "sinc", "-t", "15", "%d-%d" % (f - 22, f + 22)],
                           check=True)
            got = subprocess.run([args.cwdecode, alone], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL).stdout.decode().strip()
            print("  %-8s %4s Hz  %s" % (call, hertz, got))
    else:
        print("Carrier decoding skipped (needs sox and --cwdecode)")

    log = os.path.join(work, "live.log")

    def live(sound, env, extra=()):
        argv = [cwdrill, "--pileup=8", "--caller-wpm=40", "--wpm=40", "--noise=20",
                "--sound=" + sound, "--key-line=none", "--seed=3", "--log=" + log, *extra]
        with PtyProgram(argv, env=dict(env, HOME=work)) as pty:
            pty.wait_for("PILEUP", timeout=10)
            start_cpu = cpu_seconds(pty.process.pid)
            start = time.monotonic()
            next_cq = start
            while time.monotonic() - start < args.live_seconds:
                if time.monotonic() >= next_cq:
                    pty.type(F1)
                    next_cq += 5
                pty.pump(0.2)
            used = cpu_seconds(pty.process.pid) - start_cpu
            elapsed = time.monotonic() - start
            pty.type(F10)
            pty.wait_exit(10)
        print("Live, %s%s, 8 callers at 40 wpm, noise 20 dB, CQ every 5 s for %.0f s: "
              "CPU %.2f s = %.2f %% of one core" % (sound, " ".join(("",) + tuple(extra)),
                                                      elapsed, used, 100 * used / elapsed))

    live(args.sound, {})
    live(args.sound, {}, ["--stereo"])
    if args.private_pulse:
        from private_sound_server import PrivateSoundServer
        with PrivateSoundServer() as server:
            live("pulse", server.env)
        with PrivateSoundServer(channels=2) as server:
            live("pulse", server.env, ["--stereo"])
    if not args.keep:
        shutil.rmtree(work, True)


if __name__ == "__main__":
    main()
