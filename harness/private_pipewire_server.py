"""A private PipeWire with its PulseAudio server for benchmarks: one null
sink, recorded; used as PrivateSoundServer is (the same methods).

Starts, in a fresh temporary runtime directory, a D-Bus session bus of its
own (WirePlumber will not run without one), `pipewire`, `wireplumber` (the
session manager: it links streams to the default sink) and `pipewire-pulse`,
each with Debian's own configuration, so the server is what a desktop with
PipeWire has. On that server a null sink is made the default one (it drives
the graph on its timer), its monitor is recorded with `parec` and ALSA's
default device is pointed at the server (ALSA's pulse plugin: the plugin of
pipewire-alsa cannot be installed beside pulseaudio). The null sink hands
each graph period to its monitor as it plays it and says its latency is 0,
so heard_times_of() is times_of() here.

`quantum` (frames), when given, is forced on the graph (clock.force-quantum),
as a desktop whose sink runs in large periods (Bluetooth, a busy machine's
settings) does; without it the graph runs at the smallest period its streams
ask for (the recorder asks for 5 ms; PipeWire's pulse server gives none less
than 256 frames).

Needs pipewire, pipewire-pulse and wireplumber (Debian 12; with
--no-install-recommends nothing else), pulseaudio-utils, dbus-daemon and
libasound2-plugins. None of the project's tests needs them.
"""

import os
import re
import subprocess
import time

from private_sound_server import RATE, PrivateSoundServer


class PrivatePipeWireServer(PrivateSoundServer):
    def __init__(self, rate=RATE, log_level=None, quantum=None):
        self._begin(rate, "cwsuite-pipewire.")
        self._log = os.path.join(self.dir, "pipewire-pulse.log")
        self._started = time.monotonic()
        try:
            self._start(log_level, quantum)
        except BaseException:
            self.close()
            raise

    def _start(self, log_level, quantum):
        env = dict(os.environ)
        for sub in ("config", "state", "home"):
            os.mkdir(os.path.join(self.dir, sub))
        bus = os.path.join(self.dir, "bus")
        env.update({
            "XDG_RUNTIME_DIR": self.dir,
            "PIPEWIRE_RUNTIME_DIR": self.dir,
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_STATE_HOME": os.path.join(self.dir, "state"),
            "HOME": os.path.join(self.dir, "home"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + bus,
            "PULSE_SERVER": "unix:" + os.path.join(self.dir, "pulse", "native"),
        })
        for name in ("PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PIPEWIRE_REMOTE"):
            env.pop(name, None)
        self.env = env
        self._point_alsa_at_server()

        self._spawn(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus])
        self._wait(lambda: os.path.exists(bus), "its D-Bus")
        self._spawn(["pipewire"])
        self._wait(lambda: os.path.exists(os.path.join(self.dir, "pipewire-0")), "pipewire")
        self._spawn(["wireplumber"])
        # Its debug log has each stream's underruns ("underrun read" from a
        # stream with nothing queued) on the monotonic clock.
        level = "3,mod.protocol-pulse:4" if log_level == "debug" else "2"
        with open(self._log, "w") as log:
            process = subprocess.Popen(["pipewire-pulse"], env=dict(env, PIPEWIRE_DEBUG=level),
                                       stdout=log, stderr=subprocess.STDOUT)
        self._children.append(process)
        self._wait(lambda: self._pactl("info").returncode == 0, "pipewire-pulse")
        # WirePlumber is up when it has made its stand-in sink.
        self._wait(lambda: "auto_null" in self._pactl("list", "short", "sinks").stdout,
                   "wireplumber")
        self._pactl("load-module", "module-null-sink", "sink_name=capture",
                    "rate=%d" % self.rate, "channels=1", "format=s16le", check=True)
        self._pactl("set-default-sink", "capture", check=True)
        self._wait(lambda: self._pactl("get-default-sink").stdout.strip() == "capture",
                   "the null sink as the default")
        if quantum:
            subprocess.run(["pw-metadata", "-n", "settings", "0", "clock.force-quantum",
                            str(quantum)], env=env, check=True, stdout=subprocess.DEVNULL)
        self._record()

    def _pactl(self, *args, check=False):
        return subprocess.run(["pactl"] + list(args), env=self.env, check=check, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def _wait(self, ready, what, seconds=10):
        deadline = time.monotonic() + seconds
        while not ready():
            if time.monotonic() > deadline:
                raise RuntimeError("the private PipeWire did not start: " + what)
            time.sleep(0.05)

    def keepalive_underruns(self):
        """None: this server's sink runs without a keep-alive stream."""
        return []

    def stream_underruns(self, settle=1.0):
        """Underruns of the clients' playback streams as the server saw them:
        the times, in seconds from the server's start, of each underrun more
        than `settle` s after its stream started (the first "underrun read"
        of a stream since it last STARTED; only one it recovered from: it
        starts again after it, as a stream drained at its end does not).
        Needs log_level="debug"."""
        with open(self._log) as f:
            log = f.read()
        started, pending, out = {}, {}, []
        for m in re.finditer(r"\[[A-Z]\]\[\s*([0-9.]+)\]([^\n]*)", log):
            stamp, text = float(m.group(1)), m.group(2)
            s = re.search(r"stream (0x[0-9a-f]+) STARTED", text)
            if s:
                stream = s.group(1)
                if stream in pending:
                    at = pending.pop(stream)
                    if at >= started[stream] + settle:
                        out.append(at - self._started)
                started.setdefault(stream, stamp)
                continue
            u = re.search(r"(0x[0-9a-f]+): \[[^\]]*\] underrun read", text)
            if u and u.group(1) in started:
                pending.setdefault(u.group(1), stamp)
        return out
