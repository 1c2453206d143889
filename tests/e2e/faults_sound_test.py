"""Sound device faults, cwdrill end to end: the default device unusable, a
named device missing, an option that names no device, a sound server killed
and started again."""

import shutil
import time
import unittest

from faults_support import FaultTest, PARIS_ELEMENTS, paris_span

PULSE_TOOLS = ("pulseaudio", "pactl", "pacat", "parec")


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

    @unittest.skipUnless(all(shutil.which(t) for t in PULSE_TOOLS),
                         "needs PulseAudio's server and tools")
    def test_sound_server_restarted_is_reconnected_and_said_in_full(self):
        from private_sound_server import PrivateSoundServer
        from soundchain_run import playing_client
        server = PrivateSoundServer()
        self.addCleanup(server.close)
        words = 8
        practice = self.write_file("paris.txt", "PARIS " * words)
        run = self.start(["--sound=pulse", "--key-line=trace:" + self.trace], rows=26,
                         env=server.env)
        self.set_up_run(run, practice)
        run.wait_for("PA", timeout=10)
        server.kill_server()
        run.wait_for("reconnecting", timeout=5)
        lost = run.row(26)
        time.sleep(0.5)
        server.restart_server()
        run.wait_for("reconnected", timeout=10)
        back = run.row(26)
        run.wait_until(lambda: playing_client(server.env) == "cwsuite",
                       "the program's stream on the new server", 5)
        # Its tones reach the new server's sink.
        deadline = time.monotonic() + 5
        peak = 0.0
        while peak < 0.1 and time.monotonic() < deadline:
            run.pump(0.2)
            samples, _ = server.recording()
            peak = float(abs(samples).max()) if len(samples) else 0.0
        self.assertGreater(peak, 0.1, "no sound on the new server")
        self.assertEqual(run.wait_exit(40), 0, run.text())
        self.assert_restored(run)
        # Each notice whole on row 26: the device named, the end not cut.
        self.assertRegex(lost, r"^cwdrill: sound device pulse lost .*; reconnecting$")
        self.assertEqual(back, "cwdrill: sound device pulse reconnected")
        self.assertLessEqual(len(lost), 80)
        # The timing held all along.
        ons, offs, span = self.keyed_span()
        self.assertEqual((ons, offs), (words * PARIS_ELEMENTS, words * PARIS_ELEMENTS))
        self.assertAlmostEqual(span, paris_span(words), delta=0.005)
        self.assert_released()


if __name__ == "__main__":
    unittest.main()
