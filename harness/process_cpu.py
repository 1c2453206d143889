"""The CPU a running process has used, from /proc."""

import os


def cpu_seconds(pid):
    """User plus system time of process `pid` so far, in seconds."""
    with open("/proc/%d/stat" % pid) as stat:
        # The command name, in parentheses, may hold spaces: split after it.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
