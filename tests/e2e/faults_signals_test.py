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


if __name__ == "__main__":
    unittest.main()
