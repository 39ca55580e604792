#!/usr/bin/python3
"""A parallel run on cores that other work keeps busy ends in reasonable time.

The demo's watercourse (by default over half a year, three SDDP iterations;
no head correction) runs on two cores of this test's processor set while two busy
loops, one pinned to each of those cores, hold them: first with one
process, then with two processes (master/worker, or lock-step with
--mode lockstep). The two-process run must end normally, printing its
bounds, within ten times the one-process run's time under the same loops
(its waits give way to the loops; waits that spin or yield to them took
twenty times longer and more).

  shared_cores_run.py --mkdata <path> --program <path> --spec <demo spec> --work <folder>
                      --mpiexec <path> [--mode mw|lockstep] [--weeks N] [--iterations N]
Exit status 0 when both runs ended normally within the bound.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from repeat_run import description, environment

RATIO = 10.0
# mpirun's own start and end, which a one-process run does not pay.
STARTUP = 5.0


def run(a, data, cores, np, limit):
    """One run on `cores`; returns (seconds or None when stopped at the limit, status, log text)."""
    env = environment()
    args = [os.path.abspath(a.program), "-nohead"]
    if np > 1:
        if a.mode == "lockstep":
            env["VARDOPTS"] = "HPC"  # opens the option group that holds -nomaster
            args.append("-nomaster")
        args = [a.mpiexec, "--bind-to", "none", "--oversubscribe", "-np", str(np)] + args
    args = ["taskset", "-c", ",".join(str(c) for c in cores)] + args
    log_path = os.path.join(data, "vardolin-np%d.log" % np)
    start = time.monotonic()
    with open(os.path.join(data, "answers.txt")) as answers, open(log_path, "w") as log:
        # A process group of its own (to be stopped whole), in the loops'
        # session: the scheduler shares the cores between the sessions
        # first, which would keep the loops from the run's cores.
        p = subprocess.Popen(args, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data, env=env,
                             process_group=0)
        try:
            status = p.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            return None, None, open(log_path, encoding="latin-1").read()
    seconds = time.monotonic() - start
    return seconds, status, open(log_path, encoding="latin-1").read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mkdata", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--spec", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--mpiexec", required=True)
    ap.add_argument("--mode", choices=("mw", "lockstep"), default="mw")
    ap.add_argument("--weeks", type=int, default=26)
    ap.add_argument("--iterations", type=int, default=3)
    a = ap.parse_args()

    allowed = sorted(os.sched_getaffinity(0))
    cores = allowed[:2]
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    spec = os.path.join(a.work, "half-year.spec")
    with open(spec, "w") as f:
        f.write(description(a.spec, a.weeks, a.iterations))
    template = os.path.join(a.work, "data")
    subprocess.run([a.mkdata, spec, template], check=True, stdout=subprocess.DEVNULL, timeout=120)

    loops = []
    try:
        for i in range(2):
            core = cores[i % len(cores)]
            loops.append(subprocess.Popen(["taskset", "-c", str(core), "bash", "-c", "while :; do :; done"]))
        results = {}
        for np in (1, 2):
            data = os.path.join(a.work, "np%d" % np)
            shutil.copytree(template, data)
            limit = 600.0 if np == 1 else RATIO * results[1] + STARTUP
            seconds, status, text = run(a, data, cores, np, limit)
            if seconds is None:
                print("shared cores: %d processes (%s) still running after %.1f s, ten times one process's %.1f s"
                      " and %.0f s for mpirun; FAIL" % (np, a.mode, limit, results[1], STARTUP))
                return 1
            if status != 0 or not re.search(r"^ +Bak-kost +:", text, re.M):
                print("shared cores: the %d-process run ended with status %s without its bounds:\n%s"
                      % (np, status, text[-2000:]))
                return 1
            results[np] = seconds
            print("shared cores: %d process(es) on cores %s with two busy loops: %.2f s" % (np, cores, seconds))
        print("shared cores: ratio %.2f (bound %.0f plus %.0f s)" % (results[2] / results[1], RATIO, STARTUP))
        return 0
    finally:
        for p in loops:
            p.kill()
        for p in loops:
            p.wait()


if __name__ == "__main__":
    sys.exit(main())
