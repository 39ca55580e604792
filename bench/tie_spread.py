#!/usr/bin/python3
"""The spread of one input's answers over the ways of running it.

A data set whose stage LPs have many equal optima, one of the tie test's
cases (tests/reference/tie_modes.py), to more iterations here:
  ties:  three cascades of three modules, three load periods a day, two
         equal years (so the SDDP has one path to follow), and six weeks in
         which the price is 0 and the market takes nothing;
  night: cascades of six modules (--cascades, six in the test, ten for the
         size of a larger system), the night's price 0 in six weeks while
         the day and the evening sell: the night load row's dual then
         ranges over an interval.
It is run by one process, by the program of the second LP layer, by three
processes under the master/worker scheme in the fixed order and in
lock-step, and under the master/worker scheme in the order of answers a
number of times; with --rule off or both also with the LP layer's tie rule
switched off (VARDOLIN_TIE_RULE=0, which only a build with the test
switches honours: the tests' debug build, or a release build configured
with -DVARDOLIN_TEST_SWITCHES=ON; the run's log then says so). For each
run the table gives the bounds of the cost summary and, against the
one-process run of the same rule, their relative difference, the largest
difference of ENMRES.h5's water values and stored energies over the
simulated weeks and of its market prices, the mean market price, the mean
price of the load periods whose price is 0, the mean price of the night
(the first load period) over the year, how many week-periods' prices (of
each scenario) differ from the one-process run's by more than 1e-6 (none
when every way finds the same optimum), and in how many week-periods the
market takes nothing (no production): there the load row's dual is any
price of a range, and the price columns show which end each way reports.

  bench/tie_spread.py <build bin folder> <run folder> [--case ties|night] [--cascades N]
                      [--rule on|off|both] [--answer-order N]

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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "reference"))
import tie_modes  # noqa: E402


def description(case="ties", cascades=6, iterations=12):
    if case == "night":
        return tie_modes.night_description(cascades=cascades, iterations=iterations)
    return tie_modes.description(iterations=iterations)


def zero_weeks(case):
    """The weeks of the year (0-based) and the load period (0-based, or None
    for all) whose given price is 0."""
    if case == "night":
        weeks = []
        for part in tie_modes.NIGHT_ZERO_WEEKS.split(","):
            a, _, b = part.partition("-")
            weeks += list(range(int(a) - 1, int(b or a)))
        return weeks, 0
    return [w for w, p in enumerate(tie_modes.PRICES[:52]) if p == 0.0], None


def week_periods(f, price):
    """ENMRES.h5's prices (scenarios x sequential periods of all weeks) as
    scenarios x weeks x load periods: the mean of each period's pieces."""
    pieces = f["result_description/time_resolution/Sekv"][()]["OrgAvsnitt"] - 1
    n = int(pieces.max()) + 1
    per_week = price.reshape(price.shape[0], -1, len(pieces))
    return np.stack([per_week[:, :, pieces == k].mean(axis=2) for k in range(n)], axis=2)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("work")
    ap.add_argument("--case", choices=("ties", "night"), default="ties")
    ap.add_argument("--cascades", type=int, default=6, help="night case: cascades of six modules")
    ap.add_argument("--iterations", type=int, default=12)
    ap.add_argument("--rule", choices=("on", "off", "both"), default="on")
    ap.add_argument("--answer-order", type=int, default=3, help="master/worker runs in the order of answers")
    ap.add_argument("--mpiexec", default="mpirun")
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    spec = os.path.join(a.work, "ties.spec")
    with open(spec, "w") as f:
        f.write(description(a.case, a.cascades, a.iterations))
    weeks, period = zero_weeks(a.case)
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS", "VARDOLIN_TIE_RULE"):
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
    rules = {"on": ["on"], "off": ["off"], "both": ["off", "on"]}[a.rule]
    print("case %s%s, %d iterations" % (a.case, " (%d modules)" % (6 * a.cascades) if a.case == "night" else "",
                                        a.iterations))
    for rule in rules:
        results = []
        for i, (name, cmd, hpc) in enumerate(runs):
            if rule == "off" and "second" in name:
                continue  # the second LP layer has no rule to switch
            data = os.path.join(a.work, "%s%02d" % (rule, i))
            shutil.rmtree(data, ignore_errors=True)
            subprocess.run([os.path.join(a.bin, "vardolin-mkdata"), spec, data], check=True, capture_output=True)
            e = dict(env)
            if hpc:
                e["VARDOPTS"] = "HPC"  # opens the option group of -fixedorder and -nomaster
            if rule == "off":
                e["VARDOLIN_TIE_RULE"] = "0"
            with open(os.path.join(data, "answers.txt")) as answers, open(os.path.join(data, "run.log"), "w") as log:
                status = subprocess.run(cmd, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data,
                                        env=e).returncode
            with open(os.path.join(data, "run.log"), encoding="latin-1") as f:
                text = f.read()
            fram = re.findall(r"^ +Framkost +: +(\S+)", text, re.M)
            bak = re.findall(r"^ +Bak-kost +: +(\S+)", text, re.M)
            if status != 0 or not fram or not bak:
                print("%s: the run failed (status %d, log %s)" % (name, status, os.path.join(data, "run.log")))
                return 1
            if rule == "off" and "tie rule is off" not in text:
                print("%s: this build does not honour VARDOLIN_TIE_RULE (log %s)"
                      % (name, os.path.join(data, "run.log")))
                return 1
            with h5py.File(os.path.join(data, "ENMRES.h5"), "r") as f:
                water = f["hydro_results/water_value/val"][()]
                stored = f["hydro_results/reservoir/val"][()]
                price = f["market_results/price/val"][()]
                by_period = week_periods(f, price[0])
                sold = week_periods(f, f["hydro_results/hydro_prod/val"][()][0])
            results.append((name, float(fram[-1]), float(bak[-1]), water, stored, price, by_period, sold))
        _, f0, b0, w0, s0, p0, q0, _ = results[0]
        print("tie rule %s" % rule)
        print("%-28s %20s %9s %20s %9s %11s %11s %11s %10s %10s %10s %8s %8s" % (
            "run", "Framkost", "rel", "Bak-kost", "rel", "water value", "stored", "price", "mean price", "zero price",
            "night", "periods", "no sale"))
        for name, f, b, w, s, p, q, sold in results:
            zero = q[:, weeks, :] if period is None else q[:, weeks, period]
            differ = int((np.abs(q - q0) > 1e-6).sum())
            print("%-28s %20.12f %9.2e %20.12f %9.2e %11.4g %11.4g %11.4g %10.4f %10.4f %10.4f %4d/%d %4d/%d" % (
                name, f, abs(f - f0) / abs(f0), b, abs(b - b0) / abs(b0), np.abs(w - w0).max(), np.abs(s - s0).max(),
                np.abs(p - p0).max(), float(np.mean(p)), float(np.mean(zero)), float(np.mean(q[:, :, 0])), differ,
                q.size, int((sold <= 0.0).sum()), sold.size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
