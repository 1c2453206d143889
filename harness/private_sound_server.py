"""A private PulseAudio server for benchmarks: one null sink, recorded.

Starts `pulseaudio` in user mode in a fresh temporary directory with a null
sink (mono, or stereo when asked), keeps the sink running with a stream of
zeros (an idle null sink renders in long blocks), records the sink's monitor
with `parec` and points ALSA's default device at the server for the programs
started under it.

Every block the recorder reads is stamped with time.monotonic(). A null
sink renders its sound a block at a time, each block as long as its
configured latency, when the block before it has played out, and hands each
block to its monitor as it renders it: so a sample reaches the recording up
to one block before the sink plays it, and the last sample of a block one
block before. times_of() gives when a sample reached the monitor (the sound
as it enters the device); heard_times_of() adds the sink's latency at the
time, read from the server while watch_sink_latency() runs, and gives when
the sink plays it (the sound as it leaves the device). Both are late by the
wake-up delays of the sink's thread and the recorder, a few tenths of a
millisecond on an idle machine.

Needs pulseaudio, pulseaudio-utils and libasound2-plugins (Debian).
"""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import numpy as np

RATE = 48000
# The name of the stream that keeps the sink rendering in short blocks.
KEEPALIVE = "keepalive"


class PrivateSoundServer:
    def __init__(self, rate=RATE, log_level=None, channels=1):
        self.channels = channels
        self._begin(rate, "cwsuite-sound.")
        self.env = dict(os.environ)
        socket = os.path.join(self.dir, "native")
        for sub in ("run", "state", "config", "home"):
            os.mkdir(os.path.join(self.dir, sub))
        self.env.update({
            # The client's cookie and configuration, kept out of the user's.
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "HOME": os.path.join(self.dir, "home"),
            "XDG_RUNTIME_DIR": self.dir,
            "PULSE_RUNTIME_PATH": os.path.join(self.dir, "run"),
            "PULSE_STATE_PATH": os.path.join(self.dir, "state"),
            "PULSE_SERVER": "unix:" + socket,
        })
        self._point_alsa_at_server()
        self._socket = socket
        self._log_level = log_level
        self._serve()

    def _serve(self):
        """Starts the server, its keep-alive stream and the recording."""
        rate, socket, log_level = self.rate, self._socket, self._log_level
        self._server = self._spawn([
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
            "--disallow-exit", "--use-pid-file=no",
            "--log-target=file:" + os.path.join(self.dir, "pulse.log"), "--log-level=" + (log_level or os.environ.get("PULSE_LOG_LEVEL", "notice")), "--log-time=1",
            "-L", "module-null-sink sink_name=capture rate=%d channels=%d format=s16le"
            % (rate, self.channels),
            "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
        ])
        deadline = time.monotonic() + 10
        while subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("the private sound server did not start")
            time.sleep(0.05)
        subprocess.run(["pactl", "set-default-sink", "capture"], env=self.env, check=True)
        self._spawn(["pacat", "--playback", "-d", "capture", "--rate=%d" % rate,
                     "--channels=%d" % self.channels, "--format=s16le", "--raw", "--latency-msec=20",
                     "--client-name=" + KEEPALIVE, "--stream-name=" + KEEPALIVE],
                    stdin=open("/dev/zero", "rb"))
        time.sleep(1.0)  # the sink leaves its idle blocks
        self._record()

    def _begin(self, rate, prefix):
        """A fresh directory and nothing recorded yet."""
        self.rate = rate
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self._children = []
        self._blocks = []  # (monotonic time of the read, bytes)
        self._latencies = []  # (monotonic time, the sink's configured latency in s)
        self._watching = None
        self._lock = threading.Lock()

    def _point_alsa_at_server(self):
        """ALSA's default device, for the programs started with self.env:
        the server through PulseAudio's plugin."""
        conf = os.path.join(self.dir, "asound.conf")
        with open(conf, "w") as f:
            f.write("</usr/share/alsa/alsa.conf>\n"
                    "pcm.!default { type pulse }\nctl.!default { type pulse }\n")
        self.env["ALSA_CONFIG_PATH"] = conf

    def _record(self):
        """Records the capture sink's monitor from now on, every block
        stamped as it is read."""
        self._recorder = self._spawn(
            ["parec", "-d", "capture.monitor", "--rate=%d" % self.rate,
             "--channels=%d" % self.channels,
             "--format=s16le", "--raw", "--latency-msec=5", "--process-time-msec=2"],
            stdout=subprocess.PIPE)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        time.sleep(0.5)

    def _spawn(self, argv, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=self.env, stderr=subprocess.DEVNULL, **kw)
        self._children.append(process)
        return process

    def _read(self):
        out = self._recorder.stdout
        while True:
            data = os.read(out.fileno(), 4096)
            now = time.monotonic()
            if not data:
                return
            with self._lock:
                self._blocks.append((now, data))

    def recording(self):
        """(samples as float in [-1, 1], monotonic time of sample 0); with
        two channels the samples are left-right interleaved frames.

        Sample 0's time is only a start: a monitor may deliver more samples
        than real time (a sink that rewinds to mix in a stream that came late
        sends its monitor the mix again), so over a long recording the
        samples run ahead of the clock. times_of() maps positions exactly."""
        with self._lock:
            blocks = list(self._blocks)
        start, count = None, 0
        for stamp, data in blocks:
            count += len(data) // (2 * self.channels)
            at = stamp - count / self.rate
            start = at if start is None else min(start, at)
        raw = b"".join(data for _, data in blocks)
        raw = raw[:len(raw) // 2 * 2]
        return np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0, start

    def underruns_by_stream(self):
        """Every underrun the server logged, as (seconds from the server's
        start, the stream's name): a stream that had nothing when the sink
        rendered. A stream's start is not one (the server logs only a stream
        that ran dry after it had sound). Needs log_level="debug"."""
        with open(os.path.join(self.dir, "pulse.log")) as f:
            log = f.read()
        return [(float(m.group(1)), m.group(2)) for m in re.finditer(
            r"\(\s*([0-9.]+)\|[^\n]*(?:Implicit|Actual) underrun of '([^']*)'", log)]

    def stream_underruns(self):
        """The times of the underruns of the programs' streams, leaving out
        the keep-alive stream's own (see underruns_by_stream)."""
        return [t for t, name in self.underruns_by_stream() if name != KEEPALIVE]

    def keepalive_underruns(self):
        """The times of the keep-alive stream's underruns: the instrument's,
        not a program's (it is an ordinary process, and can be late)."""
        return [t for t, name in self.underruns_by_stream() if name == KEEPALIVE]

    def times_of(self, seconds):
        """Monotonic times of positions in the recording (seconds from
        sample 0), each from the blocks that arrived within a second after
        it: the earliest of (arrival - samples after the position). Every
        block arrives after its samples were rendered, and a second holds
        too little of a monitor's excess samples to matter (well under a
        millisecond), so this is exact to the recorder's best wake-up."""
        with self._lock:
            blocks = list(self._blocks)
        arrivals = np.array([stamp for stamp, _ in blocks])
        counts = np.cumsum([len(data) // (2 * self.channels) for _, data in blocks])
        out = []
        for position in seconds:
            n = position * self.rate
            first = np.searchsorted(counts, n)
            last = np.searchsorted(counts, n + self.rate)
            if first >= len(counts):
                out.append(float("nan"))
                continue
            near = slice(first, max(last, first + 1))
            out.append(float(np.min(arrivals[near] - (counts[near] - n) / self.rate)))
        return out

    def sink_latency(self):
        """The capture sink's configured latency now, in seconds (None when
        the server does not say)."""
        out = subprocess.run(["pactl", "list", "sinks"], env=self.env,
                             capture_output=True, text=True).stdout
        for block in out.split("\n\n"):
            if "Name: capture\n" in block:
                m = re.search(r"Latency: \d+ usec, configured (\d+) usec", block)
                return int(m.group(1)) / 1e6 if m else None
        return None

    def watch_sink_latency(self, every=0.25):
        """Reads the sink's latency every `every` s from now until close():
        it changes with the latencies the clients ask for."""
        if self._watching:
            return
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                value = self.sink_latency()
                if value is not None:
                    with self._lock:
                        self._latencies.append((time.monotonic(), value))
                stop.wait(every)

        thread = threading.Thread(target=watch, daemon=True)
        self._watching = (stop, thread)
        thread.start()
        while True:  # one reading before anything is measured
            with self._lock:
                if self._latencies or not thread.is_alive():
                    break
            time.sleep(0.01)

    def heard_times_of(self, seconds):
        """Monotonic times at which the sink plays positions of the
        recording: times_of() plus the sink's latency read last before each
        (the first reading for a position before it). Needs
        watch_sink_latency() started before the sound to be measured."""
        with self._lock:
            readings = list(self._latencies)
        if not readings:
            raise RuntimeError("heard_times_of() needs watch_sink_latency()")
        stamps = [t for t, _ in readings]
        out = []
        for at in self.times_of(seconds):
            i = max(0, int(np.searchsorted(stamps, at, side="right")) - 1)
            out.append(at + readings[i][1])
        return out

    def stop_watching_sink_latency(self):
        """Ends watch_sink_latency(); what it read is kept."""
        if self._watching:
            self._watching[0].set()
            self._watching[1].join(5)
            self._watching = None

    def kill_server(self):
        """Kills the server as a crash would, leaving its clients cut off."""
        self._server.kill()
        self._server.wait(timeout=5)

    def restart_server(self):
        """After kill_server(): a new server on the same socket, with a new
        keep-alive stream and a new recording (what was recorded is dropped)."""
        self._reader.join(5)
        with self._lock:
            self._blocks = []
        self._serve()

    def stop_recording(self):
        """Ends the recording; what was recorded is kept."""
        self._recorder.terminate()
        self._recorder.wait(timeout=5)
        self._reader.join(5)

    def close(self):
        self.stop_watching_sink_latency()
        for process in reversed(self._children):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def percentile(values, p):
    """The p-th percentile of values, the nearest rank."""
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def envelope(samples):
    """The amplitude envelope: the magnitude of the analytic signal (the
    samples plus i times their Hilbert transform), by FFT. Unlike a running
    maximum of |x| it does not step from peak to peak of the tone, so an
    edge is found at its own time whatever the tone's phase there."""
    n = len(samples)
    size = 1 << max(0, (n - 1).bit_length())
    spectrum = np.fft.fft(samples, size)
    gain = np.zeros(size)
    gain[0] = 1
    gain[1:(size + 1) // 2] = 2
    if size % 2 == 0:
        gain[size // 2] = 1
    return np.abs(np.fft.ifft(spectrum * gain))[:n]


def tone_edges(samples, rate, threshold=0.1):
    """(onset, end) in seconds of every tone: where its envelope crosses half
    its peak, between samples by linear interpolation."""
    if len(samples) == 0:
        return []
    env = envelope(np.asarray(samples, dtype=np.float64))
    loud = env > threshold
    changes = np.flatnonzero(np.diff(loud.astype(np.int8)))
    starts = [c + 1 for c in changes if not loud[c]]
    ends = [c + 1 for c in changes if loud[c]]
    tones = []
    for s in starts:
        later = [e for e in ends if e > s]
        if not later:
            break
        e = later[0]
        half = env[s:e].max() / 2
        rise = s
        while rise > 0 and env[rise - 1] >= half:
            rise -= 1
        while env[rise] < half:
            rise += 1
        fall = e - 1
        while env[fall] < half:
            fall -= 1
        # The crossings between the samples on either side of half.
        up = rise - 1 + (half - env[rise - 1]) / (env[rise] - env[rise - 1]) if rise > 0 else rise
        down = fall + (env[fall] - half) / (env[fall] - env[fall + 1]) \
            if fall + 1 < len(env) and env[fall] != env[fall + 1] else fall
        tones.append((up / rate, down / rate))
    return tones
