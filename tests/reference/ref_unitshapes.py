"""Reference cases of start-up costs in price trees and in a sequential
window that starts after the run's first week, and of start-up costs
beside ramping limits in m and cm on a reservoir whose level moves with
its content.

The optimum is one LP over the whole price tree (a single path for a
deterministic case), built here from the physical description: per node
of the tree the week's layout, flows, sales at the node's price, water
balances and ramping rows of ref_unitcommit's model; per unit and period
an on/off share y, the share above the minimum z <= y and a start
s >= y - y(before). The state before a week's first period is the state
at the last period of the week before on the same path, before the run's
first week the initial state. A week that gives the units no rows (one
that is not laid out with a water balance per period) leaves no state:
the week after it starts its units stopped. Every node is weighted by
the share of the price paths through it.

Price trees: a Markov case branches every week after the first into the
levels its transitions reach; a case with several price scenarios per
inflow year has one equally likely path per (year, scenario), the paths
that agree up to a week sharing that week's node.
"""
import copy
import os
import re

import reference as R
import ref_unitcommit as U


def price_nodes(case):
    """The price tree of a case as a list of nodes in time order, each a
    dict of t (the week of the run from 1), week, prob, price and parent
    (an index into the list, None for the first week)."""
    weeks = case.weeks()
    nodes = []
    if case.scenarios > 1:
        paths = [tuple(R.scenario_price(case, y, e, w) for w in weeks)
                 for y in range(case.years) for e in range(case.scenarios)]
        index = {}
        for path in paths:
            parent = None
            for t, week in enumerate(weeks, start=1):
                key = path[:t]
                if key not in index:
                    index[key] = len(nodes)
                    nodes.append({"t": t, "week": week, "prob": 0.0, "price": path[t - 1], "parent": parent})
                nodes[index[key]]["prob"] += 1.0 / len(paths)
                parent = index[key]
        return sorted_nodes(nodes)
    if case.markov is not None:
        points, trans = case.markov
        levels = len(trans)
        first = points[min(weeks[0] - 1, len(points) - 1)]
        start = min(range(levels), key=lambda l: (abs(first[l] - case.price(0, weeks[0])), l))
        nodes.append({"t": 1, "week": weeks[0], "prob": 1.0, "price": first[start], "parent": None, "level": start})
        frontier = [0]
        for t, week in enumerate(weeks[1:], start=2):
            block = points[min(week - 1, len(points) - 1)]
            nxt = []
            for p in frontier:
                lvl = nodes[p]["level"]
                for l in range(levels):
                    if trans[lvl][l] > 0.0:
                        nxt.append(len(nodes))
                        nodes.append({"t": t, "week": week, "prob": nodes[p]["prob"] * trans[lvl][l],
                                      "price": block[l], "parent": p, "level": l})
            frontier = nxt
        return nodes
    return [{"t": t, "week": w, "prob": 1.0, "price": case.price(0, w), "parent": t - 2 if t > 1 else None}
            for t, w in enumerate(weeks, start=1)]


def sorted_nodes(nodes):
    """The nodes in order of their week, parents renumbered."""
    order = sorted(range(len(nodes)), key=lambda i: nodes[i]["t"])
    new = {old: k for k, old in enumerate(order)}
    out = []
    for old in order:
        n = dict(nodes[old])
        n["parent"] = None if n["parent"] is None else new[n["parent"]]
        out.append(n)
    return out


