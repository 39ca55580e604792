#!/usr/bin/python3
"""Reference runs of the whole program against independent optima.

Each case is a small data set described in physical terms (reservoirs in
Mm3, stations in m3/s and MW, inflows in Mm3 per week, prices in ore/kWh,
load periods in hours, an annual interest rate). The case is written as a
description for vardolin-mkdata, the data set is made and run by the real
program, and the run's printed bounds, reservoir trajectories, water values
and result files are compared with the optimum of one linear program over
the whole horizon (or over the whole scenario tree of a Markov price case,
or of the stochastic inflow model fitted here to the case's historical
years, the program's own fit checked against it),
built here from the same physical description and solved with HiGHS. None
of the model's files, readers or stage code enter the reference.

Units of the reference:
  volume Mm3; flow m3/s, a flow q over h hours moves q x 3600 h / 1e6 Mm3;
  energy equivalent e = Pmax / (3.6 Qmax) kWh/m3 (MW per m3/s over 3.6),
  so e x volume (Mm3) is GWh; price ore/kWh, so price x GWh is 1e4 kr
  = 0.01 Mkr; costs are reported in Mkr, income negative;
  weekly discount factor d = (1 + r/100)^(-1/52), week t of the run
  (counted from 1) weighted by d^t; the value of the water left at the end
  is the end water value (ore/kWh) x the stored energy down to the sea
  (GWh), weighted by the last week's factor.

  reference.py --mkdata <path> --program <path> --cplex <path> [--mpiexec <path>]
               --case <name> --mode <serial|cplex|mpi|mpi5|mpi_nomaster[2|4]|mpi_fixedorder> --work <folder>
  reference.py --case <name> --reference-only   (the optimum alone)
  reference.py --list             (the cases and their modes)
Exit status 0 when every comparison holds, 1 otherwise.
"""
import argparse
import copy
import math
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from scipy.optimize import linprog
from scipy.sparse import coo_matrix

import ref_pqchoice
import ref_sequential

HOURS_PER_WEEK = 168
MM3_PER_M3S_HOUR = 3600.0 / 1.0e6       # a flow of 1 m3/s for one hour, in Mm3
GWH_PER_MWH = 1.0e-3
MKR_PER_ORE_GWH = 0.01                   # ore/kWh x GWh = 1e4 kr = 0.01 Mkr
MARKET_CAP_MW = 3000.0                   # what the spot market takes per hour


# ---------------------------------------------------------------- cases
class Module:
    def __init__(self, name, nr, vmax, qmax, pmax, gauge, inflow=None, to="", hnom=100.0, levels=(1.0, 1.0, 1.0),
                 conv=None):
        self.name, self.nr, self.vmax, self.qmax, self.pmax = name, nr, vmax, qmax, pmax
        self.gauge, self.inflow, self.to, self.hnom = gauge, inflow, to, hnom
        self.levels = levels    # reservoir level over the outlet at empty, half and full, per nominal head
        # {week: factor}: the data set's factor from volume to stored energy
        # down to the sea (kWh/m3) in those weeks, in place of the energy
        # equivalents down to the sea.
        self.conv = dict(conv or {})

    def level(self, v):
        """Level (m over the outlet) of the reservoir curve at volume v:
        linear between empty, half full and full."""
        vols = [0.0, 0.5 * self.vmax, self.vmax]
        v = min(max(v, 0.0), self.vmax)
        k = 0 if v <= vols[1] else 1
        a = (v - vols[k]) / (vols[k + 1] - vols[k])
        return self.hnom * (self.levels[k] + a * (self.levels[k + 1] - self.levels[k]))

    def relative_head(self, v):
        """The head at volume v over the nominal head, for a station that
        discharges to the sea (outlet level 0)."""
        return self.level(v) / self.hnom

    def energy_equivalent(self):
        """kWh per m3 (= GWh per Mm3) of the station."""
        return self.pmax / (3.6 * self.qmax)


class Pump:
    def __init__(self, name, station, to, frm, cap, power):
        self.name, self.station, self.to, self.frm, self.cap, self.power = name, station, to, frm, cap, power

    def energy_per_mm3(self):
        """GWh that lifting one Mm3 takes: power (MW) over the hours that
        the capacity (m3/s) needs for one Mm3."""
        hours = 1.0 / (self.cap * MM3_PER_M3S_HOUR)
        return self.power * hours * GWH_PER_MWH


class Contract:
    """Sale at fixed prices over intervals of weeks: prices is a list of
    (last week of the interval, ore/kWh); at most quantity MW in every
    hour."""

    def __init__(self, name, prices, quantity, factors=None):
        self.name, self.prices, self.quantity, self.factors = name, prices, quantity, factors

    def price(self, week):
        return next(p for last, p in self.prices if week <= last)


class Period:
    def __init__(self, name, hours_text, factor):
        self.name, self.hours_text, self.factor = name, hours_text, factor
        self.hours = period_hours(hours_text)


def period_hours(text):
    """Hours of the week of a period written as days:hours[;days:hours]."""
    n = 0
    for part in text.split(";"):
        days, hours = part.split(":")
        ndays = {"wd": 5, "we": 2, "all": 7}[days]
        for r in hours.split(","):
            a, _, b = r.partition("-")
            n += ndays * (int(b or a) - int(a) + 1)
    return n


class Case:
    """A data set in physical terms and what its runs must show."""

    def __init__(self, name, **kw):
        self.name = name
        self.modules = kw.pop("modules")
        self.pumps = kw.pop("pumps", [])
        self.gauges = kw.pop("gauges")                 # name -> weekly Mm3 (cycled over 52 x years)
        self.periods = kw.pop("periods", [Period("UKE", "all:1-24", 1.0)])
        self.prices = kw.pop("prices")                 # weekly price, ore/kWh (cycled over 52 x years)
        self.years = kw.pop("years", 2)
        self.period = kw.pop("period", 1)               # years of the data period
        self.rente = kw.pop("rente", 0.0)
        self.start = kw.pop("start", 1)
        self.end = kw.pop("end", 52)
        self.fill = kw.pop("fill", 50)
        self.end_value = kw.pop("end_value")           # ore/kWh
        self.magbal = kw.pop("magbal", 0)
        self.spill_penalty = kw.pop("spill_penalty", 0.01)   # per Mm3 spilt, price units x GWh
        self.sddp = kw.pop("sddp", {"STAITER": 30, "MINITER": 2, "FKONV": 1e-10})
        self.markov = kw.pop("markov", None)           # (points per week block, transition matrix)
        self.contracts = kw.pop("contracts", [])
        self.nppkt = kw.pop("nppkt", 1)
        self.scenarios = kw.pop("scenarios", 1)        # price scenarios per inflow year
        self.closed_form = kw.pop("closed_form", None)
        self.modes = kw.pop("modes", ["serial", "cplex", "mpi", "mpi_nomaster"])
        self.note = kw.pop("note", "")
        self.head_correction = kw.pop("head_correction", False)   # run as a user would, without -nohead
        self.options = kw.pop("options", [])                      # the run's options then
        if kw:
            raise ValueError("unknown case keys: %s" % sorted(kw))

    def weeks(self):
        return list(range(self.start, self.end + 1))

    def module(self, name):
        return next(m for m in self.modules if m.name == name)

    def receiver(self, m):
        return self.module(m.to) if m.to else None

    def energy_to_sea(self, m):
        e = 0.0
        while m is not None:
            e += m.energy_equivalent()
            m = self.receiver(m)
        return e

    def conversion(self, m, week):
        """The data set's factor from module m's volume to stored energy
        (GWh per Mm3) in a week."""
        return m.conv.get(week, self.energy_to_sea(m))

    def stored_factor(self, m):
        """The factor the run's stored energies and water values take: that
        of the week before the first week (week 1 for a run from week 1)."""
        return self.conversion(m, max(self.start - 1, 1))

    def gauge_annual(self, g):
        w = self.gauges[g]
        return sum(w[i % len(w)] for i in range(52))

    def module_inflow(self, m, year, week):
        """Mm3 entering module m in week (1..52) of inflow year (0-based)."""
        w = self.gauges[m.gauge]
        share = 1.0 if m.inflow is None else m.inflow / self.gauge_annual(m.gauge)
        return w[(52 * year + week - 1) % len(w)] * share

    def price(self, year, week):
        """Price of week (of the data period) in inflow year `year`: the
        year's series holds 52 x period weeks."""
        p = self.prices
        return p[(52 * self.period * year + week - 1) % len(p)]

    def discount(self):
        """Weekly discount factor of the interest rate."""
        return (1.0 + self.rente / 100.0) ** (-1.0 / 52.0)

    def start_volume(self, m):
        return m.vmax * self.fill / 100.0

    # The description for vardolin-mkdata.
    def description(self):
        def num(x):
            return repr(float(x)) if not float(x).is_integer() else str(int(x)) if abs(x) < 1e15 else repr(float(x))

        def nums(xs):
            return ",".join(num(x) for x in xs)

        out = ["; reference case %s" % self.name,
               "[system] name=%s first_year=2001 years=%d rente=%s seed=1" % (self.name.upper()[:20], self.years, num(self.rente))
               + (" period=%d" % self.period if self.period > 1 else ""),
               "[periods] " + " ".join("%s=%s" % (p.name, p.hours_text) for p in self.periods)]
        for g, w in self.gauges.items():
            out.append("[gauge %s] weekly=%s" % (g, nums(w)))
        for m in self.modules:
            line = "[module %s] nr=%d vmax=%s qmax=%s pmax=%s hnom=%s inflow=%s:%s" % (
                m.name, m.nr, num(m.vmax), num(m.qmax), num(m.pmax), num(m.hnom), m.gauge,
                num(self.gauge_annual(m.gauge) if m.inflow is None else m.inflow))
            if m.to:
                line += " to=" + m.to
            line += " levels=" + nums(m.levels)   # 1,1,1: the head stays at the nominal head
            if m.conv:
                line += " conv=" + ",".join("%d:%s" % (w, num(f)) for w, f in sorted(m.conv.items()))
            out.append(line)
        for p in self.pumps:
            out.append("[pump %s] station=%s to=%s from=%s cap=%s power=%s" % (p.name, p.station, p.to, p.frm, num(p.cap), num(p.power)))
        prices = "[prices] nppkt=%d factors=%s weekly=%s" % (self.nppkt, nums(p.factor for p in self.periods), nums(self.prices))
        if self.markov is not None:
            points, trans = self.markov
            prices += " points=%s transitions=%s" % (nums(x for block in points for x in block), nums(x for row in trans for x in row))
        if self.scenarios > 1:
            prices += " scenarios=%d" % self.scenarios
        out.append(prices)
        for c in self.contracts:
            out.append("[contract %s] quantity=%s prices=%s" % (
                c.name, num(-c.quantity), ",".join("%d:%s" % (w, num(p)) for w, p in c.prices)) +
                ("" if c.factors is None else " factors=" + nums(c.factors)))
        out.append("[watervalues] points=3 constant=%s" % num(self.end_value))
        sddp = dict(self.sddp)
        sddp["MAGBAL"] = self.magbal
        out.append("[sddp] " + " ".join("%s=%s" % (k, num(v) if k != "FKONV" else repr(float(v))) for k, v in sddp.items()))
        pen = self.spill_penalty
        out.append("[penalties] CFLOMFRAM=%s CFLOMBAK=%s CFORBFRAM=%s CFORBBAK=%s" % (num(pen), num(pen), num(pen), num(pen)))
        out.append("[inflowmodel] nprbruk=1 nrstkom=2")
        out.append("[run] start=%d end=%d fill=%d det=yes options=%s" % (
            self.start, self.end, self.fill, ",".join(self.options) if self.head_correction else "-nohead"))
        return "\n".join(out) + "\n"


# ------------------------------------------------------ the reference LP
class LP:
    """A linear program assembled variable by variable."""

    def __init__(self):
        self.lo, self.hi, self.c = [], [], []
        self.rows, self.cols, self.vals = [], [], []
        self.rhs = []

    def var(self, lo, hi, cost=0.0):
        self.lo.append(lo)
        self.hi.append(hi)
        self.c.append(cost)
        return len(self.c) - 1

    def row(self, terms, rhs):
        r = len(self.rhs)
        for j, a in terms:
            self.rows.append(r)
            self.cols.append(j)
            self.vals.append(a)
        self.rhs.append(rhs)
        return r

    def solve(self, c=None, extra=None):
        """Minimises c x (the LP's own costs by default) subject to the
        equalities, and to one extra row (coefficients, upper bound) when
        given."""
        n = len(self.c)
        # The matrix once per shape: the range solves of one LP reuse it.
        key = (len(self.rhs), n, len(self.vals))
        if getattr(self, "_matrix_key", None) != key:
            self._matrix = coo_matrix((self.vals, (self.rows, self.cols)), shape=(len(self.rhs), n)).tocsr()
            self._matrix_key = key
        a = self._matrix
        kw = {}
        if extra is not None:
            kw = {"A_ub": np.array([extra[0]]), "b_ub": np.array([extra[1]])}
        res = linprog(np.array(self.c if c is None else c), A_eq=a, b_eq=np.array(self.rhs),
                      bounds=list(zip(self.lo, self.hi)), method="highs", **kw)
        if res.status != 0:
            raise RuntimeError("reference LP not solved: " + res.message)
        return res


class FaceRanges:
    """The smallest and largest value of linear functions (key -> {column:
    coefficient}) over an LP's optimal face, each solved when first asked
    for; fixed keys have one value. within() takes a value that equals the
    optimum's own as inside without solving (it lies on the face)."""

    def __init__(self, lp, x, terms, fixed=None):
        self.lp, self.x, self.terms, self.fixed = lp, x, terms, dict(fixed or {})
        opt = float(np.dot(lp.c, x))
        self.bound = opt + 1e-9 * max(1.0, abs(opt))
        self.cache = {}

    def point(self, key):
        if key in self.fixed:
            return self.fixed[key]
        return sum(a * self.x[j] for j, a in self.terms[key].items())

    def __getitem__(self, key):
        if key in self.fixed:
            return (self.fixed[key], self.fixed[key])
        if key not in self.cache:
            c = np.zeros(len(self.lp.c))
            for j, a in self.terms[key].items():
                c[j] = a
            lo = self.lp.solve(c, (self.lp.c, self.bound)).fun
            hi = -self.lp.solve(-c, (self.lp.c, self.bound)).fun
            self.cache[key] = (lo, hi)
        return self.cache[key]

    def within(self, chk, what, got, key, tol):
        if got is not None and abs(got - self.point(key)) <= tol:
            return True
        lo, hi = self[key]
        return chk.within(what, got, lo, hi, tol)


