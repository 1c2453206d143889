"""Key line faults end to end: a serial port missing, not permitted, not a
tty, or gone in the middle of a run (a pty whose master is closed)."""

import os
import signal
import time
import unittest

from faults_support import FaultTest, paris_span


def flock_holders(path):
    """The process ids holding a flock on `path`'s device, from /proc/locks."""
    info = os.stat(path)
    where = "%02x:%02x:%d" % (os.major(info.st_dev), os.minor(info.st_dev), info.st_ino)
    holders = []
    with open("/proc/locks") as locks:
        for line in locks:
            fields = line.split()
            if fields[1] == "->":
                fields = fields[1:]
            if fields[1] == "FLOCK" and fields[5] == where:
                holders.append(int(fields[4]))
    return holders


class KeyLineFaultTest(FaultTest):
    def refused(self, name, args, text):
        run = self.start(args, name=name)
        self.assertEqual(run.wait_exit(5), 1, run.text())
        self.assert_restored(run)
        self.assertIn(text, run.text())

    def test_named_port_that_cannot_be_used_is_an_error_naming_it(self):
        regular = self.write_file("regular", "not a port")
        cases = [
            ("missing", "break:" + self.path("ttyMISSING")),
            ("a regular file", "dtr:" + regular),
            ("a folder", "rts:" + self.dir),
        ]
        for program in ("cwdrill", "linesend"):
            for name, value in cases:
                with self.subTest(program=program, port=name):
                    path = value.split(":", 1)[1]
                    self.refused(program, ["--sound=none", "--key-line=" + value], path)

    def test_port_without_permission_is_an_error_naming_it(self):
        if os.geteuid() == 0:
            self.skipTest("root may open any port")
        port = self.write_file("ttyLOCKED", "")
        os.chmod(port, 0)
        for program in ("cwdrill", "linesend"):
            with self.subTest(program):
                self.refused(program, ["--sound=none", "--key-line=break:" + port], port)

    def test_port_gone_mid_run_leaves_the_run_going_without_the_line(self):
        master, slave = os.openpty()
        port = os.ttyname(slave)
        os.close(slave)
        practice = self.write_file("paris.txt", "PARIS PARIS")
        run = self.start(["--sound=none", "--key-line=break:" + port])
        try:
            typed = self.set_up_run(run, practice)
            run.wait_for("PA", 5)
            time.sleep(0.3)
        finally:
            os.close(master)
        # The run ends on time: after its keying, from the answer that
        # started it, and not held up by the dead port. (Timed from when the
        # test saw "PA", the lower bound was missed by a test that saw it
        # late on a loaded machine.)
        self.assertEqual(run.wait_exit(15), 0, run.text())
        elapsed = time.monotonic() - typed
        self.assertGreaterEqual(elapsed, paris_span(2))
        self.assertLess(elapsed, paris_span(2) + 2.0)
        self.assert_restored(run)
        self.assertIn("PARIS PARIS", run.text())
        notices = [line for line in run.text().splitlines() if port in line]
        self.assertEqual(len(notices), 1, run.text())

    def test_port_lost_mid_run_is_said_at_once_below_the_screen(self):
        master, slave = os.openpty()
        port = os.ttyname(slave)
        os.close(slave)
        practice = self.write_file("paris.txt", "PARIS " * 4)
        # A terminal with a row below the 80x25 screen shows the notice there.
        run = self.start(["--sound=none", "--key-line=break:" + port], rows=30)
        try:
            self.set_up_run(run, practice)
            run.wait_for("PA", 5)
        finally:
            os.close(master)
        run.wait_until(lambda: port in run.row(26), "the notice on row 26", 5)
        self.assertIsNone(run.process.poll(), "the run goes on")
        self.assertIn("cwdrill: key line %s: the port stopped working" % port, run.row(26))
        self.assertNotIn(port, "".join(run.row(r) for r in range(1, 26)))
        self.assertEqual(run.wait_exit(15), 0, run.text())
        self.assert_restored(run)
        # Once more after the run, on standard error.
        self.assertIn("PARIS PARIS", run.text())
        notices = [line for line in run.text().splitlines() if port in line]
        self.assertEqual(len(notices), 1, run.text())

    def test_port_lost_mid_run_is_said_at_once_in_the_title_of_an_80x25_xterm(self):
        master, slave = os.openpty()
        port = os.ttyname(slave)
        os.close(slave)
        practice = self.write_file("paris.txt", "PARIS " * 4)
        # No row below the screen and no status line: xterm's title bar.
        run = self.start(["--sound=none", "--key-line=break:" + port])
        try:
            self.set_up_run(run, practice)
            run.wait_for("PA", 5)
        finally:
            os.close(master)
        run.wait_until(lambda: port in run.screen.title, "the notice in the title", 5)
        self.assertIsNone(run.process.poll(), "the run goes on")
        self.assertIn("key line %s: the port stopped working" % port, run.screen.title)
        self.assertNotIn(port, run.text())
        self.assertEqual(run.wait_exit(15), 0, run.text())
        self.assert_restored(run)
        # The user's own title was saved before and is put back at the end.
        raw = bytes(run.raw)
        self.assertLess(raw.index(b"\x1b[22;2t"), raw.index(b"\x1b]2;"))
        self.assertGreater(raw.rindex(b"\x1b[23;2t"), raw.rindex(b"\x1b]2;"))

    def test_sigkill_leaves_the_port_to_the_kernel_which_drops_the_lock(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        port = os.ttyname(slave)
        os.close(slave)
        run = self.start(["--sound=none", "--key-line=break:" + port], name="linesend")
        run.wait_for("Enter ESC 2")
        self.assertTrue(flock_holders(port), "the port is locked while in use")
        run.signal(signal.SIGKILL)
        self.assertEqual(run.wait_exit(5), -signal.SIGKILL)
        # Nothing of the program ran: the terminal stays raw (README, SIGNALS)...
        self.assertFalse(run.modes_restored())
        # ...but the kernel dropped the lock with the last descriptor.
        self.assertEqual(flock_holders(port), [])
        if os.geteuid() != 0:
            # The pty's other side still holds it open, so its exclusive mode
            # stays for everyone but root.
            return
        again = self.start(["--sound=none", "--key-line=break:" + port])
        again.wait_for("Type any key")
        again.signal(signal.SIGTERM)
        self.assertEqual(again.wait_exit(5), 128 + signal.SIGTERM, again.text())

    def test_second_program_on_a_port_in_use_is_refused_naming_the_holder(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        port = os.ttyname(slave)
        for first, second in (("cwdrill", "linesend"), ("linesend", "cwdrill")):
            with self.subTest(first=first, second=second):
                holder = self.start(["--sound=none", "--key-line=break:" + port], name=first)
                holder.wait_for("Type any key" if first == "cwdrill" else "Enter ESC 2")
                refused = self.start(["--sound=none", "--key-line=break:" + port], name=second)
                self.assertEqual(refused.wait_exit(5), 1, refused.text())
                self.assert_restored(refused)
                self.assertIn("%s: cannot open the key line %s: in use by %s (process %d)"
                              % (second, port, first, holder.process.pid), refused.flat_text())
                holder.signal(signal.SIGTERM)
                self.assertEqual(holder.wait_exit(5), 128 + signal.SIGTERM)
                self.assert_restored(holder)
                holder.close()
                refused.close()


if __name__ == "__main__":
    unittest.main()
