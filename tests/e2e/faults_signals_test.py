"""Every way a run can be ended from outside, over both programs that key a
line: the signal arrives while an element is keyed, and afterwards the last
key-line edge is key-up, the terminal has its modes from before the run, the
alternate screen is left and the exit status is the one the way out gives."""

import resource
import signal
import unittest

from faults_support import FaultTest, read_trace

# A signal that dumps core must not leave core files behind the test.
resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))

def process_state(pid):
    """The state letter of /proc/PID/stat: R, S, T (stopped)..."""
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


# Shorter than any element keyed_run() sends (about 90 ms for cwdrill, 190 ms
# for linesend), longer than the back-to-back edges of late elements.
SHORTEST_MARK = 0.05

KILLED = [signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2, signal.SIGPIPE, signal.SIGALRM,
          signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGABRT,
          signal.SIGSEGV]
ASKED_TO_END = [signal.SIGTERM, signal.SIGHUP]


class SignalFaultTest(FaultTest):
    def test_every_way_out_leaves_the_line_up_and_the_terminal_as_it_was(self):
        cases = [(sig, -sig) for sig in KILLED] + [(sig, 128 + sig) for sig in ASKED_TO_END]
        for name in ("cwdrill", "linesend"):
            for sig, status in cases:
                with self.subTest(program=name, signal=signal.Signals(sig).name):
                    run = self.keyed_run(name)
                    run.signal(sig)
                    self.assertEqual(run.wait_exit(5), status, run.text())
                    self.assert_restored(run)
                    changes = read_trace(self.trace)
                    self.assertTrue(changes)
                    self.assertFalse(changes[-1][1], "the key line was left on")
                    self.assertGreaterEqual(changes[-1][0], changes[-2][0])
                    run.close()

    def test_stop_hands_the_terminal_back_with_the_line_up_and_continue_sends_on(self):
        for name in ("cwdrill", "linesend"):
            for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
                with self.subTest(program=name, signal=signal.Signals(sig).name):
                    run = self.keyed_run(name)
                    run.signal(sig)
                    run.wait_until(lambda: process_state(run.process.pid) == "T", "the stop")
                    run.pump(0.2)
                    stopped = read_trace(self.trace)
                    self.assertFalse(stopped[-1][1], "the line stayed keyed while stopped")
                    self.assert_restored(run)
                    run.pump(0.5)
                    self.assertEqual(read_trace(self.trace), stopped, "keyed while stopped")
                    run.signal(signal.SIGCONT)
                    if name == "cwdrill":
                        run.wait_until(lambda: run.screen.on_alternate, "the screen taken again")
                        run.wait_for("wpm:", 5)
                    run.wait_until(lambda: len(read_trace(self.trace)) >= len(stopped) + 6,
                                   "sending going on", 10)
                    run.signal(signal.SIGTERM)
                    self.assertEqual(run.wait_exit(5), 128 + signal.SIGTERM, run.text())
                    self.assert_restored(run)
                    changes = read_trace(self.trace)
                    self.assertFalse(changes[-1][1])
                    # No burst of late elements: every key-down after the
                    # continue is a whole element (but the last, which SIGTERM
                    # cut).
                    after = changes[len(stopped):]
                    marks = [after[i + 1][0] - t for i, (t, on) in enumerate(after[:-1])
                             if on and not after[i + 1][1]][:-1]
                    self.assertTrue(marks, changes)
                    self.assertGreater(min(marks), SHORTEST_MARK, changes)
                    run.close()


if __name__ == "__main__":
    unittest.main()
