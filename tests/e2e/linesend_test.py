"""The keyer end to end: linesend in a pseudo-terminal, its key line traced."""

import os
import re
import signal
import socket
import subprocess
import tempfile
import unittest

from key_trace import read_trace
from ptyharness import PtyProgram, build_dir

STARS = "*" * 79
TITLE = ("*    linesend --- version 1.6 --- October-31-1995 for the IBM 4mhz PC."
         "        *")
PROMPT = "Enter keying speed in wpm....."


def linesend():
    return os.path.join(build_dir(), "linesend", "linesend")


def marks(changes):
    """Key-down lengths in seconds, checking that on and off alternate."""
    lengths = []
    for i in range(0, len(changes) - 1, 2):
        (down, on), (up, off) = changes[i], changes[i + 1]
        assert on and not off, changes
        lengths.append(up - down)
    return lengths


class LinesendTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.trace = os.path.join(self.dir.name, "key.txt")

    def start(self, args=(), **kwargs):
        argv = [linesend(), "--key-line=trace:" + self.trace, "--sound=none"]
        program = PtyProgram(argv + list(args), **kwargs)
        self.addCleanup(program.close)
        return program

    def test_banner_after_ten_empty_lines(self):
        p = self.start()
        p.wait_for("Enter ESC 2 to set the keying weighting.")
        for row in range(1, 11):
            self.assertEqual(p.row(row), "")
        self.assertEqual(p.row(11), STARS)
        self.assertEqual(p.row(12), TITLE)
        self.assertEqual(p.row(13), STARS)
        self.assertEqual(p.row(15), "This program keys Morse code out pin 2 of the "
                                    "IBM PC serial port to pin 7(GND).")
        self.assertEqual(p.row(17), "The default keying rate is 25 wpm.  Enter ESC "
                                    "followed by the new keying rate")
        self.assertEqual(p.row(20), "Enter ESC 2 to set the keying weighting.")
        self.assertEqual(p.row(22), STARS)
        self.assertEqual(p.cursor(), (24, 1))
        p.key("escape")
        p.type("1\r")
        self.assertEqual(p.wait_exit(), 0)
        self.assertTrue(p.modes_restored(), "terminal modes not restored")

    def test_typed_text_is_keyed_unechoed_and_escape_1_ends(self):
        p = self.start(args=["--step-us=200"])
        p.wait_for("Enter ESC 2")
        p.type("tea")
        p.key("escape")
        p.wait_for(PROMPT)
        p.type("1\r")
        p.wait_for("STOP in line 1480")
        self.assertEqual(p.wait_exit(), 0)
        self.assertTrue(p.modes_restored(), "terminal modes not restored")
        # Nothing typed for keying is on the screen: the banner scrolled up by
        # the prompt, its answer, an empty line, the message and an empty line.
        rows = [p.row(r) for r in range(1, 26)]
        self.assertNotIn("tea", p.text())
        at = rows.index(PROMPT + "1")
        self.assertEqual(rows[at + 1:at + 4], ["", "STOP in line 1480", ""])
        self.assertEqual(rows[at - 2:at], [STARS, ""])
        # T, E and A: four marks, the line up at the end. The dash of T and of
        # A are three dots (57.6 ms at 0.2 ms steps), the dots 19.2 ms.
        lengths = marks(read_trace(self.trace))
        self.assertEqual(len(lengths), 4)
        dash_t, dot_e, dot_a, dash_a = lengths
        for dash in (dash_t, dash_a):
            for dot in (dot_e, dot_a):
                self.assertGreater(dash, 2 * dot)

    def test_ctrl_c_is_skipped_while_waiting_and_ends_at_a_prompt(self):
        p = self.start()
        p.wait_for("Enter ESC 2")
        p.key("ctrl_c")
        p.key("escape")
        p.wait_for(PROMPT)
        p.type("4")
        p.key("ctrl_c")
        p.wait_for("*Break*")
        self.assertEqual(p.wait_exit(), 0)
        rows = [p.row(r) for r in range(1, 26)]
        at = rows.index(PROMPT + "4")
        self.assertEqual(rows[at + 1], "*Break*")
        self.assertTrue(p.modes_restored(), "terminal modes not restored")
        self.assertEqual(read_trace(self.trace), [])

    def test_terminate_while_keying_releases_the_line(self):
        p = self.start()
        p.wait_for("Enter ESC 2")
        p.key("escape")
        p.type("\r")  # the PARIS test, about a minute
        p.wait_until(lambda: os.path.getsize(self.trace) > 0, "keying")
        p.signal(signal.SIGTERM)
        self.assertEqual(p.wait_exit(), 128 + signal.SIGTERM)
        self.assertTrue(p.modes_restored(), "terminal modes not restored")
        changes = read_trace(self.trace)
        self.assertTrue(changes)
        self.assertFalse(changes[-1][1], "the line was left keyed")

    def test_redirected_input_is_keyed_to_its_end(self):
        result = subprocess.run(
            [linesend(), "--key-line=trace:" + self.trace, "--sound=none",
             "--step-us=100"],
            input=b"CQ CQ\n", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(TITLE.encode(), result.stdout)
        # C and Q have four elements each.
        self.assertEqual(len(marks(read_trace(self.trace))), 16)

    def test_command_line_errors(self):
        for args, status in ((["--help"], 0), (["--version"], 0),
                             (["--step-us=0"], 2), (["--colour"], 2),
                             (["extra"], 2), (["--key-line=trace:/nonexistent/x"], 1)):
            with self.subTest(args=args):
                result = subprocess.run([linesend()] + args, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=10)
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 2:
                    self.assertIn(b"linesend --help", result.stderr)

    def test_network_keyer_keys_datagrams_and_replies_beside_the_keyboard(self):
        p = self.start(args=["--listen=127.0.0.1:0", "--step-us=200"])
        p.wait_for("(UDP)")
        port = int(re.search(r"listening on 127\.0\.0\.1:(\d+) \(UDP\)",
                             p.flat_text()).group(1))
        p.wait_for("Enter ESC 2")
        logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(logger.close)
        logger.bind(("127.0.0.1", 0))
        logger.settimeout(20)
        # The reply goes after the next text's last key-up, with its line end;
        # the speed command's NUL and what follows it are not read.
        for datagram in (b"\x1b2 20\0\x1b2 40", b"\x1bhdone", b"et\r\n"):
            logger.sendto(datagram, ("127.0.0.1", port))
        self.assertEqual(logger.recv(100), b"hdone\r\n")
        self.assertEqual(len(read_trace(self.trace)), 4, "replied before the T's key-up")
        # Typed keys go through the same keyer.
        p.type("e")
        p.wait_until(lambda: len(read_trace(self.trace)) >= 6, "the typed E keyed",
                     timeout=20)
        logger.sendto(b"\x1b5", ("127.0.0.1", port))
        self.assertEqual(p.wait_exit(timeout=20), 0)
        self.assertTrue(p.modes_restored(), "terminal modes not restored")
        lengths = marks(read_trace(self.trace))
        # 20 wpm in 0.2 ms steps: a dot of 120 steps, 24 ms; a dash 72 ms.
        self.assertEqual(len(lengths), 3)
        for length, expected in zip(lengths, (0.024, 0.072, 0.024)):
            self.assertAlmostEqual(length, expected, delta=0.005)

    def test_network_device_command_moves_the_line_to_serial_ports_only(self):
        # The key line on a pty the test names (a user may); the network may
        # not move it to a terminal, a pty, a FIFO or a file, nor open them.
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        key_port = os.ttyname(slave)
        os.close(slave)
        other_master, other_slave = os.openpty()
        self.addCleanup(os.close, other_master)
        other_pty = os.ttyname(other_slave)
        os.close(other_slave)
        fifo = os.path.join(self.dir.name, "fifo")
        os.mkfifo(fifo)
        regular = os.path.join(self.dir.name, "passwd")
        with open(regular, "w") as f:
            f.write("root:x:0:0::/root:/bin/sh\n")
        watch = Inotify()
        self.addCleanup(watch.close)
        for path in (fifo, regular, other_pty):
            watch.add(path)
        p = self.start(args=["--key-line=break:" + key_port,
                             "--listen=127.0.0.1:0", "--step-us=200"])
        p.wait_for("(UDP)")
        port = int(re.search(r"listening on 127\.0\.0\.1:(\d+) \(UDP\)",
                             p.flat_text()).group(1))
        logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(logger.close)
        logger.bind(("127.0.0.1", 0))
        logger.settimeout(20)
        number = other_pty.rsplit("/", 1)[1]
        paths = ["/dev/tty", "/dev/console", "/dev/ptmx", other_pty,
                 "/dev/pts/../pts/" + number, fifo, regular]
        for path in paths:
            logger.sendto(b"\x1b8" + path.encode(), ("127.0.0.1", port))
        logger.sendto(b"\x1bhdone", ("127.0.0.1", port))
        logger.sendto(b"e", ("127.0.0.1", port))
        self.assertEqual(logger.recv(100), b"hdone\r\n")
        p.wait_until(lambda: p.flat_text().count("refused") >= len(paths),
                     "every move refused", timeout=10)
        held = set()
        for fd in os.listdir("/proc/%d/fd" % p.process.pid):
            try:
                held.add(os.readlink("/proc/%d/fd/%s" % (p.process.pid, fd)))
            except OSError:
                pass
        self.assertIn(key_port, held)
        for path in (other_pty, fifo, regular):
            self.assertNotIn(path, held)
        self.assertEqual(watch.opened(), [], "a refused path was opened")
        logger.sendto(b"\x1b5", ("127.0.0.1", port))
        self.assertEqual(p.wait_exit(timeout=20), 0)
        self.assertTrue(p.modes_restored(), "terminal modes not restored")


class Inotify:
    """Which watched paths were opened, by the kernel's inotify (IN_OPEN)."""

    IN_OPEN = 0x20

    def __init__(self):
        import ctypes
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self.fd >= 0
        self.paths = {}

    def add(self, path):
        wd = self.libc.inotify_add_watch(self.fd, path.encode(), self.IN_OPEN)
        assert wd >= 0, path
        self.paths[wd] = path

    def opened(self):
        import struct
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return []
        seen, at = [], 0
        while at < len(data):
            wd, mask, _cookie, length = struct.unpack_from("iIII", data, at)
            if mask & self.IN_OPEN:
                seen.append(self.paths.get(wd, "?"))
            at += 16 + length
        return seen

    def close(self):
        os.close(self.fd)


if __name__ == "__main__":
    unittest.main()
