"""cwdrill and morse with input and output redirected and none of the newer
options: the plain stream of a run is what it has always been, to the byte at
its end, and the statistics table appears only when statistics are kept."""

import os
import shutil
import subprocess
import tempfile
import unittest

from ptyharness import build_dir

LEGEND_END = b"Ctrl-Break to quit, F9 to pause.\n\n"


class PlainStreamTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="plain.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(self.dir, "small.txt"), "wb") as f:
            f.write(b"hello\n")

    def run_program(self, name, args, keys):
        run = subprocess.run(
            [os.path.join(build_dir(), name, name), "--sound=none"] + args,
            input=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            cwd=self.dir, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b"")
        out = run.stdout
        self.assertIn(LEGEND_END, out)
        return out[out.rindex(LEGEND_END) + len(LEGEND_END):]

    def test_the_practice_ends_the_stream(self):
        cases = [
            # (program, extra arguments, keys, what follows the legend)
            ("cwdrill", ["--key-line=none"], b"xsmall.txt\nn\n60\n", b"HELLO\n"),
            ("cwdrill", ["--key-line=none"], b"xsmall.txt\ny\n60\nhello",
             b"HELLO\n"),
            ("cwdrill", ["--key-line=none"], b"xsmall.txt\ny\n60\nhqello",
             b"HELLO\n"),
            ("morse", [], b"xsmall.txt\nn\n60\n",
             b"HELLO\n\n\nSTOP in line 59 of module morse at address "
             b"finishPractice\n"),
            ("morse", [], b"xsmall.txt\ny\n60\nhello",
             b"HELLO\n\n\nSTOP in line 59 of module morse at address "
             b"finishPractice\n"),
        ]
        for name, args, keys, tail in cases:
            with self.subTest(program=name, keys=keys):
                self.assertEqual(self.run_program(name, args, keys), tail)

    def test_kept_statistics_bring_their_table(self):
        stats = os.path.join(self.dir, "drill.stats")
        tail = self.run_program("cwdrill", ["--key-line=none", "--stats=" + stats],
                                b"xsmall.txt\ny\n60\nhqello")
        self.assertTrue(tail.startswith(b"HELLO\n\nchar  trials  right first"), tail)
        self.assertIn(b"\nH ", tail)
        self.assertTrue(os.path.exists(stats))


if __name__ == "__main__":
    unittest.main()
