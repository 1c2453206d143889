"""Sound device faults, cwdrill end to end: the default device unusable, a
named device missing, an option that names no device."""

import os
import unittest

from faults_support import FaultTest, PARIS_ELEMENTS, paris_span


class SoundFaultTest(FaultTest):
    def test_unusable_default_device_goes_on_silently_with_the_same_timing(self):
        config = self.write_file("asound.conf", "pcm.!default { type hw card 97 }\n"
                                                "ctl.!default { type hw card 97 }\n")
        practice = self.write_file("paris.txt", "PARIS PARIS")
        run = self.start(["--key-line=trace:" + self.trace],
                         env={"ALSA_CONFIG_PATH": config})
        self.set_up_run(run, practice)
        self.assertEqual(run.wait_exit(15), 0, run.text())
        self.assert_restored(run)
        self.assertIn("PARIS PARIS", run.text())
        # One notice (it may wrap over two rows), naming the device.
        text = run.flat_text()
        self.assertEqual(text.count("sound device"), 1, run.text())
        self.assertIn("sound device default", text)
        self.assertEqual(text.count("without sound"), 1, run.text())
        ons, offs, span = self.keyed_span()
        self.assertEqual((ons, offs), (2 * PARIS_ELEMENTS, 2 * PARIS_ELEMENTS))
        self.assertAlmostEqual(span, paris_span(2), delta=0.005)
        self.assert_released()

    def test_named_device_that_does_not_open_is_an_error_naming_it(self):
        run = self.start(["--sound=alsa:nosuch", "--key-line=trace:" + self.trace])
        self.assertEqual(run.wait_exit(5), 1, run.text())
        self.assert_restored(run)
        lines = [line.strip() for line in run.text().splitlines() if line.strip()]
        self.assertTrue(any("nosuch" in line for line in lines), run.text())
        # One report in the program's words, not the library's as well.
        self.assertEqual(len(lines), 1, run.text())
        self.assert_released()

    def test_option_that_names_no_device_is_a_usage_error(self):
        for value in ("bogus", "alsa:", "file:"):
            with self.subTest(value):
                run = self.start(["--sound=" + value])
                self.assertEqual(run.wait_exit(5), 2, run.text())
                self.assert_restored(run)
                self.assertIn("--help", run.text())


if __name__ == "__main__":
    unittest.main()
