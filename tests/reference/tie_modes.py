#!/usr/bin/python3
"""One input with many equal optima gives one answer in every scheme.

Two data sets, each run by one process, by three processes under the
master/worker scheme in the fixed order, in the order of answers, and in
lock-step. Every run must give the one-process run's bounds to 1e-9
relative, and ENMRES.h5's stored energies, water values and market prices
of the final simulation to 1e-6 (relative, with 1 as the least size).

  ties:  three cascades of three modules, three load periods a day, two
         equal years of inflow and prices, and six weeks in which the price
         is 0 and the market takes nothing, so that many weeks have several
         optimal end states.
  night: six cascades of six modules, three load periods a day, two equal
         years, and the night's price 0 in six weeks while the day and the
         evening sell: in those weeks, and in others whose night is cheap
         against the day, the market takes nothing at night, the night load
         row's dual ranges over an interval (from the night's price to what
         the water is worth), and which end a solve reports, and so
         ENMRES.h5's price, follows the solver's path unless the LP layer
         decides the tie.

  tie_modes.py --work DIR --mkdata PROG --program PROG --mpiexec MPIRUN [--case ties|night]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

import h5py
import numpy as np

INFLOW = [3.0] * 14 + [40.0] * 6 + [12.0] * 12 + [6.0] * 20
PRICES = [34.0] * 8 + [30.0] * 6 + [0.0] * 3 + [18.0] * 6 + [0.0] * 3 + [24.0] * 10 + [36.0] * 16
RUN_TIMEOUT = 240


def description(iterations=8):
    """The data set's description, its SDDP run to `iterations` iterations."""
    out = ["; ties: three cascades of three, three load periods, six weeks where the market takes nothing",
           "[system] name=TIES first_year=2001 years=2 rente=0 seed=1",
           "[periods] NATT=all:1-6,23-24 DAG=all:7-16 KVELD=all:17-22",
           "[gauge G1] weekly=" + ",".join(str(x) for x in INFLOW),
           "[gauge G2] weekly=" + ",".join(str(x * 0.7) for x in INFLOW[10:] + INFLOW[:10])]
    n = 0
    for c in range(3):
        names = ["C%dA" % c, "C%dB" % c, "C%dC" % c]
        for k, name in enumerate(names):
            n += 1
            to = (" to=" + names[k + 1]) if k < 2 else ""
            out.append("[module %s] nr=%d vmax=%d qmax=%d pmax=%d hnom=100 inflow=%s:%d%s levels=1,1,1" % (
                name, 100 + n, (120, 40, 10)[k], (30, 40, 45)[k], (60, 30, 20)[k], "G2" if c == 1 else "G1",
                (200, 60, 30)[k], to))
    out += ["[prices] nppkt=1 factors=0.8,1.2,1.0 weekly=" + ",".join(str(p) for p in PRICES),
            "[watervalues] points=3 constant=22",
            "[sddp] STAITER=%d MINITER=%d FKONV=1e-10 MAGBAL=0" % (iterations, iterations),
            "[penalties] CFLOMFRAM=0.01 CFLOMBAK=0.01 CFORBFRAM=0.01 CFORBBAK=0.01",
            "[inflowmodel] nprbruk=1 nrstkom=2",
            "[run] start=1 end=52 fill=50 det=yes options=-nohead"]
    return "\n".join(out) + "\n"


NIGHT_ZERO_WEEKS = "15-17,24-26"


def night_description(cascades=6, iterations=8):
    """The night case: `cascades` cascades of six modules, the night's price
    0 in six weeks of the year."""
    out = ["; night ties: cascades of six, three load periods, six weeks where the market takes nothing at night",
           "[system] name=NIGHT first_year=2001 years=2 rente=0 seed=1",
           "[periods] NATT=all:1-6,23-24 DAG=all:7-16 KVELD=all:17-22",
           "[gauge G1] weekly=" + ",".join(str(x) for x in INFLOW),
           "[gauge G2] weekly=" + ",".join(str(x * 0.7) for x in INFLOW[10:] + INFLOW[:10])]
    vmax, qmax, pmax, inflow = (120, 80, 40, 20, 10, 5), (30, 35, 40, 45, 50, 55), (60, 45, 30, 25, 20, 15), \
        (200, 80, 60, 40, 30, 20)
    n = 0
    for c in range(cascades):
        names = ["C%d%s" % (c, chr(ord("A") + k)) for k in range(6)]
        for k, name in enumerate(names):
            n += 1
            to = (" to=" + names[k + 1]) if k < 5 else ""
            out.append("[module %s] nr=%d vmax=%d qmax=%d pmax=%d hnom=100 inflow=%s:%d%s levels=1,1,1" % (
                name, 100 + n, vmax[k], qmax[k], pmax[k], "G2" if c % 2 else "G1", inflow[k], to))
    prices = [34.0] * 8 + [30.0] * 6 + [28.0] * 3 + [18.0] * 6 + [20.0] * 3 + [24.0] * 10 + [36.0] * 16
    out += ["[prices] nppkt=1 factors=0.8,1.2,1.0 zero=NATT:%s weekly=" % NIGHT_ZERO_WEEKS
            + ",".join(str(p) for p in prices),
            "[watervalues] points=3 constant=22",
            "[sddp] STAITER=%d MINITER=%d FKONV=1e-10 MAGBAL=0" % (iterations, iterations),
            "[penalties] CFLOMFRAM=0.01 CFLOMBAK=0.01 CFORBFRAM=0.01 CFORBBAK=0.01",
            "[inflowmodel] nprbruk=1 nrstkom=2",
            "[run] start=1 end=52 fill=50 det=yes options=-nohead"]
    return "\n".join(out) + "\n"


