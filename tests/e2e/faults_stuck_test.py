"""Practice files that never end or never come: a FIFO nobody writes and
/dev/zero (endless bytes the alphabet skips). Ctrl-C, SIGTERM and SIGHUP
each end the run at once, with the terminal restored and the key line up."""

import os
import signal
import time
import unittest

from faults_support import FaultTest, read_trace

WAYS_OUT = [("Ctrl-C", None, 0), ("SIGTERM", signal.SIGTERM, 128 + signal.SIGTERM),
            ("SIGHUP", signal.SIGHUP, 128 + signal.SIGHUP)]


class StuckSourceTest(FaultTest):
    def sources(self):
        fifo = self.path("never.fifo")
        os.mkfifo(fifo)
        return [("a FIFO nobody writes", fifo), ("/dev/zero", "/dev/zero")]

    def test_endless_or_silent_practice_files_end_at_once_on_every_way_out(self):
        for source, path in self.sources():
            for way, sig, status in WAYS_OUT:
                with self.subTest(source=source, way=way):
                    run = self.start(["--sound=none", "--key-line=trace:" + self.trace])
                    self.set_up_run(run, path)
                    run.wait_for("wpm:", 5)
                    run.pump(0.3)
                    asked = time.monotonic()
                    if sig is None:
                        run.key("ctrl_c")
                    else:
                        run.signal(sig)
                    self.assertEqual(run.wait_exit(5), status, run.text())
                    # Far above the real figure (see bench/stuck_source_bench.py):
                    # the point is that it ends, on a loaded machine too.
                    self.assertLess(time.monotonic() - asked, 2.0)
                    self.assert_restored(run)
                    self.assertEqual(read_trace(self.trace), [], "nothing was keyed")
                    run.close()


if __name__ == "__main__":
    unittest.main()
