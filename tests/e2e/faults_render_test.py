"""Rendered runs that lose or stick, end to end: text that cannot be written,
an MP3 on a full disk, a sound file or trace that is a FIFO nobody reads,
a fatal signal in the middle of a WAV, and a render larger than its disk.
Each is said, or ends, rather than giving status 0 in silence or hanging."""

import os
import select
import signal
import subprocess
import time
import unittest
import wave

from faults_support import FaultTest, catches, program


class RenderFaultTest(FaultTest):
    def render(self, *options):
        return [program("cwdrill"), "--render", "--wpm=20", *options]

    def test_text_that_cannot_be_written_ends_the_render_with_status_1(self):
        command = " ".join(self.render("--source=random", "--groups=400", "--seed=1",
                                       "--sound=none"))
        targets = {"/dev/full": ">/dev/full", "a closed standard output": ">&-"}
        if os.geteuid() == 0:
            disk = self.small_disk(16, full=True)
            targets["a full disk"] = ">" + os.path.join(disk, "text.txt")
        for name, redirect in targets.items():
            with self.subTest(output=name):
                run = subprocess.run(["/bin/bash", "-c", "exec %s %s" % (command, redirect)],
                                     stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     timeout=60, text=True)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn("cwdrill: cannot write the standard output: ", run.stderr)

    def test_an_mp3_or_opus_on_a_disk_that_fills_up_is_a_loss(self):
        disk = self.small_disk(64)
        for ext in ("mp3", "opus"):
            with self.subTest(ext=ext):
                out = os.path.join(disk, "run." + ext)
                run = subprocess.run(self.render("--source=random", "--groups=300", "--seed=1",
                                                 "--sound=file:" + out),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, timeout=60, text=True)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertRegex(run.stderr, r"cwdrill: sound file " + out +
                                 r": writing failed \(.*No space left on device.*\); "
                                 r"the first [0-9.]+ s are kept")
                os.unlink(out)

    def test_a_fifo_nobody_reads_ends_on_term_int_and_hup(self):
        fifo_wav = self.path("sound.wav")
        os.mkfifo(fifo_wav)
        fifo_trace = self.path("line.fifo")
        os.mkfifo(fifo_trace)
        cases = (("sound file", ["--sound=file:" + fifo_wav]),
                 ("trace", ["--sound=none", "--key-line=trace:" + fifo_trace]))
        for what, options in cases:
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                with self.subTest(fifo=what, signal=sig.name):
                    run = subprocess.Popen(self.render("--source=random", "--groups=5",
                                                       *options),
                                           stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    time.sleep(0.5)
                    self.assertIsNone(run.poll(), "ended before any reader came")
                    run.send_signal(sig)
                    try:
                        status = run.wait(5)
                    except subprocess.TimeoutExpired:
                        run.kill()
                        run.wait()
                        self.fail("%s did not end the wait for a reader" % sig.name)
                    finally:
                        run.stderr.close()
                    # Ended by the signal, or by its exit status (Ctrl-C ends
                    # a run with 0).
                    self.assertIn(status, (-sig, 128 + sig, 0 if sig == signal.SIGINT else -1))

    def test_a_live_run_on_a_fifo_nobody_reads_ends_on_term_with_the_terminal_restored(self):
        fifo = self.path("live.wav")
        os.mkfifo(fifo)
        run = self.start(["--sound=file:" + fifo])
        # The signal is sent once the program handles it: sooner, a slow
        # start (a sanitizer, a loaded machine) would be killed by it.
        run.wait_until(lambda: catches(run.process.pid, signal.SIGTERM), "SIGTERM handled")
        run.pump(0.5)
        self.assertIsNone(run.process.poll(), run.text())
        run.signal(signal.SIGTERM)
        self.assertEqual(run.wait_exit(5), 143, run.text())
        self.assert_restored(run)

    def test_a_fatal_signal_mid_render_leaves_the_header_counting_the_samples(self):
        for sig in (signal.SIGQUIT, signal.SIGUSR1):
            with self.subTest(signal=sig.name):
                source = self.path("text-%s.fifo" % sig.name)
                os.mkfifo(source)
                wav = self.path("cut-%s.wav" % sig.name)
                run = subprocess.Popen(self.render("--source=" + source, "--sound=file:" + wav),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
                # Text for a few minutes of sound, and the FIFO left open: the
                # render waits for more in the middle of the file.
                feed = open(source, "w")
                feed.write("PARIS " * 60)
                feed.flush()
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline and (
                        not os.path.exists(wav) or os.path.getsize(wav) < 3_000_000):
                    time.sleep(0.05)
                size = os.path.getsize(wav)
                self.assertGreater(size, 3_000_000, "the render did not get far")
                run.send_signal(sig)
                self.assertEqual(run.wait(10), -sig)
                feed.close()
                try:
                    with wave.open(wav) as w:
                        frames = w.getnframes()
                except wave.Error as error:
                    self.fail("the header does not read: %s" % error)
                # Up to date within its last ten seconds of sound.
                on_disk = (os.path.getsize(wav) - 44) // 2
                self.assertGreater(frames, 0)
                self.assertLessEqual(frames, on_disk)
                self.assertGreater(frames, on_disk - 11 * 48000)

    def test_a_render_larger_than_its_disk_says_its_length_and_size_first(self):
        wav = self.path("huge.wav")
        run = subprocess.Popen(self.render("--source=random", "--groups=1000000000",
                                           "--sound=file:" + wav),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
        try:
            # The warning comes before the first sample; a run that does not
            # give it is stopped within seconds rather than left to fill the disk.
            ready, _, _ = select.select([run.stderr], [], [], 10)
            line = run.stderr.readline() if ready else ""
        finally:
            run.kill()
            run.wait()
            run.stderr.close()
        self.assertRegex(line, r"^cwdrill: --render: about 95 years of sound, about 288\.0 TB "
                         r"in " + wav + r", more than the [0-9.]+ [kMGT]?B free there$")


if __name__ == "__main__":
    unittest.main()
