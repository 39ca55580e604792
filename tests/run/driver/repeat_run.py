#!/usr/bin/python3
"""Runs that hand out their solves in a fixed order repeat to the last digit.

The demo's watercourse over half a year, three SDDP iterations, is run twice
in the same way: one process, three processes under the master/worker
scheme with -fixedorder, or three in lock-step (-nomaster). Every stage
load after the first of its kind starts from a basis the process kept from
its own earlier solves, so the two runs must print the same bounds in every
iteration line and the same cost summary, digit for digit.

  repeat_run.py --mkdata <path> --program <path> --spec <demo spec> --work <folder>
                [--mode serial|mpi_fixedorder|mpi_nomaster --mpiexec <path>]
Exit status 0 when both runs ended normally and printed the same figures.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys


def description(spec, weeks=26, iterations=3):
    """The demo's description, cut to `weeks` weeks and `iterations` iterations."""
    out = []
    with open(spec) as f:
        for line in f:
            if line.startswith("[sddp]"):
                line = "[sddp] STAITER=%d MINITER=%d FKONV=0 HALDKUT=200\n" % (iterations, iterations)
            elif line.startswith("[run]"):
                line = "[run] start=1 end=%d fill=65 det=yes options=\n" % weeks
            out.append(line)
    return "".join(out)


def environment():
    """The environment of a run of the model program from a test."""
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS"):
        env.pop(k, None)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  os.pardir, os.pardir, "lsan.supp"))
    env.update({"KWO_TEST": "1", "HDF5_USE_FILE_LOCKING": "FALSE", "OMPI_ALLOW_RUN_AS_ROOT": "1",
                "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"})
    return env


def run_once(a, data, tag):
    env = environment()
    args = [os.path.abspath(a.program), "-nohead"]
    if a.mode != "serial":
        env["VARDOPTS"] = "HPC"  # opens the option group that holds -nomaster and -fixedorder
        args.append("-nomaster" if a.mode == "mpi_nomaster" else "-fixedorder")
        args = [a.mpiexec, "--bind-to", "none", "--oversubscribe", "-np", "3"] + args
    log_path = os.path.join(data, "vardolin-%s.log" % tag)
    with open(os.path.join(data, "answers.txt")) as answers, open(log_path, "w") as log:
        status = subprocess.run(args, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data, env=env,
                                timeout=240).returncode
    with open(log_path, encoding="latin-1") as f:
        text = f.read().replace("\r", "")
    figures = [l.strip() for l in text.splitlines() if "Iter:" in l or re.match(r"^ +(Framkost|Bak-kost) +:", l)]
    return status, figures, log_path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mkdata", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--spec", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--mode", default="serial", choices=["serial", "mpi_fixedorder", "mpi_nomaster"])
    ap.add_argument("--mpiexec", default="mpirun")
    a = ap.parse_args()
    if os.path.isdir(a.work):
        shutil.rmtree(a.work)
    os.makedirs(a.work)
    spec = os.path.join(a.work, "case.spec")
    with open(spec, "w") as f:
        f.write(description(a.spec))
    runs = []
    for tag in ("first", "second"):
        data = os.path.join(a.work, tag)
        r = subprocess.run([a.mkdata, spec, data], capture_output=True, text=True)
        if r.returncode != 0:
            print("vardolin-mkdata failed: " + r.stdout + r.stderr)
            return 1
        runs.append(run_once(a, data, tag))
    ok = True
    for status, figures, log in runs:
        summary = [l for l in figures if "Framkost" in l or "Bak-kost" in l]
        print("run (%s): exit status %d, %d iteration lines, %s" %
              (a.mode, status, len(figures) - len(summary), "; ".join(summary)))
        if status != 0 or len(summary) < 2 or len(figures) <= len(summary):
            print("FAILED: the run did not end with iteration lines and a cost summary (log %s)" % log)
            ok = False
    if ok and runs[0][1] != runs[1][1]:
        for x, y in zip(runs[0][1], runs[1][1]):
            if x != y:
                print("FAILED: the runs differ:\n  %s\n  %s" % (x, y))
                break
        else:
            print("FAILED: the runs printed %d and %d figure lines" % (len(runs[0][1]), len(runs[1][1])))
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
