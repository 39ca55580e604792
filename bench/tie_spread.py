#!/usr/bin/python3
"""The spread of one input's answers over the ways of running it.

A data set whose stage LPs have many equal optima: three cascades of three
modules, three load periods a day, two equal years of inflow and prices
(so the SDDP has one path to follow), and six weeks in which the price is
0 and the market takes nothing (the load rows' duals then range over an
interval). It is run by one process, by the program of the second LP
layer, by three processes under the master/worker scheme in the fixed
order and in lock-step, and under the master/worker scheme in the order
of answers a number of times. For each run the table gives the bounds of
the cost summary and, against the one-process run, their relative
difference, and the largest difference of ENMRES.h5's water values and
stored energies over the simulated weeks, and of its market prices with
their mean (all zero when every way finds the same optimum: where the
market takes nothing, the load row's dual is any price of a range, and
the price column shows which end each way reports).

  bench/tie_spread.py <build bin folder> <run folder> [--answer-order N]

A measurement, never part of the tests: nothing here passes or fails.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

import h5py
import numpy as np

# The data set is the one the tests run in every scheme, to more
# iterations here.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "reference"))
import tie_modes  # noqa: E402


def description():
    return tie_modes.description(iterations=12)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("work")
    ap.add_argument("--answer-order", type=int, default=3, help="master/worker runs in the order of answers")
    ap.add_argument("--mpiexec", default="mpirun")
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    spec = os.path.join(a.work, "ties.spec")
    with open(spec, "w") as f:
        f.write(description())
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS"):
        env.pop(k, None)
    # A sanitizer build's leak check at exit is no part of the measure.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env.update({"HDF5_USE_FILE_LOCKING": "FALSE", "OMPI_ALLOW_RUN_AS_ROOT": "1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"})
    mpi = [a.mpiexec, "--bind-to", "none", "--oversubscribe", "-np", "3"]
    program = os.path.join(a.bin, "vardolin")
    runs = [("one process", [program, "-nohead"], False),
            ("second LP layer", [os.path.join(a.bin, "vardolin_cplex"), "-nohead"], False),
            ("master/worker fixed order", mpi + [program, "-nohead", "-fixedorder"], True),
            ("lock-step", mpi + [program, "-nohead", "-nomaster"], True)]
    runs += [("master/worker answers %d" % (i + 1), mpi + [program, "-nohead"], True) for i in range(a.answer_order)]
    results = []
    for i, (name, cmd, hpc) in enumerate(runs):
        data = os.path.join(a.work, "run%02d" % i)
        shutil.rmtree(data, ignore_errors=True)
        subprocess.run([os.path.join(a.bin, "vardolin-mkdata"), spec, data], check=True, capture_output=True)
        e = dict(env)
        if hpc:
            e["VARDOPTS"] = "HPC"  # opens the option group of -fixedorder and -nomaster
        with open(os.path.join(data, "answers.txt")) as answers, open(os.path.join(data, "run.log"), "w") as log:
            status = subprocess.run(cmd, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data, env=e).returncode
        with open(os.path.join(data, "run.log"), encoding="latin-1") as f:
            text = f.read()
        fram = re.findall(r"^ +Framkost +: +(\S+)", text, re.M)
        bak = re.findall(r"^ +Bak-kost +: +(\S+)", text, re.M)
        if status != 0 or not fram or not bak:
            print("%s: the run failed (status %d, log %s)" % (name, status, os.path.join(data, "run.log")))
            return 1
        with h5py.File(os.path.join(data, "ENMRES.h5"), "r") as f:
            water = f["hydro_results/water_value/val"][()]
            stored = f["hydro_results/reservoir/val"][()]
            price = f["market_results/price/val"][()]
        results.append((name, float(fram[-1]), float(bak[-1]), water, stored, price))
    _, f0, b0, w0, s0, p0 = results[0]
    print("%-28s %20s %9s %20s %9s %12s %12s %12s %10s" % ("run", "Framkost", "rel", "Bak-kost", "rel", "water value",
                                                           "stored", "price", "mean price"))
    for name, f, b, w, s, p in results:
        print("%-28s %20.12f %9.2e %20.12f %9.2e %12.4g %12.4g %12.4g %10.4f" % (
            name, f, abs(f - f0) / abs(f0), b, abs(b - b0) / abs(b0), np.abs(w - w0).max(), np.abs(s - s0).max(),
            np.abs(p - p0).max(), float(np.mean(p))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