CASES = {"ties": description, "night": night_description}


def run(a, work, spec, name, cmd, hpc):
    data = os.path.join(work, name.replace(" ", "_").replace("/", "_"))
    shutil.rmtree(data, ignore_errors=True)
    subprocess.run([a.mkdata, spec, data], check=True, capture_output=True, timeout=RUN_TIMEOUT)
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS"):
        env.pop(k, None)
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env["HDF5_USE_FILE_LOCKING"] = "FALSE"
    if hpc:
        env["VARDOPTS"] = "HPC"  # opens the option group of -fixedorder and -nomaster
    with open(os.path.join(data, "answers.txt")) as answers, open(os.path.join(data, "run.log"), "w") as log:
        status = subprocess.run(cmd, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data, env=env,
                                timeout=RUN_TIMEOUT).returncode
    with open(os.path.join(data, "run.log"), encoding="latin-1") as f:
        text = f.read()
    fram = re.findall(r"^ +Framkost +: +(\S+)", text, re.M)
    bak = re.findall(r"^ +Bak-kost +: +(\S+)", text, re.M)
    if status != 0 or not fram or not bak:
        raise RuntimeError("%s: the run failed (status %d, log %s)" % (name, status, os.path.join(data, "run.log")))
    with h5py.File(os.path.join(data, "ENMRES.h5"), "r") as f:
        series = {k: f[k + "/val"][()] for k in ("hydro_results/reservoir", "hydro_results/water_value",
                                                 "market_results/price")}
        # The production of each period, by week.
        production = f["hydro_results/hydro_prod/val"][()]
        pieces = f["result_description/time_resolution/Sekv"].shape[0]
        production = production.reshape(production.shape[:-1] + (-1, pieces))
    return float(fram[-1]), float(bak[-1]), series, production


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--work", required=True)
    ap.add_argument("--mkdata", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--mpiexec", default="mpirun")
    ap.add_argument("--case", choices=sorted(CASES), action="append", help="the cases to run (default all)")
    a = ap.parse_args()
    failures = []
    for case in a.case or sorted(CASES, reverse=True):
        print("case %s" % case)
        failures += ["%s: %s" % (case, f) for f in run_case(a, case)]
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


def run_case(a, case):
    """Runs one case in the four ways; returns what disagrees."""
    work = os.path.join(a.work, case)
    os.makedirs(work, exist_ok=True)
    spec = os.path.join(work, case + ".spec")
    with open(spec, "w") as f:
        f.write(CASES[case]())
    mpi = [a.mpiexec, "--bind-to", "none", "--oversubscribe", "-np", "3"]
    runs = [("one process", [a.program, "-nohead"], False),
            ("master/worker fixed order", mpi + [a.program, "-nohead", "-fixedorder"], True),
            ("master/worker in the order of answers", mpi + [a.program, "-nohead"], True),
            ("lock-step", mpi + [a.program, "-nohead", "-nomaster"], True)]
    first = None
    failures = []
    for name, cmd, hpc in runs:
        fram, bak, series, production = run(a, work, spec, name, cmd, hpc)
        price = series["market_results/price"]
        print("%-40s Framkost %.12f Bak-kost %.12f mean price %.4f" % (name, fram, bak, float(np.mean(price))))
        if first is None:
            first = (fram, bak, series)
            # The ties case has what it is made for: weeks whose price is 0.
            if case == "ties" and not (first[2]["market_results/price"] == 0.0).any():
                failures.append("no simulated week has the price 0")
            # The night case: periods in which the market takes nothing while
            # others of the same week sell.
            if case == "night" and not ((production <= 0.0) & (production.max(axis=-1, keepdims=True) > 0.0)).any():
                failures.append("no simulated period goes without production")
            continue
        for what, got, want in (("Framkost", fram, first[0]), ("Bak-kost", bak, first[1])):
            if abs(got - want) > 1e-9 * abs(want):
                failures.append("%s: %s %.12f, one process %.12f (%.2e relative)"
                                % (name, what, got, want, abs(got - want) / abs(want)))
        for key, want in first[2].items():
            got = series[key]
            if got.shape != want.shape:
                failures.append("%s: %s has shape %s, one process %s" % (name, key, got.shape, want.shape))
                continue
            bad = np.abs(got - want) > 1e-6 * np.maximum(1.0, np.abs(want))
            if bad.any():
                i = tuple(np.argwhere(bad)[0])
                failures.append("%s: %s differs in %d entries, first %s: %.9g against %.9g"
                                % (name, key, int(bad.sum()), i, got[i], want[i]))
    return failures


if __name__ == "__main__":
    sys.exit(main())
