"""Reference cases of the constraints file: start-up costs of stations and
pumps, and limits on how fast a reservoir may rise and fall.

Each case is a small data set whose constraints.xml the generator writes
from the description; the optimum comes from one LP over the whole horizon
built here from the case's physical description:

Start-up costs (a run with -sekv, every week laid out in the stretches of
one load period within a day): per unit and period i of h hours an on/off
share y in [0, 1], the share above the minimum z in [0, y] and a start s,
the unit's flow q = 3600 h / 1e6 x (qmin y + (qmax - qmin) z) Mm3 and
s >= y(i) - y(i-1), the state before period 1 of a week being the state
at the end of the week before (the initial state before week 1); a start
costs its price (thousands of the currency) weighted by the week's
discount. qmin is the minimum flow's share of qmax, or the minimum
production's share of the maximum production; a minimum above the
maximum leaves the unit no flow. No column is integer: the optimum is the
LP relaxation of the on/off model.

Ramping limits, after completing the weeks (the last given value, or
linear between given weeks) and turning cm into m and m into Mm3 by the
reservoir curve's slope at the nominal head: a limit per hour bounds the
change of content over each period to its hours times the limit; a limit
per week bounds the content at the end of the week (or, where it holds in
every period, the content at the end of every period) to the week's start
content plus up and minus down. A limit per hour in a run without
sequential periods is 168 times it per week; a limit per week that holds
in every period of a sequential week is its 168th part per hour. A side
left free opposite a bound one is bounded by the reservoir's volume.
"""
import copy
import os
import re

import numpy as np

import reference as R

HOURS = R.HOURS_PER_WEEK


class StartUnit:
    """Start-up costs of module `module`'s station, or of the pump whose
    station it is (pump=True): cost of one start (thousands), minimum flow
    in per cent of the maximum (qmin) or minimum production in MW (pmin),
    the state before the first week (initial)."""

    def __init__(self, module, cost, qmin=0.0, pmin=0.0, initial=0, pump=False):
        self.module, self.cost, self.qmin, self.pmin = module, cost, qmin, pmin
        self.initial, self.pump = initial, pump

    def line(self):
        out = "[startcost %s] cost=%s initial=%d" % (self.module, num(self.cost), self.initial)
        if self.qmin > 0:
            out += " qmin=%s" % num(self.qmin)
        if self.pmin > 0:
            out += " pmin=%s" % num(self.pmin)
        return out + (" pump=yes" if self.pump else "")


class Ramp:
    """Ramping limits of a module's reservoir: unit, end of week only,
    interpolated weeks, and (week, up, down) as given."""

    def __init__(self, module, unit="Mm3/h", only_end=True, piecewise=False, limits=()):
        self.module, self.unit, self.only_end, self.piecewise = module, unit, only_end, piecewise
        self.limits = list(limits)

    def line(self):
        return "[ramping %s] unit=%s onlyend=%s piecewise=%s limits=%s" % (
            self.module, self.unit, "yes" if self.only_end else "no", "yes" if self.piecewise else "no",
            ",".join("%d:%s:%s" % (w, num(u), num(d)) for w, u, d in self.limits))


def producing_module(case, pump):
    """The module whose production a pump's power is taken from: the lower
    module when its station discharges into the upper one, else the pump's
    own station."""
    low = case.module(pump.frm)
    return low.name if low.to == pump.to else pump.station


def num(x):
    x = float(x)
    return str(int(x)) if x.is_integer() else repr(x)


def complete(given, weeks, piecewise, fallback):
    """One side's limit of weeks 1..weeks from the given {week: value}: week
    1 free when not given; later weeks the last given value, or, with
    piecewise, linear from the week before a gap to the next given week
    (a free end of such a stretch opposite a bound one counts as the
    fallback)."""
    v = [None] * (weeks + 1)
    for w, x in given.items():
        if 1 <= w <= weeks:
            v[w] = x
    if v[1] is None:
        v[1] = -1.0
    w = 2
    while w <= weeks:
        if v[w] is not None:
            w += 1
            continue
        e = next((k for k in range(w + 1, weeks + 1) if v[k] is not None), None)
        if not piecewise or e is None:
            v[w] = v[w - 1]
            w += 1
            continue
        a, b = v[w - 1], v[e]
        if a < 0 <= b:
            a = fallback
        if b < 0 <= a:
            b = fallback
        n = e - w
        for i in range(1, n + 1):
            v[w - 1 + i] = -1.0 if (a < 0 and b < 0) else a + i / (n + 1) * (b - a)
        w = e + 1
    return v


