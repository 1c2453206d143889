"""A Koch lesson in a pseudo-terminal: the lesson in the status corner, the
statistics table after the last screen (also after Ctrl-C), the file kept
under XDG_STATE_HOME and merged run after run, a foreign file refused and
left as it was."""

import os
import shutil
import tempfile
import unittest

from ptyharness import PtyProgram, build_dir


def cwdrill():
    return os.path.join(build_dir(), "cwdrill", "cwdrill")


class KochStatisticsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koch.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.env = {"XDG_STATE_HOME": self.dir, "HOME": self.dir}
        self.stats = os.path.join(self.dir, "cwsuite", "cwdrill.stats")

    def lesson_run(self, answers):
        """Lesson 1 (K and M): answers `answers` characters, then Ctrl-C."""
        p = PtyProgram([cwdrill(), "--sound=none", "--key-line=none", "--koch",
                        "--wpm=40"], env=self.env)
        self.addCleanup(p.close)
        p.wait_for("Type any key to continue")
        p.type(" ")
        p.wait_for("koch: 1")
        echoed = 0
        while echoed < answers:
            # One of the two is right; the other gives the high tone first.
            for key in "km":
                p.type(key)
                try:
                    p.wait_until(lambda: len(p.row(4).strip()) > echoed,
                                 "an echo", timeout=0.6)
                    break
                except AssertionError:
                    continue
            echoed = len(p.row(4).strip())
        p.type("\x03")
        self.assertEqual(p.wait_exit(), 0)
        p.pump(0.2)
        return p

    def test_the_table_follows_the_run_and_the_file_merges(self):
        p = self.lesson_run(3)
        text = p.text()
        self.assertIn("char  trials  right first", text)
        self.assertIn("Koch lesson 1", text)
        self.assertTrue(p.modes_restored())
        with open(self.stats) as f:
            first = f.read().splitlines()
        self.assertEqual(first[0], "cwsuite statistics 2")
        self.assertIn("lesson 1", first)
        trials = sum(int(line.split()[2]) for line in first if line.startswith("char "))
        self.assertGreaterEqual(trials, 3)
        self.lesson_run(2)
        with open(self.stats) as f:
            second = f.read().splitlines()
        self.assertGreaterEqual(
            sum(int(line.split()[2]) for line in second if line.startswith("char ")),
            trials + 2)

    def test_a_foreign_file_is_refused_and_left_alone(self):
        os.makedirs(os.path.dirname(self.stats))
        with open(self.stats, "w") as f:
            f.write("my own notes\n")
        before = os.stat(self.stats)
        p = PtyProgram([cwdrill(), "--sound=none", "--key-line=none", "--koch"],
                       env=self.env)
        self.addCleanup(p.close)
        self.assertEqual(p.wait_exit(), 1)
        p.pump(0.2)
        self.assertIn("not a cwsuite statistics file", p.flat_text())
        with open(self.stats) as f:
            self.assertEqual(f.read(), "my own notes\n")
        self.assertEqual(os.stat(self.stats).st_mtime_ns, before.st_mtime_ns)
        self.assertEqual(os.listdir(os.path.dirname(self.stats)), ["cwdrill.stats"])


if __name__ == "__main__":
    unittest.main()