class UnitTreeReference(R.Reference):
    """The LP of a UnitTreeCase over its price tree."""

    def build(self, start_volumes=None):
        case = self.case
        case._ref = self
        lp = R.LP()
        dsc = case.discount()
        nodes = price_nodes(case)
        path = all(n["prob"] == 1.0 for n in nodes)
        T = len(case.weeks())
        ramps = [(r, U.ramp_limits(case, r)) for r in case.ramps]
        start = {m.name: (start_volumes or {}).get(m.name, case.start_volume(m)) for m in case.modules}
        end_vol, end_state = {}, {}
        self.vols, self.starts, self.states, self.start_terms = {}, {}, {}, {}
        for ni, nd in enumerate(nodes):
            t, week, pr, price, parent = nd["t"], nd["week"], nd["prob"], nd["price"], nd["parent"]
            dt = dsc ** t
            layout, own = case.layout(week)
            n = len(layout)
            steps = [[i] for i in range(n)] if own else [list(range(n))]
            prev_var = dict(end_vol[parent]) if parent is not None else {m.name: None for m in case.modules}
            q, u = {}, {}
            for m in case.modules:
                for i, (h, k) in enumerate(layout):
                    q[m.name, i] = lp.var(0.0, m.qmax * R.MM3_PER_M3S_HOUR * h)
            for pu in case.pumps:
                for i, (h, k) in enumerate(layout):
                    u[pu.name, i] = lp.var(0.0, pu.cap * R.MM3_PER_M3S_HOUR * h)
            for i, (h, k) in enumerate(layout):
                sale = lp.var(0.0, R.MARKET_CAP_MW * h * R.GWH_PER_MWH, -pr * dt * price * case.periods[k].factor)
                row = [(q[m.name, i], m.energy_equivalent()) for m in case.modules]
                row += [(u[pu.name, i], -pu.energy_per_mm3()) for pu in case.pumps]
                lp.row(row + [(sale, -1.0)], 0.0)
            # Units, in the weeks with a water balance per period only.
            states = {}
            for j, unit in enumerate(case.units):
                if not own:
                    states[j] = None
                    continue
                qmin, qmax = case.unit_flow(unit)
                flows = q if not unit.pump else u
                key = unit.module if not unit.pump else next(p.name for p in case.pumps if p.station == unit.module)
                before = end_state[parent][j] if parent is not None else ("initial", float(unit.initial))
                for i, (h, k) in enumerate(layout):
                    f = R.MM3_PER_M3S_HOUR * h
                    y = lp.var(0.0, 1.0)
                    z = lp.var(0.0, 1.0)
                    s = lp.var(0.0, 1.0, pr * dt * unit.cost / 10.0)
                    lp.row([(flows[key, i], 1.0), (y, -f * qmin), (z, -f * (qmax - qmin))], 0.0)
                    lp.row([(z, 1.0), (y, -1.0), (lp.var(0.0, None), 1.0)], 0.0)          # z <= y
                    terms = [(y, 1.0), (s, -1.0), (lp.var(0.0, None), 1.0)]              # y - s <= before
                    rhs = 0.0
                    if before is None:
                        rhs = 0.0                       # no state left by the week before
                    elif isinstance(before, tuple):
                        rhs = before[1]
                    else:
                        terms.append((before, -1.0))
                    lp.row(terms, rhs)
                    before = y
                    self.start_terms[s] = pr * dt * unit.cost / 10.0 * R.MKR_PER_ORE_GWH
                    if path:
                        self.starts[t, j, i] = s
                        self.states[t, j, i] = y
                states[j] = before
            end_state[ni] = states
            start_var = dict(prev_var)
            for g_i, g in enumerate(steps):
                share = sum(layout[i][0] for i in g) / R.HOURS_PER_WEEK
                spill = {m.name: lp.var(0.0, None, pr * dt * case.spill_penalty) for m in case.modules}
                step = {}
                for m in case.modules:
                    v = lp.var(0.0, m.vmax)
                    step[m.name] = v
                    terms = [(v, 1.0), (spill[m.name], 1.0)] + [(q[m.name, i], 1.0) for i in g]
                    rhs = 0.0
                    if prev_var[m.name] is None:
                        rhs = start[m.name]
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
                    hours = sum(layout[i][0] for i in g) if len(steps) == n else R.HOURS_PER_WEEK
                    if per_hour:
                        ref_var = prev_var[m.name] if g_i > 0 else start_var[m.name]
                        lo, hi = -hours * down_l, hours * up_l
                    else:
                        ref_var = start_var[m.name]
                        lo, hi = -down_l, up_l
                    U.ConstraintsReference.ramp_row(lp, step[m.name], ref_var, start[m.name], lo, hi)
                for m in case.modules:
                    prev_var[m.name] = step[m.name]
            end_vol[ni] = prev_var
            if path:
                for m in case.modules:
                    self.vols[m.name, t, 0] = prev_var[m.name]
            if t == T:
                for m in case.modules:
                    lp.c[prev_var[m.name]] -= pr * dsc ** T * case.end_value * case.energy_to_sea(m)
        self.lp, self.steps, self.nodes = lp, 1, len(nodes)
        return lp

    def start_cost_terms(self):
        return dict(self.start_terms)


