"""The bash completion of the three programs, run by bash itself.

Options come from each built program's --help; values from a made-up /dev
and /sys (serial ports), a temporary folder (files) and `aplay -L` (ALSA).
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
COMPLETION = os.path.join(SOURCE, "packaging", "bash-completion", "cwsuite")
BUILD = os.environ.get("CWSUITE_BUILD_DIR", os.path.join(SOURCE, "build"))
PROGRAMS = {name: os.path.join(BUILD, name, name)
            for name in ("cwdrill", "morse", "linesend")}
HAVE_BASH_COMPLETION = os.path.exists("/usr/share/bash-completion/bash_completion")


def long_options(program):
    """The long options a program's --help lists, "=" kept on those with a value."""
    text = subprocess.run([program, "--help"], capture_output=True, text=True,
                          check=True).stdout
    found = []
    for line in text.splitlines():
        match = re.match(r"\s+(?:-\w, )?(--[a-z][a-z-]*)(=?)", line)
        if match:
            found.append(match.group(1) + match.group(2))
    return found


@unittest.skipUnless(HAVE_BASH_COMPLETION, "bash-completion is not installed")
class CompletionTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="completion.")
        self.addCleanup(shutil.rmtree, self.dir)
        self.env = dict(os.environ)
        self.env["PATH"] = os.pathsep.join(
            [os.path.dirname(p) for p in PROGRAMS.values()] + [os.environ["PATH"]])

    def complete(self, line, **variables):
        env = dict(self.env, **variables)
        result = subprocess.run(
            ["bash", os.path.join(HERE, "complete.bash"), COMPLETION, line],
            capture_output=True, text=True, env=env, cwd=self.dir, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [w for w in result.stdout.splitlines() if w]

    @staticmethod
    def shown(cur, values):
        """What bash is handed for `values` when the word is `cur`: the part
        up to the word's last colon is not replaced, so it is left off."""
        cut = cur.rfind(":") + 1
        return sorted(v[cut:] for v in values)

    def test_every_option_of_every_program(self):
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                options = long_options(program)
                self.assertIn("--sound=", options)
                self.assertEqual(sorted(self.complete(name + " --")), sorted(options))
                self.assertEqual(self.complete(name + " --so"),
                                 [o for o in options if o.startswith("--so")])
        self.assertNotIn("--source=", long_options(PROGRAMS["linesend"]))

    def test_fixed_values(self):
        cases = [
            ("cwdrill --sound=", ["default", "none", "alsa:", "pulse", "pulse:", "file:"]),
            ("morse --sound=n", ["none"]),
            ("morse --sound=p", ["pulse", "pulse:"]),
            ("linesend --sound ", ["default", "none", "alsa:", "pulse", "pulse:", "file:"]),
            ("cwdrill --key-line=", ["break:", "dtr:", "rts:", "trace:", "none"]),
            ("linesend --key-line=t", ["trace:"]),
            ("cwdrill --response=", ["yes", "no"]),
            ("cwdrill --render --so", ["--sound=", "--source="]),
            ("cwdrill --wpm 20 --resp", ["--response="]),
            ("cwdrill --wpm=", []),
            ("linesend --step-us=", []),
            ("cwdrill --wpm ", []),
        ]
        for line, values in cases:
            with self.subTest(line):
                self.assertEqual(sorted(self.complete(line)), sorted(values))

    def test_values_named_in_help(self):
        # An option whose --help shows "a|b" offers those words; one that
        # takes a FILE offers files, in both spellings of the value.
        open(os.path.join(self.dir, "drill.stats"), "w").close()
        checked = 0
        for name, program in PROGRAMS.items():
            text = subprocess.run([program, "--help"], capture_output=True,
                                  text=True, check=True).stdout
            for option, value in re.findall(r"^\s+(--[a-z-]+)=(\S+)", text, re.M):
                if "|" in value:
                    # A KIND:PATH choice is offered as KIND: to go on from.
                    expected = sorted(c.split(":")[0] + ":" if ":" in c else c
                                      for c in value.split("|"))
                elif value == "FILE":
                    expected = ["drill.stats"]
                else:
                    continue
                for line in (f"{name} {option}=", f"{name} {option} "):
                    with self.subTest(line):
                        self.assertEqual(sorted(self.complete(line)), expected)
                checked += 1
        # --response=yes|no at least is there to check.
        self.assertGreater(checked, 0)

    def test_files_after_file_and_trace(self):
        os.mkdir(os.path.join(self.dir, "takes"))
        for name in ("out.wav", "out.ogg", "other.txt"):
            open(os.path.join(self.dir, name), "w").close()
        d = self.dir
        cases = [
            ("cwdrill --sound=file:" + d + "/out",
             ["file:" + d + "/out.wav", "file:" + d + "/out.ogg"]),
            ("linesend --sound=file:" + d + "/ta", ["file:" + d + "/takes/"]),
            ("cwdrill --key-line=trace:" + d + "/o",
             ["trace:" + d + "/out.wav", "trace:" + d + "/out.ogg",
              "trace:" + d + "/other.txt"]),
        ]
        for line, values in cases:
            with self.subTest(line):
                cur = line.split("=", 1)[1]
                self.assertEqual(sorted(self.complete(line)), self.shown(cur, values))
        # A source is a named source or any file.
        self.assertEqual(sorted(self.complete("morse --source=o")),
                         ["other.txt", "out.ogg", "out.wav"])
        self.assertIn("random", self.complete("cwdrill --source="))

    def test_serial_ports_that_are_there(self):
        dev = os.path.join(self.dir, "dev")
        sys_dir = os.path.join(self.dir, "sys")
        os.makedirs(os.path.join(dev, "serial", "by-id"))
        for port in ("ttyS0", "ttyS1", "ttyUSB0", "ttyACM3", "null"):
            open(os.path.join(dev, port), "w").close()
        os.symlink("../../ttyUSB0", os.path.join(dev, "serial", "by-id", "usb-keyer"))
        # ttyS0 has a UART behind it; ttyS1 is a placeholder (type 0).
        for port, uart in (("ttyS0", "4"), ("ttyS1", "0")):
            os.makedirs(os.path.join(sys_dir, "class", "tty", port))
            with open(os.path.join(sys_dir, "class", "tty", port, "type"), "w") as f:
                f.write(uart + "\n")
        ports = [dev + "/ttyS0", dev + "/ttyUSB0", dev + "/ttyACM3",
                 dev + "/serial/by-id/usb-keyer"]
        for kind in ("break", "dtr", "rts"):
            for program in ("cwdrill", "linesend"):
                line = f"{program} --key-line={kind}:"
                with self.subTest(line):
                    got = self.complete(line, _cwsuite_dev=dev, _cwsuite_sys=sys_dir)
                    self.assertEqual(sorted(got), self.shown(
                        kind + ":", [f"{kind}:{p}" for p in ports]))
        # A choice of lines in --help (linesend's --ptt=rts:PATH|dtr:PATH).
        text = subprocess.run([PROGRAMS["linesend"], "--help"], capture_output=True,
                              text=True, check=True).stdout
        for option, value in re.findall(r"^\s+(--[a-z-]+)=(\S+)", text, re.M):
            for kind in re.findall(r"(break|dtr|rts):PATH", value) if "|" in value else []:
                line = f"linesend {option}={kind}:"
                with self.subTest(line):
                    got = self.complete(line, _cwsuite_dev=dev, _cwsuite_sys=sys_dir)
                    self.assertEqual(sorted(got), self.shown(
                        kind + ":", [f"{kind}:{p}" for p in ports]))
        line = "cwdrill --key-line=dtr:" + dev + "/ttyU"
        self.assertEqual(self.complete(line, _cwsuite_dev=dev, _cwsuite_sys=sys_dir),
                         self.shown("dtr:" + dev + "/ttyU", ["dtr:" + dev + "/ttyUSB0"]))

    def test_alsa_names_are_those_alsa_lists(self):
        if shutil.which("aplay"):
            listing = subprocess.run(["aplay", "-L"], capture_output=True,
                                     text=True).stdout
            names = [l for l in listing.splitlines() if l and not l[0].isspace()]
        else:
            names = []
        got = self.complete("cwdrill --sound=alsa:")
        self.assertEqual(sorted(got), self.shown("alsa:", ["alsa:" + n for n in names]))
        if "null" in names:
            self.assertEqual(self.complete("morse --sound=alsa:nu"), ["null"])


if __name__ == "__main__":
    unittest.main()
