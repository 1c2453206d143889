#!/usr/bin/python3
"""The real sound chain: cwdrill with no --sound through the default device
(ALSA's default, which here leads to the server through PulseAudio's plugin,
so the program talks to the server itself), with --sound=alsa:default
through that plugin, or with --sound=pulse through its own PulseAudio client.

A private PulseAudio server with a null sink stands for the sound card; ALSA's
default device is pointed at it through the pulse plugin, and the sink's
monitor is recorded with parec (harness/private_sound_server.py, the server
the benchmarks use). Which client plays is read from the server. The
recording must hold every element of the
practice text, none cut, each within 0.1 ms of its ideal length, and the key
line's trace must follow the recorded tones within a few milliseconds. A
second run kills the server mid-run: the program must say so once and finish
with the same timing.

The null sink's clock runs a few hundred ppm off the monotonic clock (about
330 ppm fast here). The program holds the heard time on the monotonic clock
by adding or dropping a few frames inside silences, so in the recording's
own time a silence may be longer or shorter by at most 1/60 of its length,
and the recording runs at the sink's rate: the key line is compared with it
after fitting that rate, which must be within 1000 ppm. The measured run is
tried up to three times, since the server itself now and then stalls.

With --sound=pulse a sink the server does not have must be refused by name,
with exit status 1.

Usage: soundchain_run.py BUILD_DIR [--sound=pulse|--sound=alsa:default]. Exit status 0 passed, 1
failed, 77 skipped (what the chain needs is not installed). Leaves no server
running.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness"))

from key_trace import read_trace  # noqa: E402

SKIP = 77
RATE = 48000
PULSE_PLUGIN_DIRS = ("/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib",
                     "/usr/lib/alsa-lib")

# International Morse code of the characters the practice texts use.
CODES = {"P": ".--.", "A": ".-", "R": ".-.", "I": "..", "S": "...", "5": ".....",
         "0": "-----", "E": ".", "T": "-"}
DOT = 0.060  # seconds, at 20 words per minute (1.092 clock ticks)
# What the drift correction may move a silence by: 1/60 of its length (4
# frames in a 5 ms pass of 240), two steps more for passes that wake early,
# and the detector's 0.1 ms; and the furthest the sink's clock may run.
MOST_SILENCE_SHARE = 1.0 / 60
SILENCE_SLACK = 0.1e-3 + 2 * 4 / RATE
MOST_RATE_PPM = 1000
TEXT = "PARIS 50 TEST"
ATTEMPTS = 3
LONG_TEXT = "PARIS PARIS PARIS PARIS PARIS"


def ideal(text):
    """[(tone seconds, silence after it seconds)] at 20 wpm: an element gap of
    one dot, a character gap of two more, a word gap of six more."""
    out = []
    for ch in text:
        if ch == " ":
            tone, silence = out[-1]
            out[-1] = (tone, silence + 6 * DOT)
            continue
        for symbol in CODES[ch]:
            out.append((DOT if symbol == "." else 3 * DOT, DOT))
        tone, silence = out[-1]
        out[-1] = (tone, silence + 2 * DOT)
    return out


def missing_parts():
    needed = ["pulseaudio", "pactl", "pacat", "parec"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if not any(os.path.exists(os.path.join(d, "libasound_module_pcm_pulse.so"))
               for d in PULSE_PLUGIN_DIRS):
        missing.append("libasound2-plugins")
    for module in ("numpy", "pyte"):
        try:
            __import__(module)
        except ImportError:
            missing.append("python3-" + module)
    return missing


# The --sound option of the runs: none (the default device), --sound=pulse or
# --sound=alsa:default.
SOUND = []


def playing_client(env):
    """The application name of the server's one playback stream ("" if none),
    leaving out the server's own keep-alive."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True,
                         text=True).stdout
    names = [line.split("=", 1)[1].strip().strip('"') for line in out.splitlines()
             if line.strip().startswith("application.name =")]
    from private_sound_server import KEEPALIVE
    return ", ".join(n for n in names if n not in ("pacat", KEEPALIVE))


def practise(cwdrill, text_file, trace, env, during=None, timeout=60.0):
    """One practice run of the file at 20 wpm in a pty; returns (status, screen text)."""
    import ptyharness
    with ptyharness.PtyProgram([cwdrill, "--key-line=trace:" + trace] + SOUND, env=env) as run:
        run.wait_for("Type any key to continue")
        run.type(" ")
        run.wait_for("Your response:")
        run.type(text_file + "\r")
        run.wait_for("(y or n)")
        run.type("n\r")
        run.wait_for("words per minute")
        run.type("20\r")
        if during:
            during(run)
        status = run.wait_exit(timeout)
        if not run.modes_restored():
            raise AssertionError("terminal modes not restored")
        return status, run.text()


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
            print("FAIL: " + message)
        return condition