class UnitTreeCase(U.ConstraintsCase):
    """A ConstraintsCase whose optimum is taken over its price tree (or its
    single path), units only in the weeks with a water balance per period.
    A tree case is checked on its bounds; a deterministic one on every
    check of ref_unitcommit, UC_verdi.dat holding the weeks of the
    sequential window (labelled with their run week) and nothing else."""

    def reference(self):
        return UnitTreeReference(self)

    def optimum(self):
        return UnitTreeReference(self).solve()

    def compare(self, mode, folder, status):
        if self.markov is None and self.scenarios == 1:
            chk, log, opt = R.compare_default(self, mode, folder, status)
            ref = self._ref
            if self.units:
                saved, self.check_states = self.check_states, False
                U.compare_start_costs(self, ref, folder, log, chk)
                self.check_states = saved
                compare_window_states(self, ref, folder, chk)
            return chk, log, opt
        chk = R.Check()
        log = R.read_log(folder)
        if status != 0:
            chk.failures.append("the run ended with status %d" % status)
        ref = UnitTreeReference(self)
        opt = ref.solve()
        chk.lines.append("extensive form over %d nodes" % ref.nodes)
        chk.near("Bak-kost", log["bak"], opt)
        chk.near("Framkost", log["fram"], opt)
        return chk, log, opt


def window_weeks(case):
    """The weeks UC_verdi.dat lists: the sequential window cut to the run."""
    lo, hi = max(case.window[0], case.start), min(case.window[1], case.end)
    return list(range(lo, hi + 1)) if hi >= lo else []


def compare_window_states(case, ref, folder, chk):
    """UC_verdi.dat: one line per unit and week of the window, labelled
    with the run week whose states it holds, on the optimal face; no
    other week."""
    states = U.read_unit_states(folder)
    if states is None:
        chk.failures.append("UC_verdi.dat was not written")
        return
    want = window_weeks(case)
    got = sorted({k[3] for k in states})
    if got != want:
        chk.failures.append("UC_verdi.dat lists weeks %s, want the window's %s" % (got, want))
        return
    terms = {("state", t, j, i): {y: 1.0} for (t, j, i), y in ref.states.items()}
    faces = R.FaceRanges(ref.lp, ref.x, terms)
    bad = 0
    for week in want:
        t = week - case.start + 1
        n = len(case.layout(week)[0])
        for j in range(len(case.units)):
            rows = [v for k, v in states.items() if k[0] == j + 1 and k[3] == week]
            for row in rows:
                if len(row) < n:
                    chk.failures.append("UC_verdi.dat unit %d week %d: %d states, want %d" % (j + 1, week, len(row), n))
                    return
                for i in range(n):
                    if ("state", t, j, i) not in terms:
                        chk.failures.append("UC_verdi.dat unit %d week %d: the week has no unit rows" % (j + 1, week))
                        return
                    if not faces.within(chk, "UC_verdi.dat unit %d week %d period %d" % (j + 1, week, i + 1), row[i],
                                        ("state", t, j, i), 1.5e-3):
                        bad += 1
                        if bad > 3:
                            return
    chk.lines.append("UC_verdi.dat: the window's weeks %d-%d, every period on the optimal face" % (want[0], want[-1])
                     if want else "UC_verdi.dat: no week")


