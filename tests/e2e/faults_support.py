"""Shared steps of the fault tests: cwdrill in a pty through its set-up, the
key line's trace read back, and the checks every fault must pass (terminal
modes restored, key line released)."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import key_trace
import ptyharness

# A dot at 20 words per minute, seconds.
DOT_20 = 0.060


def program(name):
    return os.path.join(ptyharness.build_dir(), name, name)


def catches(pid, sig):
    """Whether process `pid` has a handler for `sig` (SigCgt in /proc)."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("SigCgt:"):
                return bool(int(line.split()[1], 16) >> (sig - 1) & 1)
    return False


def read_trace(path):
    """[(seconds, on)] from a trace key line file; [] if there is none."""
    return key_trace.read_trace(path) if os.path.exists(path) else []


class FaultTest(unittest.TestCase):
    """A temporary folder per test and the usual set-up answers."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="faults.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.trace = os.path.join(self.dir, "line.trace")

    def path(self, name):
        return os.path.join(self.dir, name)

    def write_file(self, name, data):
        path = self.path(name)
        with open(path, "wb" if isinstance(data, bytes) else "w") as out:
            out.write(data)
        return path

    def small_disk(self, kib, full=False):
        """A tmpfs of `kib` KiB (filled up first when `full`); skips without root."""
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        disk = tempfile.mkdtemp(prefix="disk.", dir=self.dir)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % kib, "tmpfs", disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a tmpfs here: %s" % mounted.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", disk])
        if full:
            filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(filler, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(filler)
        return disk

    def start(self, args, rows=25, columns=80, env=None, name="cwdrill"):
        run = ptyharness.PtyProgram([program(name)] + args, rows=rows, columns=columns, env=env)
        self.addCleanup(run.close)
        return run

    def set_up_run(self, run, source, speed="20", response="n"):
        """Answers the introduction and the questions for `source`; returns
        the monotonic time just before the speed, the last answer, was typed
        (the practice starts after it)."""
        run.wait_for("Type any key to continue")
        run.type(" ")
        run.wait_for("Your response:")
        run.type(source + "\r")
        if response is not None:
            run.wait_for("(y or n)")
            run.type(response + "\r")
        run.wait_for("words per minute")
        typed = time.monotonic()
        run.type(speed + "\r")
        return typed

    def start_keying(self, name, args):
        """`name` practising (cwdrill) or keying typed text (linesend) slowly
        enough that a test can act in the middle of an element."""
        if name == "cwdrill":
            practice = self.write_file("paris.txt", "PARIS " * 20)
            run = self.start(args)
            self.set_up_run(run, practice, speed="5")
        else:
            # Steps of 2 ms make a dot at the start rate 0.19 s long.
            run = self.start(args + ["--step-us=2000"], name="linesend")
            run.wait_for("Enter ESC 2")
            run.type("PARIS PARIS PARIS")
        return run

    def keyed_run(self, name, args=None):
        """start_keying() with the trace key line, stopped in a keyed element."""
        run = self.start_keying(name, (args or ["--sound=none"]) + ["--key-line=trace:" + self.trace])
        run.wait_until(lambda: read_trace(self.trace) and read_trace(self.trace)[-1][1],
                       "a keyed element", 10)
        return run

    def assert_restored(self, run):
        self.assertTrue(run.modes_restored(), "terminal modes not restored:\n" + run.text())
        self.assertFalse(run.screen.on_alternate, "left on the alternate screen")

    def assert_released(self):
        changes = read_trace(self.trace)
        if changes:
            self.assertFalse(changes[-1][1], "the key line was left on")

    def keyed_span(self):
        changes = read_trace(self.trace)
        ons = [t for t, on in changes if on]
        offs = [t for t, on in changes if not on]
        return len(ons), len(offs), (offs[-1] - ons[0]) if ons and offs else 0.0


def paris_span(words):
    """First key-down to last key-up of `words` times "PARIS " at 20 wpm."""
    # 43 dots of PARIS and 9 of silence after its last element (one element
    # gap, two more for the character, six for the word); the last run's
    # silence is not keyed.
    return (words * 52 - 9) * DOT_20


PARIS_ELEMENTS = 14  # .--. .- .-. .. ...