def ramp_limits(case, ramp):
    """The record after completion and conversion: (per hour, end of week
    only, {week: (up, down)} of the weeks it binds)."""
    m = case.module(ramp.module)
    W = case.end
    up = complete({w: u for w, u, _ in ramp.limits}, W, ramp.piecewise, m.vmax)
    down = complete({w: d for w, _, d in ramp.limits}, W, ramp.piecewise, m.vmax)
    unit = ramp.unit
    scale = 1.0
    if unit.startswith("cm/"):
        scale = 0.01
    if unit.startswith(("m/", "cm/")):
        scale *= reservoir_slope(m)
    per_hour = unit.endswith("/h")
    out = {}
    for w in range(1, W + 1):
        u, d = (up[w] * scale if up[w] > 0 else up[w]), (down[w] * scale if down[w] > 0 else down[w])
        if u >= 0 > d:
            d = m.vmax
        elif d >= 0 > u:
            u = m.vmax
        out[w] = (u, d)
    sequential = "-sekv" in case.options
    only_end = ramp.only_end
    if per_hour and not sequential:
        per_hour = False
        out = {w: (u * HOURS if u > 0 else u, d * HOURS if d > 0 else d) for w, (u, d) in out.items()}
    if per_hour:
        only_end = False
    if sequential and not per_hour and not only_end:
        per_hour = True
        out = {w: (u / HOURS if u > 0 else u, d / HOURS if d > 0 else d) for w, (u, d) in out.items()}
    return per_hour, only_end, {w: v for w, v in out.items() if v[0] >= 0}


def reservoir_slope(m):
    """Mm3 per m of the reservoir curve at the nominal head: the first
    segment (empty-half, half-full) whose levels enclose it and differ."""
    vols = [0.0, 0.5 * m.vmax, m.vmax]
    levels = [m.hnom * f for f in m.levels]
    for k in range(2):
        if levels[k] <= m.hnom <= levels[k + 1] and levels[k + 1] != levels[k]:
            return (vols[k + 1] - vols[k]) / (levels[k + 1] - levels[k])
    raise ValueError("module %s has no reservoir slope at its nominal head" % m.name)


class ConstraintsCase(R.SequentialCase):
    """A case with start-up costs (`units`) and ramping limits (`ramps`),
    run with -sekv unless options say otherwise. Every week of a run with
    -sekv is sequential here."""

    def __init__(self, name, **kw):
        self.units = kw.pop("units", [])
        self.ramps = kw.pop("ramps", [])
        self.check_states = kw.pop("check_states", True)
        enmres = kw.pop("enmres", None)
        super().__init__(name, **kw)
        # The ENMRES production per load period is checked where the run
        # has no sequential weeks, unless the case asks for it.
        self.enmres = enmres if enmres is not None else "-sekv" not in self.options

    def description(self):
        text = super().description()
        return text + "".join(x.line() + "\n" for x in self.units + self.ramps)

    def reference(self):
        return ConstraintsReference(self)

    def optimum(self):
        return ConstraintsReference(self).solve()

    def unit_flow(self, u):
        """(qmin, qmax) of a unit in m3/s."""
        m = self.module(u.module)
        if u.pump:
            pump = next(p for p in self.pumps if p.station == u.module)
            qmax = pump.cap
            if u.qmin <= 0:
                raise ValueError("a pump's unit takes its minimum flow in per cent")
            qmin = u.qmin / 100.0 * qmax
        else:
            qmax = m.qmax
            qmin = min(u.qmin / 100.0, 1.0) * qmax if u.qmin > 0 else u.pmin / m.pmax * qmax
        if qmin > qmax:
            return 0.0, 0.0
        return qmin, qmax

    def compare(self, mode, folder, status):
        chk, log, opt = R.compare_default(self, mode, folder, status)
        ref = self._ref
        if self.units:
            compare_start_costs(self, ref, folder, log, chk)
        if self.enmres:
            compare_enmres_production(self, ref, folder, chk)
        return chk, log, opt


