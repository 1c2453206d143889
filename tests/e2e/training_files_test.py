"""The statistics file of the drills as a learner's runs use it: two runs
ending at once on one file both kept, a symbolic link written through to its
target, and a file that cannot be written refused before the first sound.
And rendered random groups: new ones every run, the same for one --seed."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from ptyharness import build_dir


def cwdrill():
    return os.path.join(build_dir(), "cwdrill", "cwdrill")


def trials_in(path):
    """Per character (as the file writes it) the trials a statistics file holds."""
    with open(path) as f:
        lines = f.read().splitlines()
    return {line.split()[1]: int(line.split()[2]) for line in lines if line.startswith("char ")}


class TrainingFilesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="training.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.env = dict(os.environ, XDG_STATE_HOME=self.dir, HOME=self.dir)

    def start(self, stats, extra=()):
        """A Koch run on a plain stream, its keys from a pipe left open."""
        run = subprocess.Popen(
            [cwdrill(), "--sound=none", "--key-line=none", "--koch", "--wpm=40",
             "--stats=" + stats] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=self.env)
        self.addCleanup(lambda: run.poll() is None and run.kill())
        return run

    def answer(self, runs, keys):
        """Each run is sent the same keys, one every 60 ms."""
        for run in runs:
            run.stdin.write(b" ")
        for key in keys:
            for run in runs:
                run.stdin.write(key.encode())
                run.stdin.flush()
            time.sleep(0.06)

    def answer_until_echoed(self, runs, keys, timeout=30):
        """answer(), then the same keys again until each run has echoed a
        character it was answered: its first trial is done (a slow start
        on a loaded machine takes longer than the keys do). Returns what
        each run has written so far."""
        shown = [b"" for _ in runs]

        def read_all():
            for i, run in enumerate(runs):
                while select.select([run.stdout], [], [], 0)[0]:
                    chunk = os.read(run.stdout.fileno(), 65536)
                    if not chunk:
                        break
                    shown[i] += chunk

        def echoed(out):
            practice = out.split(b"F9 to pause.", 1)
            return len(practice) == 2 and practice[1].strip() != b""

        self.answer(runs, keys)
        deadline = time.monotonic() + timeout
        read_all()
        while not all(echoed(out) for out in shown):
            self.assertLess(time.monotonic(), deadline, "no echo: %r" % shown)
            for run in runs:
                run.stdin.write(keys[0].encode())
                run.stdin.flush()
            keys = keys[1:] + keys[:1]
            time.sleep(0.06)
            read_all()
        return shown

    def test_two_runs_ending_at_once_are_both_kept(self):
        stats = os.path.join(self.dir, "both.stats")
        # K and M met before: no introduction delays the answers.
        with open(stats, "w") as f:
            f.write("cwsuite statistics 2\nlesson 1\nchar K 1 1 1 - -\nchar M 1 1 1 - -\n")
        for attempt in range(3):
            before = trials_in(stats) if os.path.exists(stats) else {}
            runs = [self.start(stats), self.start(stats)]
            shown = self.answer_until_echoed(runs, "km" * 10)
            for run in runs:
                run.send_signal(signal.SIGTERM)
            tables = []
            for run, before_end in zip(runs, shown):
                out, err = run.communicate(timeout=10)
                self.assertEqual(run.returncode, 128 + signal.SIGTERM, err)
                tables.append((before_end + out).decode())
            # What each run's table counted, summed, is what the file gained.
            counted = {}
            for table in tables:
                for line in table.splitlines():
                    fields = line.split()
                    if len(fields) > 3 and fields[1].isdigit() and len(fields[0]) == 1:
                        counted[fields[0]] = counted.get(fields[0], 0) + int(fields[1])
            self.assertTrue(counted, tables)
            after = trials_in(stats)
            for character, n in counted.items():
                self.assertEqual(after[character] - before.get(character, 0), n,
                                 "attempt %d, %s" % (attempt, character))

    def test_a_symbolic_link_is_written_through(self):
        target = os.path.join(self.dir, "kept", "mine.stats")
        os.makedirs(os.path.dirname(target))
        link = os.path.join(self.dir, "link.stats")
        os.symlink(target, link)
        for _ in range(2):
            run = self.start(link)
            self.answer([run], "kmkm")
            _, err = run.communicate(timeout=10)
            self.assertEqual(run.returncode, 0, err)
        self.assertTrue(os.path.islink(link))
        self.assertGreaterEqual(sum(trials_in(target).values()), 2)
        # A link into a folder that is not there is refused at the start,
        # naming the file it leads to, and left as it is.
        dangling = os.path.join(self.dir, "dangling.stats")
        os.symlink(os.path.join(self.dir, "nowhere", "s.stats"), dangling)
        run = self.start(dangling)
        _, err = run.communicate(timeout=10)
        self.assertEqual(run.returncode, 1)
        self.assertIn("cannot write " + os.path.join(self.dir, "nowhere", "s.stats"), err.decode())
        self.assertTrue(os.path.islink(dangling))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "nowhere")))

    def test_a_file_that_cannot_be_written_is_refused_before_the_first_sound(self):
        trace = os.path.join(self.dir, "line.trace")
        for stats in [os.path.join(self.dir, "missing", "folder", "s.stats"),
                      os.path.join(self.dir)]:
            with self.subTest(stats):
                run = subprocess.run(
                    [cwdrill(), "--sound=none", "--key-line=trace:" + trace, "--koch",
                     "--wpm=40", "--stats=" + stats],
                    stdin=subprocess.DEVNULL, capture_output=True, env=self.env, timeout=10)
                self.assertEqual(run.returncode, 1)
                self.assertRegex(run.stderr.decode(), "cannot (write|read) " + stats + ":")
                # Nothing was sounded or keyed, and no folder was made.
                self.assertEqual(run.stdout, b"")
                self.assertFalse(os.path.exists(trace))
                self.assertFalse(os.path.exists(os.path.join(self.dir, "missing")))
        # The program's own state folder is made when it is missing.
        run = subprocess.run(
            [cwdrill(), "--sound=none", "--key-line=none", "--koch", "--wpm=40"],
            input=b" km", capture_output=True, env=self.env, timeout=10)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.dir, "cwsuite", "cwdrill.stats")))


class RandomGroupsTest(unittest.TestCase):
    def render(self, *extra):
        run = subprocess.run(
            [cwdrill(), "--render", "--sound=none", "--key-line=none", "--source=random",
             "--wpm=40", "--groups=50"] + list(extra),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def test_rendered_groups_differ_run_to_run_and_a_seed_repeats_them(self):
        # Within one second: a seed from the clock would give the same.
        texts = {self.render() for _ in range(7)}
        self.assertEqual(len(texts), 7)
        self.assertEqual(self.render("--seed=5"), self.render("--seed=5"))
        self.assertNotEqual(self.render("--seed=5"), self.render("--seed=6"))


if __name__ == "__main__":
    unittest.main()