class Reference:
    """Optimum of a case over its whole horizon, with the reservoir
    trajectories' ranges over the optimal face and the first week's water
    values."""

    def __init__(self, case):
        self.case = case

    def build(self, start_volumes=None, heads=None, volume_costs=None):
        """The full-horizon LP of a deterministic case: year 0's inflows and
        prices (every year is the same); costs in ore/kWh x GWh. `heads`
        (module name, week of the run from 1) scales the station's energy
        equivalent of that week (1 when absent); `volume_costs` (module name,
        week of the run) is an objective coefficient on the week's end volume."""
        heads = heads or {}
        volume_costs = volume_costs or {}
        case = self.case
        lp = LP()
        d = case.discount()
        weeks = case.weeks()
        periods = case.periods
        steps = len(periods) if case.magbal else 1
        vols = {}
        prev = {m.name: (start_volumes or {}).get(m.name, case.start_volume(m)) for m in case.modules}
        prev_var = {m.name: None for m in case.modules}
        for t, week in enumerate(weeks, start=1):
            dt = d ** t
            price = case.price(0, week)
            q, u, spill = {}, {}, {}
            for m in case.modules:
                for k, p in enumerate(periods):
                    q[m.name, k] = lp.var(0.0, m.qmax * MM3_PER_M3S_HOUR * p.hours)
                for s in range(steps):
                    spill[m.name, s] = lp.var(0.0, None, dt * case.spill_penalty)
            for pu in case.pumps:
                for k, p in enumerate(periods):
                    u[pu.name, k] = lp.var(0.0, pu.cap * MM3_PER_M3S_HOUR * p.hours)
            # Energy of every period sold at the period's price.
            for k, p in enumerate(periods):
                sale = lp.var(0.0, MARKET_CAP_MW * p.hours * GWH_PER_MWH, -dt * price * p.factor)
                row = [(q[m.name, k], m.energy_equivalent() * heads.get((m.name, t), 1.0)) for m in case.modules]
                row += [(u[pu.name, k], -pu.energy_per_mm3()) for pu in case.pumps]
                row.append((sale, -1.0))
                for con in case.contracts:
                    f = 1.0 if con.factors is None else con.factors[k]
                    sold = lp.var(0.0, f * con.quantity * p.hours * GWH_PER_MWH, -dt * con.price(week))
                    row.append((sold, -1.0))
                lp.row(row, 0.0)
            # Water balances: one per week, or one per load period.
            for s in range(steps):
                ks = range(len(periods)) if steps == 1 else [s]
                share = 1.0 if steps == 1 else periods[s].hours / HOURS_PER_WEEK
                for m in case.modules:
                    v = lp.var(0.0, m.vmax, volume_costs.get((m.name, t), 0.0) if s == steps - 1 else 0.0)
                    vols[m.name, t, s] = v
                    terms = [(v, 1.0)]
                    if prev_var[m.name] is not None:
                        terms.append((prev_var[m.name], -1.0))
                        rhs = 0.0
                    else:
                        rhs = prev[m.name]
                    for k in ks:
                        terms.append((q[m.name, k], 1.0))
                    terms.append((spill[m.name, s], 1.0))
                    for up in case.modules:
                        if up.to == m.name:
                            for k in ks:
                                terms.append((q[up.name, k], -1.0))
                            terms.append((spill[up.name, s], -1.0))
                    for pu in case.pumps:
                        for k in ks:
                            if pu.frm == m.name:
                                terms.append((u[pu.name, k], 1.0))
                            if pu.to == m.name:
                                terms.append((u[pu.name, k], -1.0))
                    lp.row(terms, rhs + share * case.module_inflow(m, 0, week))
                for m in case.modules:
                    prev_var[m.name] = vols[m.name, t, s]
        # The water left at the end, at the end water value.
        T = len(weeks)
        for m in case.modules:
            lp.c[vols[m.name, T, steps - 1]] -= d ** T * case.end_value * case.energy_to_sea(m)
        self.lp, self.vols, self.steps = lp, vols, steps
        return lp

    def solve(self):
        lp = self.build()
        res = lp.solve()
        self.x, self._ranges = res.x, None
        self.cost = res.fun * MKR_PER_ORE_GWH
        return self.cost

    def trajectory_ranges(self):
        """Per module and week (0 = the week before the first): the
        smallest and largest end-of-week volume over the optimal face, as
        FaceRanges keyed (module name, week index)."""
        if getattr(self, "_ranges", None) is None:
            case = self.case
            terms, fixed = {}, {}
            for m in case.modules:
                fixed[m.name, 0] = case.start_volume(m)
                for t in range(1, len(case.weeks()) + 1):
                    terms[m.name, t] = {self.vols[m.name, t, self.steps - 1]: 1.0}
            self._ranges = FaceRanges(self.lp, self.x, terms, fixed)
        return self._ranges

    def stored_energy_ranges(self):
        """Per week (0 = the start): the smallest and largest stored energy
        down to the sea (GWh, summed over the modules, each volume at the
        week's conversion factor, the start at that of the week before the
        first week) over the optimal face; the key "end" is the end storage
        at the last week's factors."""
        case = self.case
        fixed = {0: sum(case.start_volume(m) * case.stored_factor(m) for m in case.modules)}
        terms = {}
        T = len(case.weeks())
        for t, week in enumerate(case.weeks(), start=1):
            terms[t] = {self.vols[m.name, t, self.steps - 1]: case.conversion(m, week) for m in case.modules}
        terms["end"] = {self.vols[m.name, T, self.steps - 1]: case.conversion(m, case.end) for m in case.modules}
        return FaceRanges(self.lp, self.x, terms, fixed)

    def water_values(self, delta=0.01):
        """Per module the range of the first week's water value down to the
        sea (ore/kWh): the one-sided slopes of the optimum in the start
        volume, divided by the energy to the sea."""
        case = self.case
        out = {}
        for m in case.modules:
            slopes = []
            for sign in (-1.0, 1.0):
                v0 = case.start_volume(m) + sign * delta
                if v0 < 0.0 or v0 > m.vmax:
                    continue
                lp = self.build({m.name: v0})
                c1 = lp.solve().fun
                slopes.append(-(c1 - self.cost / MKR_PER_ORE_GWH) / (sign * delta))
            self.build()
            e = case.stored_factor(m)
            out[m.name] = (min(slopes) / e, max(slopes) / e)
        return out


class MarkovReference:
    """The extensive form of a Markov price case: one scenario-tree node per
    price path, decisions of a week shared by every path that agrees up to
    that week, each path weighted by its probability. Inflows are the same
    in every path; the first week is at the level whose price is the
    series' price of that week."""

    def __init__(self, case):
        self.case = case

    def solve(self):
        case = self.case
        points, trans = case.markov
        levels = len(trans)
        d = case.discount()
        weeks = case.weeks()
        lp = LP()
        # The first week is at the level whose price is the week's price in
        # the series (the first such level when several share it).
        first = points[min(weeks[0] - 1, len(points) - 1)]
        start = min(range(levels), key=lambda l: (abs(first[l] - case.price(0, weeks[0])), l))
        # Nodes: (path tuple of levels from week 2 on) -> (probability, state vars)
        frontier = [((), 1.0, {m.name: None for m in case.modules}, start)]   # path, prob, volume vars, level of week 1
        T = len(weeks)
        for t, week in enumerate(weeks, start=1):
            block = points[min(week - 1, len(points) - 1)]
            nxt = []
            for path, prob, prev, lvl in frontier:
                if t == 1:
                    branches = [((), 1.0, lvl)]
                else:
                    branches = [(path + (l,), trans[lvl][l], l) for l in range(levels) if trans[lvl][l] > 0.0]
                for npath, p, l in branches:
                    pr = prob * p
                    dt = d ** t
                    price = block[l]
                    vols = {}
                    sale_terms = []
                    for m in case.modules:
                        q = lp.var(0.0, m.qmax * MM3_PER_M3S_HOUR * HOURS_PER_WEEK)
                        s = lp.var(0.0, None, pr * dt * case.spill_penalty)
                        v = lp.var(0.0, m.vmax)
                        vols[m.name] = (v, q, s)
                        sale_terms.append((q, m.energy_equivalent()))
                    sale = lp.var(0.0, MARKET_CAP_MW * HOURS_PER_WEEK * GWH_PER_MWH, -pr * dt * price)
                    lp.row(sale_terms + [(sale, -1.0)], 0.0)
                    for m in case.modules:
                        v, q, s = vols[m.name]
                        terms = [(v, 1.0), (q, 1.0), (s, 1.0)]
                        rhs = case.module_inflow(m, 0, week)
                        if prev[m.name] is None:
                            rhs += case.start_volume(m)
                        else:
                            terms.append((prev[m.name], -1.0))
                        for up in case.modules:
                            if up.to == m.name:
                                terms += [(vols[up.name][1], -1.0), (vols[up.name][2], -1.0)]
                        lp.row(terms, rhs)
                    if t == T:
                        for m in case.modules:
                            lp.c[vols[m.name][0]] -= pr * d ** T * case.end_value * case.energy_to_sea(m)
                    nxt.append((npath, pr, {k: v[0] for k, v in vols.items()}, l))
            frontier = nxt
        res = lp.solve()
        self.cost = res.fun * MKR_PER_ORE_GWH
        self.paths = len(frontier)
        return self.cost


# ------------------------------------------ price scenarios per inflow year
def scenario_price(case, year, scenario, week):
    """Weekly price (ore/kWh) of price scenario `scenario` (0-based) of
    inflow year `year` (0-based): entry U (S year + scenario) + week - 1 of
    the case's list (U = 52 x the data period's years), as the description
    gives it to vardolin-mkdata."""
    p = case.prices
    return p[(52 * case.period * (case.scenarios * year + scenario) + week - 1) % len(p)]


class ScenarioTreeReference:
    """The extensive form of a case with several price scenarios per inflow
    year, every (year, scenario) pair one equally likely price path, the
    inflows the same in every year. A week's decisions see the prices up to
    and including that week and nothing later: the paths that agree up to a
    week share its decisions (one node of the tree), each node weighted by
    the share of the paths through it. This is the information the model's
    cuts carry: they are kept per price level of the price model, not per
    scenario, and a week's price picks the level the week's future is read
    from. scenario_wise() gives, for comparison, the mean of the paths'
    optima with every price known in advance (a lower value whenever the
    information matters)."""

    def __init__(self, case):
        self.case = case

    def paths(self):
        case = self.case
        return [tuple(scenario_price(case, y, e, w) for w in case.weeks())
                for y in range(case.years) for e in range(case.scenarios)]

    def _solve(self, groups):
        """groups: lists of (probability, path) solved as one LP whose
        nodes are the distinct price prefixes within each group."""
        case = self.case
        d = case.discount()
        weeks = case.weeks()
        T = len(weeks)
        lp = LP()
        nodes = {}
        for g, members in enumerate(groups):
            for prob, path in members:
                prev = None
                for t, week in enumerate(weeks, start=1):
                    key = (g, path[:t])
                    if key in nodes:
                        nodes[key]["prob"] += prob
                        prev = nodes[key]
                        continue
                    node = {"prob": prob, "price": path[t - 1], "t": t, "week": week, "prev": prev}
                    nodes[key] = node
                    prev = node
        # Variables once every node's probability is known.
        order = sorted(nodes.values(), key=lambda n: n["t"])
        for n in order:
            pr, t, week = n["prob"], n["t"], n["week"]
            dt = d ** t
            n["vols"] = {}
            sale_terms = []
            for m in case.modules:
                q = lp.var(0.0, m.qmax * MM3_PER_M3S_HOUR * HOURS_PER_WEEK)
                sp = lp.var(0.0, None, pr * dt * case.spill_penalty)
                v = lp.var(0.0, m.vmax)
                n["vols"][m.name] = (v, q, sp)
                sale_terms.append((q, m.energy_equivalent()))
            sale = lp.var(0.0, MARKET_CAP_MW * HOURS_PER_WEEK * GWH_PER_MWH, -pr * dt * n["price"])
            lp.row(sale_terms + [(sale, -1.0)], 0.0)
            for m in case.modules:
                v, q, sp = n["vols"][m.name]
                terms = [(v, 1.0), (q, 1.0), (sp, 1.0)]
                rhs = case.module_inflow(m, 0, week)
                if n["prev"] is None:
                    rhs += case.start_volume(m)
                else:
                    terms.append((n["prev"]["vols"][m.name][0], -1.0))
                for up in case.modules:
                    if up.to == m.name:
                        terms += [(n["vols"][up.name][1], -1.0), (n["vols"][up.name][2], -1.0)]
                lp.row(terms, rhs)
            if t == T:
                for m in case.modules:
                    lp.c[n["vols"][m.name][0]] -= pr * d ** T * case.end_value * case.energy_to_sea(m)
        self.nodes = len(nodes)
        res = lp.solve()
        self.x, self.node_list = res.x, order
        return res.fun * MKR_PER_ORE_GWH

    def solve(self):
        paths = self.paths()
        p = 1.0 / len(paths)
        self.cost = self._solve([[(p, path) for path in paths]])
        self.tree_nodes = self.nodes
        return self.cost

    def scenario_wise(self):
        paths = self.paths()
        p = 1.0 / len(paths)
        return self._solve([[(p, path)] for path in paths])

# ----------------------------------------- a case with a fitted inflow model
class InflowModelCase(Case):
    """A case whose inflow series come from several historical years that
    differ, so that the program fits its stochastic inflow model (weekly
    means and deviations, a lag matrix of the standardised inflows and
    discrete noise alternatives) and its backward sweep works on the
    model's noise instead of the history. nprbruk and nrstkom are the fit's
    component count and values per component."""

    def __init__(self, name, **kw):
        self.nprbruk = kw.pop("nprbruk")
        self.nrstkom = kw.pop("nrstkom")
        super().__init__(name, **kw)

    def description(self):
        text = super().description()
        line = "[inflowmodel] nprbruk=1 nrstkom=2"
        if line not in text:
            raise RuntimeError("the description has no inflow-model line to replace")
        return text.replace(line, "[inflowmodel] nprbruk=%d nrstkom=%s" % (
            self.nprbruk, ",".join(str(k) for k in self.nrstkom)))

    def history(self, gauge):
        """The gauge's weekly inflow as years x 52 (Mm3)."""
        w = self.gauges[gauge]
        return np.array([[w[(52 * y + k) % len(w)] for k in range(52)] for y in range(self.years)])

    def series_order(self):
        """The gauges feeding a module, in the order the data set lists them."""
        used = {m.gauge for m in self.modules}
        return [g for g in self.gauges if g in used]

    def optimum(self):
        """The optimum without a run: the tree over the sample's own fit
        (python's lag matrix, two values per principal component of the
        residuals with equal probabilities)."""
        return InflowTreeReference(self, SampleFit(self).model(), SampleFit(self).start_state(self.start)).solve()

    def compare(self, mode, folder, status):
        return compare_inflow_model(self, folder, status)


def autoregressive_gauges(seed, years, means, spreads, phi, mix, floor=0.3):
    """Weekly inflows (Mm3) of gauges over 52 x years weeks: the weekly mean
    plus the weekly spread times a first-order vector autoregression
    z(t) = phi z(t - 1) + mix e(t) of standard normal e, rounded to 1e-4.
    means and spreads: per gauge a function of the week (1..52)."""
    rng = np.random.RandomState(seed)
    phi, mix = np.array(phi), np.array(mix)
    n = len(means)
    z = np.zeros(n)
    out = [[] for _ in range(n)]
    for t in range(52 * years):
        z = phi @ z + mix @ rng.standard_normal(n)
        week = t % 52 + 1
        for i in range(n):
            out[i].append(round(max(floor, means[i](week) + spreads[i](week) * z[i]), 4))
    return out


class FittedModel:
    """A stochastic inflow model: per series the weekly mean and deviation
    (index [week - 1][series]), the lag matrix phi (z(t) = phi z(t - 1) +
    noise, row = the equation of a series), the noise alternatives (rows)
    and their probabilities; series named as the data set's gauges."""

    def __init__(self, names, mean, spread, phi, alternatives, probabilities):
        self.names = names
        self.mean, self.spread = np.array(mean), np.array(spread)
        self.phi = np.array(phi)
        self.alternatives, self.probabilities = np.array(alternatives), np.array(probabilities)

    def as_written(self):
        """The model as the inflow-model file holds it: the weekly mean and
        deviation to ten decimals, the lag coefficients, the probabilities
        and the noise values to four."""
        return FittedModel(self.names, np.round(self.mean, 10), np.round(self.spread, 10), np.round(self.phi, 4),
                           np.round(self.alternatives, 4), np.round(self.probabilities, 4))

    def index(self, gauge):
        if gauge not in self.names:
            raise RuntimeError("the inflow model has no series %s (it has %s)" % (gauge, self.names))
        return self.names.index(gauge)


def read_inflow_model_file(folder):
    """The program's fitted inflow model TILSIG.SDDP: version, sizes, the
    seasons, the series' names, the model sizes, per series the weekly mean
    and deviation, per season the lag matrix (one record per series' row)
    and the noise alternatives (probability, then one value per series)."""
    with open(os.path.join(folder, "TILSIG.SDDP"), encoding="latin-1") as f:
        lines = f.read().splitlines()

    def values(line):
        """The numbers at the start of a line, up to its first text."""
        out = []
        for tok in re.split(r"[,\s]+", line.strip()):
            try:
                out.append(float(tok))
            except ValueError:
                break
        return out
    pos = 0
    version = int(values(lines[pos])[0]); pos += 1
    nser, nintv = [int(x) for x in values(lines[pos])[:2]]; pos += 1
    if version != 3:
        raise RuntimeError("TILSIG.SDDP: version %d, want 3" % version)
    nseason = int(values(lines[pos])[0]); pos += 2
    names = []
    for _ in range(nser):
        names.append(re.search(r"'(.*?)'", lines[pos]).group(1).strip()); pos += 1
    ip, nprbruk, nstoy = [int(x) for x in values(lines[pos])[:3]]; pos += 1
    mean = np.zeros((nintv, nser))
    spread = np.zeros((nintv, nser))
    for s in range(nser):
        pos += 1                                   # the series' header line
        for k in range(nintv):
            v = values(lines[pos]); pos += 1
            if int(v[0]) != k + 1:
                raise RuntimeError("TILSIG.SDDP: series %d line of week %s, want %d" % (s + 1, v[0], k + 1))
            mean[k, s], spread[k, s] = v[1], v[2]
    if nseason != 1 or ip != 1:
        raise RuntimeError("TILSIG.SDDP: %d seasons and model order %d, the case wants 1 and 1" % (nseason, ip))
    phi = np.array([values(lines[pos + r])[:nser] for r in range(nser)]); pos += nser
    probs, alts = [], []
    for _ in range(nstoy):
        v = values(lines[pos]); pos += 1
        probs.append(v[0])
        alts.append(v[1:1 + nser])
    model = FittedModel(names, mean, spread, phi, alts, probs)
    model.nprbruk = nprbruk
    return model


def regression_pairs(weeks, years, season_end=52):
    """The (lag, step) pairs of time steps (0-based, t = y x weeks + w - 1)
    that the fit regresses on, for one season ending at week season_end of
    a data year of `weeks` weeks. A data year of 52 weeks runs on from year
    to year as one series: every step but the very first. A longer one
    (a data period of several years, each historical year the start of a
    record of `weeks` weeks) keeps every record apart: its steps from week
    2 to the season's end, each on the week before in the same record; its
    first week has no lag history and the weeks after the season's end
    belong to no season."""
    if weeks == 52:
        return [(t - 1, t) for t in range(1, 52 * years)]
    return [(y * weeks + w - 2, y * weeks + w - 1) for y in range(years) for w in range(2, season_end + 1)]