class ConstraintsReference(R.Reference):
    """The full-horizon LP of a ConstraintsCase."""

    def build(self, start_volumes=None):
        case = self.case
        case._ref = self
        lp = R.LP()
        dsc = case.discount()
        prev = {m.name: (start_volumes or {}).get(m.name, case.start_volume(m)) for m in case.modules}
        prev_var = {m.name: None for m in case.modules}
        ramps = [(r, ramp_limits(case, r)) for r in case.ramps]
        state = {i: None for i in range(len(case.units))}      # y column of the last period
        self.vols, self.starts, self.states, self.prod, self.pumping = {}, {}, {}, {}, {}
        self.module_prod = {}
        self.step_vols = {}
        for t, week in enumerate(case.weeks(), start=1):
            dt = dsc ** t
            price = case.price(0, week)
            layout, own = case.layout(week)
            n = len(layout)
            steps = [[i] for i in range(n)] if own else [list(range(n))]
            q, u = {}, {}
            for m in case.modules:
                for i, (h, k) in enumerate(layout):
                    q[m.name, i] = lp.var(0.0, m.qmax * R.MM3_PER_M3S_HOUR * h)
            for pu in case.pumps:
                for i, (h, k) in enumerate(layout):
                    u[pu.name, i] = lp.var(0.0, pu.cap * R.MM3_PER_M3S_HOUR * h)
            for i, (h, k) in enumerate(layout):
                sale = lp.var(0.0, R.MARKET_CAP_MW * h * R.GWH_PER_MWH, -dt * price * case.periods[k].factor)
                row = [(q[m.name, i], m.energy_equivalent()) for m in case.modules]
                row += [(u[pu.name, i], -pu.energy_per_mm3()) for pu in case.pumps]
                lp.row(row + [(sale, -1.0)], 0.0)
                for m in case.modules:
                    self.prod.setdefault((t, k), {})[q[m.name, i]] = m.energy_equivalent()
                    self.module_prod.setdefault((m.name, t, k), {})[q[m.name, i]] = m.energy_equivalent()
                for pu in case.pumps:
                    self.pumping.setdefault((t, k), {})[u[pu.name, i]] = pu.energy_per_mm3()
                    self.module_prod.setdefault((producing_module(case, pu), t, k), {})[u[pu.name, i]] = \
                        -pu.energy_per_mm3()
            # Units: only where every period has its own balance.
            if case.units and not (own and len(steps) == n):
                raise ValueError("start-up costs need a balance per period in week %d" % week)
            for j, unit in enumerate(case.units):
                qmin, qmax = case.unit_flow(unit)
                flows = q if not unit.pump else u
                key = unit.module if not unit.pump else next(p.name for p in case.pumps if p.station == unit.module)
                for i, (h, k) in enumerate(layout):
                    f = R.MM3_PER_M3S_HOUR * h
                    y = lp.var(0.0, 1.0)
                    z = lp.var(0.0, 1.0)
                    s = lp.var(0.0, 1.0, dt * unit.cost / 10.0)
                    lp.row([(flows[key, i], 1.0), (y, -f * qmin), (z, -f * (qmax - qmin))], 0.0)
                    slack = lp.var(0.0, None)
                    lp.row([(z, 1.0), (y, -1.0), (slack, 1.0)], 0.0)          # z <= y
                    slack = lp.var(0.0, None)
                    terms = [(y, 1.0), (s, -1.0), (slack, 1.0)]               # y - s - y_prev <= 0
                    rhs = 0.0
                    if state[j] is None:
                        rhs = float(unit.initial)
                    else:
                        terms.append((state[j], -1.0))
                    lp.row(terms, rhs)
                    state[j] = y
                    self.starts[t, j, i] = s
                    self.states[t, j, i] = y
            # Water balances and the reservoirs' ramping rows.
            start_var = dict(prev_var)
            for g_i, g in enumerate(steps):
                share = sum(layout[i][0] for i in g) / HOURS
                spill = {m.name: lp.var(0.0, None, dt * case.spill_penalty) for m in case.modules}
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
                    for pu in case.pumps:
                        for i in g:
                            if pu.frm == m.name:
                                terms.append((u[pu.name, i], 1.0))
                            if pu.to == m.name:
                                terms.append((u[pu.name, i], -1.0))
                    lp.row(terms, rhs + share * case.module_inflow(m, 0, week))
                for r, (per_hour, only_end, limits) in ramps:
                    if week not in limits or (only_end and g_i != len(steps) - 1):
                        continue
                    up_l, down_l = limits[week]
                    m = case.module(r.module)
                    hours = sum(layout[i][0] for i in g) if len(steps) == n else HOURS
                    if per_hour:
                        ref_var = prev_var[m.name] if g_i > 0 else start_var[m.name]
                        lo, hi = -hours * down_l, hours * up_l
                    else:
                        ref_var = start_var[m.name]
                        lo, hi = -down_l, up_l
                    # content - reference in [lo, hi]
                    self.ramp_row(lp, step[m.name], ref_var, prev[m.name], lo, hi)
                for m in case.modules:
                    self.step_vols[m.name, t, g_i] = step[m.name]
                    prev_var[m.name] = step[m.name]
            for m in case.modules:
                self.vols[m.name, t, 0] = prev_var[m.name]
        T = len(case.weeks())
        for m in case.modules:
            lp.c[self.vols[m.name, T, 0]] -= dsc ** T * case.end_value * case.energy_to_sea(m)
        self.lp, self.steps = lp, 1
        return lp

    @staticmethod
    def ramp_row(lp, v, ref_var, ref_value, lo, hi):
        """lo <= v - ref <= hi (ref a column, or the start volume)."""
        d = lp.var(lo, hi)
        terms = [(v, 1.0), (d, -1.0)]
        rhs = 0.0
        if ref_var is None:
            rhs = ref_value
        else:
            terms.append((ref_var, -1.0))
        lp.row(terms, rhs)

    def start_cost_terms(self):
        """Discounted start-up cost of the horizon (Mkr) as {column: coefficient}."""
        out = {}
        dsc = self.case.discount()
        for (t, j, i), s in self.starts.items():
            out[s] = dsc ** t * self.case.units[j].cost / 10.0 * R.MKR_PER_ORE_GWH
        return out


