#!/usr/bin/python3
"""A parallel run on cores that other work keeps busy ends in reasonable time.

The demo's watercourse (by default over half a year, three SDDP iterations;
no head correction) runs on two cores of this test's processor set while two busy
loops, one pinned to each of those cores, hold them: first with one
process, then with two processes (master/worker, or lock-step with
--mode lockstep). The two-process run must end normally, printing its
bounds, within ten times the one-process run's time under the same loops
(its waits give way to the loops; waits that spin or yield to them took
twenty times longer and more). The time alone lets waits that spin or
never sleep pass on a fast machine, so each process of a parallel run also
says what its waits did (VARDOLIN_WAIT_COUNTS): every one must have slept on
its doorbell and been rung awake, and, as yields under the loops cost a
loop's whole time slice, have slept at least as often as it yielded. In
master/worker mode a three-process run
follows under the same bound, and while it runs each of its processes must
be seen keeping to one of the two cores, both cores used (with more
processes than cores the scheme spreads them; left to the scheduler both
workers often shared one core).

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


def cores_of_descendants(root):
    """The allowed cores of each of the run's processes below process `root`: {pid: frozenset}."""
    parent, program = {}, set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            parent[int(entry)] = int(stat[stat.rindex(")") + 2:].split()[1])
            if stat[stat.index("(") + 1:stat.rindex(")")] == "vardolin":
                program.add(int(entry))
        except (OSError, ValueError, IndexError):
            continue  # gone meanwhile
    seen = {}
    for pid in program:
        if parent.get(pid) in program:
            continue  # a child a run's process started, not one of the run's processes
        up, hops = parent.get(pid), 0
        while up is not None and up != root and up > 1 and hops < 16:
            up, hops = parent.get(up), hops + 1
        if up != root:
            continue
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("Cpus_allowed_list:"):
                        seen[pid] = parse_cores(line.split(":", 1)[1].strip())
        except OSError:
            continue
    return seen


def parse_cores(text):
    cores = set()
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-")
            cores.update(range(int(lo), int(hi) + 1))
        elif part:
            cores.add(int(part))
    return frozenset(cores)


def run(a, data, cores, np, limit, placements=None):
    """One run on `cores`; returns (seconds or None when stopped at the limit, status, log text).

    `placements` (a dict), when given, collects every set of allowed cores
    seen per process while the run goes on."""
    env = environment()
    args = [os.path.abspath(a.program), "-nohead"]
    if np > 1:
        env["VARDOLIN_WAIT_COUNTS"] = "1"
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
        status = None
        while status is None:
            try:
                status = p.wait(timeout=0.02 if placements is not None else limit)
            except subprocess.TimeoutExpired:
                if time.monotonic() - start > limit:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
                    return None, None, open(log_path, encoding="latin-1").read()
                if placements is not None:
                    for pid, allowed in cores_of_descendants(p.pid).items():
                        placements.setdefault(pid, set()).add(allowed)
    seconds = time.monotonic() - start
    return seconds, status, open(log_path, encoding="latin-1").read()


WAIT_COUNTS = re.compile(r"^ wait counts of process (\d+): waits (\d+) spins (\d+) yields (\d+) sleeps (\d+) "
                         r"rung (\d+) naps (\d+) rings (\d+)$", re.M)


def wait_faults(text, np):
    """What the processes' wait counts show against waits that sleep on
    their doorbells: a list of faults, empty when every process of the run
    slept, was rung, and slept at least as often as it yielded."""
    counts = {}
    for m in WAIT_COUNTS.finditer(text):
        counts[int(m.group(1))] = dict(zip(("waits", "spins", "yields", "sleeps", "rung", "naps", "rings"),
                                           (int(v) for v in m.groups()[1:])))
    faults = []
    for rank in range(np):
        c = counts.get(rank)
        if c is None:
            faults.append("process %d wrote no wait counts" % rank)
        elif c["sleeps"] == 0 or c["rung"] == 0 or c["sleeps"] < c["yields"]:
            faults.append("process %d: %s" % (rank, " ".join("%s %d" % kv for kv in c.items())))
    return counts, faults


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
        placements = {}
        for np in (1, 2, 3) if a.mode == "mw" else (1, 2):
            data = os.path.join(a.work, "np%d" % np)
            shutil.copytree(template, data)
            limit = 600.0 if np == 1 else RATIO * results[1] + STARTUP
            seconds, status, text = run(a, data, cores, np, limit, placements if np == 3 else None)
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
            if np > 1:
                counts, faults = wait_faults(text, np)
                print("shared cores: the %d processes' waits: %s" % (np, counts))
                if faults:
                    print("shared cores: waits that do not sleep on their doorbells (%s); FAIL" % "; ".join(faults))
                    return 1
        for np in sorted(results):
            if np > 1:
                print("shared cores: ratio of %d processes %.2f (bound %.0f plus %.0f s)"
                      % (np, results[np] / results[1], RATIO, STARTUP))
        if a.mode == "mw":
            # Only sets within the run's two cores count: a process on its
            # way out can show another set for a moment.
            inside = {pid: [s for s in sets if s <= frozenset(cores)] for pid, sets in placements.items()}
            kept = [next(iter(s)) for sets in inside.values() for s in sets if len(s) == 1]
            print("shared cores: the three processes' cores seen: %s"
                  % {pid: sorted(sorted(s) for s in sets) for pid, sets in placements.items()})
            singles = {pid for pid, sets in inside.items() if any(len(s) == 1 for s in sets)}
            if len(placements) != 3 or len(singles) != 3 or set(kept) != set(cores):
                print("shared cores: with three processes on two cores each must keep to one of them, both cores"
                      " used; FAIL")
                return 1
        return 0
    finally:
        for p in loops:
            p.kill()
        for p in loops:
            p.wait()


if __name__ == "__main__":
    sys.exit(main())