class SampleFit:
    """The moments of the historical series as the case wrote them: weekly
    mean and standard deviation over the years (divisor n - 1), the
    standardised inflows (run on from year to year in self.z), the lag
    matrix of the least-squares regression of z(t) on z(t - 1) over the
    steps that the data set's one season (weeks 1-52) gives
    (regression_pairs; each record of the data period holds its year and
    the years after it, the first year after the last one), its residuals
    and their second moments."""

    def __init__(self, case):
        gauges = case.series_order()
        self.nprbruk, self.nrstkom = case.nprbruk, case.nrstkom
        h = np.stack([case.history(g) for g in gauges], axis=2)      # years x 52 x series
        self.names, self.years = gauges, case.years
        self.mean = h.mean(axis=0)
        self.spread = h.std(axis=0, ddof=1)
        z = (h - self.mean) / np.where(self.spread > 1e-10, self.spread, 1.0)
        z = z.reshape(-1, len(gauges))                                # time steps x series
        self.z = z
        weeks = 52 * case.period
        records = np.concatenate([np.roll(z, -52 * y, axis=0)[:weeks] for y in range(case.years)])
        pairs = regression_pairs(weeks, case.years)
        before = records[[a for a, _ in pairs]]
        after = records[[b for _, b in pairs]]
        lag0 = before.T @ before
        lag1 = after.T @ before
        self.phi = lag1 @ np.linalg.inv(lag0)
        n = len(pairs) + 1
        sd = np.sqrt(np.diag(z.T @ z) / len(z))
        self.lag_correlation = (lag1 / (n - 1)) / np.outer(sd, sd)
        self.residuals = after - before @ self.phi.T

    def start_state(self, start, year=0):
        """The standardised inflows of the week before week `start` of
        historical year `year` (0-based; running on into the years after
        it); the mean, 0, before week 1."""
        if start <= 1:
            return np.zeros(len(self.names))
        return self.z[(52 * year + start - 2) % len(self.z)].copy()

    def noise_moment(self, years):
        """The second moment of the residuals that the discrete noise keeps:
        the first (used steps // years) x years rows, divisor rows - 1."""
        m = (len(self.residuals) // years) * years
        r = self.residuals[:m]
        return r.T @ r / (m - 1)

    def model(self, nprbruk=None, nrstkom=None):
        """The fitted model of these series: the lag matrix above and, for
        the noise, the principal components of the residual moment (the
        residual rows scaled by 1 / sqrt(m - 1), their singular values
        squared the components' variances, the right singular vectors the
        loadings), each of the first nprbruk components discretised on its
        own from its unit-norm scores (two values matching mean 0, the
        variance and the scores' skewness; three matching the kurtosis too;
        more, or an impossible three-value match, the means of equal groups
        of the sorted scores), every combination of the components' values
        one alternative (component 1 varying fastest) with the product of
        their probabilities, turned back to the series through the
        loadings. nprbruk and nrstkom default to the case's."""
        nprbruk = self.nprbruk if nprbruk is None else nprbruk
        nrstkom = self.nrstkom if nrstkom is None else nrstkom
        nser = len(self.names)
        m = (len(self.residuals) // self.years) * self.years
        if m < nser:
            raise RuntimeError("the fit has %d residual rows for %d series" % (m, nser))
        a = self.residuals[:m] / math.sqrt(m - 1 if m >= 2 else 1)
        u, s, vt = np.linalg.svd(a, full_matrices=False)
        lam = s ** 2
        loadings, scores = -vt.T, -u
        counts = [abs(int(k)) for k in nrstkom[:nprbruk]]
        per_component = [discrete_noise(scores[:, j], counts[j], lam[j]) for j in range(nprbruk)]
        nalt = int(np.prod(counts)) if counts else 1
        comp = np.zeros((nalt, nser))
        probs = np.ones(nalt)
        for j, (values, p) in enumerate(per_component):
            r = int(np.prod(counts[:j])) if j else 1
            for alt in range(nalt):
                i = (alt // r) % counts[j]
                comp[alt, j] = values[i]
                probs[alt] *= p[i]
        return FittedModel(self.names, self.mean, self.spread, self.phi, comp @ loadings.T, probs)


def sample_moments(x):
    """Mean, standard deviation, skewness and excess kurtosis of a sample,
    every moment with the divisor n - 1."""
    n = len(x)
    mean = float(np.mean(x))
    d = np.asarray(x) - mean
    sd = math.sqrt(float(np.sum(d ** 2)) / (n - 1)) if n > 1 else 0.0
    if sd <= 0.0:
        return mean, sd, 0.0, 0.0
    return mean, sd, float(np.sum(d ** 3)) / sd ** 3 / (n - 1), float(np.sum(d ** 4)) / sd ** 4 / (n - 1) - 3.0


def discrete_noise(x, count, variance):
    """count discrete values and their probabilities for one principal
    component, from its unit-norm scores x and its variance."""
    n = len(x)
    mean, sd, g, k = sample_moments(x)
    root = math.sqrt(variance)
    if count == 2:
        a = (g - math.sqrt(g * g + 4.0)) / 2.0
        b = -1.0 / a
        return [a * root, b * root], [1.0 / (1.0 + a * a), 1.0 / (1.0 + b * b)]
    if count < 2:
        raise RuntimeError("a component needs at least two discrete values")
    if count == 3 and math.sqrt(k + 3.0) > abs(g):
        dd = math.sqrt(4.0 * (k + 3.0) - 3.0 * g * g)
        x1, x3 = (g - dd) / 2.0, (g + dd) / 2.0
        p1, p3 = 1.0 / (x1 * (x1 - x3)), 1.0 / (x3 * (x3 - x1))
        return [x1 * root, 0.0, x3 * root], [p1, 1.0 - p1 - p3, p3]
    xs = np.sort(np.asarray(x))
    r = n % count
    q = (n - r) // count
    sizes = [q + r] + [q] * (count - 1)
    values, probs, pos = [], [], 0
    for size in sizes:
        values.append(float(np.mean(xs[pos:pos + size])) * math.sqrt(n * variance))
        probs.append(size / n)
        pos += size
    return values, probs


class InflowTreeReference:
    """The scenario tree of a fitted inflow model over the run's weeks: the
    state of the mean (0) before the first week, in every week one branch
    per noise alternative with its probability, the standardised state
    z = phi z(before) + alternative, the module's inflow (its share of the
    gauge) x (weekly mean + weekly deviation x z of its series); one LP over
    the whole tree, every node's costs weighted by its probability and the
    week's discount factor."""

    def __init__(self, case, model, start_state=None):
        self.case, self.model = case, model
        # The inflow state before the first week: the standardised inflow of
        # the first historical year in that week (the mean, 0, before week 1).
        self.z0 = np.zeros(len(model.names)) if start_state is None else np.asarray(start_state, dtype=float)

    def solve(self, start_volumes=None):
        case, model = self.case, self.model
        if any(m.to for m in case.modules) or case.pumps or case.contracts or len(case.periods) != 1:
            raise RuntimeError("the tree reference takes stations to the sea, one load period, no pumps or contracts")
        lp = LP()
        d = case.discount()
        weeks = case.weeks()
        T = len(weeks)
        series = {m.name: model.index(m.gauge) for m in case.modules}
        share = {m.name: 1.0 if m.inflow is None else m.inflow / case.gauge_annual(m.gauge) for m in case.modules}
        v0 = {m.name: (start_volumes or {}).get(m.name, case.start_volume(m)) for m in case.modules}
        frontier = [(1.0, self.z0.copy(), None)]
        volumes = []
        for t, week in enumerate(weeks, start=1):
            nxt = []
            for prob, z, prev in frontier:
                for p_a, e_a in zip(model.probabilities, model.alternatives):
                    pr = prob * p_a
                    zn = model.phi @ z + e_a
                    q, vol, sale_terms = {}, {}, []
                    for m in case.modules:
                        q[m.name] = lp.var(0.0, m.qmax * MM3_PER_M3S_HOUR * HOURS_PER_WEEK)
                        spill = lp.var(0.0, None, pr * d ** t * case.spill_penalty)
                        vol[m.name] = lp.var(0.0, m.vmax)
                        sale_terms.append((q[m.name], m.energy_equivalent()))
                        s = series[m.name]
                        w = (week - 1) % 52           # the model's week of the year
                        inflow = share[m.name] * (model.mean[w, s] + model.spread[w, s] * zn[s])
                        terms = [(vol[m.name], 1.0), (q[m.name], 1.0), (spill, 1.0)]
                        rhs = inflow
                        if prev is None:
                            rhs += v0[m.name]
                        else:
                            terms.append((prev[m.name], -1.0))
                        lp.row(terms, rhs)
                    sale = lp.var(0.0, MARKET_CAP_MW * HOURS_PER_WEEK * GWH_PER_MWH,
                                  -pr * d ** t * case.price(0, week))
                    lp.row(sale_terms + [(sale, -1.0)], 0.0)
                    if t == T:
                        for m in case.modules:
                            lp.c[vol[m.name]] -= pr * d ** T * case.end_value * case.energy_to_sea(m)
                    volumes += [(m, vol[m.name]) for m in case.modules]
                    nxt.append((pr, zn, vol))
            frontier = nxt
        res = lp.solve()
        self.nodes = sum(len(model.probabilities) ** t for t in range(1, T + 1))
        # How near a volume bound the tree comes (the cuts are exact in the
        # inflow state only while no bound binds anywhere in the tree).
        self.margin = min(min(res.x[j], m.vmax - res.x[j]) for m, j in volumes)
        self.cost = res.fun * MKR_PER_ORE_GWH
        return self.cost

    def expected_value(self):
        """The same optimum in closed form, valid while no volume bound
        binds: every week a module runs at full discharge when the week's
        discounted price beats the discounted end value and stands still
        otherwise, and the water left is the start volume plus the expected
        inflows (the expected state follows E z = phi E z(before) + mean
        noise) less the discharges, valued at the end value."""
        case, model = self.case, self.model
        d = case.discount()
        weeks = case.weeks()
        T = len(weeks)
        ez = self.z0.copy()
        noise = model.probabilities @ model.alternatives
        total = 0.0
        for t, week in enumerate(weeks, start=1):
            ez = model.phi @ ez + noise
            for m in case.modules:
                s = model.index(m.gauge)
                share = 1.0 if m.inflow is None else m.inflow / case.gauge_annual(m.gauge)
                w = (week - 1) % 52
                water = share * (model.mean[w, s] + model.spread[w, s] * ez[s])
                run = m.qmax * MM3_PER_M3S_HOUR * HOURS_PER_WEEK
                if case.price(0, week) * d ** t <= case.end_value * d ** T:
                    run = 0.0
                e = m.energy_equivalent()
                total -= d ** t * case.price(0, week) * e * run
                total -= d ** T * case.end_value * e * (water - run)
        for m in case.modules:
            total -= d ** T * case.end_value * m.energy_equivalent() * case.start_volume(m)
        return total * MKR_PER_ORE_GWH

    def water_values(self, delta=0.01):
        """Per module the first week's water value (ore/kWh): the slope of
        the tree optimum in the start volume over the energy to the sea."""
        base = self.solve()
        out = {}
        for m in self.case.modules:
            slopes = []
            for sign in (-1.0, 1.0):
                c1 = self.solve({m.name: self.case.start_volume(m) + sign * delta})
                slopes.append(-(c1 - base) / MKR_PER_ORE_GWH / (sign * delta))
            e = self.case.energy_to_sea(m)
            out[m.name] = (min(slopes) / e, max(slopes) / e)
        self.solve()
        return out


def historical_year_costs(case):
    """Per historical year the full-horizon optimum of the run's weeks with
    the inflows from that year on, the stored energy left at the end (GWh)
    and the total reservoir volume at the end of the first week (Mm3)."""
    out = []
    for y in range(case.years):
        # The year's inflows and, for weeks past its end, those of the years
        # after it (the first years after the last one).
        years_run = (case.end + 51) // 52
        gauges = {g: [v for k in range(years_run) for v in case.history(g)[(y + k) % case.years]]
                  for g in case.gauges}
        # A module's share of its gauge is that of the data set (of the
        # gauge's first 52 weeks), whatever the year's own volume.
        modules = [Module(m.name, m.nr, m.vmax, m.qmax, m.pmax, m.gauge,
                          None if m.inflow is None else m.inflow / case.gauge_annual(m.gauge) * sum(gauges[m.gauge]),
                          m.to, m.hnom) for m in case.modules]
        year = Case(case.name + "_year%d" % y, modules=modules, gauges=gauges, prices=case.prices,
                    years=1, rente=case.rente, start=case.start, end=case.end, fill=case.fill,
                    end_value=case.end_value, spill_penalty=case.spill_penalty)
        ref = Reference(year)
        cost = ref.solve()
        T = len(year.weeks())
        energy = sum(ref.x[ref.vols[m.name, T, 0]] * year.energy_to_sea(m) for m in year.modules)
        first = sum(ref.x[ref.vols[m.name, 1, 0]] for m in year.modules)
        out.append((cost, energy, first))
    return out


def lowest_first_week_scenario(totals):
    """The scenario (0-based) that the lower-limit extra trial state takes
    its inflow history from: the lowest total, the first of equals."""
    best, low = 1e20, 0
    for j, v in enumerate(totals):
        if v < best:
            best, low = v, j
    return low


def compare_inflow_model(case, folder, status):
    """The program's fitted model (TILSIG.SDDP) against the fit made here
    from the historical series, then the run's backward bound and
    first-week water values against the tree over the fit made here, and
    its forward cost and end storage against the historical years (the
    forward pass runs the history)."""
    chk = Check()
    log = read_log(folder)
    if status != 0:
        chk.failures.append("the run ended with status %d" % status)
    if not os.path.exists(os.path.join(folder, "TILSIG.SDDP")):
        chk.failures.append("TILSIG.SDDP (the fitted inflow model) was not written")
        return chk, log, float("nan")
    compare_enmres_prices(case, folder, chk)
    model = read_inflow_model_file(folder)
    sample = SampleFit(case)
    # The fit against the moments of the series.
    if model.names != sample.names:
        chk.failures.append("TILSIG.SDDP series %s, want %s" % (model.names, sample.names))
        return chk, log, float("nan")
    # The weekly table holds the weeks of the inflow year; a longer one must
    # repeat them.
    rows = np.arange(len(model.mean)) % 52
    for what, got, want, tol in (("weekly mean", model.mean, sample.mean[rows], 1e-5),
                                 ("weekly standard deviation", model.spread, sample.spread[rows], 1e-5)):
        err = np.abs(got - want) / np.maximum(1.0, np.abs(want))
        w, s = np.unravel_index(np.argmax(err), err.shape)
        chk.near("fit: %s (worst: week %d, %s)" % (what, w + 1, sample.names[s]), got[w, s], want[w, s], rel=tol)
    for r in range(len(sample.names)):
        for c in range(len(sample.names)):
            chk.near("fit: lag matrix (%s on %s before)" % (sample.names[r], sample.names[c]),
                     model.phi[r, c], sample.phi[r, c], rel=0.0, absolute=1e-4)
    chk.lines.append("sample lag-1 correlations %s" % np.array2string(sample.lag_correlation, precision=4))
    # The noise alternatives against the fit made here from the series: the
    # same set of (probability, vector), in whatever order the components'
    # signs give them.
    fit = sample.model()
    if len(model.probabilities) != len(fit.probabilities):
        chk.failures.append("TILSIG.SDDP has %d noise alternatives, the fit %d"
                            % (len(model.probabilities), len(fit.probabilities)))
    else:
        scale = float(np.max(np.abs(fit.alternatives)))
        for i, (p_i, a_i) in enumerate(zip(fit.probabilities, fit.alternatives)):
            j = int(np.argmin(np.linalg.norm(model.alternatives - a_i, axis=1)))
            chk.near("fit: noise alternative %d (largest deviation)" % (i + 1),
                     float(np.max(np.abs(model.alternatives[j] - a_i))), 0.0, rel=0.0, absolute=2e-4 * scale)
            chk.near("fit: probability of noise alternative %d" % (i + 1), float(model.probabilities[j]), float(p_i),
                     rel=0.0, absolute=2e-4)
    mean = fit.probabilities @ fit.alternatives
    for s, name in enumerate(sample.names):
        chk.near("fit: noise mean of %s" % name, float(mean[s]), 0.0, rel=0.0, absolute=1e-9)
    moment = (fit.alternatives * fit.probabilities[:, None]).T @ fit.alternatives
    want = sample.noise_moment(case.years)
    for r in range(len(sample.names)):
        for c in range(r, len(sample.names)):
            chk.near("fit: noise moment %s x %s" % (sample.names[r], sample.names[c]), float(moment[r, c]),
                     float(want[r, c]), rel=1e-9)
    # The run against the tree over the model fitted here. The backward
    # cost printed after the run is that of the extra-trial-state sweep,
    # whose first-week problem takes the inflow state of the scenario with
    # the lowest total volume after the first week (the lowest-numbered one
    # of equals): the tree starts from that year's state before the first
    # week. The first-week water values come from the last ordinary sweep,
    # over the first scenario.
    years = historical_year_costs(case)
    low = lowest_first_week_scenario([v for _, _, v in years])
    chk.lines.append("extra-trial-state scenario of the first week: year %d" % (low + 1))
    ref = InflowTreeReference(case, fit, sample.start_state(case.start, low))
    exact = ref.solve()
    chk.lines.append("scenario tree of %d nodes, nearest volume bound %.3f Mm3" % (ref.nodes, ref.margin))
    if ref.margin < 1e-3:
        chk.failures.append("a volume bound binds in the tree: the case must keep its reservoirs inside")
    chk.near("tree LP against the expected-value closed form", exact, ref.expected_value(), rel=1e-9)
    # Every process runs on the model as the file holds it: lag
    # coefficients, probabilities and noise to four decimals, the weekly
    # statistics to ten; the probabilities read back are divided by their
    # sum (the four decimals need not sum to 1).
    fit = fit.as_written()
    fit.probabilities = fit.probabilities / fit.probabilities.sum()
    ref = InflowTreeReference(case, fit, sample.start_state(case.start, low))
    opt = ref.solve()
    chk.near("Bak-kost", log["bak"], opt)
    chk.near("Framkost (mean of the historical years)", log["fram"], sum(c for c, _, _ in years) / len(years))
    chk.near("Midlere simulert sluttmagasin (GWh)", log["end_energy"], sum(e for _, e, _ in years) / len(years),
             rel=0.0, absolute=0.006)
    if not os.path.exists(os.path.join(folder, "indvan.vln")):
        chk.failures.append("indvan.vln was not written")
    else:
        wv = read_indvan(folder)
        first = InflowTreeReference(case, fit, sample.start_state(case.start))
        for m, (lo, hi) in zip(case.modules, first.water_values().values()):
            chk.lines.append("indvan.vln water value of module %d: %s, the tree's %.6f..%.6f" % (m.nr, wv.get(m.nr), lo, hi))
            chk.within("indvan.vln water value of module %d" % m.nr, wv.get(m.nr), lo, hi, 2e-3 + 1e-5 * abs(hi))
    return chk, log, opt


def read_week_file(folder, name):
    """A work file of the head correction or of the trajectories: its code,
    module numbers and {week: [one value per module]}."""
    with open(os.path.join(folder, name)) as f:
        lines = [l.split() for l in f if l.strip()]
    n, first, last, code = (int(x) for x in lines[0][:4])
    numbers = [int(lines[1 + i][0]) for i in range(n)]
    weeks = {int(l[0]): [float(x) for x in l[1:1 + n]] for l in lines[1 + n:]}
    if sorted(weeks) != list(range(first, last + 1)):
        raise RuntimeError("%s: weeks %s, the head says %d..%d" % (name, sorted(weeks), first, last))
    return code, numbers, weeks


class HeadCorrectionCase(Case):
    """A case run as a user runs it, without -nohead: the first pass finds
    no head-correction file, writes HKORR.SDDP (the final simulation's mean
    head terms per module and week) and MAGVOL.SDDP (its mean reservoir
    trajectories), and the SDDP runs again with them. The rerun's stage
    problems take each station's head at the volume of the trajectory at
    the start of the week (the start volume in the first week) and put on
    every end-of-week volume the mean of the week's and the next week's head
    terms (the last week's own). The reference builds that LP over the
    horizon from the two files alone: the relative head from the reservoir
    curve, the station's energy equivalent times it, and the terms as
    objective coefficients on the volumes (they are in the stage problems'
    objective units, which are the reference's). The rerun's backward bound
    must be that LP's optimum."""

    def __init__(self, name, **kw):
        kw["head_correction"] = True
        super().__init__(name, **kw)

    def rerun_lp(self, folder):
        _, mag_numbers, mag = read_week_file(folder, "MAGVOL.SDDP")
        _, hk_numbers, hk = read_week_file(folder, "HKORR.SDDP")
        weeks = self.weeks()
        last = weeks[-1]
        heads, costs = {}, {}
        for m in self.modules:
            i, j = mag_numbers.index(m.nr), hk_numbers.index(m.nr)
            for t, w in enumerate(weeks, start=1):
                v = self.start_volume(m) if t == 1 else mag[w - 1][i]
                heads[m.name, t] = m.relative_head(v)
                costs[m.name, t] = hk[w][j] if w >= last else 0.5 * (hk[w][j] + hk[w + 1][j])
        return heads, costs, hk

    def head_terms(self, folder, prefix=""):
        """Each week's head term as a final simulation must have made it
        from its trajectory in MAGVOL.SDDP (the first pass's; with the
        prefix "NY_" the rerun's): per scenario the production's value over
        the week, 168 x R, over the reservoir's area (Mm3 per m of level) at
        the end volume, 1000 and the station's head a; the mean over the
        scenarios. The production carries the head's factor over the
        nominal head as a does, so R / a is the production at the nominal
        head over the nominal head. The scenarios' inflows and prices are
        alike in these cases, so every scenario follows the mean
        trajectory; the discharge is what the balance leaves (spill only
        past the station's capacity, since running is worth more than
        spilling). Returns MAGVOL.SDDP's module numbers and {week: per
        module a list of its term, or of the two that the areas on either
        side give when the end volume lies on the curve's middle point}."""
        if self.pumps or any(m.to for m in self.modules) or self.scenarios > 1 or self.markov is not None:
            raise ValueError("the head terms are formed here for stations to the sea without pumps or price scenarios")
        for m in self.modules:
            for w in self.weeks():
                if len({self.module_inflow(m, y, w) for y in range(self.years)}) != 1 or \
                        len({self.price(y, w) for y in range(self.years)}) != 1:
                    raise ValueError("the head terms are formed here for inflow years that are alike")
        _, numbers, mag = read_week_file(folder, prefix + "MAGVOL.SDDP")
        d = self.discount()
        out = {}
        for t, w in enumerate(self.weeks(), start=1):
            row = []
            for i, nr in enumerate(numbers):
                m = next(x for x in self.modules if x.nr == nr)
                start = self.start_volume(m) if t == 1 else mag[w - 1][i]
                end = mag[w][i]
                cap = m.qmax * MM3_PER_M3S_HOUR * HOURS_PER_WEEK
                q = min(max(start + self.module_inflow(m, 0, w) - end, 0.0), cap)
                mw = q / (MM3_PER_M3S_HOUR * HOURS_PER_WEEK) * m.pmax / m.qmax
                value = sum(mw * d ** t * self.price(0, w) * p.factor * p.hours / HOURS_PER_WEEK
                            for p in self.periods)
                half = 0.5 * m.vmax
                areas = []
                for lo in (True, False):
                    if lo and end > half + 1e-3 or not lo and end < half - 1e-3:
                        continue
                    k = 0 if lo else 1
                    areas.append(half / (m.hnom * (m.levels[k + 1] - m.levels[k])))
                row.append([-168.0 * value / (a * 1000.0 * m.hnom) for a in areas])
            out[w] = row
        return numbers, out

    def check_head_terms(self, folder, chk, prefix=""):
        """HKORR.SDDP against the head terms of the trajectory in
        MAGVOL.SDDP, to the files' printed precision: the first pass's pair,
        or with the prefix "NY_" the rerun's."""
        numbers, want = self.head_terms(folder, prefix)
        name = prefix + "HKORR.SDDP"
        _, hk_numbers, hk = read_week_file(folder, name)
        bad, worst = [], 0.0
        for w, row in want.items():
            for i, nr in enumerate(numbers):
                got = hk[w][hk_numbers.index(nr)]
                gap = min(abs(got - x) for x in row[i])
                worst = max(worst, gap)
                if gap > 1e-5 + 1e-6 * abs(got):
                    bad.append("%s module %d week %d: term %.6g, the trajectory's head term %s" % (
                        name, nr, w, got, " or ".join("%.6g" % x for x in row[i])))
        chk.failures += bad[:6]
        if not bad:
            chk.lines.append("%s: every week's term the head term of %sMAGVOL.SDDP's trajectory (gap %.2g)"
                             % (name, prefix, worst))

    def optimum(self):
        return Reference(self).solve()

    def run_again(self, mode, tools, folder, chk, log):
        """A second run in the same folder finds the first pass's files,
        which cover the run: it uses them without a rerun, builds the same
        stage problems as the rerun and ends with the rerun's bounds. With
        "-newhead" it reads the rerun's own NY_HKORR.SDDP and NY_MAGVOL.SDDP
        instead, writes them back under the plain names, and ends with the
        optimum of the LP that those two files give."""
        newhead = "-newhead" in self.options
        if newhead:
            fresh = {name: read_week_file(folder, "NY_" + name) for name in ("HKORR.SDDP", "MAGVOL.SDDP")}
        prog = os.path.abspath(tools["cplex" if mode == "cplex" else "program"])
        env = program_environment()
        with open(os.path.join(folder, "answers.txt")) as answers, \
                open(os.path.join(folder, "vardolin2.log"), "w") as out:
            status = subprocess.run([prog] + self.options, stdin=answers, stdout=out, stderr=subprocess.STDOUT,
                                    cwd=folder, env=env, timeout=240).returncode
        with open(os.path.join(folder, "vardolin2.log"), encoding="latin-1") as f:
            text = f.read()
        if status != 0:
            chk.failures.append("the second run ended with status %d" % status)
        for line in ("  Hogdekorreksjon innlest", "  Bruker hogdekorreksjon"):
            if line not in text:
                chk.failures.append("the second run's log lacks the line '%s'" % line.strip())
        if "blir kjoert paa nytt" in text:
            chk.failures.append("the second run made a rerun")
        bak = re.findall(r"^ +Bak-kost +: +(\S+)", text, re.M)
        bak = float(bak[-1]) if bak else None
        if not newhead:
            chk.near("second run's Bak-kost (the rerun's)", bak, log["bak"], rel=1e-9)
            return
        for name, (code, numbers, weeks) in fresh.items():
            _, back_numbers, back = read_week_file(folder, name)
            if back_numbers != numbers or sorted(back) != sorted(weeks):
                chk.failures.append("%s after the second run: modules %s weeks %s, NY_%s had %s %s" % (
                    name, back_numbers, sorted(back), name, numbers, sorted(weeks)))
                continue
            worst = max(abs(a - b) for w in weeks for a, b in zip(back[w], weeks[w]))
            if worst > 1e-6 * max(1.0, max(abs(a) for w in weeks for a in weeks[w])):
                chk.failures.append("%s after the second run differs from the first run's NY_%s by %g" % (
                    name, name, worst))
        if chk.failures:
            return
        heads, costs, _ = self.rerun_lp(folder)
        opt = Reference(self).build(heads=heads, volume_costs=costs).solve().fun * MKR_PER_ORE_GWH
        chk.near("second run's Bak-kost (the LP of the NY_ files)", bak, opt, rel=1e-6)

    def compare(self, mode, folder, status):
        chk = Check()
        log = read_log(folder)
        if status != 0:
            chk.failures.append("the run ended with status %d" % status)
        for line in (" VARDOLIN blir kjoert paa nytt med hogdekorreksjon!", "  Hogdekorreksjon innlest",
                     "  Bruker hogdekorreksjon"):
            if line not in log["text"]:
                chk.failures.append("the log lacks the line '%s'" % line.strip())
        for name in ("HKORR.SDDP", "MAGVOL.SDDP", "NY_HKORR.SDDP", "NY_MAGVOL.SDDP"):
            if not os.path.exists(os.path.join(folder, name)):
                chk.failures.append(name + " was not written")
        if chk.failures:
            return chk, log, float("nan")
        heads, costs, hk = self.rerun_lp(folder)
        # A head term is negative where the station produces (a higher
        # volume raises the head of what it produces) and 0 where it does not.
        for m, i in zip(self.modules, range(len(self.modules))):
            values = [hk[w][i] for w in sorted(hk)]
            if any(h > 0.0 for h in values) or not any(h < 0.0 for h in values):
                chk.failures.append("HKORR.SDDP module %d: terms %s, want none above 0 and some below" % (m.nr, values))
        # The first pass's terms, which the rerun's stage problems carry,
        # and the rerun's own.
        for prefix in ("", "NY_"):
            self.check_head_terms(folder, chk, prefix)
        lp = Reference(self).build(heads=heads, volume_costs=costs)
        opt = lp.solve().fun * MKR_PER_ORE_GWH
        nominal = Reference(self).solve()
        chk.lines.append("rerun LP %.10g, the LP at the nominal heads without terms %.10g" % (opt, nominal))
        chk.near("Bak-kost of the rerun", log["bak"], opt, rel=1e-6)
        return chk, log, opt


def case_optimum(case):
    """The reference optimum of a case without a run."""
    if hasattr(case, "optimum"):
        return case.optimum()
    if case.scenarios > 1:
        return ScenarioTreeReference(case).solve()
    return (MarkovReference(case) if case.markov else Reference(case)).solve()


# ------------------------------------------- sequential and part weeks
def hour_periods(case):
    """The load period (index into case.periods) of every hour of the week,
    hour 24 (day - 1) + h - 1 for day 1 (Monday) .. 7 and hour h 1..24."""
    owner = [None] * HOURS_PER_WEEK
    for k, p in enumerate(case.periods):
        for part in p.hours_text.split(";"):
            days, hours = part.split(":")
            ds = {"wd": range(1, 6), "we": range(6, 8), "all": range(1, 8)}[days]
            for r in hours.split(","):
                a, _, b = r.partition("-")
                for d in ds:
                    for h in range(int(a), int(b or a) + 1):
                        owner[24 * (d - 1) + h - 1] = k
    if None in owner:
        raise ValueError("the load periods leave hours of the week without a period")
    return owner


def sequential_periods(case, first_day=1):
    """The unbroken stretches of one load period within one day, in time
    order, from the start of `first_day` to the end of Sunday: a list of
    (hours, load period index)."""
    owner = hour_periods(case)
    out = []
    for d in range(first_day, 8):
        for h in range(24):
            k = owner[24 * (d - 1) + h]
            if h > 0 and out[-1][1] == k:
                out[-1] = (out[-1][0] + 1, k)
            else:
                out.append((1, k))
    return out


class SequentialCase(Case):
    """A case run with sequential load periods (the program's -sekv) over a
    window of weeks: inside the window a week is laid out as the stretches
    of one load period within one day, in time order, each with its own
    water balance; outside it as the accumulated load periods. A run that
    starts after Monday (`day`, 1 Monday .. 7 Sunday) with its first week
    inside the window has only the hours from that day to Sunday in its
    first week, with the inflow and the sale of those hours. From week
    `aggr` on the backward sweep takes the whole week as one period at the
    week's mean price; the cases are laid out so that those weeks release
    at full capacity, which the week's load periods and one mean price
    value alike."""

    def __init__(self, name, **kw):
        self.day = kw.pop("day", 1)
        self.window = kw.pop("window", (1, 9999))
        self.aggr = kw.pop("aggr", 9999)
        options = kw.pop("options", ["-sekv"])
        super().__init__(name, **kw)
        self.options = options
        self.sddp = dict(self.sddp)
        self.sddp.update({"JSEKV_STARTUKE": self.window[0], "JSEKV_SLUTTUKE": self.window[1]})
        if self.aggr != 9999:
            self.sddp["JUKE_AGGR_PRAVSN"] = self.aggr

    def description(self):
        text = super().description()
        line = "[run] start=%d end=%d" % (self.start, self.end)
        if line not in text:
            raise RuntimeError("the description has no run line to extend")
        return text.replace(line, line + " day=%d" % self.day)

    def sequential(self, week):
        """Whether the week is laid out in sequential periods: inside the
        window (cut to the run and ended before the first merged week)."""
        lo, hi = max(self.window[0], self.start), min(self.window[1], self.end, self.aggr - 1)
        return "-sekv" in self.options and lo <= week <= hi

    def layout(self, week):
        """The week's periods as (hours, load period index) and whether each
        has its own water balance."""
        if self.sequential(week):
            first = self.day if week == self.start and self.window[0] <= self.start else 1
            return sequential_periods(self, first), True
        return [(p.hours, k) for k, p in enumerate(self.periods)], bool(self.magbal)

    def reference(self):
        return SequentialReference(self)

    def compare(self, mode, folder, status):
        """Every check of a deterministic case, and the window the run
        reports: the weeks of the set-up line, cut to the run and ended
        before the first merged week."""
        chk, log, opt = compare_default(self, mode, folder, status)
        ref_sequential.compare_series(sys.modules[__name__], self, folder, chk)
        lo, hi = max(self.window[0], self.start), min(self.window[1], self.end, self.aggr - 1)
        line = "  Sekvensielle prisavsnitt fra uke%4d til uke %4d" % (lo, hi)
        if hi > lo and line not in log["text"]:
            chk.failures.append("the run does not report its window: no line %r" % line)
        return chk, log, opt

    def optimum(self):
        return SequentialReference(self).solve()


class SequentialReference(Reference):
    """The full-horizon LP of a SequentialCase: the week's layout from the
    case, a flow over h hours moving q x 3600 h / 1e6 Mm3, the week's
    inflow shared out by each period's hours of the full week (so a part
    week gets the inflow of its own hours only), each period sold at the
    week's price times its load period's factor."""

    def build(self, start_volumes=None):
        case = self.case
        lp = LP()
        d = case.discount()
        vols = {}
        prev = {m.name: (start_volumes or {}).get(m.name, case.start_volume(m)) for m in case.modules}
        prev_var = {m.name: None for m in case.modules}
        if case.pumps or case.contracts:
            raise ValueError("sequential reference cases take no pumps and no contracts")
        # (module, week index, load period, column), (module, week index, column),
        # (module, week index, balance row, end volume column) in time order
        self.flows, self.spills, self.balances = [], [], []
        for t, week in enumerate(case.weeks(), start=1):
            dt = d ** t
            price = case.price(0, week)
            layout, own = case.layout(week)
            groups = [[i] for i in range(len(layout))] if own else [list(range(len(layout)))]
            q = {}
            for m in case.modules:
                for i, (h, k) in enumerate(layout):
                    q[m.name, i] = lp.var(0.0, m.qmax * MM3_PER_M3S_HOUR * h)
                    self.flows.append((m, t, k, q[m.name, i]))
            for i, (h, k) in enumerate(layout):
                sale = lp.var(0.0, MARKET_CAP_MW * h * GWH_PER_MWH, -dt * price * case.periods[k].factor)
                lp.row([(q[m.name, i], m.energy_equivalent()) for m in case.modules] + [(sale, -1.0)], 0.0)
            for g in groups:
                share = sum(layout[i][0] for i in g) / HOURS_PER_WEEK
                spill = {m.name: lp.var(0.0, None, dt * case.spill_penalty) for m in case.modules}
                self.spills += [(m, t, spill[m.name]) for m in case.modules]
                step = {}
                for m in case.modules:
                    v = lp.var(0.0, m.vmax)
                    step[m.name] = v
                    terms = [(v, 1.0), (spill[m.name], 1.0)] + [(q[m.name, i], 1.0) for i in g]
                    rhs = 0.0
                    if prev_var[m.name] is None:
                        rhs = prev[m.name]
                    else:
                        terms.append((prev_var[m.name], -1.0))
                    for up in case.modules:
                        if up.to == m.name:
                            terms += [(q[up.name, i], -1.0) for i in g] + [(spill[up.name], -1.0)]
                    r = lp.row(terms, rhs + share * case.module_inflow(m, 0, week))
                    self.balances.append((m, t, r, v))
                for m in case.modules:
                    prev_var[m.name] = step[m.name]
            for m in case.modules:
                vols[m.name, t, 0] = prev_var[m.name]
        T = len(case.weeks())
        for m in case.modules:
            lp.c[vols[m.name, T, 0]] -= d ** T * case.end_value * case.energy_to_sea(m)
        self.lp, self.vols, self.steps = lp, vols, 1
        return lp


# ------------------------------------------------------------ the runs
def program_environment():
    """The environment of a program run: none of the hand-over and option
    variables, the test mode, and leak detection in the sanitized programs
    with the MPI libraries' own start-up memory suppressed."""
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS"):
        env.pop(k, None)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  os.pardir, "lsan.supp"))
    env.update({"KWO_TEST": "1", "HDF5_USE_FILE_LOCKING": "FALSE", "OMPI_ALLOW_RUN_AS_ROOT": "1",
                "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1", "OMPI_MCA_rmaps_base_oversubscribe": "1",
                "OMPI_MCA_hwloc_base_binding_policy": "none"})
    return env


def run_model(case, mode, tools, work):
    """Makes the data set and runs the program (tools: the paths of
    vardolin-mkdata, vardolin, vardolin_cplex and mpirun); returns the run
    folder and the exit status."""
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    spec = os.path.join(work, "case.spec")
    with open(spec, "w") as f:
        f.write(case.description())
    data = os.path.join(work, "run")
    r = subprocess.run([tools["mkdata"], spec, data], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("vardolin-mkdata failed: " + r.stdout + r.stderr)
    prog = os.path.abspath(tools["cplex" if mode == "cplex" else "program"])
    env = program_environment()
    args = ([prog] if case.head_correction else [prog, "-nohead"]) + list(case.options)
    if mode.startswith("mpi_nomaster"):
        env["VARDOPTS"] = "HPC"          # opens the option group that holds -nomaster
        args.append("-nomaster")
    if mode == "mpi_fixedorder":
        env["VARDOPTS"] = "HPC"          # and -fixedorder
        args.append("-fixedorder")
    if mode.startswith("mpi"):
        np_ = "5" if mode == "mpi5" else "3"      # mpi5: master/worker with five processes
        if mode in ("mpi_nomaster2", "mpi_nomaster4"):
            np_ = mode[-1]                         # lock-step with two or four processes
        args = [tools["mpiexec"], "-np", np_, "--bind-to", "none", "--oversubscribe"] + args
    with open(os.path.join(data, "answers.txt")) as answers, open(os.path.join(data, "vardolin.log"), "w") as log:
        status = subprocess.run(args, stdin=answers, stdout=log, stderr=subprocess.STDOUT, cwd=data, env=env,
                                timeout=240).returncode
    return data, status


def repeat_fixed_order(case, tools, work, folder, chk):
    """The master/worker scheme in its fixed hand-out order repeats itself to
    the last digit: a second run of the same data set prints the same cost
    summary and writes the same cut file and trajectories byte for byte."""
    again, status = run_model(case, "mpi_fixedorder", tools, work + "_again")
    if status != 0:
        chk.failures.append("the second fixed-order run ended with status %d" % status)
        return

    def summary(f):
        with open(os.path.join(f, "vardolin.log"), encoding="latin-1") as g:
            return [l.rstrip("\r\n") for l in g if re.match(r"^ +(Framkost|Bak-kost|Driftkost) +:", l)]
    if not summary(folder) or summary(folder) != summary(again):
        chk.failures.append("fixed order: cost summaries %s and %s" % (summary(folder), summary(again)))
    for name in ("KUTT.SDDP", "NY_MAGVOL.SDDP"):
        with open(os.path.join(folder, name), "rb") as a, open(os.path.join(again, name), "rb") as b:
            one, two = a.read(), b.read()
        # The cut file of a run with head correction carries the time its
        # head terms were made (the 4-byte integer at byte 44 of its head).
        if name == "KUTT.SDDP" and case.head_correction:
            one, two = one[:44] + one[48:], two[:44] + two[48:]
        if one != two:
            chk.failures.append("fixed order: %s differs between two runs" % name)
    if not chk.failures:
        shutil.rmtree(work + "_again", ignore_errors=True)


def read_log(folder):
    with open(os.path.join(folder, "vardolin.log"), encoding="latin-1") as f:
        text = f.read()
    out = {"text": text}

    def value(label):
        m = re.findall(r"^ +%s +: +(\S+)" % re.escape(label), text, re.M)
        return float(m[-1]) if m else None
    out["fram"] = value("Framkost")
    out["bak"] = value("Bak-kost")
    m = re.findall(r"Midlere simulert sluttmagasin\s*:\s*(\S+)", text)
    out["end_energy"] = float(m[-1]) if m else None
    its = [int(n) for n in re.findall(r"Iter: +(\d+)", text)]
    out["iterations"] = max(its) if its else 0
    return out


def read_magvol(folder):
    """NY_MAGVOL.SDDP: {module number: [volume of week first-1 .. last]}."""
    path = os.path.join(folder, "NY_MAGVOL.SDDP")
    with open(path) as f:
        lines = [l.split() for l in f if l.strip()]
    n, first, last = int(lines[0][0]), int(lines[0][1]), int(lines[0][2])
    numbers = [int(lines[1 + i][0]) for i in range(n)]
    out = {nr: [] for nr in numbers}
    for l in lines[1 + n:]:
        for i, nr in enumerate(numbers):
            out[nr].append(float(l[1 + i]))
    return out, first, last


def read_indvan(folder):
    """indvan.vln: {module number: water value to the sea (price unit)}."""
    out = {}
    with open(os.path.join(folder, "indvan.vln"), encoding="latin-1") as f:
        for line in f:
            parts = [p.strip() for p in line.split(";")]
            if len(parts) >= 9 and re.fullmatch(r"\d+", parts[0]):
                out[int(parts[0])] = float(parts[5])
    return out


def read_enmres_reservoir(folder):
    """ENMRES.h5: the area's stored energy (GWh) at the end of every week of
    every simulated scenario, as rows [scenario][week]; None when the file
    or the series is missing."""
    import h5py
    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        return None
    with h5py.File(path, "r") as f:
        if "hydro_results/reservoir/val" not in f:
            return None
        val = f["hydro_results/reservoir/val"][()]     # (series, scenario, week)
    return [list(map(float, row)) for row in val[0]]


def read_enmres_start_energy(folder):
    """ENMRES.h5: the run's stored energy at the start (GWh) from the result
    description; None when the file or the column is missing."""
    import h5py
    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        return None
    with h5py.File(path, "r") as f:
        for name, obj in f["result_description"].items() if "result_description" in f else []:
            if isinstance(obj, h5py.Dataset) and obj.dtype.names and "start_mag_gwh" in obj.dtype.names:
                return float(obj["start_mag_gwh"][0])
    return None


# --------------------------------------------------------- the compare
class Check:
    def __init__(self):
        self.failures = []
        self.lines = []

    def near(self, what, got, want, rel=1e-6, absolute=0.0):
        if got is None:
            self.failures.append("%s: missing (want %.10g)" % (what, want))
            return
        tol = max(rel * max(1.0, abs(want)), absolute)
        ok = abs(got - want) <= tol
        self.lines.append("%-40s got %.10g want %.10g %s" % (what, got, want, "ok" if ok else "DIFFERS"))
        if not ok:
            self.failures.append("%s: got %.10g, want %.10g" % (what, got, want))

    def within(self, what, got, lo, hi, tol):
        ok = got is not None and lo - tol <= got <= hi + tol
        if not ok:
            self.failures.append("%s: got %s, want within [%.6g, %.6g]" % (what, got, lo, hi))
        return ok


def compare(case, mode, folder, status):
    if hasattr(case, "compare"):
        return case.compare(mode, folder, status)
    return compare_default(case, mode, folder, status)


def compare_default(case, mode, folder, status):
    """The checks of a case without a compare of its own."""
    chk = Check()
    log = read_log(folder)
    if status != 0:
        chk.failures.append("the run ended with status %d" % status)
    compare_enmres_prices(case, folder, chk)
    if case.scenarios > 1:
        return compare_scenarios(case, folder, chk, log)
    if case.markov is not None:
        ref = MarkovReference(case)
        opt = ref.solve()
        chk.lines.append("extensive form over %d price paths" % ref.paths)
        chk.near("Bak-kost", log["bak"], opt)
        chk.near("Framkost", log["fram"], opt)
        return chk, log, opt
    ref = case.reference() if hasattr(case, "reference") else Reference(case)
    opt = ref.solve()
    if case.closed_form is not None:
        cf = case.closed_form(case)
        chk.near("reference LP against the closed form", opt, cf, rel=1e-9)
    chk.near("Bak-kost", log["bak"], opt)
    chk.near("Framkost", log["fram"], opt)
    if not os.path.exists(os.path.join(folder, "NY_MAGVOL.SDDP")):
        chk.failures.append("NY_MAGVOL.SDDP was not written")
    else:
        traj, first, last = read_magvol(folder)
        ranges = ref.trajectory_ranges()
        weeks = case.weeks()
        bad = 0
        for m in case.modules:
            series = traj.get(m.nr)
            if series is None or len(series) != len(weeks) + 1:
                chk.failures.append("NY_MAGVOL.SDDP: module %d has %s weeks, want %d" % (
                    m.nr, None if series is None else len(series), len(weeks) + 1))
                continue
            for t in range(len(weeks) + 1):
                if not ranges.within(chk, "NY_MAGVOL module %d week %d" % (m.nr, weeks[0] - 1 + t), series[t],
                                     (m.name, t), 2e-5 + 1e-6 * m.vmax):
                    bad += 1
                    if bad > 5:
                        break
        # The stored energy left at the end, at the last week's factors.
        energy = ref.stored_energy_ranges()
        energy.within(chk, "Midlere simulert sluttmagasin (GWh)", log["end_energy"], "end", 0.006)
    start_energy = read_enmres_start_energy(folder)
    want = sum(case.start_volume(m) * case.stored_factor(m) for m in case.modules)
    chk.near("ENMRES start_mag_gwh", start_energy, want, rel=1e-5)
    compare_first_week_inflow_energy(case, folder, chk)
    series = read_enmres_reservoir(folder)
    if series is None:
        chk.failures.append("ENMRES.h5 holds no reservoir series")
    else:
        energy = ref.stored_energy_ranges()
        T = len(case.weeks())
        for s_i, row in enumerate(series, start=1):
            # One value per week, or per time step of the week's sequence
            # (the end of the week is the last step of its block).
            if len(row) < T or len(row) % T != 0:
                chk.failures.append("ENMRES.h5 scenario %d has %d values, not a whole number per week of %d weeks"
                                    % (s_i, len(row), T))
                continue
            steps = len(row) // T
            for t in range(1, T + 1):
                if not energy.within(chk, "ENMRES reservoir scenario %d week %d (GWh)" % (s_i, case.weeks()[t - 1]),
                                     row[t * steps - 1], t, 1e-4 * max(1.0, abs(energy.point(t)))):
                    break
    compare_detsimres_reservoir(case, ref, folder, chk)
    if case.sddp.get("SUPRESS_SEQ_RES", 1) <= 0:
        compare_detsimres_module_series(case, opt, folder, chk)
    if not os.path.exists(os.path.join(folder, "indvan.vln")):
        chk.failures.append("indvan.vln was not written")
    else:
        wv = read_indvan(folder)
        ranges = ref.water_values()
        for m in case.modules:
            lo, hi = ranges[m.name]
            chk.within("indvan.vln water value of module %d" % m.nr, wv.get(m.nr), lo, hi, 2e-3 + 1e-5 * abs(hi))
    return chk, log, opt


def compare_enmres_prices(case, folder, chk):
    """ENMRES.h5: the market price of every simulated scenario and week is
    the scenario's own weekly price of the data set (inflow year y, price
    scenario e of series y S + e), for a case of one load period and no
    contracts (the series then holds the spot price alone)."""
    if len(case.periods) != 1 or case.contracts:
        return
    import h5py
    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        chk.failures.append("ENMRES.h5 was not written")
        return
    with h5py.File(path, "r") as f:
        if "market_results/price/val" not in f:
            chk.failures.append("ENMRES.h5 holds no market price series")
            return
        val = f["market_results/price/val"][()]       # (series, scenario, week)
    weeks = case.weeks()
    S = max(case.scenarios, 1)
    if val.shape[1] != case.years * S or val.shape[2] != len(weeks):
        chk.failures.append("ENMRES.h5 market prices: %d scenarios of %d weeks, want %d of %d"
                            % (val.shape[1], val.shape[2], case.years * S, len(weeks)))
        return
    for i in range(val.shape[1]):
        for t, week in enumerate(weeks):
            want = scenario_price(case, i // S, i % S, week) * case.periods[0].factor
            got = float(val[0, i, t])
            if abs(got - want) > 1e-4 * max(1.0, abs(want)):
                chk.failures.append("ENMRES market price scenario %d week %d: got %.6g, want %.6g" % (i + 1, week, got, want))
                return
    chk.lines.append("ENMRES market prices: every scenario and week the data set's price")


def compare_first_week_inflow_energy(case, folder, chk):
    """ENMRES.h5: the storable inflow energy of the first week is the
    week's stored energy change plus what left the reservoirs, so with
    stations to the sea whose conversion factor in the first week is their
    energy equivalent it is the inflow at that factor plus the start volume
    times the change of the factor from the week before: the start's stored
    energy is that of the week before the first week. Only for cases whose
    data set sets a conversion factor of its own."""
    if not any(m.conv for m in case.modules):
        return
    week = case.start
    if any(m.to or abs(case.conversion(m, week) - m.energy_equivalent()) > 1e-12 for m in case.modules) or case.pumps:
        raise RuntimeError("the first week's inflow energy is formed for stations to the sea at their own factor only")
    want = sum(case.module_inflow(m, 0, week) * case.conversion(m, week) +
               case.start_volume(m) * (case.conversion(m, week) - case.stored_factor(m)) for m in case.modules)
    import h5py
    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        chk.failures.append("ENMRES.h5 was not written")
        return
    with h5py.File(path, "r") as f:
        if "hydro_results/storable_inflow/val" not in f:
            chk.failures.append("ENMRES.h5 holds no storable inflow series")
            return
        val = f["hydro_results/storable_inflow/val"][()]       # (series, scenario, step)
    steps = val.shape[2] // len(case.weeks())
    for s_i in range(val.shape[1]):
        got = float(np.sum(val[0, s_i, :steps]))
        chk.near("ENMRES storable inflow scenario %d week %d (GWh)" % (s_i + 1, week), got, want, rel=1e-5)


def compare_detsimres_reservoir(case, ref, folder, chk):
    """detsimres.h5: every module's reservoir of every week and simulated
    year is the volume at the END of that week, so it must lie on the
    reference LP's optimal face of that week's end volume (the week's first
    volume is that of the week before)."""
    import h5py
    path = os.path.join(folder, "detsimres.h5")
    if not os.path.exists(path):
        chk.failures.append("detsimres.h5 was not written")
        return
    with h5py.File(path, "r") as f:
        if "hydro_module_results/reservoir/val" not in f:
            chk.failures.append("detsimres.h5 holds no module reservoir series")
            return
        val = f["hydro_module_results/reservoir/val"][()]     # (year, module, step)
        numbers = [int(n) for n in f["result_description/ModulData"]["ModulNr"]]
    ranges = ref.trajectory_ranges()
    weeks = case.weeks()
    T = len(weeks)
    if val.shape[2] < T or val.shape[2] % T != 0:
        chk.failures.append("detsimres.h5 reservoir: %d steps, not a whole number per week of %d weeks"
                            % (val.shape[2], T))
        return
    steps = val.shape[2] // T
    for m in case.modules:
        if m.nr not in numbers:
            chk.failures.append("detsimres.h5: module %d is missing" % m.nr)
            continue
        col = numbers.index(m.nr)
        for y in range(val.shape[0]):
            for t in range(1, T + 1):
                # Every step of the week holds the week's value; the last one
                # is checked so that a per-step layout counts too.
                if not ranges.within(chk, "detsimres reservoir module %d year %d week %d" % (m.nr, y + 1, weeks[t - 1]),
                                     float(val[y, col, t * steps - 1]), (m.name, t), 2e-5 + 1e-6 * m.vmax):
                    break


def compare_detsimres_module_series(case, opt, folder, chk):
    """detsimres.h5 of a run that keeps its detailed results as module
    series and writes them at the end: every week has one step per
    unbroken stretch of a load period within a day. Each step's inflow is
    the case's weekly inflow times the step's hours of the week (none
    before the first day of a part week); every module's water balance
    closes week by week from the start volume over the file's inflow,
    discharge and spill (and those of the modules above); the production
    is the discharge's energy; no bypass; and, in a case without contracts,
    the solution the file holds, priced at the case's prices and end value,
    is worth the reference optimum, so it is an optimal one."""
    import h5py
    path = os.path.join(folder, "detsimres.h5")
    if not os.path.exists(path):
        chk.failures.append("detsimres.h5 was not written")
        return
    series = ("reservoir", "reservoir_inflow", "spillage", "draw_down", "hydro_prod", "bypass")
    with h5py.File(path, "r") as f:
        missing = [s for s in series if "hydro_module_results/%s/val" % s not in f]
        if missing:
            chk.failures.append("detsimres.h5 holds no module series %s" % missing)
            return
        val = {s: f["hydro_module_results/%s/val" % s][()] for s in series}   # (year, module, step)
        numbers = [int(n) for n in f["result_description/ModulData"]["ModulNr"]]
        info = f["result_description/time_series_info/hydro_module_results"][()]
        counts = {bytes(r["name_of_result"]).decode().strip(): int(r["numb_of_time_series"]) for r in info}
        area = [k for k in f.get("area_results", {}) if "val" in f["area_results"][k]]
    if area:
        chk.failures.append("detsimres.h5 holds area series %s on a run without them" % area)
    for s in series:
        if counts.get(s) != len(case.modules):
            chk.failures.append("detsimres.h5 catalogue: %s counts %s modules, want %d" % (s, counts.get(s),
                                                                                         len(case.modules)))
    week_steps = sequential_periods(case)
    S, weeks = len(week_steps), case.weeks()
    want = (case.years, len(case.modules), S * len(weeks))
    for s in series:
        if val[s].shape != want:
            chk.failures.append("detsimres.h5 %s: shape %s, want %s" % (s, val[s].shape, want))
            return
    col = {m.name: numbers.index(m.nr) for m in case.modules if m.nr in numbers}
    if len(col) != len(case.modules):
        chk.failures.append("detsimres.h5: modules %s, want %s" % (numbers, [m.nr for m in case.modules]))
        return
    d = case.discount()
    tol = lambda x: 1e-4 * max(1.0, abs(x))
    for y in range(case.years):
        cost = 0.0
        vol = {m.name: case.start_volume(m) for m in case.modules}
        bad = 0
        for t, week in enumerate(weeks, start=1):
            # The week's own steps: the stretches from the first day of a
            # part week on.
            first = case.day if getattr(case, "sequential", None) and case.sequential(week) and week == case.start \
                and case.window[0] <= case.start else 1
            own = len(sequential_periods(case, first))
            steps = range((t - 1) * S + S - own, t * S)
            hours = sum(week_steps[j - (t - 1) * S][0] for j in steps)
            flows = {}
            for m in case.modules:
                c = col[m.name]
                inflow = case.module_inflow(m, y, week) * hours / HOURS_PER_WEEK
                for j in range(t * S - S, t * S):
                    h = week_steps[j - (t - 1) * S][0]
                    w = case.module_inflow(m, y, week) * h / HOURS_PER_WEEK if j in steps else 0.0
                    got = float(val["reservoir_inflow"][y, c, j])
                    if abs(got - w) > tol(w) and bad < 5:
                        bad += 1
                        chk.failures.append("detsimres inflow module %d year %d week %d step %d: got %.6g, want %.6g"
                                            % (m.nr, y + 1, week, j + 1, got, w))
                q = float(np.sum(val["draw_down"][y, c, t * S - S:t * S], dtype=np.float64))
                sp = float(np.sum(val["spillage"][y, c, t * S - S:t * S], dtype=np.float64))
                flows[m.name] = (inflow, q, sp)
                energy = sum(float(val["hydro_prod"][y, c, j]) * week_steps[j - (t - 1) * S][0] * GWH_PER_MWH
                             for j in range(t * S - S, t * S))
                if abs(energy - m.energy_equivalent() * q) > tol(energy) and bad < 5:
                    bad += 1
                    chk.failures.append("detsimres module %d year %d week %d: production %.6g GWh, the discharge's "
                                        "energy %.6g GWh" % (m.nr, y + 1, week, energy, m.energy_equivalent() * q))
                if float(np.max(np.abs(val["bypass"][y, c, t * S - S:t * S]))) > 0.0 and bad < 5:
                    bad += 1
                    chk.failures.append("detsimres module %d year %d week %d: bypass in a case without it"
                                        % (m.nr, y + 1, week))
                # Sold at the price of the step's load period, spill at its penalty.
                for j in range(t * S - S, t * S):
                    h, k = week_steps[j - (t - 1) * S]
                    cost -= d ** t * case.price(y, week) * case.periods[k].factor * \
                        float(val["hydro_prod"][y, c, j]) * h * GWH_PER_MWH
                cost += d ** t * case.spill_penalty * sp
            for m in case.modules:
                inflow, q, sp = flows[m.name]
                above = sum(flows[u.name][1] + flows[u.name][2] for u in case.modules if u.to == m.name)
                end = float(val["reservoir"][y, col[m.name], t * S - 1])
                want_end = vol[m.name] + inflow + above - q - sp
                if abs(end - want_end) > 2e-4 * max(1.0, m.vmax) and bad < 5:
                    bad += 1
                    chk.failures.append("detsimres module %d year %d week %d: reservoir %.6g, the balance gives %.6g"
                                        % (m.nr, y + 1, week, end, want_end))
                vol[m.name] = end
        if case.contracts:
            continue   # what the contracts pay is not in the file
        cost -= d ** len(weeks) * case.end_value * sum(vol[m.name] * case.energy_to_sea(m) for m in case.modules)
        chk.near("detsimres year %d: cost of the file's solution (Mkr)" % (y + 1), cost * MKR_PER_ORE_GWH, opt,
                 rel=2e-5)


def compare_scenarios(case, folder, chk, log):
    """Bounds of a case with several price scenarios per inflow year
    against the extensive form over its price paths; the result file must
    hold every (year, scenario) pair and each path's end storage."""
    ref = ScenarioTreeReference(case)
    opt = ref.solve()
    chk.lines.append("extensive form over %d price paths, %d nodes; every price known in advance: %.10g"
                     % (len(ref.paths()), ref.tree_nodes, ref.scenario_wise()))
    chk.near("Bak-kost", log["bak"], opt)
    chk.near("Framkost", log["fram"], opt)
    series = read_enmres_reservoir(folder)
    want = case.years * case.scenarios
    if series is None:
        chk.failures.append("ENMRES.h5 holds no reservoir series")
    elif len(series) != want:
        chk.failures.append("ENMRES.h5 holds %d scenarios, want %d (years x price scenarios)" % (len(series), want))
    hist = read_detsimres_years(folder)
    years = [2001 + y for y in range(case.years) for _ in range(case.scenarios)]
    if hist != years:
        chk.failures.append("detsimres.h5: the years of the simulated series are %s, want %s" % (hist, years))
    return chk, log, opt


def read_detsimres_years(folder):
    """detsimres.h5: the historical year of every simulated series; None
    when the file is missing."""
    import h5py
    path = os.path.join(folder, "detsimres.h5")
    if not os.path.exists(path):
        return None
    with h5py.File(path, "r") as f:
        return [int(y) for y in f["result_description/HIST"][()]]


def scenario_self_test(case, expect):
    """The extensive form of a scenario case against the extensive form of
    its price model's chain (built the other way, from the levels and the
    transitions), and the information the case turns on: knowing every
    price in advance must be worth something."""
    tree = ScenarioTreeReference(case)
    opt = tree.solve()
    expect(case.name + ": price paths against the price model's chain", opt, MarkovReference(case).solve())
    wise = tree.scenario_wise()
    print("%-60s %.12g" % (case.name + ": every price known in advance", wise))
    if not wise < opt - 1e-6 * abs(opt):
        print("%-60s %s" % (case.name + ": known prices gain nothing", "FAILS"))
        return [case.name + ": the information structure does not matter"]
    return []


# ------------------------------------------------------------ the cases
def flat(v):
    return [v] * 52


def cases():
    out = {}

    # One reservoir: a dear spring that empties it, a flood that fills it
    # and forces spill, a cheap summer and a dear autumn.
    inflow = [5.0] * 10 + [60.0] * 4 + [2.0] * 16 + [10.0] * 22
    prices = [40.0] * 10 + [20.0] * 20 + [35.0] * 22
    one = lambda: [Module("R1", 101, vmax=100.0, qmax=50.0, pmax=50.0, gauge="G1")]
    out["bounds_spill"] = Case("bounds_spill", modules=one(), gauges={"G1": inflow}, prices=prices, end_value=25.0,
                               note="both volume bounds bind and spill is forced")
    out["bounds_spill_rente"] = Case("bounds_spill_rente", modules=one(), gauges={"G1": inflow}, prices=prices,
                                     end_value=25.0, rente=7.0, note="the same with 7 % interest")

    # Only the start volume, no inflow (the module takes none of its
    # gauge): when to release 60 Mm3 over a year of changing prices.
    out["start_volume_only"] = Case(
        "start_volume_only", modules=[Module("R1", 101, vmax=100.0, qmax=50.0, pmax=50.0, gauge="G1", inflow=0.0)],
        gauges={"G1": flat(1.0)}, prices=prices, end_value=25.0, fill=60, rente=3.0,
        note="no inflow: release timing of the start volume")

    # A sale contract of 5 MW whose price changes at the ends of weeks 13,
    # 26 and 39, beside the spot market at 30: the start volume goes first
    # to the dearest interval (60, weeks 27-39), then to the next (50,
    # weeks 1-13), so the interval ends decide the weeks of release.
    out["contract_intervals"] = Case(
        "contract_intervals", modules=[Module("R1", 101, vmax=100.0, qmax=50.0, pmax=50.0, gauge="G1", inflow=0.0)],
        gauges={"G1": flat(1.0)}, prices=flat(30.0), end_value=25.0, fill=60, rente=2.0,
        contracts=[Contract("KONTRAKT", [(13, 50.0), (26, 10.0), (39, 60.0), (52, 20.0)], 5.0)],
        note="fixed-price contract over four intervals of the year")

    # A reservoir that never binds, its end value above every price: all
    # water is kept, and the cost is the end value of the start volume and
    # every inflow, discounted over the 52 weeks.
    def kept(case):
        m = case.modules[0]
        water = case.start_volume(m) + sum(case.module_inflow(m, 0, w) for w in case.weeks())
        return -case.end_value * case.energy_to_sea(m) * water * case.discount() ** len(case.weeks()) * MKR_PER_ORE_GWH
    out["constant_end_value"] = Case(
        "constant_end_value", modules=[Module("R1", 101, vmax=1000.0, qmax=40.0, pmax=60.0, gauge="G1")],
        gauges={"G1": flat(3.0)}, prices=[20.0 + (w % 5) for w in range(52)], end_value=30.0, rente=5.0,
        closed_form=kept, note="never binds; closed form")

    # A cascade with a pump and two load periods of 84 hours (day price
    # factor 1.25, night 0.75, mean 1), the lower reservoir small, the same
    # data with one water balance per week and with one per load period.
    # The lower station takes more than the upper one releases by day with
    # the lower reservoir full: were its day capacity to bind, the lower
    # reservoir's last Mm3 of the week would be worth exactly the night
    # price, and the final simulation could sell it by night or keep it at
    # equal cost in its stage problems (a tie that the cuts, made only along
    # the visited trajectories, settle one way or the other by engine).
    def cascade():
        return [Module("OVRE", 201, vmax=200.0, qmax=40.0, pmax=60.0, gauge="G1", to="NEDRE"),
                Module("NEDRE", 202, vmax=4.0, qmax=100.0, pmax=50.0, gauge="G2")]
    pump = [Pump("P1", station="OVRE", to="OVRE", frm="NEDRE", cap=20.0, power=30.0)]
    periods = [Period("DAG", "all:9-20", 1.25), Period("NATT", "all:1-8,21-24", 0.75)]
    for magbal in (0, 1):
        name = "cascade_pump_magbal%d" % magbal
        out[name] = Case(name, modules=cascade(), pumps=list(pump), periods=periods,
                         gauges={"G1": [15.0] * 20 + [40.0] * 10 + [10.0] * 22, "G2": flat(6.0)},
                         prices=[30.0] * 26 + [38.0] * 26, end_value=30.0, magbal=magbal,
                         note="cascade, pump, two load periods, MAGBAL %d" % magbal)

    # Two stations side by side, a pump lifting water from the small one
    # into the large one, sold through a day and a night contract (the spot
    # price is 0): the night energy of the small station lifts water that
    # the large one sells by day. Once with 10 Mm3 a year into each
    # reservoir, once on the start volumes alone.
    for magbal, yearly in ((0, 10.0), (1, 10.0), (0, 0.0)):
        name = "pump_contracts_magbal%d" % magbal if yearly > 0.0 else "pump_contracts_no_inflow"
        out[name] = Case(name, modules=[Module("STOR", 301, vmax=150.0, qmax=30.0, pmax=45.0, gauge="G1", inflow=yearly),
                                        Module("LITEN", 302, vmax=6.0, qmax=20.0, pmax=20.0, gauge="G1", inflow=yearly)],
                         pumps=[Pump("P2", station="STOR", to="STOR", frm="LITEN", cap=10.0, power=9.0)],
                         periods=periods, gauges={"G1": flat(1.0)}, prices=flat(0.0), end_value=15.0, magbal=magbal,
                         fill=50, rente=2.0,
                         contracts=[Contract("DAGKONTRAKT", [(20, 40.0), (52, 32.0)], 3000.0, [1.0, 0.0]),
                                    Contract("NATTKONTRAKT", [(20, 18.0), (52, 26.0)], 3000.0, [0.0, 1.0])],
                         note="two stations, a pump, day and night contracts, MAGBAL %d, inflow %g" % (magbal, yearly))

    # A run of weeks 1-4 only.
    out["short_run"] = Case("short_run", modules=one(), gauges={"G1": inflow}, prices=prices, end_value=25.0, end=4,
                            note="run ending in week 4")

    # A run of weeks 49-52 only: the aggregate results hold the run's weeks
    # of the year, not weeks 1-4.
    out["late_start"] = Case("late_start", modules=one(), gauges={"G1": inflow}, prices=prices, end_value=25.0,
                             start=49, end=52, note="run of weeks 49-52")

    # The same late run on a data set whose factor from volume to stored
    # energy in week 48 (the week before the first) is 0.35 kWh/m3, not the
    # station's 50 / (3.6 x 50): the run's stored energies (its start, the
    # weekly reservoir energy) and its water values take the factor of the
    # week before the first week, the end storage that of the last week.
    out["late_start_conv"] = Case(
        "late_start_conv", modules=[Module("R1", 101, vmax=100.0, qmax=50.0, pmax=50.0, gauge="G1", conv={48: 0.35})],
        gauges={"G1": inflow}, prices=prices, end_value=25.0, start=49, end=52,
        note="run of weeks 49-52, the week before the first with its own conversion factor")

    # A 4-level Markov price chain over weeks 1-4: week 1 one price, then
    # four levels with every transition 0.25; 64 inflow years carry the 64
    # price paths, so the forward pass samples the exact distribution.
    levels = [10.0, 20.0, 30.0, 45.0]
    paths = []
    for y in range(64):
        a, b, c = y // 16, (y // 4) % 4, y % 4
        paths += [25.0, levels[a], levels[b], levels[c]] + [25.0] * 48
    out["markov4"] = Case(
        "markov4", modules=[Module("R1", 101, vmax=30.0, qmax=50.0, pmax=50.0, gauge="G1")], gauges={"G1": flat(8.0)},
        prices=paths, years=64, nppkt=2, end=4, end_value=22.0,
        markov=([[25.0] * 4, levels], [[0.25] * 4 for _ in range(4)]),
        note="4-level Markov chain over 4 weeks, extensive form")

    # Several price scenarios per inflow year: two identical inflow years,
    # eight price scenarios each, 16 equally likely price paths over weeks
    # 1-4. Week 1 has one price; path i = 8 year + scenario takes level
    # i div 4 in week 2 and level i mod 4 in week 3 (so the year tells the
    # week-2 level and the scenario the week-3 level); week 4 has one price
    # again. The price model is the chain these paths make (four levels,
    # every transition 0.25), so each backward price level meets the paths
    # of its level; every price scenario is a trial state of the backward
    # sweep (PRISSCENSTRATEGI), and there are more scenarios than levels.
    # No week's price equals the water's expected value over a range of
    # volumes (20 would in week 2): such a tie leaves a face of equally good
    # releases, and the final simulation may take a vertex of the cut
    # approximation that no forward pass visited, where the cuts are not
    # exact, so Framkost would be the cost of another policy.
    levels = [10.0, 21.0, 30.0, 45.0]
    paths = []
    for i in range(16):
        paths += [25.0, levels[i // 4], levels[i % 4]] + [25.0] * 49
    out["price_scenarios"] = Case(
        "price_scenarios", modules=[Module("R1", 101, vmax=30.0, qmax=50.0, pmax=50.0, gauge="G1")],
        gauges={"G1": flat(8.0)}, prices=paths, years=2, scenarios=8, nppkt=2, end=4, end_value=22.0,
        markov=([[25.0] * 4, levels, levels, [25.0] * 4], [[0.25] * 4 for _ in range(4)]),
        sddp={"STAITER": 30, "MINITER": 2, "FKONV": 1e-10, "PRISSCENSTRATEGI": 1},
        modes=["serial", "cplex", "mpi", "mpi_nomaster"],
        note="eight price scenarios per inflow year over 4 weeks, extensive form over the price paths")

    # Price scenarios whose levels persist: two prices a week, a price
    # stays with probability 0.75 from week to week. Week 1 is at the upper
    # level (24; the lower level's price that week is 10), weeks 2 and 3
    # are drawn (week 2: 28 or 45, week 3: 10 or 40), week 4 has one price;
    # the 16 paths (two inflow years of eight price scenarios) give every
    # level sequence its chain probability (9, 3, 1 and 3 of 16), and each
    # year's price scenario 1 is at the upper level throughout. A week's
    # future depends on its level: after the lower level of week 2 the
    # water is worth 0.25 x 40 + 0.75 x 26 while week 4 can take it and
    # 0.25 x 40 + 0.75 x 22 beyond that, after the upper level 0.75 x 40 +
    # 0.25 x 26 and 0.75 x 40 + 0.25 x 22; at 28 the lower level releases
    # only down to the volume that week 4 can still take (a release that is
    # neither nothing nor the station's capacity), a week read with the
    # upper level's future would keep much more.
    # The price model has four levels (two price points per week and the
    # two outer ones): each of the two prices is held by two levels with
    # the same transitions, so the pair acts as one level.
    def pair(two):
        return [two[0], two[0], two[1], two[1]]
    combos = [(1, 1)] * 5 + [(1, 0), (0, 1), (0, 0)] + [(1, 1)] * 4 + [(1, 0)] * 2 + [(0, 0)] * 2
    week2, week3 = [28.0, 45.0], [10.0, 40.0]
    paths = []
    for a, b in combos:
        paths += [24.0, week2[a], week3[b]] + [26.0] * 49
    out["price_persistent"] = Case(
        "price_persistent", modules=[Module("R1", 101, vmax=40.0, qmax=20.0, pmax=20.0, gauge="G1")],
        gauges={"G1": [4.0, 4.0, 1.0, 8.0] + [4.0] * 48}, prices=paths, years=2, scenarios=8, nppkt=2, end=4,
        end_value=22.0, fill=15,
        markov=([[10.0, 10.0, 24.0, 24.0], pair(week2), pair(week3), [26.0] * 4],
                [[0.375, 0.375, 0.125, 0.125]] * 2 + [[0.125, 0.125, 0.375, 0.375]] * 2),
        sddp={"STAITER": 30, "MINITER": 2, "FKONV": 1e-10, "PRISSCENSTRATEGI": 1},
        note="two persistent price levels over 4 weeks, a release down to a kink of the future value")

    # A cascade selling through contracts: the upper station feeds the
    # lower reservoir, the spot price is 0 and every MWh goes to a day or a
    # night contract whose prices change after week 26 (day 40 then 30,
    # night 20 then 25) against an end value of 22: the upper water is worth
    # its energy down to the sea in both stations. The lower station takes
    # the upper one's largest period release with its own reservoir full.
    out["cascade_contracts"] = Case(
        "cascade_contracts",
        modules=[Module("OVRE", 401, vmax=120.0, qmax=30.0, pmax=45.0, gauge="G1", inflow=150.0, to="NEDRE"),
                 Module("NEDRE", 402, vmax=10.0, qmax=80.0, pmax=40.0, gauge="G1", inflow=50.0)],
        periods=[Period("DAG", "all:9-20", 1.25), Period("NATT", "all:1-8,21-24", 0.75)],
        gauges={"G1": [2.0] * 17 + [12.0] * 9 + [3.0] * 26}, prices=flat(0.0), end_value=22.0, rente=2.0,
        contracts=[Contract("DAGKONTRAKT", [(26, 40.0), (52, 30.0)], 3000.0, [1.0, 0.0]),
                   Contract("NATTKONTRAKT", [(26, 20.0), (52, 25.0)], 3000.0, [0.0, 1.0])],
        note="upper station feeding a lower one, both selling through day and night contracts")

    # Two stations side by side, each fed by its own gauge of ten historical
    # years that differ: the second gauge follows the first with a lag, so
    # the fitted lag matrix is far from symmetric, and the gauges' weekly
    # spreads and the stations' energy equivalents differ, so that the
    # inflow state of each series has its own worth in the cuts. The
    # reservoirs are large enough to stay inside their bounds in every
    # branch of the tree: the future cost is then affine in the volumes and
    # the inflow state, the cuts taken at the historical trial states are
    # exact everywhere, and the backward bound must meet the tree's optimum.
    # The forward pass runs the historical years.
    g1, g2 = autoregressive_gauges(
        61, 10,
        means=[lambda w: 12.0 + 3.0 * math.sin(2.0 * math.pi * (w - 10) / 52.0),
               lambda w: 7.0 + 2.0 * math.cos(2.0 * math.pi * w / 52.0)],
        spreads=[lambda w: 2.4 + 0.6 * math.sin(2.0 * math.pi * (w - 10) / 52.0), lambda w: 1.1],
        phi=[[0.55, 0.05], [0.40, 0.30]], mix=[[0.8, 0.0], [0.3, 0.6]])
    out["inflow_model"] = InflowModelCase(
        "inflow_model", modules=[Module("ELV", 401, vmax=600.0, qmax=40.0, pmax=48.0, gauge="G1"),
                                 Module("BEKK", 402, vmax=400.0, qmax=25.0, pmax=45.0, gauge="G2")],
        gauges={"G1": g1, "G2": g2}, prices=[38.0, 18.0, 33.0, 16.0] + [28.0] * 48, years=10, rente=4.0, end=4,
        end_value=25.0, nprbruk=2, nrstkom=[2, 2],
        closed_form=lambda c: InflowTreeReference(c, SampleFit(c).model(), SampleFit(c).start_state(c.start)).expected_value(),
        note="two gauges, a fitted inflow model with 4 noise alternatives, a tree of 340 nodes")

    # Sequential load periods (-sekv): a day of 12 hours at 1.25 and a
    # night of 8 + 4 hours at 0.75 give three stretches a day, 21 a week,
    # each with its own water balance. The reservoir of 2 Mm3 holds less
    # than a night's inflow and the station could run a day's and a night's
    # inflow in the day's hours, so the stretches' order decides how much
    # is sold by day, by night or spilt.
    seq_periods = lambda: [Period("DAG", "all:9-20", 1.25), Period("NATT", "all:1-8,21-24", 0.75)]
    small = lambda: [Module("R1", 101, vmax=2.0, qmax=200.0, pmax=200.0, gauge="G1")]
    seq_inflow = [40.0, 30.0, 45.0, 25.0, 35.0, 42.0] + [30.0] * 46
    seq_prices = [30.0, 42.0, 24.0, 36.0, 28.0, 40.0] + [30.0] * 46
    # The run starts on a Wednesday inside the window: the first week holds
    # Wednesday to Sunday only (15 stretches, 120 hours, 5/7 of the week's
    # inflow); weeks 2-4 are whole sequential weeks, 5-6 accumulated ones
    # with a balance per load period.
    out["part_week"] = SequentialCase(
        "part_week", modules=small(), periods=seq_periods(), gauges={"G1": seq_inflow}, prices=seq_prices,
        end=6, end_value=20.0, magbal=1, day=3, window=(1, 4),
        note="start on a Wednesday inside the sequential window: a part week of 120 hours")
    # The same start day with a window of weeks 3-5: the first week lies
    # outside the window and is a whole accumulated week (one balance, as
    # MAGBAL 0 gives), the window's weeks are whole sequential weeks.
    out["late_window"] = SequentialCase(
        "late_window", modules=small(), periods=seq_periods(), gauges={"G1": seq_inflow}, prices=seq_prices,
        end=6, end_value=20.0, magbal=0, day=3, window=(3, 5),
        note="start on a Wednesday, sequential window of weeks 3-5: no part week")
    # Price levels of the price model per load period in every kind of
    # week: week 1 accumulated (one balance), weeks 2-3 sequential, week 4
    # accumulated, weeks 5-6 merged into one period in the backward sweep.
    # The merged weeks' inflow exceeds what the station can run, so they
    # release at full capacity whatever the layout, and their value is the
    # week's mean price: a period factor in place of the mean there, or a
    # factor of the wrong load period in a sequential week, moves the
    # backward bound.
    out["price_levels"] = SequentialCase(
        "price_levels", modules=small(),
        periods=seq_periods(), gauges={"G1": [40.0, 30.0, 45.0, 25.0, 130.0, 130.0] + [30.0] * 46},
        prices=[30.0, 42.0, 24.0, 36.0, 48.0, 44.0] + [30.0] * 46, end=6, end_value=20.0, magbal=0,
        window=(2, 3), aggr=5, note="price levels in accumulated, sequential and merged weeks")
    # A reservoir whose head rises from 0.85 to 1.1 of the nominal head
    # from empty to full, run with head correction: the rerun's station
    # works at the heads of the first pass's trajectory, and every volume
    # carries the first pass's head terms. With -simconvex every forward
    # pass builds its stage problems once per stage at those heads, as the
    # backward sweep does; without it the rerun's forward passes keep the
    # final simulation's build per solve (heads at each trajectory's own
    # volumes), their trial states come from another model than the one
    # the cuts approximate, and the backward bound need not reach its
    # optimum.
    out["head_correction"] = HeadCorrectionCase(
        "head_correction",
        modules=[Module("R1", 101, vmax=100.0, qmax=50.0, pmax=50.0, gauge="G1", inflow=156.0, hnom=100.0,
                        levels=(0.85, 1.0, 1.1))],
        gauges={"G1": flat(1.0)}, prices=prices, end_value=25.0, fill=50, end=26,
        sddp={"STAITER": 40, "MINITER": 25, "STAITER1": 40, "MINITER1": 25, "FKONV": 1e-10},
        options=["-simconvex"],
        modes=["serial", "cplex", "mpi", "mpi_nomaster"],
        note="head correction: the rerun against the LP of the first pass's trajectory and head terms")
    # The same run with "-newhead" in a folder without NY_HKORR.SDDP: the
    # first pass finds no head correction under either name, and the rerun
    # reads the plain HKORR.SDDP and MAGVOL.SDDP that the first pass wrote,
    # so it ends where the run without the option ends.
    c = copy.deepcopy(out["head_correction"])
    c.name = "head_correction_newhead"
    c.options = ["-simconvex", "-newhead"]
    c.modes = ["serial", "mpi", "mpi_nomaster"]
    c.note += "; -newhead in a fresh folder"
    out[c.name] = c

    # The detailed results kept as module series and written at the end of
    # the run (SUPRESS_SEQ_RES 0): one accumulated load period spread over
    # the week's days, a cascade of two modules on two load periods, and
    # sequential, part and accumulated weeks of two load periods.
    for base in ("bounds_spill", "cascade_contracts", "part_week"):
        c = copy.deepcopy(out[base])
        c.name = base + "_seqres"
        c.sddp = dict(c.sddp, SUPRESS_SEQ_RES=0)
        c.modes = ["serial", "mpi", "mpi_nomaster"] if base == "bounds_spill" else ["serial", "mpi"]
        c.note += "; detailed results as module series"
        out[c.name] = c

    # Three stations on the same two gauges: the third takes 60 % of the
    # first gauge's water beside the first station, so a series' inflow
    # state moves two stations' inflows, each by its own share, and the
    # stations' weights per state term form a matrix of three rows and two
    # columns that is no longer diagonal.
    g1_annual = sum(g1[:52])
    out["inflow_model_shared"] = InflowModelCase(
        "inflow_model_shared",
        modules=[Module("ELV", 401, vmax=600.0, qmax=40.0, pmax=48.0, gauge="G1"),
                 Module("BEKK", 402, vmax=400.0, qmax=25.0, pmax=45.0, gauge="G2"),
                 Module("KVERN", 403, vmax=500.0, qmax=30.0, pmax=60.0, gauge="G1", inflow=0.6 * g1_annual)],
        gauges={"G1": g1, "G2": g2}, prices=[38.0, 18.0, 33.0, 16.0] + [28.0] * 48, years=10, rente=4.0, end=4,
        end_value=25.0, nprbruk=2, nrstkom=[2, 2],
        closed_form=lambda c: InflowTreeReference(c, SampleFit(c).model(), SampleFit(c).start_state(c.start)).expected_value(),
        note="three stations on two gauges, a fitted inflow model with 4 noise alternatives")
    multi_year_cases(out)
    import ref_unitcommit
    ref_unitcommit.add_cases(out)
    import ref_unitshapes
    ref_unitshapes.add_cases(out)
    out.update(ref_pqchoice.cases(sys.modules[__name__]))
    return out


def multi_year_cases(out):
    """Cases whose horizon runs past week 52. The data sets span as many
    years as the horizon; every inflow year is the same, so the runs are
    deterministic, and a scenario's price of horizon week t is entry t - 1
    of the case's price list in every inflow year."""
    inflow = [5.0] * 10 + [60.0] * 4 + [2.0] * 16 + [10.0] * 22
    year1 = [40.0] * 10 + [20.0] * 20 + [35.0] * 22
    year2 = [30.0] * 8 + [46.0] * 10 + [15.0] * 12 + [27.0] * 22
    one = lambda: [Module("R1", 101, vmax=100.0, qmax=50.0, pmax=50.0, gauge="G1")]

    # Two years with interest: the discount runs on over the turn of the
    # year (week 53 is weighted d^53), and year 2's prices are not year 1's
    # (dearer late spring, cheaper summer).
    out["two_years"] = Case("two_years", modules=one(), gauges={"G1": inflow}, prices=year1 + year2, years=2,
                            period=2, rente=5.0, end=104, end_value=25.0, sddp={"STAITER": 12, "MINITER": 2, "FKONV": 1e-10},
                            note="weeks 1-104, discounting over the year boundary, year-2 prices of their own")
    # Year 2 alone: the run starts in week 53 (week 1 of the second data
    # year) and must take year 2's prices and week 1's inflow.
    out["second_year"] = Case("second_year", modules=one(), gauges={"G1": inflow}, prices=year1 + year2, years=2,
                              period=2, rente=5.0, start=53, end=104, end_value=25.0,
                              sddp={"STAITER": 12, "MINITER": 2, "FKONV": 1e-10}, note="weeks 53-104 only")
    # A late start over the boundary: weeks 49-56, four weeks in each year.
    out["late_start_boundary"] = Case(
        "late_start_boundary", modules=one(), gauges={"G1": inflow}, prices=year1 + year2, years=2, period=2,
        rente=5.0, start=49, end=56, end_value=25.0, note="weeks 49-56, over the year boundary")

    # Three years of a cascade selling through day and night contracts
    # whose prices change every half year over the whole horizon (the
    # intervals are runs of weeks of the data period, not of the year).
    halves = [(26, 40.0, 20.0), (52, 30.0, 25.0), (78, 44.0, 18.0), (104, 28.0, 26.0), (130, 36.0, 21.0),
              (156, 31.0, 24.0)]
    out["three_year_cascade"] = Case(
        "three_year_cascade",
        modules=[Module("OVRE", 401, vmax=120.0, qmax=30.0, pmax=45.0, gauge="G1", inflow=150.0, to="NEDRE"),
                 Module("NEDRE", 402, vmax=10.0, qmax=80.0, pmax=40.0, gauge="G1", inflow=50.0)],
        periods=[Period("DAG", "all:9-20", 1.25), Period("NATT", "all:1-8,21-24", 0.75)],
        gauges={"G1": [2.0] * 17 + [12.0] * 9 + [3.0] * 26}, prices=[0.0] * 156, years=3, period=3, end=156,
        end_value=22.0, rente=2.0, sddp={"STAITER": 12, "MINITER": 2, "FKONV": 1e-10},
        contracts=[Contract("DAGKONTRAKT", [(w, d) for w, d, _ in halves], 3000.0, [1.0, 0.0]),
                   Contract("NATTKONTRAKT", [(w, n) for w, _, n in halves], 3000.0, [0.0, 1.0])],
        note="three years of a cascade on contracts whose prices change every half year")

    # Three years of a cascade of two at 4 % interest whose market takes
    # nothing in some weeks of every year: late weeks whose stage LPs have
    # several equally good end states, in lock-step with two to four
    # processes (the final simulation runs every trajectory on the first).
    tie_year = [30.0] * 20 + [0.0] * 6 + [24.0] * 16 + [0.0] * 4 + [36.0] * 6
    out["three_year_ties"] = Case(
        "three_year_ties",
        modules=[Module("OVRE", 401, vmax=120.0, qmax=30.0, pmax=45.0, gauge="G1", inflow=150.0, to="NEDRE"),
                 Module("NEDRE", 402, vmax=10.0, qmax=80.0, pmax=40.0, gauge="G1", inflow=50.0)],
        gauges={"G1": [2.0] * 17 + [12.0] * 9 + [3.0] * 26}, prices=tie_year * 3, years=3, period=3, end=156,
        end_value=22.0, rente=4.0, sddp={"STAITER": 30, "MINITER": 2, "FKONV": 1e-10},
        modes=["serial", "mpi_nomaster2", "mpi_nomaster", "mpi_nomaster4"],
        note="three years of a cascade at 4 % interest with weeks where the market takes nothing")

    # The 4-level Markov chain of markov4 in weeks 53-56 of a two-year data
    # period: week 53 one price, then four levels with every transition
    # 0.25; the 64 inflow years carry the 64 price paths in their second
    # year, and the price model's points of weeks 53-56 are those levels.
    levels = [10.0, 20.0, 30.0, 45.0]
    paths = []
    for y in range(64):
        a, b, c = y // 16, (y // 4) % 4, y % 4
        paths += [25.0] * 52 + [25.0, levels[a], levels[b], levels[c]] + [25.0] * 48
    out["markov_year2"] = Case(
        "markov_year2", modules=[Module("R1", 101, vmax=30.0, qmax=50.0, pmax=50.0, gauge="G1")],
        gauges={"G1": flat(8.0)}, prices=paths, years=64, period=2, nppkt=2, start=53, end=56, end_value=22.0,
        markov=([[25.0] * 4] * 53 + [levels] * 3, [[0.25] * 4 for _ in range(4)]),
        note="4-level Markov chain over weeks 53-56 of a two-year data period, extensive form")

    # Eight price scenarios per inflow year over the turn of the year: weeks
    # 51-54 of a two-year data period, path i = 8 year + scenario taking
    # level i div 4 in week 52 and level i mod 4 in week 53 (the levels of
    # price_scenarios), one price in weeks 51 and 54.
    levels = [10.0, 21.0, 30.0, 45.0]
    paths = []
    for i in range(16):
        paths += [25.0] * 51 + [levels[i // 4], levels[i % 4]] + [25.0] * 51
    out["price_scenarios_boundary"] = Case(
        "price_scenarios_boundary", modules=[Module("R1", 101, vmax=30.0, qmax=50.0, pmax=50.0, gauge="G1")],
        gauges={"G1": flat(8.0)}, prices=paths, years=2, period=2, scenarios=8, nppkt=2, start=51, end=54,
        end_value=22.0, markov=([[25.0] * 4] * 51 + [levels, levels, [25.0] * 4], [[0.25] * 4 for _ in range(4)]),
        sddp={"STAITER": 30, "MINITER": 2, "FKONV": 1e-10, "PRISSCENSTRATEGI": 1},
        note="eight price scenarios per inflow year over weeks 51-54 of a two-year data period")

    # The fitted inflow model over the turn of the year: the gauges of
    # inflow_model, weeks 51-54 of a two-year data period; the stages of
    # weeks 53 and 54 take the model's weeks 1 and 2, the inflow state runs
    # on over the turn, and the forward pass of year y runs into year y + 1
    # (the last year into the first).
    g1, g2 = autoregressive_gauges(
        61, 10,
        means=[lambda w: 12.0 + 3.0 * math.sin(2.0 * math.pi * (w - 10) / 52.0),
               lambda w: 7.0 + 2.0 * math.cos(2.0 * math.pi * w / 52.0)],
        spreads=[lambda w: 2.4 + 0.6 * math.sin(2.0 * math.pi * (w - 10) / 52.0), lambda w: 1.1],
        phi=[[0.55, 0.05], [0.40, 0.30]], mix=[[0.8, 0.0], [0.3, 0.6]])
    out["inflow_model_boundary"] = InflowModelCase(
        "inflow_model_boundary", modules=[Module("ELV", 401, vmax=600.0, qmax=40.0, pmax=48.0, gauge="G1"),
                                          Module("BEKK", 402, vmax=400.0, qmax=25.0, pmax=45.0, gauge="G2")],
        gauges={"G1": g1, "G2": g2}, prices=[28.0] * 50 + [38.0, 18.0, 33.0, 16.0] + [28.0] * 50, years=10,
        period=2, rente=4.0, start=51, end=54, end_value=25.0, nprbruk=2, nrstkom=[2, 2],
        closed_form=lambda c: InflowTreeReference(c, SampleFit(c).model(), SampleFit(c).start_state(c.start)).expected_value(),
        note="the fitted inflow model over weeks 51-54 of a two-year data period")


def self_test():
    """The reference LP on hand-solved data, then every case's optimum."""
    failures = []

    def expect(what, got, want):
        ok = abs(got - want) <= 1e-9 * max(1.0, abs(want))
        print("%-60s %.12g %s" % (what, got, "ok" if ok else "want %.12g" % want))
        if not ok:
            failures.append(what)

    # The regression steps of the fit around the turn of the year, as
    # (lag step, step) with t = y x weeks + week - 1: a 52-week data year
    # runs on from week 52 of one year into week 1 of the next; in a
    # two-year data period each record keeps apart, its week 1 without a
    # lag and its weeks 53-104 in no season.
    for what, weeks, years, pair, used in (
            ("52 weeks: week 1 of year 2 on week 52 of year 1", 52, 2, (51, 52), True),
            ("52 weeks: the very first step has no lag", 52, 2, (-1, 0), False),
            ("104 weeks: week 52 on week 51 of the same record", 104, 2, (50, 51), True),
            ("104 weeks: week 53 (next year's week 1) left out", 104, 2, (51, 52), False),
            ("104 weeks: week 1 of the second record left out", 104, 2, (103, 104), False),
            ("104 weeks: week 2 of the second record on its week 1", 104, 2, (104, 105), True)):
        pairs = regression_pairs(weeks, years)
        expect(what, float(pair in pairs), float(used))
    expect("regression steps of 10 two-year records", len(regression_pairs(104, 10)), 510)
    expect("regression steps of 10 one-year records", len(regression_pairs(52, 10)), 519)
    # The extra trial state at the lower limits takes the scenario of the
    # lowest total volume, the first of equals.
    for what, totals, want in (("lowest total", [5.0, 3.0, 4.0], 1), ("first of equals", [4.0, 3.0, 3.0], 1),
                               ("one scenario", [7.0], 0)):
        expect("extra-trial-state scenario: " + what, lowest_first_week_scenario(totals), want)

    # One week, one reservoir of 100 Mm3 half full, 5.25 Mm3 inflow, a
    # station of 100 m3/s and 100 MW (1/3.6 kWh/m3), price 30, end value 10:
    # full discharge, 60.48 Mm3 (100 m3/s over 168 h), leaves
    # 50 + 5.25 - 60.48 = -5.23 < 0, so the reservoir empties: 55.25 Mm3 sold
    # at 30 ore/kWh x (1/3.6) GWh/Mm3 = 4.604166... Mkr.
    hand = Case("hand", modules=[Module("R", 1, vmax=100.0, qmax=100.0, pmax=100.0, gauge="G")],
                gauges={"G": [5.25]}, prices=[30.0], end_value=10.0, end=1)
    expect("one week, reservoir emptied", Reference(hand).solve(), -55.25 / 3.6 * 30.0 * 0.01)
    # The same with the end value above the price: everything kept, valued
    # at 40 ore/kWh at the end of the week, discounted one week at 10 %.
    hand.end_value, hand.rente = 40.0, 10.0
    expect("one week, everything kept", Reference(hand).solve(),
           -55.25 / 3.6 * 40.0 * 0.01 * 1.1 ** (-1.0 / 52.0))
    # Two load periods of 84 h, one water balance per period: the day
    # (price 36) takes its full 30.24 Mm3, the night (price 24) the rest of
    # what the end value (20) does not beat, here everything but the spill
    # of a full reservoir: 2 Mm3 reservoir full, inflow 70 Mm3.
    two = Case("two", modules=[Module("R", 1, vmax=2.0, qmax=100.0, pmax=100.0, gauge="G")],
               periods=[Period("DAG", "all:1-12", 1.2), Period("NATT", "all:13-24", 0.8)],
               gauges={"G": [70.0]}, prices=[30.0], end_value=20.0, end=1, fill=100, magbal=1, spill_penalty=0.0)
    # Day: 35 Mm3 arrive, 2 stored, 30.24 run; 6.76 left over spilt or
    # stored (2 Mm3 room at most): the night starts full; night: 35 in,
    # 30.24 run, the rest spilt, end full. Sold: 30.24 x 2 Mm3, kept 2 Mm3.
    e = 1.0 / 3.6
    expect("two periods, balance per period",
           Reference(two).solve(), -0.01 * e * (30.24 * 36.0 + 30.24 * 24.0 + 2.0 * 20.0))
    # A week laid out in the stretches of one load period within one day:
    # a day of 9-20 and a night of 1-8 and 21-24 give three a day. A run
    # that starts on Wednesday inside the window has Wednesday to Sunday
    # only: 60 day and 60 night hours. With 50 Mm3 in store, 14 Mm3 of
    # weekly inflow (10 of it in those 120 hours), a station of 100 m3/s
    # and 100 MW and no end value, the day and the night hours each run
    # 100 m3/s x 60 h = 21.6 Mm3, sold at 1.25 and 0.75 x 30 ore/kWh:
    # -21.6 x 30 x 2 / 3.6 x 0.01 = -3.6 Mkr.
    week = SequentialCase("week", modules=[Module("R", 1, vmax=100.0, qmax=100.0, pmax=100.0, gauge="G")],
                          periods=[Period("DAG", "all:9-20", 1.25), Period("NATT", "all:1-8,21-24", 0.75)],
                          gauges={"G": [14.0]}, prices=[30.0], end_value=0.0, end=1, day=3, window=(1, 1),
                          spill_penalty=0.0)
    expect("sequential stretches of a week", len(sequential_periods(week)), 21)
    expect("hours of a part week from Wednesday", sum(h for h, _ in sequential_periods(week, 3)), 120)
    expect("part week from Wednesday, by hand", week.optimum(), -3.6)
    # The head terms of a trajectory by hand, on the head-correction case
    # (level 85 m empty, 100 m half full, 110 m full, nominal head 100 m,
    # 3 Mm3 a week): week 1 runs 30.24 Mm3 (50 MW) at 40 ore/kWh down to
    # 22.76 Mm3, where the area is 50 Mm3 / 15 m: -168 x 50 x 40 /
    # (10/3 x 1000 x 100) = -1.008; week 2 runs nothing: 0; week 20 runs
    # 12.096 Mm3 (20 MW) at 20 ore/kWh down to 67.664 Mm3, where the area
    # is 50 Mm3 / 10 m: -168 x 20 x 20 / (5 x 1000 x 100) = -0.1344.
    import tempfile
    hc = cases()["head_correction"]
    vols = [50.0, 22.76] + [22.76 + 3.0 * (w - 1) for w in range(2, 20)]
    vols += [vols[-1] + 3.0 - 12.096]
    vols += [vols[-1] + 3.0 * (w - 20) for w in range(21, 27)]
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "MAGVOL.SDDP"), "w") as f:
            f.write(" 1 0 26 0\n 101\n" + "".join("%5d %11.5f\n" % (w, v) for w, v in enumerate(vols)))
        _, terms = hc.head_terms(tmp)
    for w, want in ((1, -1.008), (2, 0.0), (20, -0.1344)):
        expect("head term of week %d, by hand" % w, terms[w][0][0], want)
    failures += ref_pqchoice.self_test(sys.modules[__name__], expect)
    import ref_unitshapes
    failures += ref_unitshapes.self_test(expect)
    for name, case in cases().items():
        if case.closed_form is not None:
            expect(name + ": LP against the closed form", case_optimum(case), case.closed_form(case))
        elif case.scenarios > 1:
            failures += scenario_self_test(case, expect)
        else:
            opt = case_optimum(case)
            print("%-60s %.12g" % (name + ": optimum", opt))
    return 1 if failures else 0


def window_rules(tools, work):
    """The window of weeks with sequential load periods as the run reports
    it, for window, first merged week and -sekv read from the data set's
    parameter file: a run of weeks 1-20 per row, its set-up lines against
    the rules (the window cut to the run and ended before the first merged
    week; none when it ends before it starts or -sekv is off)."""
    window_line = "  Sekvensielle prisavsnitt fra uke%4d til uke %4d"
    merge_line = "  Aggregering av prisavsnitt fra og med uke%5d"
    rows = [
        ("window cut by the first merged week", dict(window=(10, 20), aggr=15), [window_line % (10, 14), merge_line % 15]),
        ("window inside the run", dict(window=(3, 30)), [window_line % (3, 20)]),
        ("first merged week before the window", dict(window=(10, 20), aggr=8), [merge_line % 8]),
        ("window ending before it starts", dict(window=(12, 10)), []),
        ("window without -sekv", dict(window=(10, 20), options=[]), []),
    ]
    failures = []
    for i, (what, kw, want) in enumerate(rows):
        case = SequentialCase("window%d" % i, modules=[Module("R1", 101, vmax=20.0, qmax=50.0, pmax=50.0, gauge="G1")],
                              periods=[Period("DAG", "all:9-20", 1.25), Period("NATT", "all:1-8,21-24", 0.75)],
                              gauges={"G1": flat(8.0)}, prices=[30.0 + (w % 7) for w in range(52)], end=20,
                              end_value=25.0, sddp={"STAITER": 2, "MINITER": 1, "FKONV": 1e-10}, **kw)
        folder, status = run_model(case, "serial", tools, os.path.join(work, "window%d" % i))
        text = read_log(folder)["text"]
        got = [l for l in text.splitlines() if l.startswith(("  Sekvensielle prisavsnitt", "  Aggregering av prisavsnitt"))]
        ok = status == 0 and got == want
        print("%-45s %s" % (what, "ok" if ok else "status %d, lines %r, want %r" % (status, got, want)))
        if not ok:
            failures.append(what)
            keep_failed_run(work, "window%d" % i, folder, text)
    return 1 if failures else 0


def keep_failed_run(work, name, folder, text):
    """A failed run's log and data description, kept beside the work folder
    (the next test run makes the run folders anew) and its end printed."""
    import time
    kept = os.path.join(os.path.dirname(os.path.abspath(work)), os.path.basename(work) + "-failures",
                        time.strftime("%Y%m%d-%H%M%S") + "-%d" % os.getpid())
    os.makedirs(kept, exist_ok=True)
    shutil.copy(os.path.join(folder, "vardolin.log"), os.path.join(kept, name + ".log"))
    spec = os.path.join(os.path.dirname(folder), "case.spec")
    if os.path.exists(spec):
        shutil.copy(spec, os.path.join(kept, name + ".spec"))
    print("  the run's log is kept in %s; its last lines:" % kept)
    for line in text.splitlines()[-40:]:
        print("  | " + line)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mkdata")
    ap.add_argument("--program")
    ap.add_argument("--cplex")
    ap.add_argument("--mpiexec", default="mpirun")
    ap.add_argument("--case")
    ap.add_argument("--mode", default="serial")
    ap.add_argument("--work")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--reference-only", action="store_true")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--window-rules", action="store_true")
    a = ap.parse_args()
    if a.self_test:
        return self_test()
    if a.window_rules:
        return window_rules({"mkdata": a.mkdata, "program": a.program, "cplex": a.cplex, "mpiexec": a.mpiexec},
                            a.work)
    all_cases = cases()
    if a.list:
        for name, c in all_cases.items():
            print(name, " ".join(c.modes))
        return 0
    case = all_cases[a.case]
    if a.reference_only:
        opt = case_optimum(case)
        print("%s optimum %.12g" % (case.name, opt))
        return 0
    tools = {"mkdata": a.mkdata, "program": a.program, "cplex": a.cplex, "mpiexec": a.mpiexec}
    folder, status = run_model(case, a.mode, tools, a.work)
    chk, log, opt = compare(case, a.mode, folder, status)
    if hasattr(case, "run_again") and a.mode in ("serial", "cplex") and not chk.failures:
        case.run_again(a.mode, tools, folder, chk, log)
    if a.mode == "mpi_fixedorder" and not chk.failures:
        repeat_fixed_order(case, tools, a.work, folder, chk)
    for l in chk.lines:
        print(l)
    print("RESULT case=%s mode=%s optimum=%.10g bak=%s fram=%s iterations=%d status=%d %s" % (
        case.name, a.mode, opt, log["bak"], log["fram"], log["iterations"], status,
        "PASS" if not chk.failures else "FAIL"))
    for f in chk.failures:
        print("  " + f)
    if chk.failures:
        print("run folder: " + folder)
    return 0 if not chk.failures else 1


if __name__ == "__main__":
    sys.exit(main())