# ------------------------------------------------------------ the checks
def read_unit_states(folder):
    """UC_verdi.dat: {(unit, level, scenario, week): [state of every period]}."""
    path = os.path.join(folder, "UC_verdi.dat")
    if not os.path.exists(path):
        return None
    out = {}
    key = None
    with open(path) as f:
        for line in f:
            if not line.strip():
                continue
            head = line[:16]
            if re.fullmatch(r"[ \d-]{16}", head) and head.strip():
                key = tuple(int(head[4 * i:4 * i + 4]) for i in range(4))
                out[key] = []
                rest = line[16:]
            else:
                rest = line
            out[key] += [float(rest[6 * i:6 * i + 6]) for i in range(len(rest.rstrip("\n")) // 6)]
    return out


def compare_start_costs(case, ref, folder, log, chk):
    """The start-up report and UC_verdi.dat against the optimal face: the
    average start-up cost of a simulated year (Mkr) and every unit's
    running state in every period of every week."""
    faces_terms = {"start cost": ref.start_cost_terms()}
    for (t, j, i), y in ref.states.items():
        faces_terms["state", t, j, i] = {y: 1.0}
    faces = R.FaceRanges(ref.lp, ref.x, faces_terms)
    m = re.findall(r"Average start-up costs:\s+(\S+)\s+M", log["text"])
    got = float(m[-1]) if m else None
    if got is None:
        chk.failures.append("the run does not report its average start-up costs")
    else:
        lo, hi = faces["start cost"]
        chk.lines.append("%-40s got %.6g face [%.6g, %.6g]" % ("Average start-up costs (Mkr)", got, lo, hi))
        faces.within(chk, "Average start-up costs (Mkr)", got, "start cost", 0.006)
    if not case.check_states:
        return
    states = read_unit_states(folder)
    if states is None:
        chk.failures.append("UC_verdi.dat was not written")
        return
    bad = 0
    for t, week in enumerate(case.weeks(), start=1):
        n = len(case.layout(week)[0])
        for j in range(len(case.units)):
            rows = [v for k, v in states.items() if k[0] == j + 1 and k[3] == week]
            if not rows:
                chk.failures.append("UC_verdi.dat has no line of unit %d week %d" % (j + 1, week))
                return
            for row in rows:
                if len(row) != n:
                    chk.failures.append("UC_verdi.dat unit %d week %d: %d states, want %d" % (j + 1, week, len(row), n))
                    return
                for i in range(n):
                    if not faces.within(chk, "UC_verdi.dat unit %d week %d period %d" % (j + 1, week, i + 1), row[i],
                                        ("state", t, j, i), 1.5e-3):
                        bad += 1
                        if bad > 3:
                            return
    chk.lines.append("UC_verdi.dat: %d units, every period of every week on the optimal face" % len(case.units))


def production_faces(ref):
    """The optimal face of the energies per week and load period: the
    stations' production ("gross"), the pumps' use ("pumping"), the two
    together ("net"), and per module its station's production less the
    power of the pumps that take it from that module ("module")."""
    terms = {}
    for key, t in ref.prod.items():
        terms["gross", key] = t
        net = dict(t)
        for j, a in ref.pumping.get(key, {}).items():
            net[j] = net.get(j, 0.0) - a
        terms["net", key] = net
        terms["pumping", key] = ref.pumping.get(key, {})
    for key, t in ref.module_prod.items():
        terms[("module",) + key] = t
    return R.FaceRanges(ref.lp, ref.x, terms)


def compare_enmres_production(case, ref, folder, chk):
    """ENMRES.h5 and detsimres.h5 per week and load period of the data set
    (a sequential week's periods summed onto their load period) against the
    optimal face: ENMRES's hydro production is the area's production less
    the energy its pumps use, which is a series of its own; detsimres keeps
    the production and the pumping energy apart for the area, while a
    module's production (mean MW over the load period's hours) is its
    station's less the power of the pumps that draw on it."""
    import h5py
    faces = production_faces(ref)
    T, P = len(case.weeks()), len(case.periods)
    owner = [k for _, k in R.sequential_periods(case)]
    hours = [h for h, _ in R.sequential_periods(case)]
    S = len(owner)
    tol = lambda key: 2e-4 * max(1.0, abs(faces.point(key)))

    def per_period(val, what, key):
        """val (series, scenario, step); False after the first failure."""
        if val.shape[-1] != T * S:
            chk.failures.append("%s: %d steps, want %d weeks x %d steps" % (what, val.shape[-1], T, S))
            return False
        for s_i in range(val.shape[1]):
            for t in range(1, T + 1):
                for k in range(P):
                    steps = [(t - 1) * S + u for u in range(S) if owner[u] == k]
                    got, k_key = key(val[:, s_i], steps, t, k)
                    if not faces.within(chk, "%s scenario %d week %d load period %d" % (
                            what, s_i + 1, case.weeks()[t - 1], k + 1), got, k_key, tol(k_key)):
                        return False
        return True

    def energy(kind):
        return lambda v, steps, t, k: (float(np.sum(v[0, steps], dtype=np.float64)), (kind, (t, k)))

    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        chk.failures.append("ENMRES.h5 was not written")
        return
    with h5py.File(path, "r") as f:
        got = [int(k) - 1 for k in f["result_description/PRISAVSNITT.DATA/KryssTilLAkkAvsn"][()]]
        if got != owner:
            chk.failures.append("ENMRES.h5 load period of every step: %s, want %s" % (got, owner))
            return
        for name, kind in (("hydro_prod", "net"), ("energy_used_for_pumping", "pumping")):
            where = "hydro_results/%s/val" % name
            if where not in f:
                chk.failures.append("ENMRES.h5 holds no series %s" % where)
                return
            if not per_period(f[where][()], "ENMRES %s (GWh)" % name, energy(kind)):
                return
    chk.lines.append("ENMRES production and pumping: every week and load period on the optimal face")
    if case.sddp.get("SUPRESS_SEQ_RES", 1) <= 0:
        return      # the module series road: its own checks
    path = os.path.join(folder, "detsimres.h5")
    if not os.path.exists(path):
        chk.failures.append("detsimres.h5 was not written")
        return
    with h5py.File(path, "r") as f:
        numbers = [int(n) for n in f["result_description/ModulData"]["ModulNr"]]
        for name, kind in (("hydro_prod", "gross"), ("energy_used_for_pumping", "pumping")):
            where = "area_results/%s/val" % name
            if where not in f:
                chk.failures.append("detsimres.h5 holds no series %s" % where)
                return
            # (year, area, step): the years as the scenarios
            if not per_period(np.swapaxes(f[where][()], 0, 1), "detsimres area %s (GWh)" % name, energy(kind)):
                return
        where = "hydro_module_results/hydro_prod/val"
        if where not in f:
            chk.failures.append("detsimres.h5 holds no series %s" % where)
            return
        prod = f[where][()]                                  # (year, module, step)
    for m in case.modules:
        if m.nr not in numbers:
            chk.failures.append("detsimres.h5: module %d is missing" % m.nr)
            return

        def mean_power(v, steps, t, k, m=m):
            # MW over each step's hours, as the load period's GWh
            h = np.array([hours[s % S] for s in steps], dtype=np.float64)
            return float(np.dot(h, v[0, steps])) / 1000.0, ("module", m.name, t, k)
        if not per_period(np.swapaxes(prod[:, numbers.index(m.nr):numbers.index(m.nr) + 1], 0, 1),
                          "detsimres hydro_prod module %d (mean MW over the period, as GWh)" % m.nr, mean_power):
            return
    chk.lines.append("detsimres: area production and pumping, every module's production on the optimal face")


# ------------------------------------------------------------- the cases
def add_cases(out):
    """The cases of this module, into the suite's {name: case}."""
    M, P = R.Module, R.Period
    day_night = lambda: [P("DAG", "all:1-12", 1.2), P("NATT", "all:13-24", 0.8)]
    few = {"STAITER": 25, "MINITER": 2, "FKONV": 1e-10}

    # Start-up costs over four sequential weeks of day and night (14
    # periods a week): the reservoir runs short, so the nights mostly stand
    # still and every day pays a start; in the dear week 2 the unit runs
    # through, and week 3 starts from its running state.
    def one():
        return [M("R1", 101, vmax=60.0, qmax=50.0, pmax=50.0, gauge="G1")]
    inflow = [14.0, 6.0, 20.0, 9.0] + [10.0] * 48
    prices = [30.0, 34.0, 27.0, 31.0] + [30.0] * 48
    out["startup_one"] = ConstraintsCase(
        "startup_one", modules=one(), periods=day_night(), gauges={"G1": inflow}, prices=prices, end=4,
        end_value=26.0, fill=30, sddp=few, units=[StartUnit("R1", cost=10.0, qmin=40.0)],
        note="one unit with start-up costs, stopped before the first week")
    out["startup_initial"] = ConstraintsCase(
        "startup_initial", modules=one(), periods=day_night(), gauges={"G1": inflow}, prices=prices, end=4,
        end_value=26.0, fill=30, sddp=few, units=[StartUnit("R1", cost=10.0, pmin=15.0, initial=1)],
        note="one unit running before the first week, its minimum as a production")
    # Two units in a cascade, the upper one cheap to start and running
    # before the first week, the lower one dear to start with a high
    # minimum; and a third station whose minimum production exceeds its
    # maximum, which leaves it no flow at all.
    cascade = lambda: [M("OVRE", 201, vmax=80.0, qmax=40.0, pmax=60.0, gauge="G1", to="NEDRE"),
                       M("NEDRE", 202, vmax=6.0, qmax=60.0, pmax=40.0, gauge="G2"),
                       M("SMAA", 203, vmax=20.0, qmax=10.0, pmax=8.0, gauge="G2")]
    out["startup_two"] = ConstraintsCase(
        "startup_two", modules=cascade(), periods=day_night(),
        gauges={"G1": [18.0, 8.0, 25.0, 12.0] + [10.0] * 48, "G2": [3.0, 2.0, 4.0, 1.0] + [2.0] * 48},
        prices=prices, end=4, end_value=25.0, fill=40, sddp=dict(few, MINITER=8),
        units=[StartUnit("OVRE", cost=3.0, qmin=25.0, initial=1), StartUnit("NEDRE", cost=25.0, qmin=60.0),
               StartUnit("SMAA", cost=1.0, pmin=9.0)],
        note="two units of a cascade and a unit whose minimum exceeds its maximum")
    # A pump lifting water by night from a small lower reservoir into the
    # upper one, whose station sells it by day; the pump's unit has a
    # minimum flow and a start cost, the station's unit too.
    side = lambda: [M("OPP", 301, vmax=40.0, qmax=50.0, pmax=60.0, gauge="G1"),
                    M("NED", 302, vmax=8.0, qmax=30.0, pmax=10.0, gauge="G2")]
    out["startup_pump"] = ConstraintsCase(
        "startup_pump", modules=side(), periods=[P("DAG", "all:1-12", 1.5), P("NATT", "all:13-24", 0.5)],
        pumps=[R.Pump("PUMPE", station="OPP", to="OPP", frm="NED", cap=15.0, power=12.0)],
        gauges={"G1": [6.0, 4.0, 8.0, 5.0] + [5.0] * 48, "G2": [9.0, 10.0, 8.0, 9.0] + [9.0] * 48},
        prices=prices, end=4, end_value=24.0, fill=50, sddp=dict(few, MINITER=8),
        units=[StartUnit("OPP", cost=6.0, qmin=30.0), StartUnit("OPP", cost=4.0, qmin=50.0, pump=True)],
        note="a pump's unit and its station's unit with start-up costs")

    # Ramping: a reservoir of 200 Mm3 with 50 in store, a dear week, two
    # floods, two dear weeks and an end value between the prices. Without
    # limits it would release at full capacity in week 1 and store the
    # floods; 20 Mm3 up and 15 down a week bind both ways. The reservoir's
    # level stays at the nominal head of 100 m up to half full (so the
    # station's head is the same at every volume the run reaches) and
    # rises by 10 m over the upper half: 10 Mm3 per m at the nominal head,
    # so 2 m (200 cm) stand for 20 Mm3 and 1.5 m for 15; per hour 0.12 and
    # 0.09 Mm3 are about the week's 20 and 15.
    def ramp_case(name, ramp, options=(), magbal=0, note=""):
        return ConstraintsCase(
            name, modules=[M("R1", 101, vmax=200.0, qmax=50.0, pmax=50.0, gauge="G1", levels=(1.0, 1.0, 1.1))],
            periods=day_night(), gauges={"G1": [4.0, 45.0, 50.0, 3.0, 4.0, 8.0] + [10.0] * 46},
            prices=[42.0, 18.0, 16.0, 40.0, 44.0, 30.0] + [30.0] * 46, end=6, end_value=28.0, fill=25,
            magbal=magbal, sddp=dict(few, MINITER=4), ramps=[ramp], options=list(options), note=note)
    out["ramp_week_end"] = ramp_case(
        "ramp_week_end", Ramp("R1", unit="Mm3/week", limits=[(1, 20.0, 15.0)]),
        note="Mm3 per week at the end of the week, binding up and down")
    out["ramp_cmweek_steps"] = ramp_case(
        "ramp_cmweek_steps", Ramp("R1", unit="cm/week", only_end=False, limits=[(1, 200.0, 150.0)]), magbal=1,
        note="cm per week in both balance steps of the week")
    out["ramp_mweek_piecewise"] = ramp_case(
        "ramp_mweek_piecewise", Ramp("R1", unit="m/week", piecewise=True, limits=[(1, 2.0, 1.5), (4, 1.0, -1.0),
                                                                                   (6, 1.5, 0.5)]),
        note="m per week, interpolated between given weeks, down free in week 4")
    out["ramp_mhour_week"] = ramp_case(
        "ramp_mhour_week", Ramp("R1", unit="m/h", limits=[(1, 0.012, 0.009)]),
        note="m per hour without sequential periods: 168 times it per week")
    out["ramp_hour_sekv"] = ramp_case(
        "ramp_hour_sekv", Ramp("R1", unit="Mm3/h", limits=[(1, 0.12, 0.09)]), options=["-sekv"],
        note="Mm3 per hour over every sequential period")
    out["ramp_cmhour_sekv"] = ramp_case(
        "ramp_cmhour_sekv", Ramp("R1", unit="cm/h", limits=[(1, 1.2, 0.9), (4, 1.2, -1.0)]), options=["-sekv"],
        note="cm per hour over every sequential period, down free from week 4")
    out["ramp_week_all_sekv"] = ramp_case(
        "ramp_week_all_sekv", Ramp("R1", unit="Mm3/week", only_end=False, limits=[(1, 20.0, 15.0)]),
        options=["-sekv"], note="Mm3 per week in every period of a sequential week: its 168th part per hour")

    # The sequential weeks' production and pumping per load period on
    # ENMRES.h5 and detsimres.h5 (the sequential weeks' results gathered
    # onto the data set's load periods): the cascade's units, and the pump
    # that lifts into a station running by night, whose module production
    # is the station's less the pump's power.
    for base, name in (("startup_two", "startup_production"), ("startup_pump", "startup_pump_production")):
        c = copy.deepcopy(out[base])
        c.name, c.enmres, c.modes = name, True, ["serial"]
        c.note += "; production and pumping per load period"
        out[c.name] = c
    return out
