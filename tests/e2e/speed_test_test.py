"""The speed test in a pseudo-terminal: right answers raise the speed and the
score, wrong ones lower the speed and show the item, the summary and the best
scores after the last screen, kept under XDG_STATE_HOME from run to run; a
test broken off not kept; a damaged best-scores file refused and left as it
was."""

import os
import re
import shutil
import tempfile
import time
import unittest

from ptyharness import PtyProgram, build_dir

# A short call keeps the two whole runs short.
CALL = "E5"
START = 100


def cwdrill():
    return os.path.join(build_dir(), "cwdrill", "cwdrill")


class SpeedTestTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="speed.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.env = {"XDG_STATE_HOME": self.dir, "HOME": self.dir}
        self.scores = os.path.join(self.dir, "cwsuite", "cwdrill.speed")
        # One call only: every item is known.
        self.scp = os.path.join(self.dir, "one.scp")
        with open(self.scp, "w") as f:
            f.write("# one call\n%s\n" % CALL)

    def program(self):
        p = PtyProgram([cwdrill(), "--sound=none", "--key-line=none", "--speed-test",
                        "--source=scp:" + self.scp, "--wpm=%d" % START], env=self.env)
        self.addCleanup(p.close)
        return p

    def whole_test(self, wrong):
        """A whole test; the items numbered in `wrong` are answered wrong.
        Returns the program and the speed each item was heard at."""
        p = self.program()
        speeds = []
        for n in range(1, 51):
            prompt = re.compile(r"^%d/50 (\d+) wpm\?" % n)
            found = []

            def asked():
                for r in range(1, 26):
                    m = prompt.match(p.row(r))
                    if m:
                        found.append(int(m.group(1)))
                        return True
                return False

            p.wait_until(asked, "item %d" % n, timeout=5)
            speeds.append(found[0])
            p.type(("E6" if n in wrong else CALL.lower()) + "\r")
        self.assertEqual(p.wait_exit(timeout=10), 0)
        p.pump(0.3)
        return p, speeds

    def test_speed_score_and_best_scores_over_two_runs(self):
        wrong = {41, 42, 43}
        # The day the score is kept: the run's own, which may be the next
        # one when it runs over midnight.
        days = {time.strftime("%Y-%m-%d")}
        p, speeds = self.whole_test(wrong)
        days.add(time.strftime("%Y-%m-%d"))
        # Right raises by 2, wrong lowers by 2.
        for n in range(2, 51):
            step = -2 if (n - 1) in wrong else 2
            self.assertEqual(speeds[n - 1], speeds[n - 2] + step, "item %d" % n)
        self.assertEqual(speeds[0], START)
        text = p.flat_text()
        self.assertIn("wrong: %s" % CALL, text)
        # The score: the call's two characters times each right speed.
        score = sum(2 * s for n, s in enumerate(speeds, 1) if n not in wrong)
        top = max(s for n, s in enumerate(speeds, 1) if n not in wrong)
        self.assertIn("Right: 47 of 50   top speed: %d wpm   score: %d" % (top, score), text)
        self.assertIn("Best score number 1.", text)
        self.assertTrue(p.modes_restored())
        with open(self.scores) as f:
            first = f.read().splitlines()
        self.assertEqual(first[0], "cwsuite speed test 1")
        self.assertEqual(first[1].split()[0:2], ["best", str(score)])
        self.assertIn(first[1].split()[2], days)
        self.assertEqual(first[1].split()[3:], [str(top), "47", "50", str(START), "scp"])

        # A worse second run: kept below the first, which survives.
        p, speeds = self.whole_test(set(range(1, 11)))
        second = sum(2 * s for n, s in enumerate(speeds, 1) if n > 10)
        self.assertLess(second, score)
        self.assertIn("Best score number 2.", p.flat_text())
        with open(self.scores) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[1], first[1])
        self.assertEqual(lines[2].split()[1], str(second))

    def test_a_test_broken_off_is_summed_up_and_not_kept(self):
        p = self.program()
        for n in range(1, 4):
            p.wait_for("%d/50 " % n)
            p.type(CALL + "\r")
        p.wait_for("4/50 ")
        p.type("\x03")
        self.assertEqual(p.wait_exit(), 0)
        p.pump(0.3)
        text = p.flat_text()
        self.assertIn("Right: 3 of 3   top speed: %d wpm" % (START + 4), text)
        self.assertIn("not finished", text)
        self.assertTrue(p.modes_restored())
        self.assertFalse(os.path.exists(self.scores))

    def test_a_damaged_file_is_refused_and_left_as_it_was(self):
        os.makedirs(os.path.dirname(self.scores))
        damaged = "cwsuite speed test 1\nbest 12x 2027-01-02 40 3 50 20 calls\n"
        with open(self.scores, "w") as f:
            f.write(damaged)
        p = self.program()
        self.assertEqual(p.wait_exit(), 1)
        p.pump(0.2)
        self.assertIn("cwdrill.speed: damaged best scores, line 2", p.flat_text())
        with open(self.scores) as f:
            self.assertEqual(f.read(), damaged)


if __name__ == "__main__":
    unittest.main()