# ---------------------------------------------------- reservoir minimums
class MinimumCase(R.Case):
    """A deterministic case whose modules carry a weekly reservoir minimum
    (`vmin` {module name: [(week of the year from which it holds, Mm3)]},
    `mincode` {module name: code}) and whose constraints file gives some
    modules the start value of their minimum trajectory (`minres` {module
    name: Mm3}). The breach of a minimum costs `penalty` (price units per
    stored energy), far above every price, so the optimum keeps every
    minimum the trajectory leaves."""

    def __init__(self, name, **kw):
        self.vmin = kw.pop("vmin")
        self.mincode = kw.pop("mincode")
        self.minres = kw.pop("minres", {})
        self.penalty = kw.pop("penalty", 900.0)
        super().__init__(name, **kw)

    def description(self):
        text = super().description()
        out = []
        for line in text.splitlines():
            if line.startswith("[module "):
                name = line.split()[1].rstrip("]")
                if name in self.vmin:
                    line += " vmin=" + ",".join("%d:%s" % (w, U.num(v)) for w, v in self.vmin[name])
                line += " mincode=%d" % self.mincode.get(name, 0)
            if line.startswith("[penalties]"):
                line += " CMAMIN=%s" % U.num(self.penalty)
            out.append(line)
        out += ["[minres %s] start=%s" % (m, U.num(v)) for m, v in self.minres.items()]
        return "\n".join(out) + "\n"

    def given_minimum(self, m, week):
        v = 0.0
        for w, x in self.vmin.get(m.name, []):
            if w <= (week - 1) % 52 + 1:
                v = x
        return v

    def minimum_trajectory(self):
        """{(module name, week of the run from 1): the week's reservoir
        minimum} as the model makes it reachable: from the start volume (or
        the constraints file's start value) a minimum of code 0 or 1 that
        lies above the week's start is lowered to start - 0.001 + the water
        the week can store (the start itself when that is below 0.001), and
        the next week starts from the week's minimum. Without a module of
        code 1 the given minimums hold."""
        out = {}
        act = any(self.mincode.get(m.name, 0) == 1 for m in self.modules)
        s = {m.name: self.minres.get(m.name, self.start_volume(m)) for m in self.modules}
        for t, week in enumerate(self.weeks(), start=1):
            for m in self.modules:
                v = self.given_minimum(m, week)
                if act and self.mincode.get(m.name, 0) < 2 and v > s[m.name]:
                    inflow = self.module_inflow(m, 0, week)
                    storable = min(inflow, m.vmax - s[m.name])
                    if storable < inflow:
                        raise ValueError("the case's trajectory would pass water down from %s" % m.name)
                    lim = s[m.name] - 0.001 + storable
                    if v > lim:
                        v = s[m.name] if storable < 0.001 else lim
                s[m.name] = v
                out[m.name, t] = v
        return out

    def reference(self):
        return MinimumReference(self)

    def optimum(self):
        return MinimumReference(self).solve()


class MinimumReference(R.Reference):
    """The whole-horizon LP of a MinimumCase: every end-of-week volume at
    least the week's minimum of the trajectory. The water left at the end
    is worth its end value above the last week's minimum only (the end
    values span the reservoir between its minimum and its maximum), so the
    value of the water up to the minimum, a constant, leaves the cost."""

    def build(self, start_volumes=None, heads=None, volume_costs=None):
        lp = super().build(start_volumes, heads, volume_costs)
        case = self.case
        traj = case.minimum_trajectory()
        for (name, t), v in traj.items():
            lp.lo[self.vols[name, t, self.steps - 1]] = v
        T = len(case.weeks())
        below = sum(traj[m.name, T] * case.energy_to_sea(m) for m in case.modules)
        lp.var(1.0, 1.0, case.discount() ** T * case.end_value * below)
        return lp


# ------------------------------------------------------------ the cases
ALL_MODES = ["serial", "cplex", "mpi", "mpi5", "mpi_nomaster"]


