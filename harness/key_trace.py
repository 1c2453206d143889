"""The trace key line's file, read back: one change a line, milliseconds on
the monotonic clock and "on" or "off"."""


def read_trace(path):
    """[(seconds, on)] in the order written."""
    with open(path) as lines:
        return [(float(ms) / 1000.0, state == "on") for ms, state in (line.split() for line in lines)]
