#!/usr/bin/python3
"""A rendered WAV past 4 GiB: cwdrill --render of random groups long enough
to pass a plain WAV's 32-bit sizes, then the file read back to its end.

Usage: long_file_bench.py BUILD_DIR [--groups N] [--dir DIR]

Prints the render's time, the file's size and form (RF64 past 4 GiB), the
length its header gives beside the length its size gives, and the frames
libsndfile and sox read to the very end, with the loudness of the last
minute (sound to the end, not a wrapped header's silence). The file (about
4.5 GB at the default) is deleted afterwards. Needs libsndfile; sox is
used when installed.
"""
import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from libsndfile import SfInfo, sndfile  # noqa: E402


FORMS = {0x010000: "WAV", 0x220000: "RF64", 0x130000: "W64"}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("build")
    p.add_argument("--groups", type=int, default=10000)
    p.add_argument("--dir", default=None, help="where the file is written")
    a = p.parse_args()
    cwdrill = os.path.join(a.build, "cwdrill", "cwdrill")
    work = tempfile.mkdtemp(prefix="long_file_bench_", dir=a.dir)
    path = os.path.join(work, "long.wav")
    try:
        start = time.monotonic()
        run = subprocess.run([cwdrill, "--render", "--source=random",
                              f"--groups={a.groups}", "--wpm=20", "--seed=1",
                              f"--sound=file:{path}"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.monotonic() - start
        size = os.path.getsize(path)
        print(f"cwdrill --render --groups={a.groups} --wpm=20: status {run.returncode}, "
              f"{wall:.1f} s, stderr {run.stderr.strip()!r}")
        info = SfInfo()
        f = sndfile.sf_open(path.encode(), 0x10, ctypes.byref(info))
        if not f:
            print("libsndfile cannot open the file")
            return 1
        form = FORMS.get(info.format & 0x0FFF0000, hex(info.format))
        print(f"file: {size} bytes ({size / 2**30:.3f} GiB), {form}, "
              f"{info.samplerate} Hz")
        print(f"header: {info.frames} frames = {info.frames / info.samplerate / 3600:.4f} h; "
              f"the size gives at most {size // 2} frames")
        block = np.empty(1 << 20, dtype=np.int16)
        read = 0
        tail = []
        last_minute = 60 * info.samplerate
        while True:
            n = sndfile.sf_readf_short(f, block.ctypes.data, block.size)
            if n <= 0:
                break
            read += n
            if read > info.frames - last_minute:
                tail.append(block[:n].copy())
        sndfile.sf_close(f)
        end = np.concatenate(tail)[-last_minute:] if tail else np.zeros(0, np.int16)
        peak = int(np.abs(end.astype(np.int32)).max()) if end.size else 0
        print(f"libsndfile read {read} frames to the end "
              f"({'all' if read == info.frames else 'NOT all'} the header gives); "
              f"the last minute peaks at {peak} of 32767")
        sox = shutil.which("sox")
        if sox:
            out = subprocess.run([sox, path, "-n", "stat"], capture_output=True,
                                 text=True).stderr
            length = [line for line in out.splitlines() if line.startswith("Length")]
            samples = [line for line in out.splitlines() if line.startswith("Samples read")]
            print("sox, read to its end: " + "; ".join(x.strip() for x in length + samples))
        else:
            print("sox not installed: its reading is skipped")
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
