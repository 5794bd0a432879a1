#!/usr/bin/env python3
"""Runs one command as a whole process and prints "<cpu ms> <wall ms> <exit>".

CPU time is the child's user and system time (getrusage of the children), so
a program's start, its reading of the input and its writing of the result
all count, and other work on the machine does not. Usage:
    cpu_run.py SECONDS OUTFILE COMMAND [ARG...]
OUTFILE receives the command's standard output, OUTFILE.err its error output
(with /dev/null both are dropped). The exit is 124 when the command ran out of time.
"""
import resource
import subprocess
import sys
import time


def main():
    limit, out = float(sys.argv[1]), sys.argv[2]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    err = out if out == "/dev/null" else out + ".err"
    with open(out, "wb") as sink, open(err, "wb") as errors:
        proc = subprocess.Popen(sys.argv[3:], stdout=sink, stderr=errors)
        try:
            rc = proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            rc = 124
    wall = (time.monotonic() - start) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
    print(f"{cpu:.0f} {wall:.0f} {rc}")


if __name__ == "__main__":
    main()