def add_cases(out):
    """The cases of this module, into the suite's {name: case}."""
    M, P = R.Module, R.Period
    day_night = lambda: [P("DAG", "all:1-12", 1.2), P("NATT", "all:13-24", 0.8)]
    few = {"STAITER": 25, "MINITER": 2, "FKONV": 1e-10}

    # The four-level Markov chain of markov4 run with sequential periods
    # (seven stretches of 24 hours a week) and a unit on its station that
    # costs 150 a start, runs at least 60 % of its maximum and is stopped
    # before the first week. The backward problems of a trial state start
    # their unit from that trial state's running state at the end of the
    # week before, which differs from price path to price path.
    base = out["markov4"]
    out["markov4_startup"] = UnitTreeCase(
        "markov4_startup", modules=[M("R1", 101, vmax=30.0, qmax=50.0, pmax=50.0, gauge="G1")],
        gauges=dict(base.gauges), prices=list(base.prices), years=base.years, nppkt=base.nppkt, end=base.end,
        end_value=base.end_value, markov=copy.deepcopy(base.markov), modes=ALL_MODES,
        units=[U.StartUnit("R1", cost=150.0, qmin=60.0, initial=0)],
        note="markov4 with -sekv and a start-up unit: the backward problems' unit states per trial state")

    # Eight price scenarios per inflow year (the paths of price_scenarios)
    # with sequential periods of day and night and a unit whose start costs
    # 40 and whose minimum is half its maximum: each price scenario is a
    # trial state of its own whose unit state the backward problems start
    # from.
    base = out["price_scenarios"]
    out["startup_price_scenarios"] = UnitTreeCase(
        "startup_price_scenarios", modules=[M("R1", 101, vmax=30.0, qmax=50.0, pmax=50.0, gauge="G1")],
        periods=day_night(), gauges=dict(base.gauges), prices=list(base.prices), years=base.years,
        scenarios=base.scenarios, nppkt=base.nppkt, end=base.end, end_value=base.end_value,
        markov=copy.deepcopy(base.markov), sddp=dict(base.sddp), modes=ALL_MODES,
        units=[U.StartUnit("R1", cost=40.0, qmin=50.0, initial=0)],
        note="eight price scenarios per inflow year, sequential periods and a start-up unit")

    # A sequential window of weeks 3-5 in a run of weeks 1-6 (one balance a
    # week outside it): the unit has rows only inside the window and starts
    # week 3 stopped; UC_verdi.dat lists weeks 3-5, each line the states of
    # that run week.
    inflow = [14.0, 6.0, 20.0, 9.0, 12.0, 8.0] + [10.0] * 46
    prices = [30.0, 34.0, 27.0, 36.0, 25.0, 31.0] + [30.0] * 46
    out["startup_late_window"] = UnitTreeCase(
        "startup_late_window", modules=[M("R1", 101, vmax=60.0, qmax=50.0, pmax=50.0, gauge="G1")],
        periods=day_night(), gauges={"G1": inflow}, prices=prices, end=6, end_value=26.0, fill=30, sddp=few,
        window=(3, 5), modes=ALL_MODES, units=[U.StartUnit("R1", cost=10.0, qmin=40.0, initial=0)],
        note="sequential window of weeks 3-5 with a start-up unit; UC_verdi.dat lists the window")

    # A pump with start-up costs alone: the upper station of a cascade
    # feeds a small lower reservoir, and a pump that costs 5 a start and
    # runs at least 40 % of its capacity lifts water back by night; the
    # pump runs before the first week.
    out["startup_pump_alone"] = UnitTreeCase(
        "startup_pump_alone",
        modules=[M("OVRE", 501, vmax=40.0, qmax=40.0, pmax=50.0, gauge="G1", to="NEDRE"),
                 M("NEDRE", 502, vmax=6.0, qmax=20.0, pmax=10.0, gauge="G2")],
        periods=[P("DAG", "all:1-12", 1.5), P("NATT", "all:13-24", 0.5)],
        pumps=[R.Pump("PUMPE", station="OVRE", to="OVRE", frm="NEDRE", cap=15.0, power=10.0)],
        gauges={"G1": [6.0, 3.0, 8.0, 4.0] + [5.0] * 48, "G2": [4.0, 5.0, 3.0, 4.0] + [4.0] * 48},
        prices=[30.0, 34.0, 27.0, 31.0] + [30.0] * 48, end=4, end_value=24.0, fill=50,
        sddp=dict(few, MINITER=8), modes=ALL_MODES,
        units=[U.StartUnit("OVRE", cost=5.0, qmin=40.0, initial=1, pump=True)],
        note="a pump's unit alone, running before the first week, in a cascade")

    # Ramping in m and in cm per hour on a reservoir whose level rises by
    # 10 m over its upper half (10 Mm3 per m at the nominal head) and a
    # unit with start-up costs on its station: the limits bind in the
    # flood weeks, the unit pays a start after each stop.
    def ramp_unit(name, ramp, note):
        return UnitTreeCase(
            name, modules=[M("R1", 101, vmax=200.0, qmax=50.0, pmax=50.0, gauge="G1", levels=(1.0, 1.0, 1.1))],
            periods=day_night(), gauges={"G1": [4.0, 45.0, 50.0, 3.0] + [10.0] * 48},
            prices=[42.0, 18.0, 16.0, 40.0] + [30.0] * 48, end=4, end_value=28.0, fill=25,
            sddp=dict(few, MINITER=4), ramps=[ramp], modes=ALL_MODES,
            units=[U.StartUnit("R1", cost=20.0, qmin=30.0, initial=1)], note=note)
    out["ramp_mhour_startup"] = ramp_unit(
        "ramp_mhour_startup", U.Ramp("R1", unit="m/h", limits=[(1, 0.012, 0.009)]),
        note="m per hour over every sequential period, beside a start-up unit")
    out["ramp_cmweek_startup"] = ramp_unit(
        "ramp_cmweek_startup", U.Ramp("R1", unit="cm/week", only_end=True, limits=[(1, 200.0, 150.0)]),
        note="cm per week at the end of the week, beside a start-up unit")

    # A cascade of three reservoirs, dear weeks first: each would be drawn
    # down at once were it not for its minimum. The upper two have a
    # minimum above their start that the model lowers to what their inflow
    # can reach, the constraints file starting their trajectories below
    # their start volumes (so the first weeks may release more); the
    # lowest keeps an absolute minimum below its start.
    out["minres_cascade"] = MinimumCase(
        "minres_cascade",
        modules=[M("OVRE", 201, vmax=40.0, qmax=30.0, pmax=45.0, gauge="G1", inflow=156.0, to="LIA"),
                 M("LIA", 202, vmax=20.0, qmax=40.0, pmax=30.0, gauge="G1", inflow=104.0, to="NEDRE"),
                 M("NEDRE", 203, vmax=10.0, qmax=50.0, pmax=25.0, gauge="G1", inflow=52.0)],
        gauges={"G1": [1.0] * 52}, prices=[40.0, 38.0, 36.0, 20.0, 18.0, 30.0, 35.0, 22.0] + [30.0] * 44, end=8,
        end_value=25.0, fill=50, sddp={"STAITER": 30, "MINITER": 4, "FKONV": 1e-10},
        vmin={"OVRE": [(1, 25.0)], "LIA": [(1, 12.0), (6, 8.0)], "NEDRE": [(1, 3.0)]},
        mincode={"OVRE": 1, "LIA": 1, "NEDRE": 2}, minres={"OVRE": 14.0, "LIA": 6.0}, modes=ALL_MODES,
        note="reservoir minimums on a cascade, two of them starting from the constraints file's values")
    return out