def check_recording(samples, text, trace, failures):
    import numpy as np
    import soundchain_envelope as envelope
    tones, steady, hertz = envelope.find_tones(samples, RATE)
    expected = ideal(text)
    print("recorded %.2f s, %d tones at %.1f Hz, steady amplitude %.3f"
          % (len(samples) / RATE, len(tones), hertz, steady))
    failures.check(abs(hertz - 600) < 1, "carrier %.1f Hz, not 600" % hertz)
    if not failures.check(len(tones) == len(expected),
                          "%d tones recorded, %d elements in %r" % (len(tones), len(expected), text)):
        return
    # Silence on both sides (the first tone may come a few tens of
    # milliseconds into the recording: the program draws its screen and takes
    # keys while the sound device starts).
    failures.check(tones[0].start > 0.02 and len(samples) / RATE - tones[-1].end > 0.1,
                   "the recording does not hold the whole run")
    low = [i for i, tone in enumerate(tones) if tone.peak < 0.9 * steady]
    failures.check(not low, "tones below the steady level (cut): %s" % low)
    tone_errors = [tone.duration - want for tone, (want, _) in zip(tones, expected)]
    gap_errors = [(b.start - a.end - want, want)
                  for a, b, (_, want) in zip(tones, tones[1:], expected)]
    worst_tone = max(abs(e) for e in tone_errors)
    worst_gap = max(abs(e) for e, _ in gap_errors)
    print("element length error: max %.4f ms, mean %.4f ms; silences: max %.4f ms, %d moved"
          % (worst_tone * 1e3, np.mean(tone_errors) * 1e3, worst_gap * 1e3,
             sum(abs(e) >= 1e-4 for e, _ in gap_errors)))
    failures.check(worst_tone < 1e-4, "an element is %.3f ms off its ideal length"
                   % (worst_tone * 1e3))
    off = [(i, round(e * 1e3, 4)) for i, (e, want) in enumerate(gap_errors)
           if abs(e) >= SILENCE_SLACK + want * MOST_SILENCE_SHARE]
    failures.check(not off, "silences moved by more than the drift correction may (index, ms): %s"
                   % off)
    check_key_line(tones, trace, failures)


def check_key_line(tones, trace, failures):
    """The key line's edges against the recorded tone edges. The recording runs
    on the sink's clock: a straight-line fit maps it to the monotonic clock,
    and what is left over is how far the heard sound strays from the line."""
    import numpy as np
    changes = read_trace(trace)
    ons = [t for t, on in changes if on]
    offs = [t for t, on in changes if not on]
    if not failures.check(len(ons) == len(tones) and len(offs) == len(tones),
                          "trace has %d ons and %d offs for %d tones"
                          % (len(ons), len(offs), len(tones))):
        return
    failures.check(not changes[-1][1], "the key line was left on")
    line = np.array(ons + offs)
    heard = np.array([tone.start for tone in tones] + [tone.end for tone in tones])
    slope, intercept = np.polyfit(heard, line, 1)
    skews = line - (slope * heard + intercept)
    rate_ppm = (1 / slope - 1) * 1e6
    worst = float(np.max(np.abs(skews)))
    print("recording against the key line %+.0f ppm; key line off it: max %.3f ms, sd %.3f ms"
          % (rate_ppm, worst * 1e3, float(np.std(skews)) * 1e3))
    failures.check(abs(rate_ppm) < MOST_RATE_PPM, "the recording runs %+.0f ppm off the key line"
                   % rate_ppm)
    failures.check(worst < 0.003, "the key line is %.3f ms off the recorded tones"
                   % (worst * 1e3))


