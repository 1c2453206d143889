"""Runs a program in a pseudo-terminal under a terminal emulator (pyte).

Spawns the program with a given window size and TERM=xterm-256color, types
keys, waits for text to appear, reads cells and colours back, and after the
program's end tells its exit status and the terminal modes it left behind.
The emulated terminal has an alternate screen as xterm does, so a program that
leaves it without printing its last screen leaves nothing readable.
"""

import fcntl
import os
import select
import struct
import subprocess
import termios
import time

import pyte

# What xterm sends for the keys, cursor keys in their normal mode.
KEYS = {
    "up": b"\x1b[A",
    "down": b"\x1b[B",
    "right": b"\x1b[C",
    "left": b"\x1b[D",
    "app_up": b"\x1bOA",
    "home": b"\x1b[H",
    "end": b"\x1b[F",
    "insert": b"\x1b[2~",
    "delete": b"\x1b[3~",
    "page_up": b"\x1b[5~",
    "page_down": b"\x1b[6~",
    "f1": b"\x1bOP",
    "f9": b"\x1b[20~",
    "f10": b"\x1b[21~",
    "f11": b"\x1b[23~",
    "f12": b"\x1b[24~",
    "escape": b"\x1b",
    "enter": b"\r",
    "backspace": b"\x7f",
    "tab": b"\t",
    "ctrl_c": b"\x03",
}

_ALTERNATE_MODES = (47, 1047, 1049)


class AlternateScreen(pyte.Screen):
    """A pyte screen with xterm's alternate screen buffer (modes 47/1047/1049)."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self._saved = None

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and any(m in _ALTERNATE_MODES for m in modes):
            if self._saved is None:
                lines = {y: dict(line) for y, line in self.buffer.items()}
                self._saved = (lines, self.cursor.x, self.cursor.y)
                self.buffer.clear()
                self.dirty.update(range(self.lines))
            modes = tuple(m for m in modes if m not in _ALTERNATE_MODES)
            if not modes:
                return
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and any(m in _ALTERNATE_MODES for m in modes):
            if self._saved is not None:
                lines, x, y = self._saved
                self._saved = None
                self.buffer.clear()
                for row, line in lines.items():
                    self.buffer[row].update(line)
                self.cursor.x, self.cursor.y = x, y
                self.dirty.update(range(self.lines))
            modes = tuple(m for m in modes if m not in _ALTERNATE_MODES)
            if not modes:
                return
        super().reset_mode(*modes, **kwargs)

    @property
    def on_alternate(self):
        return self._saved is not None


def build_dir():
    path = os.environ.get("CWSUITE_BUILD_DIR")
    if not path:
        raise RuntimeError("CWSUITE_BUILD_DIR names the build directory")
    return path


class PtyProgram:
    """One program in a pseudo-terminal of rows x columns."""

    def __init__(self, argv, rows=25, columns=80, term="xterm-256color", utf8=True,
                 env=None, stdin=None, before=b""):
        self.master, self.slave = os.openpty()
        self._set_size(rows, columns)
        self.modes_before = termios.tcgetattr(self.slave)
        self.screen = AlternateScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = bytearray()
        if before:
            self.feed(before)
        environment = dict(os.environ)
        environment.pop("LINES", None)
        environment.pop("COLUMNS", None)
        environment.update({"TERM": term, "LC_ALL": "C.UTF-8" if utf8 else "C"})
        environment.update(env or {})
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            argv, stdin=stdin if stdin is not None else slave, stdout=slave, stderr=slave,
            env=environment, preexec_fn=controlling_terminal, close_fds=True)

    def _set_size(self, rows, columns):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def feed(self, data):
        self.raw += data
        self.stream.feed(data)

    def pump(self, timeout=0.05):
        """Reads what the program has written, waiting at most `timeout` for it."""
        got = False
        while True:
            ready, _, _ = select.select([self.master], [], [], timeout)
            if not ready:
                return got
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return got
            if not data:
                return got
            self.feed(data)
            got = True
            timeout = 0.01

    def text(self):
        return "\n".join(self.screen.display)

    def row(self, row):
        """Row `row` (from 1) of the emulated screen, trailing blanks trimmed."""
        return self.screen.display[row - 1].rstrip()

    def cell(self, row, column):
        """The pyte Char at row, column (from 1): data, fg, bg, bold, reverse."""
        return self.screen.buffer[row - 1][column - 1]

    def cursor(self):
        return self.screen.cursor.y + 1, self.screen.cursor.x + 1

    def wait_for(self, text, timeout=5.0):
        """Waits until `text` is on the screen; fails with the screen shown."""
        deadline = time.monotonic() + timeout
        while text not in self.text():
            if time.monotonic() > deadline:
                raise AssertionError("%r not on the screen:\n%s" % (text, self.text()))
            self.pump(0.05)

    def wait_until(self, predicate, what, timeout=5.0):
        """Waits until predicate() holds; fails with `what` and the screen shown."""
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise AssertionError("%s did not happen:\n%s" % (what, self.text()))
            self.pump(0.05)

    def pump_until(self, end):
        """Reads what the program writes until time.monotonic() reaches `end`."""
        while time.monotonic() < end:
            self.pump(min(0.01, max(0.0, end - time.monotonic())))

    def await_kitty_query(self):
        """Waits for the program to ask for the kitty keyboard protocol."""
        self.wait_until(lambda: b"\x1b[?u" in bytes(self.raw), "the protocol's query")

    def answer_kitty_query(self, flags):
        """Answers the protocol's query as a terminal speaking it with `flags`
        does (the flags, then the primary device attributes)."""
        self.await_kitty_query()
        self.type("\x1b[?%du\x1b[?62;22c" % flags)

    def flat_text(self):
        """The screen as one string, so text wrapped over rows reads on."""
        return "".join(self.screen.display)

    def type(self, data):
        if isinstance(data, str):
            data = data.encode()
        os.write(self.master, data)

    def key(self, name):
        self.type(KEYS[name])

    def resize(self, rows, columns):
        """Changes the window size; the kernel sends SIGWINCH to the program."""
        self._set_size(rows, columns)
        self.screen.resize(rows, columns)

    def signal(self, sig):
        self.process.send_signal(sig)

    def wait_exit(self, timeout=5.0):
        """Waits for the end; returns the exit status (negative: killed by a signal)."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.process.kill()
                raise AssertionError("the program did not end:\n%s" % self.text())
            self.pump(0.05)
        self.pump(0.1)
        return self.process.returncode

    def modes(self):
        """The terminal modes now (after the end: what the program left)."""
        return termios.tcgetattr(self.slave)

    def modes_restored(self):
        now = self.modes()
        # iflag, oflag, cflag, lflag and the control characters.
        return now[0:4] == self.modes_before[0:4] and now[6] == self.modes_before[6]

    def close(self):
        """Ends the program if it still runs and closes the pty; once only."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.slave is None:
            return
        os.close(self.master)
        os.close(self.slave)
        self.master = self.slave = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