def self_test(expect):
    """The tree LP against the suite's other optima where both apply: a
    Markov case and a price-scenario case without units or sequential
    periods against their extensive forms, a deterministic case with start-up
    costs and one with ramping against ref_unitcommit's LP."""
    import reference
    cases = reference.cases()
    for name in ("markov4", "price_scenarios"):
        base = cases[name]
        c = UnitTreeCase(name + "_tree", modules=copy.deepcopy(base.modules), gauges=dict(base.gauges),
                         prices=list(base.prices), years=base.years, scenarios=base.scenarios, nppkt=base.nppkt,
                         end=base.end, end_value=base.end_value, markov=copy.deepcopy(base.markov), options=[])
        want = R.ScenarioTreeReference(base).solve() if base.scenarios > 1 else R.MarkovReference(base).solve()
        expect(name + ": tree LP without units against the extensive form", c.optimum(), want)
    for name in ("startup_two", "startup_pump", "ramp_cmhour_sekv"):
        base = cases[name]
        c = copy.deepcopy(base)
        c.__class__ = UnitTreeCase
        expect(name + ": tree LP of one path against the constraints LP", c.optimum(), base.optimum())
    return []


# ------------------------------------------------------- repeated runs
def repeat(case, mode, tools, work, count):
    """Runs the case `count` times in `mode` and compares each run's bounds
    with the optimum: a fault that comes only with some orders of the
    workers' answers shows in a share of the runs. Each run's folder is
    kept only when the run fails. Returns the number of failed runs."""
    import shutil
    opt = case.optimum()
    failed = 0
    for k in range(1, count + 1):
        where = os.path.join(work, "run%02d" % k)
        folder, status = R.run_model(case, mode, tools, where)
        log = R.read_log(folder)
        tol = 1e-6 * max(1.0, abs(opt))
        ok = status == 0 and all(log[b] is not None and abs(log[b] - opt) <= tol for b in ("bak", "fram"))
        print("run %2d of %d: status %d Bak-kost %s Framkost %s %s" % (
            k, count, status, log["bak"], log["fram"], "exact" if ok else "DIFFERS (kept in %s)" % folder))
        if ok:
            shutil.rmtree(where, ignore_errors=True)
        else:
            failed += 1
    print("RESULT case=%s mode=%s optimum=%.10g: %d of %d runs exact" % (case.name, mode, opt, count - failed, count))
    return failed


def main():
    import argparse
    import sys
    ap = argparse.ArgumentParser(description="repeated runs of one reference case")
    for k in ("mkdata", "program", "cplex", "work", "case"):
        ap.add_argument("--" + k, required=True)
    ap.add_argument("--mpiexec", default="mpirun")
    ap.add_argument("--mode", default="mpi")
    ap.add_argument("--repeat", type=int, default=20)
    a = ap.parse_args()
    import reference
    case = reference.cases()[a.case]
    tools = {"mkdata": a.mkdata, "program": a.program, "cplex": a.cplex, "mpiexec": a.mpiexec}
    sys.exit(1 if repeat(case, a.mode, tools, a.work, a.repeat) else 0)


if __name__ == "__main__":
    main()
