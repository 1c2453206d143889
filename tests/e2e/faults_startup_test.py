"""How the programs are started, end to end: closed standard descriptors,
numeric options past what they hold, signals ignored at start, a stop
request while the last sounds play out, and an inverted port's hang-up on
close."""

import os
import select
import signal
import subprocess
import termios
import time
import unittest

import ptyharness
from faults_support import FaultTest, program


def closing(*fds):
    """A preexec_fn that closes the given standard descriptors."""
    def close():
        for fd in fds:
            os.close(fd)
    return close


def drain(fd, timeout=0.3):
    """What can be read from `fd` until it stays quiet for `timeout`."""
    data = b""
    while select.select([fd], [], [], timeout)[0]:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


class StartupFaultTest(FaultTest):
    def open_pty(self):
        """A pseudo-terminal standing in for a serial port: (master, path)."""
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        return master, slave, os.ttyname(slave)

    def test_closed_standard_descriptors_get_nothing_of_the_program(self):
        master, _, port = self.open_pty()
        drain(master)
        trace_lines = lambda: open(self.trace).read().splitlines()
        cases = [
            # (argv, descriptors closed, input)
            ([program("linesend"), "--sound=none", "--step-us=100",
              "--key-line=break:" + port], (1,), b"E\n"),
            ([program("linesend"), "--sound=none", "--step-us=100",
              "--key-line=trace:" + self.trace], (1, 2), b"E\n"),
            ([program("cwdrill"), "--source=random", "--groups=1", "--response=no",
              "--wpm=60", "--sound=none", "--key-line=trace:" + self.trace], (0, 1, 2), None),
        ]
        for argv, closed, given in cases:
            with self.subTest(argv=argv[0], closed=closed):
                result = subprocess.run(
                    argv, input=given, stdin=None if given else subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL if 1 not in closed else None,
                    stderr=subprocess.DEVNULL if 2 not in closed else None,
                    preexec_fn=closing(*closed), timeout=30)
                self.assertEqual(result.returncode, 0)
                if "--key-line=break:" + port in argv:
                    # Not one byte of the screen went out of the port.
                    self.assertEqual(drain(master), b"")
                else:
                    lines = trace_lines()
                    self.assertTrue(lines)
                    for line in lines:
                        ms, state = line.split()
                        float(ms)
                        self.assertIn(state, ("on", "off"), line)

    def test_numeric_options_are_bounded_by_what_they_hold(self):
        cases = [
            # (program, option, exit status with --help)
            ("cwdrill", "--minutes=153722867", 0),
            ("cwdrill", "--minutes=153722868", 2),
            ("cwdrill", "--minutes=1e300", 2),
            ("morse", "--minutes=99999999999999999999", 2),
            ("cwdrill", "--groups=2147483647", 0),
            ("cwdrill", "--groups=2147483648", 2),
            ("cwdrill", "--koch=100", 2),
            ("cwdrill", "--latency=501", 2),
            ("cwdrill", "--seed=18446744073709551615", 0),
            ("cwdrill", "--seed=18446744073709551616", 2),
            ("linesend", "--step-us=1000001", 2),
            ("linesend", "--ptt-tail=10001", 2),
        ]
        for name, option, status in cases:
            with self.subTest(option=option, program=name):
                args = [program(name), option, "--help"]
                if name == "linesend" and option.startswith("--ptt"):
                    args.insert(1, "--ptt=rts:/dev/ttyS9")
                result = subprocess.run(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, timeout=10)
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 2:
                    self.assertIn(option.split("=")[0], result.stderr)

    def test_a_stop_while_the_last_sounds_play_out_ends_with_its_status(self):
        # Characters at 20 wpm spaced out to 1 wpm: after each echo a gap of
        # seconds, which a redirected input at its end plays out.
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal.Signals(sig).name):
                run = subprocess.Popen(
                    [program("cwdrill"), "--source=random", "--response=no", "--wpm=20",
                     "--effective-wpm=1", "--sound=none", "--key-line=trace:" + self.trace],
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                out = b""
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline:
                    if select.select([run.stdout], [], [], 0.1)[0]:
                        out += os.read(run.stdout.fileno(), 4096)
                    practice = out.split(b"F9 to pause.", 1)
                    if len(practice) == 2 and practice[1].strip():
                        break
                else:
                    self.fail("no character echoed: %r" % out)
                time.sleep(0.3)
                run.send_signal(sig)
                _, err = run.communicate(timeout=10)
                self.assertEqual(run.returncode, 128 + sig, err)
                self.assertNotIn(b"terminate called", err)
                self.assert_released()

    def test_ending_signals_ignored_at_start_stay_ignored(self):
        cases = [
            # (ignored, the one that then ends the run)
            (signal.SIGHUP, signal.SIGTERM),
            (signal.SIGTERM, signal.SIGHUP),
        ]
        for name, ready in (("linesend", "Enter ESC 2"), ("cwdrill", "Type any key")):
            for ignored, ender in cases:
                with self.subTest(program=name, ignored=signal.Signals(ignored).name):
                    # As nohup does: the disposition is inherited across exec.
                    before = signal.signal(ignored, signal.SIG_IGN)
                    try:
                        run = ptyharness.PtyProgram(
                            [program(name), "--sound=none", "--key-line=trace:" + self.trace])
                    finally:
                        signal.signal(ignored, before)
                    self.addCleanup(run.close)
                    run.wait_for(ready)
                    run.signal(ignored)
                    run.pump(0.5)
                    self.assertIsNone(run.process.poll(), "ended by an ignored signal")
                    run.signal(ender)
                    self.assertEqual(run.wait_exit(5), 128 + ender)
                    self.assert_restored(run)
                    run.close()

    def test_inverted_port_has_its_hang_up_on_close_turned_off(self):
        for invert in (False, True):
            with self.subTest(invert=invert):
                master, slave, port = self.open_pty()
                modes = termios.tcgetattr(slave)
                modes[2] |= termios.HUPCL
                termios.tcsetattr(slave, termios.TCSANOW, modes)
                result = subprocess.run(
                    [program("linesend"), "--sound=none", "--step-us=100",
                     "--key-line=break:" + port] + (["--invert"] if invert else []),
                    input=b"E\n", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    timeout=30)
                self.assertEqual(result.returncode, 0, result.stderr)
                hangs_up = bool(termios.tcgetattr(slave)[2] & termios.HUPCL)
                said = b"hang-up on close turned off" in result.stderr
                # Only --invert changes it, and says so.
                self.assertEqual(hangs_up, not invert)
                self.assertEqual(said, invert, result.stderr)


if __name__ == "__main__":
    unittest.main()
