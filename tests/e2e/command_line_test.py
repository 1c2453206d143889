"""The three programs' command lines: one wording for every usage error, one
--help layout, -h and -V as the short forms."""

import os
import subprocess
import unittest

from ptyharness import build_dir

PROGRAMS = ("cwdrill", "morse", "linesend")


def run(program, args):
    return subprocess.run([os.path.join(build_dir(), program, program)] + args,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=10, text=True)


class CommandLineTest(unittest.TestCase):
    def test_usage_errors_read_the_same_in_every_program(self):
        for args, message in (
                (["--bogus"], "unknown option '--bogus'"),
                (["-x"], "unknown option '-x'"),
                (["--sound"], "option '--sound' needs a value"),
                (["--help=yes"], "option '--help' takes no value"),
                (["stray"], "unexpected argument 'stray'")):
            for program in PROGRAMS:
                with self.subTest(program=program, args=args):
                    result = run(program, args)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(
                        result.stderr,
                        f"{program}: {message}\n"
                        f"Try '{program} --help' for more information.\n")

    def test_help_and_version_have_short_forms(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                long_help, short_help = run(program, ["--help"]), run(program, ["-h"])
                self.assertEqual(long_help.returncode, 0)
                self.assertEqual(short_help.stdout, long_help.stdout)
                lines = long_help.stdout.splitlines()
                self.assertEqual(lines[0], f"Usage: {program} [OPTION]...")
                self.assertIn("  -h, --help         show this help and exit", lines)
                self.assertTrue(all(len(line) <= 79 for line in lines), lines)
                version = run(program, ["-V"])
                self.assertEqual(version.returncode, 0)
                self.assertRegex(version.stdout, rf"^{program} \d+\.\d+\.\d+\n$")
                self.assertEqual(run(program, ["--version"]).stdout, version.stdout)


if __name__ == "__main__":
    unittest.main()
