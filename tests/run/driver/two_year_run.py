#!/usr/bin/python3
"""A run over two years (weeks 1-104) on a data period of two years,
through the real programs, against the optimum of one LP over the horizon.

One reservoir of 100 Mm3 (station 50 m3/s, 50 MW), 2 Mm3 of inflow every
week of every historical year (so every scenario is the same and the run's
bounds must meet the optimum), the spot price 20 ore/kWh in year 1 and 40
in year 2, and a sale contract of 5 MW at 15 in weeks 1-60 and 45 in weeks
61-104. The water is worth most in year 2: the optimum keeps the reservoir
high through week 52 and sells in year 2. A run whose stations lose their
curves after week 52, or whose market takes week-of-year intervals (the
contract at 15 in weeks 53-60 and 45 in weeks 9-52 of year 1), or whose
price series stop at week 52, misses the optimum.

  two_year_run.py --mkdata <path> --program <path> --work <folder>
                  [--mode serial|mpi|mpi_nomaster --mpiexec <path>]
The program is the one given (either LP build); mpi runs it with three
processes under the master/worker scheme, mpi_nomaster in lock-step.
Exit status 0 when both bounds meet the optimum, 1 otherwise.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from scipy.optimize import linprog
from scipy.sparse import coo_matrix

WEEKS = 104
VMAX, QMAX, PMAX = 100.0, 50.0, 50.0
INFLOW = 2.0                      # Mm3 every week
FILL = 50                         # per cent at the start
END_VALUE = 10.0                  # ore/kWh of the water left after week 104
RENTE = 5.0                       # per cent a year
SPILL = 0.01                      # penalty per Mm3 spilt (ore/kWh x GWh)
CONTRACT_MW = 5.0
MARKET_MW = 3000.0


def spot(week):
    return 20.0 if week <= 52 else 40.0


def contract(week):
    return 15.0 if week <= 60 else 45.0


def description():
    prices = ",".join("%g" % spot(w) for w in range(1, WEEKS + 1))
    return "\n".join([
        "[system] name=TOAAR first_year=2001 years=2 rente=%g seed=1 period=2" % RENTE,
        "[periods] UKE=all:1-24",
        "[gauge G1] weekly=%g" % INFLOW,
        "[module R1] nr=101 vmax=%g qmax=%g pmax=%g hnom=100 inflow=G1:%g levels=1,1,1" % (VMAX, QMAX, PMAX, 52 * INFLOW),
        "[prices] nppkt=1 factors=1 weekly=" + prices,
        "[contract K] quantity=%g prices=60:%g,104:%g" % (-CONTRACT_MW, contract(60), contract(104)),
        "[watervalues] points=3 constant=%g" % END_VALUE,
        "[sddp] STAITER=30 MINITER=2 FKONV=1e-10 MAGBAL=0",
        "[penalties] CFLOMFRAM=%g CFLOMBAK=%g CFORBFRAM=%g CFORBBAK=%g" % (SPILL, SPILL, SPILL, SPILL),
        "[inflowmodel] nprbruk=1 nrstkom=2",
        "[run] start=1 end=%d fill=%d det=yes options=-nohead" % (WEEKS, FILL),
    ]) + "\n"


def optimum():
    """Minimum cost in Mkr (income negative) and the volume after every week.
    Variables per week: discharge q, spill s, spot sale x, contract sale y,
    end volume v; week t weighted by d^t, d = (1 + r)^(-1/52)."""
    e = PMAX / (3.6 * QMAX)                       # GWh per Mm3
    qcap = QMAX * 3600.0 * 168.0 / 1.0e6          # Mm3 a week
    d = (1.0 + RENTE / 100.0) ** (-1.0 / 52.0)
    n = 5 * WEEKS
    c = np.zeros(n)
    bounds = []
    rows, cols, vals, rhs = [], [], [], []
    for t in range(1, WEEKS + 1):
        q, s, x, y, v = (5 * (t - 1) + k for k in range(5))
        w = d ** t
        c[s] = w * SPILL
        c[x] = -w * spot(t)
        c[y] = -w * contract(t)
        bounds += [(0, qcap), (0, None), (0, MARKET_MW * 0.168), (0, CONTRACT_MW * 0.168), (0, VMAX)]
        # Energy: e q = x + y.
        r = len(rhs)
        rows += [r, r, r]
        cols += [q, x, y]
        vals += [e, -1.0, -1.0]
        rhs.append(0.0)
        # Water: v_t - v_{t-1} + q + s = inflow.
        r = len(rhs)
        rows += [r, r, r]
        cols += [v, q, s]
        vals += [1.0, 1.0, 1.0]
        if t > 1:
            rows.append(r)
            cols.append(v - 5)
            vals.append(-1.0)
            rhs.append(INFLOW)
        else:
            rhs.append(INFLOW + VMAX * FILL / 100.0)
    c[5 * (WEEKS - 1) + 4] -= d ** WEEKS * END_VALUE * e
    a = coo_matrix((vals, (rows, cols)), shape=(len(rhs), n)).tocsr()
    res = linprog(c, A_eq=a, b_eq=np.array(rhs), bounds=bounds, method="highs")
    if res.status != 0:
        raise RuntimeError("reference LP not solved: " + res.message)
    return res.fun * 0.01, [res.x[5 * t + 4] for t in range(WEEKS)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mkdata", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--mode", default="serial", choices=["serial", "mpi", "mpi_nomaster"])
    ap.add_argument("--mpiexec", default="mpirun")
    a = ap.parse_args()
    cost, vols = optimum()
    print("optimum %.6f Mkr; volume after week 52 %.3f, after week 104 %.3f Mm3" % (cost, vols[51], vols[103]))
    if os.path.isdir(a.work):
        shutil.rmtree(a.work)
    os.makedirs(a.work)
    spec = os.path.join(a.work, "case.spec")
    with open(spec, "w") as f:
        f.write(description())
    data = os.path.join(a.work, "run")
    r = subprocess.run([a.mkdata, spec, data], capture_output=True, text=True)
    if r.returncode != 0:
        print("vardolin-mkdata failed: " + r.stdout + r.stderr)
        return 1
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS"):
        env.pop(k, None)
    # Leak detection in the sanitized programs; the MPI libraries' own
    # start-up memory is suppressed.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  os.pardir, os.pardir, "lsan.supp"))
    env.update({"KWO_TEST": "1", "HDF5_USE_FILE_LOCKING": "FALSE", "OMPI_ALLOW_RUN_AS_ROOT": "1",
                "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"})
    args = [os.path.abspath(a.program), "-nohead"]
    if a.mode == "mpi_nomaster":
        env["VARDOPTS"] = "HPC"          # opens the option group that holds -nomaster
        args.append("-nomaster")
    if a.mode != "serial":
        args = [a.mpiexec, "--bind-to", "none", "--oversubscribe", "-np", "3"] + args
    with open(os.path.join(data, "answers.txt")) as answers, open(os.path.join(data, "vardolin.log"), "w") as log:
        status = subprocess.run(args, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data, env=env,
                                timeout=240).returncode
    with open(os.path.join(data, "vardolin.log"), encoding="latin-1") as f:
        text = f.read()

    def value(label):
        m = re.findall(r"^ +%s +: +(\S+)" % re.escape(label), text, re.M)
        return float(m[-1]) if m else None
    fram, bak = value("Framkost"), value("Bak-kost")
    print("run (%s): exit status %d, Framkost %s, Bak-kost %s" % (a.mode, status, fram, bak))
    ok = status == 0 and fram is not None and bak is not None
    tol = 1e-4 * abs(cost)
    if ok and (abs(fram - cost) > tol or abs(bak - cost) > tol):
        print("FAILED: the bounds miss the optimum %.6f by more than %.2g" % (cost, tol))
        ok = False
    if not ok:
        print("FAILED (log %s)" % os.path.join(data, "vardolin.log"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
