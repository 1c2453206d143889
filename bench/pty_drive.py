#!/usr/bin/env python3
"""Runs one command in an 80x25 pseudo-terminal, appending all it writes to
a transcript with a stamp (seconds from the command's start) at each step.
For bench/bare_debian_bench.sh.

With DRIVE_PASSWORD set, types it at su's "Password:" prompt. With
DRIVE_PRACTICE=1, answers cwdrill's set-up as a user would (a key at the
introduction, Enter at the source menu for MORSE.TXT, n, 20 wpm), lets it
practise 5 s and types Ctrl-C. Exits with the command's status.

    bench/pty_drive.py TRANSCRIPT COMMAND [ARG]...
"""

import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

STEPS = [
    # (what appears, what is typed, the stamp)
    (b"Type any key to continue", b" ", "the introduction is on the screen; a key"),
    (b"Your response:", b"\r", "Enter at the source menu"),
    (b"(y or n)", b"n\r", "n: copy mode"),
    (b"words per minute:", b"20\r", "20 wpm"),
]


def main():
    log = open(sys.argv[1], "ab", buffering=0)
    command = sys.argv[2:]
    password = os.environ.get("DRIVE_PASSWORD", "").encode()
    practice = os.environ.get("DRIVE_PRACTICE") == "1"
    start = time.monotonic()

    def stamp(text):
        log.write(b"\n[%8.1f s] %s\n" % (time.monotonic() - start, text.encode()))

    stamp("start: " + " ".join(command))
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    recent, done, practising = b"", set(), None
    while True:
        if not select.select([fd], [], [], 1.0)[0]:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        log.write(data)
        recent = (recent + data)[-4096:]
        if password and recent.rstrip().endswith(b"Password:"):
            stamp("root's password typed at su's prompt")
            os.write(fd, password + b"\n")
            recent = b""
        if not practice:
            continue
        for text, answer, what in STEPS:
            if text in recent and text not in done:
                done.add(text)
                stamp(what)
                time.sleep(0.3)
                os.write(fd, answer)
                recent = b""
                if text == STEPS[-1][0]:
                    practising = time.monotonic()
        if practising is not None and time.monotonic() - practising > 5:
            stamp("practised 5 s; Ctrl-C")
            os.write(fd, b"\x03")
            practising = None
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    stamp("end: exit status %d" % code)
    sys.exit(code)


if __name__ == "__main__":
    main()
