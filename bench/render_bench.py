#!/usr/bin/python3
"""Rendering practice audio: cwdrill --render beside Debian's ebook2cw.

Usage: render_bench.py BUILD_DIR [--text FILE] [--cwtiming PATH] [--keep DIR]

Renders the same text at 20 wpm with `cwdrill --render` (WAV and MP3) and with
ebook2cw (MP3 at 48 kHz), and prints side by side: the time each took (wall
and CPU) and how many times faster than real time that is; then the speed
of a long WAV render beside two limit programs the bench builds with cc
(one ready block written over and over, and one sin() a sample, both
through libsndfile into the same folder), and of Vorbis and Opus beside
ebook2cw's Vorbis on one longer text (times real time, and that as a share
of ebook2cw's); then the element and
gap errors the timing analyser measures in each, and the keying sidebands
(carrier to sideband in dB, from a Hann-windowed averaged spectrum) of
cwdrill at every --rise and of ebook2cw's default ramp. The timing analyser
(cwtiming.py) and ebook2cw are instruments: a part whose tool is missing is
reported as skipped. Needs python3-numpy for the spectra and libsndfile.
"""
import argparse
import ctypes
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import wave

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from libsndfile import SfInfo, sndfile  # noqa: E402

WPM = 20


def run_timed(cmd, **kw):
    """Runs cmd; returns (wall s, cpu s of the child)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, **kw)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def read_audio(path):
    """Any libsndfile format -> (mono float32 samples, rate)."""
    info = SfInfo()
    f = sndfile.sf_open(path.encode(), 0x10, ctypes.byref(info))  # SFM_READ
    if not f:
        raise RuntimeError("cannot read " + path)
    chunks = []
    block = np.empty(65536 * info.channels, dtype=np.float32)
    while True:
        n = sndfile.sf_readf_float(f, block.ctypes.data, 65536)
        if n <= 0:
            break
        chunks.append(block[: n * info.channels].copy())
    sndfile.sf_close(f)
    x = np.concatenate(chunks) if chunks else np.zeros(0, np.float32)
    if info.channels > 1:
        x = x.reshape(-1, info.channels).mean(axis=1)
    return x, info.samplerate


def write_wav(path, x, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes((np.clip(x, -1, 1) * 32767).round().astype("<i2").tobytes())


def timing_errors(cwtiming, wav, word_gap_dots):
    if cwtiming is None:
        return None
    out = subprocess.run(
        ["/usr/bin/python3", cwtiming, wav, "--wpm", str(WPM), "--word-gap-dots",
         str(word_gap_dots), "--json"], check=True, capture_output=True,
        text=True).stdout
    s = json.loads(out)["summary"]
    return s.get("error_ms", {}), s.get("text", "")


def sideband_db(x, rate, carrier, offset):
    """Worst sideband line within +-5 Hz of carrier +- offset, in dB below the
    carrier, from averaged Hann-windowed 1 s spectra (1 Hz lines)."""
    n = rate
    win = np.hanning(n)
    segments = len(x) // n
    power = np.zeros(n // 2 + 1)
    for k in range(segments):
        power += np.abs(np.fft.rfft(x[k * n:(k + 1) * n] * win)) ** 2
    line = lambda f: power[int(round(f))]
    peak = max(line(carrier + d) for d in range(-3, 4))
    side = max(max(power[int(carrier + s * offset) - 5:int(carrier + s * offset) + 6])
               for s in (-1, 1))
    return 10 * np.log10(side / peak)


LIMITS_C = r"""
#include <math.h>
#include <sndfile.h>
#include <stdlib.h>
#include <string.h>
/* limits copy|sin OUT.wav FRAMES RATE: 16-bit mono WAV through libsndfile,
   one ready block written over and over, or 0.5 sin() of a 600 Hz phase
   computed a sample and rounded by the library. */