def run_clean_chain(cwdrill, work, failures):
    """A measured run, up to ATTEMPTS times. The private server is not a
    real-time process and now and then stalls by itself (a tone split, its
    clock wandering by milliseconds for a second or two); a fault of the
    program shows in every attempt."""
    from private_sound_server import PrivateSoundServer
    text_file = os.path.join(work, "practice.txt")
    with open(text_file, "w") as out:
        out.write(TEXT)
    attempts = []
    for attempt in range(1, ATTEMPTS + 1):
        print("attempt %d:" % attempt)
        this = Failures()
        trace = os.path.join(work, "clean%d.trace" % attempt)
        with PrivateSoundServer() as pulse:
            env = pulse.env
            clients = []

            def note_client(run):
                run.wait_for("PA", timeout=10)
                clients.append(playing_client(env))
            status, screen = practise(cwdrill, text_file, trace, env, during=note_client)
            time.sleep(0.3)
            pulse.stop_recording()
            this.check(status == 0, "exit status %s:\n%s" % (status, screen))
            # Only ALSA by name goes through the plugin.
            want = "ALSA plug-in [cwdrill]" if SOUND == ["--sound=alsa:default"] else "cwsuite"
            print("playing: %s" % clients)
            this.check(clients == [want], "played by %s, not %r" % (clients, want))
            check_recording(pulse.recording()[0], TEXT, trace, this)
        if not this.messages:
            return
        attempts.append(this.messages)
    for number, messages in enumerate(attempts, 1):
        failures.messages += ["attempt %d: %s" % (number, m) for m in messages]


def run_with_server_killed(cwdrill, work, failures):
    from private_sound_server import PrivateSoundServer
    text_file = os.path.join(work, "long.txt")
    with open(text_file, "w") as out:
        out.write(LONG_TEXT)
    trace = os.path.join(work, "killed.trace")
    with PrivateSoundServer() as pulse:
        env = pulse.env

        def kill_after_a_while(run):
            run.wait_for("PA", timeout=10)
            pulse.kill_server()
        status, screen = practise(cwdrill, text_file, trace, env, during=kill_after_a_while)
    failures.check(status == 0, "after the server died: exit status %s:\n%s" % (status, screen))
    # Rows are padded to the width, so a notice wrapped over two reads on.
    flat = screen.replace("\n", "")
    print("after the server died: %d notice(s) of the sound device" % flat.count("sound device"))
    failures.check(flat.count("sound device") == 1, "not one notice of the lost device:\n%s"
                   % screen)
    changes = read_trace(trace)
    expected = ideal(LONG_TEXT)
    ons = [t for t, on in changes if on]
    offs = [t for t, on in changes if not on]
    failures.check(len(ons) == len(expected) and len(offs) == len(expected),
                   "trace has %d ons, %d offs for %d elements"
                   % (len(ons), len(offs), len(expected)))
    if ons and offs:
        span = offs[-1] - ons[0]
        want = sum(t + s for t, s in expected) - expected[-1][1]
        print("keyed span %.4f s, ideal %.4f s" % (span, want))
        failures.check(abs(span - want) < 0.005, "the timing changed: keyed for %.4f s, ideal %.4f s"
                       % (span, want))


def run_unknown_sink(cwdrill, work, failures):
    """A sink the server does not have: refused at once, by name."""
    from private_sound_server import PrivateSoundServer
    with PrivateSoundServer() as pulse:
        env = pulse.env
        result = subprocess.run([cwdrill, "--sound=pulse:nosuch", "--key-line=none"], env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=30)
    print("an unknown sink: exit status %d, %r" % (result.returncode, result.stderr.strip()))
    failures.check(result.returncode == 1, "exit status %d for an unknown sink, not 1"
                   % result.returncode)
    failures.check("pulse:nosuch" in result.stderr,
                   "the message does not name the sink: %r" % result.stderr)


def main(argv):
    build = argv[1] if len(argv) > 1 and not argv[1].startswith("--") else \
        os.environ.get("CWSUITE_BUILD_DIR", "")
    SOUND.extend(a for a in argv[1:] if a in ("--sound=pulse", "--sound=alsa:default"))
    missing = missing_parts()
    if missing:
        print("SKIP: not installed: " + " ".join(missing) + " (scripts/install-deps)")
        return SKIP
    cwdrill = os.path.join(build, "cwdrill", "cwdrill")
    if not os.access(cwdrill, os.X_OK):
        print("FAIL: no program at " + cwdrill)
        return 1
    failures = Failures()
    work = tempfile.mkdtemp(prefix="soundchain.")
    try:
        run_clean_chain(cwdrill, work, failures)
        run_with_server_killed(cwdrill, work, failures)
        if SOUND == ["--sound=pulse"]:
            run_unknown_sink(cwdrill, work, failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASS" if not failures.messages else "%d failures" % len(failures.messages))
    return 0 if not failures.messages else 1


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv))
