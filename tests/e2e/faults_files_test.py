"""Practice file faults end to end: a folder, an unreadable file, binary
bytes, and a file of hundreds of megabytes (memory must stay flat)."""

import os
import random
import time
import unittest

from faults_support import FaultTest, read_trace


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


class FileFaultTest(FaultTest):
    def refused(self, path, report):
        run = self.start(["--sound=none", "--key-line=trace:" + self.trace])
        run.wait_for("Type any key to continue")
        run.type(" ")
        run.wait_for("Your response:")
        run.type(path + "\r")
        run.wait_for("(y or n)")
        run.type("n\r")
        self.assertEqual(run.wait_exit(5), 1, run.text())
        self.assert_restored(run)
        self.assertIn(report, run.text())
        self.assertEqual(read_trace(self.trace), [])

    def test_folder_as_practice_file_is_a_run_time_report(self):
        self.refused(self.dir, "directory")

    def test_unreadable_practice_file_is_a_run_time_report(self):
        if os.geteuid() == 0:
            self.skipTest("root reads any file")
        path = self.write_file("locked.txt", "PARIS")
        os.chmod(path, 0)
        self.refused(path, "ermission")

    def test_binary_bytes_are_skipped_or_sounded_and_the_run_ends(self):
        noise = bytes(random.Random(7).choice([b for b in range(256) if b != 0x1A])
                      for _ in range(60))
        cases = [
            ("random bytes", noise, None),
            # 0x1A ends the file as the end test says; NUL and controls are skipped.
            ("end mark", b"E\x00\x01\x7f\xffT\x1aTTTT", "ET"),
        ]
        for name, data, echo in cases:
            with self.subTest(name):
                practice = self.write_file("binary.txt", data)
                run = self.start(["--sound=none", "--key-line=trace:" + self.trace])
                self.set_up_run(run, practice, speed="60")
                self.assertEqual(run.wait_exit(30), 0, run.text())
                self.assert_restored(run)
                self.assert_released()
                practised = run.row(4)
                self.assertTrue(all(32 < ord(c) < 127 for c in practised.replace(" ", "")),
                                repr(practised))
                if echo is not None:
                    self.assertEqual(practised, echo)

    def test_huge_practice_file_keeps_memory_flat(self):
        path = self.path("huge.txt")
        with open(path, "wb") as out:
            out.write(b"PARIS " * 20000)
            out.truncate(300 * 1024 * 1024)  # the rest sparse: NULs, skipped
        run = self.start(["--sound=none", "--key-line=trace:" + self.trace])
        self.set_up_run(run, path)
        run.wait_for("PA", 5)
        run.pump(0.5)
        first = resident_kib(run.process.pid)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            run.pump(0.1)
        second = resident_kib(run.process.pid)
        self.assertLess(first, 64 * 1024, "resident %d KiB for a 300 MB file" % first)
        self.assertLess(second - first, 1024, "grew from %d to %d KiB" % (first, second))
        run.key("ctrl_c")
        self.assertEqual(run.wait_exit(5), 0, run.text())
        self.assertIn("*Break*", run.text())
        self.assert_restored(run)
        self.assert_released()

    def test_practice_file_not_found_is_named_on_stderr_after_the_report(self):
        missing = self.path("NOSUCH.TXT")
        run = self.start(["--sound=none", "--key-line=none"])
        run.wait_for("Type any key to continue")
        run.type(" ")
        run.wait_for("Your response:")
        run.type(missing + "\r")
        run.wait_for("(y or n)")
        run.type("n\r")
        run.wait_for("File not found", 5)
        run.wait_exit(10)
        self.assert_restored(run)
        self.assertIn("cwdrill: practice file %s: File not found" % missing, run.flat_text())


if __name__ == "__main__":
    unittest.main()