enum { kBlock = 4800 };
int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const int sine = strcmp(argv[1], "sin") == 0;
  const long long frames = atoll(argv[3]);
  const int rate = atoi(argv[4]);
  SF_INFO info = {0};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(argv[2], SFM_WRITE, &info);
  if (!f) return 1;
  static short ready[kBlock];
  static float block[kBlock];
  for (int i = 0; i < kBlock; ++i)
    ready[i] = (short)lrint(16383.5 * sin(2 * M_PI * ((600LL * i) % rate) / rate));
  for (long long n = 0; n < frames; n += kBlock) {
    const long long count = frames - n < kBlock ? frames - n : kBlock;
    if (sine) {
      for (long long i = 0; i < count; ++i)
        block[i] = (float)(0.5 * sin(2 * M_PI * (double)((600LL * (n + i)) % rate) / rate));
      if (sf_writef_float(f, block, count) != count) return 1;
    } else if (sf_writef_short(f, ready, count) != count) {
      return 1;
    }
  }
  return sf_close(f) != 0;
}
"""


def frames_of(path):
    info = SfInfo()
    f = sndfile.sf_open(path.encode(), 0x10, ctypes.byref(info))
    if not f:
        raise RuntimeError("cannot read " + path)
    sndfile.sf_close(f)
    return info.frames, info.samplerate


def best_of(runs, cmd, out, **kw):
    """The least CPU of `runs` runs of cmd (writing out afresh each time)."""
    best = None
    for _ in range(runs):
        if os.path.exists(out):
            os.unlink(out)
        wall, cpu = run_timed(cmd, **kw)
        if best is None or cpu < best[1]:
            best = (wall, cpu)
    return best


def throughput(cwdrill, ebook2cw, work, text):
    groups = 1000
    print(f"\nA long render beside the limits (--source=random --groups={groups}, "
          "48 kHz 16-bit WAV, least CPU of 3 runs, every file written afresh):")
    wav = os.path.join(work, "long.wav")
    ours = best_of(3, [cwdrill, "--render", "--source=random", f"--groups={groups}",
                       "--seed=1", f"--wpm={WPM}", f"--sound=file:{wav}"], wav)
    frames, rate = frames_of(wav)
    audio = frames / rate
    os.unlink(wav)
    source = os.path.join(work, "limits.c")
    limits = os.path.join(work, "limits")
    with open(source, "w") as f:
        f.write(LIMITS_C)
    subprocess.run(["cc", "-O2", "-o", limits, source, "-lsndfile", "-lm"], check=True)
    rows = [("cwdrill --render .wav", ours)]
    for name, mode in (("limit: a ready block copied", "copy"),
                       ("limit: sin() a sample", "sin")):
        out = os.path.join(work, f"{mode}.wav")
        rows.append((name, best_of(3, [limits, mode, out, str(frames), str(rate)], out)))
        os.unlink(out)
    print(f"  {'':34} {'audio s':>9} {'wall s':>8} {'cpu s':>7} {'x real time (cpu)':>18}"
          f" {'of the block copy':>18}")
    copy_cpu = rows[1][1][1]
    for name, (wall, cpu) in rows:
        print(f"  {name:34} {audio:9.1f} {wall:8.3f} {cpu:7.3f} {audio / max(cpu, 1e-6):18.0f}"
              f" {copy_cpu / max(cpu, 1e-6):18.2f}")

    # Lossy formats on a longer text: MORSE.TXT twenty times over.
    long_text = os.path.join(work, "long.txt")
    with open(text, "rb") as f:
        body = f.read()
    with open(long_text, "wb") as f:
        f.write(body * 20)
    runs = 3
    print(f"\nVorbis and Opus ({os.path.getsize(long_text)} bytes of text, 48 kHz, least CPU "
          f"of {runs} runs, the programs taking turns):")
    cases = [(f"cwdrill --render .{ext}", os.path.join(work, f"long.{ext}"),
              [cwdrill, "--render", f"--source={long_text}", f"--wpm={WPM}",
               f"--sound=file:{os.path.join(work, f'long.{ext}')}"], {})
             for ext in ("ogg", "opus")]
    if ebook2cw:
        prefix = os.path.join(work, "eb_long")
        cases.append(("ebook2cw -O -s 48000 (.ogg)", prefix + ".ogg",
                      [ebook2cw, "-O", "-w", str(WPM), "-s", "48000", "-c", "", "-p",
                       "-o", prefix, long_text], {"stderr": subprocess.DEVNULL, "cwd": work}))
    best = {}
    for _ in range(runs):
        for name, out, cmd, kw in cases:
            if os.path.exists(out):
                os.unlink(out)
            wall, cpu = run_timed(cmd, **kw)
            frames, rate = frames_of(out)
            os.unlink(out)
            if name not in best or cpu < best[name][1]:
                best[name] = (wall, cpu, frames / rate)
    print(f"  {'':34} {'audio s':>9} {'wall s':>8} {'cpu s':>7} {'x real time (cpu)':>18}"
          f" {'of ebook2cw':>12}")
    theirs = best.get(cases[-1][0]) if ebook2cw else None
    for name, _, _, _ in cases:
        wall, cpu, audio = best[name]
        speed = audio / max(cpu, 1e-6)
        ratio = f"{speed / (theirs[2] / max(theirs[1], 1e-6)):12.2f}" if theirs else ""
        print(f"  {name:34} {audio:9.1f} {wall:8.3f} {cpu:7.3f} {speed:18.0f} {ratio}")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("build")
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--text", default=os.path.join(here, "..", "MORSE.TXT"))
    p.add_argument("--cwtiming", default="/work/shared/tools/cwtiming.py")
    p.add_argument("--keep", help="keep the files in this folder")
    a = p.parse_args()
    cwdrill = os.path.join(a.build, "cwdrill", "cwdrill")
    cwtiming = a.cwtiming if os.path.exists(a.cwtiming) else None
    ebook2cw = shutil.which("ebook2cw")
    work = a.keep or tempfile.mkdtemp(prefix="render_bench_")
    os.makedirs(work, exist_ok=True)
    text = os.path.abspath(a.text)

    print(f"text: {text} ({os.path.getsize(text)} bytes), {WPM} wpm, 48 kHz")
    rows = []
    ours_wav = os.path.join(work, "cwdrill.wav")
    for name, out, extra in (
            ("cwdrill --render .wav", ours_wav, []),
            ("cwdrill --render .mp3", os.path.join(work, "cwdrill.mp3"), []),
            ("cwdrill --render .opus", os.path.join(work, "cwdrill.opus"), []),
            (".wav --noise=10 --qsb=5", os.path.join(work, "air.wav"),
             ["--noise=10", "--qsb=5", "--seed=1"])):
        wall, cpu = run_timed([cwdrill, "--render", f"--source={text}",
                               f"--wpm={WPM}", f"--sound=file:{out}", *extra])
        x, rate = read_audio(out)
        rows.append((name, wall, cpu, len(x) / rate))
    theirs_wav = None
    if ebook2cw:
        prefix = os.path.join(work, "ebook2cw")
        wall, cpu = run_timed([ebook2cw, "-w", str(WPM), "-s", "48000", "-b", "64",
                               "-c", "", "-p", "-o", prefix, text],
                              stderr=subprocess.DEVNULL, cwd=work)
        x, rate = read_audio(prefix + ".mp3")
        rows.append(("ebook2cw -s 48000 -b 64 (.mp3)", wall, cpu, len(x) / rate))
        theirs_wav = os.path.join(work, "ebook2cw.wav")
        write_wav(theirs_wav, x, rate)
    else:
        print("ebook2cw not installed: its column is skipped")

    print("\nTime to render (one core):")
    print(f"  {'':34} {'audio s':>9} {'wall s':>8} {'cpu s':>7} {'x real time (cpu)':>18}")
    for name, wall, cpu, audio in rows:
        print(f"  {name:34} {audio:9.1f} {wall:8.3f} {cpu:7.3f} {audio / max(cpu, 1e-6):18.0f}")

    throughput(cwdrill, ebook2cw, work, text)

    print("\nElement and gap errors against the ideal (cwtiming.py, ms):")
    if cwtiming is None:
        print("  cwtiming.py not found: skipped")
    else:
        # cwdrill's classic spacing puts 9 dots between words, ebook2cw 7.
        sets = [("cwdrill --render .wav", timing_errors(cwtiming, ours_wav, 9))]
        if theirs_wav:
            sets.append(("ebook2cw (.mp3 decoded)",
                         timing_errors(cwtiming, theirs_wav, 7)))
        sample_ms = 1000 / 48000
        print(f"  {'':26}" + "".join(f"{c:>18}" for c in
                                     ("dot", "dash", "elem gap", "char gap", "word gap")))
        for name, (errors, _) in sets:
            cells = []
            for c in ("dot", "dash", "elem", "char", "word"):
                e = errors.get(c)
                cells.append("-" if e is None else f"{e['mean']:+.3f}/{e['max_abs']:.3f}")
            print(f"  {name:26}" + "".join(f"{c:>18}" for c in cells))
        print(f"  (mean/max |error|; one sample at 48 kHz is {sample_ms:.4f} ms)")
        errors = sets[0][1][0]
        worst = max(errors[c]["max_abs"] for c in ("dot", "dash", "elem", "char", "word"))
        print(f"  cwdrill: every element and gap within {worst / sample_ms:.3f} samples")

    print("\nSidebands, PARIS at 20 wpm on 3000 Hz (dB below the carrier):")
    paris = os.path.join(work, "paris.txt")
    with open(paris, "w") as f:
        f.write("PARIS " * 60 + "\r\n")
    print(f"  {'':26}{'at +-400 Hz':>14}{'at +-2/rise':>14}")
    for rise in (1, 2, 3, 4, 5, 6, 8, 10):
        out = os.path.join(work, f"rise{rise}.wav")
        subprocess.run([cwdrill, "--render", f"--source={paris}", f"--wpm={WPM}",
                        "--tone=3000", f"--rise={rise}", f"--sound=file:{out}"],
                       check=True, stdout=subprocess.DEVNULL)
        x, rate = read_audio(out)
        offset = round(2000 / rise)
        print(f"  {'cwdrill --rise=' + str(rise):26}"
              f"{sideband_db(x, rate, 3000, 400):14.1f}"
              f"{sideband_db(x, rate, 3000, offset):14.1f}  (2/rise = {offset} Hz)")
    if ebook2cw:
        prefix = os.path.join(work, "eb_paris")
        subprocess.run([ebook2cw, "-w", str(WPM), "-s", "48000", "-b", "128", "-q", "1",
                        "-f", "3000", "-c", "", "-p", "-o", prefix, paris],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       cwd=work)
        x, rate = read_audio(prefix + ".mp3")
        print(f"  {'ebook2cw (default ramp)':26}{sideband_db(x, rate, 3000, 400):14.1f}"
              f"{'':14}  (128 kbps MP3)")
    if not a.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
