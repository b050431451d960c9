"""What the side-by-side benchmark scripts share: running one whole process and finding
our tool in a build folder."""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = shutil.which("time") or "/usr/bin/time"


def run(cmd, tmp):
    """CPU seconds and peak resident MiB of one whole process.

    The peak comes from GNU time, the command's own parent: a process started from here
    would carry this interpreter's peak as its own. The CPU seconds are the kernel's
    accounting of the whole process, to the microsecond."""
    peak_file = os.path.join(tmp, "peak")
    proc = subprocess.Popen([TIME, "-f", "%M", "-o", peak_file] + cmd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"side_by_side: {' '.join(cmd)} failed (status {status})")
    with open(peak_file) as f:
        peak_kib = int(f.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, peak_kib / 1024.0


def find_tool(given, name):
    """The tool given on the command line, else the first built one (Release builds first);
    exits with advice when there is none, or when GNU time is missing."""
    tool = given
    if not tool:
        for build in ("build-rel", "build", "build-test"):
            candidate = os.path.join(ROOT, build, "root", "bin", name)
            if os.access(candidate, os.X_OK):
                tool = candidate
                break
    if not tool:
        sys.exit(f"side_by_side: no {name} found; build it (Release) and give --{name}")
    if not os.access(TIME, os.X_OK):
        sys.exit("side_by_side: GNU time (/usr/bin/time) is not installed")
    return tool
