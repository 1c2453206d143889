"""The practice material on the command line: a damaged, empty or missing
super-check-partial file refused naming it (exit status 1) before anything
runs, material a Koch lesson cannot make and options that do not go together
refused as usage errors (2), and rendered items counted by --groups."""

import os
import shutil
import subprocess
import tempfile
import unittest

from ptyharness import build_dir

RENDER = ["--render", "--sound=none", "--key-line=none", "--wpm=30"]


def run(program, args, home):
    """The program with `home` for its HOME and no XDG_STATE_HOME: the
    user's own state is never touched."""
    env = dict(os.environ, HOME=home)
    env.pop("XDG_STATE_HOME", None)
    return subprocess.run([os.path.join(build_dir(), program, program)] + args,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=20, text=True, env=env)


class MaterialCliTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="material.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)

    def scp(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(text)
        return path

    def test_refusals_name_what_is_wrong(self):
        damaged = self.scp("damaged.scp", b"# calls\nW1AW\nW1AW K1AB\n")
        binary = self.scp("binary.scp", b"\x7fELF\x02\x01\x01\x00")
        empty = self.scp("empty.scp", b"# nothing but comments\n\n")
        missing = os.path.join(self.dir, "missing.scp")
        for args, status, message in (
                (["--source=scp:" + damaged, "--groups=3"] + RENDER, 1,
                 damaged + ": line 3 is not a callsign"),
                (["--source=scp:" + binary, "--groups=3"] + RENDER, 1,
                 binary + ": line 1 is not a callsign"),
                (["--source=scp:" + empty, "--groups=3"] + RENDER, 1,
                 empty + ": no callsign in it"),
                (["--source=scp:" + missing, "--groups=3"] + RENDER, 1,
                 missing + ": File not found"),
                (["--source=words", "--koch=3", "--groups=3"] + RENDER, 2,
                 "Koch lesson 3: none of the 500 commonest words is made of only"),
                (["--speed-test", "--koch=3"], 2,
                 "Koch lesson 3: no callsign can be made of only the characters KMUR"),
                (["--source=qso", "--koch=30"], 2, "QSOs and exchanges need the whole"),
                (["--source=calls"] + RENDER, 2, "--groups (items) or --minutes"),
                (["--speed-test"] + RENDER, 2, "cannot run the speed test"),
                (["--words=501", "--source=words"], 2, "1 to 500"),
                (["--words=20", "--source=calls"], 2, "--words goes with --source=words"),
                (["--cut-numbers", "--source=qso"], 2, "--cut-numbers goes with"),
                (["--speed-test", "--source=MORSE.TXT"], 2, "not a file or the keyboard")):
            for program in ("cwdrill", "morse"):
                a = [x for x in args if program == "cwdrill" or x != "--key-line=none"]
                with self.subTest(program=program, args=a):
                    result = run(program, a, self.home)
                    self.assertEqual(result.returncode, status, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertNotIn("Morse Code Practice", result.stdout)
                    # Refused before anything is made: no state folder.
                    self.assertEqual(os.listdir(self.home), [])

    def test_groups_count_items_in_a_render(self):
        calls = self.scp("calls.scp", b"W1AW\nK5MR\n")
        for source, items in (("words", 7), ("calls", 9), ("scp:" + calls, 4)):
            with self.subTest(source=source):
                result = run("cwdrill", ["--source=" + source, "--groups=%d" % items] + RENDER,
                             self.home)
                self.assertEqual(result.returncode, 0, result.stderr)
                practice = result.stdout.split("F9 to pause.", 1)[1].split()
                self.assertEqual(len(practice), items, result.stdout)


if __name__ == "__main__":
    unittest.main()
