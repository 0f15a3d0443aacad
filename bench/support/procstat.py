"""What the benchmarks that drive the built program from outside read of it in /proc."""

import os
import time


def rss_mib(pid):
    """The program's resident size in MiB; 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_idle(pid, quiet_s=2.0, limit_s=600):
    """Until the program has used no CPU worth counting for quiet_s; returns when it went quiet."""
    start = time.monotonic()
    last_cpu, last_busy = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - start < limit_s:
        time.sleep(0.1)
        cpu = cpu_seconds(pid)
        if cpu - last_cpu > 0.02:
            last_busy = time.monotonic()
        last_cpu = cpu
        if time.monotonic() - last_busy >= quiet_s:
            return last_busy
    raise SystemExit("the program never went idle")
