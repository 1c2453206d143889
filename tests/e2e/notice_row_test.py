"""A device's notice during the run on a terminal of exactly 25 rows with no
title to put it in (no status line, or a status line that may be hidden): it
shows on the bottom row for a few seconds, then the row is the program's
again; after the run it is printed once. (A terminal with a title keeps the
screen as it is: faults_keyline_test.)"""

import time
import unittest

import ptyharness
from faults_support import FaultTest, program

# The notice's time on the bottom row, seconds.
SHOWN = 4.0


class NoticeRowTest(FaultTest):
    def test_notice_takes_the_bottom_row_for_a_while(self):
        config = self.write_file("asound.conf", "pcm.!default { type hw card 97 }\n"
                                                "ctl.!default { type hw card 97 }\n")
        practice = self.write_file("paris.txt", "PARIS")
        # linux: no status line, no title; tmux: a status line that tmux
        # may hide.
        for term in ("linux", "tmux-256color"):
            with self.subTest(term=term):
                run = ptyharness.PtyProgram(
                    [program("cwdrill"), "--key-line=trace:" + self.trace], term=term,
                    env={"ALSA_CONFIG_PATH": config})
                self.addCleanup(run.close)
                run.wait_for("Type any key to continue")
                run.wait_until(lambda: "sound device default" in run.row(25),
                               "the notice on row 25")
                shown = time.monotonic()
                self.assertIn("Type any key to continue", run.text())
                # Taken down on time while the introduction waits for its key.
                run.wait_until(lambda: run.row(25) == "", "row 25 given back",
                               SHOWN + 2.0)
                self.assertGreaterEqual(time.monotonic() - shown, SHOWN - 0.5)
                self.assertIn("Type any key to continue", run.text())
                run.type(" ")
                run.wait_for("Your response:")
                run.type(practice + "\r")
                run.wait_for("(y or n)")
                run.type("n\r")
                run.wait_for("words per minute")
                run.type("20\r")
                run.wait_until(lambda: "PARIS" in run.row(4), "the practice")
                self.assertEqual(run.wait_exit(30), 0, run.text())
                self.assert_restored(run)
                text = run.flat_text()
                self.assertEqual(text.count("sound device default"), 1, run.text())
                self.assert_released()
                run.close()


if __name__ == "__main__":
    unittest.main()
