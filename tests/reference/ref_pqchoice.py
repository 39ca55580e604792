"""Reference cases of the PQ choice: a station whose curve of power against
discharge is not concave (its first segment is the least efficient), run
with the PQ choice off, on (PQVALG 1) and on in the final simulation too
(PQVALG 2), with one and with two balance steps a week, with an interest
rate, and with -simconvex.

What the runs must show, from the case's description alone:
- The passes solve every week on the concave envelope of the curve. The
  cases' curves end in their most efficient point, so the envelope is the
  straight line from 0 to (qmax, pmax): the backward bound is the optimum
  of the ordinary full-horizon LP (reference.Reference).
- PQVALG 0, 1 and -simconvex: the final simulation solves the same LPs, so
  the forward cost is that optimum too. With the PQ choice on the results
  value each period's discharge on the curve as read (below the envelope
  inside the first segments), and the market covers the energy the
  envelope promised and the curve does not give: the aggregate file's
  production per period is the curve's at the LP's discharge and the net
  market quantity its negative, whatever the interest rate (the cover finds
  the market step whose discounted price is the period's price); off, or
  with -simconvex, the production is the envelope's.
- PQVALG 2 (without -simconvex): the final simulation solves each week as
  a mixed-integer problem in which a segment runs only when those before
  it are full, against the future of the passes' LPs. The reference is that
  sequence: week by week one mixed-integer program (scipy milp) of the week
  with the curve's segments in order, followed by the LP weeks to the end,
  from the volume the previous week left; the forward cost is the sum of
  the weeks' costs and the end value. The log says so: " MIP solver
  Cbc+Clp".
"""
import os
import re

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, milp
from scipy.sparse import coo_matrix


class Model:
    """A mixed-integer program assembled variable by variable: equality
    rows, rows bounded above, integer columns."""

    def __init__(self):
        self.lo, self.hi, self.c, self.integer = [], [], [], []
        self.eq, self.ub = [], []

    def var(self, lo, hi, cost=0.0, integer=False):
        self.lo.append(lo)
        self.hi.append(np.inf if hi is None else hi)
        self.c.append(cost)
        self.integer.append(1 if integer else 0)
        return len(self.c) - 1

    def row(self, terms, rhs):
        self.eq.append((terms, rhs))

    def upper(self, terms, rhs):
        self.ub.append((terms, rhs))

    def solve(self):
        n = len(self.c)
        cons = []
        for rows, lo_eq in ((self.eq, True), (self.ub, False)):
            if not rows:
                continue
            r, cidx, v = [], [], []
            for i, (terms, _) in enumerate(rows):
                for j, a in terms:
                    r.append(i)
                    cidx.append(j)
                    v.append(a)
            a = coo_matrix((v, (r, cidx)), shape=(len(rows), n)).tocsr()
            b = np.array([rhs for _, rhs in rows])
            cons.append(LinearConstraint(a, b if lo_eq else -np.inf, b))
        res = milp(np.array(self.c), constraints=cons, integrality=np.array(self.integer),
                   bounds=Bounds(np.array(self.lo), np.array(self.hi)),
                   options={"mip_rel_gap": 1e-12})
        if res.status != 0:
            raise RuntimeError("reference mixed-integer program not solved: " + res.message)
        return res


def segments(case):
    """The curve's segments: (width m3/s, MW per m3/s) from 0 on."""
    out, q0, p0 = [], 0.0, 0.0
    for q, p in case.pq:
        out.append((q - q0, (p - p0) / (q - q0)))
        q0, p0 = q, p
    return out


def curve_power(case, q):
    """MW of the curve as read at a discharge (m3/s)."""
    q0, p0 = 0.0, 0.0
    for q1, p1 in case.pq:
        if q <= q1 + 1e-12:
            return p0 + (p1 - p0) * (q - q0) / (q1 - q0)
        q0, p0 = q1, p1
    return case.pq[-1][1]


def horizon(R, case, first, v0, mip):
    """The weeks from index `first` (1-based) to the end from start volume
    v0: week `first` with the curve's segments in order (integer marks) when
    `mip`, else on the envelope; every later week on the envelope. Returns
    the model and per period of week `first` (discharge column or segment
    columns, hours, period index), its balance steps' spill columns and its
    last end volume column."""
    R_ = R
    m = case.modules[0]
    d = case.discount()
    weeks = case.weeks()
    steps = len(case.periods) if case.magbal else 1
    e = m.energy_equivalent()
    mod = Model()
    prev = None
    first_week = None
    for t in range(first, len(weeks) + 1):
        week = weeks[t - 1]
        dt = d ** t
        price = case.price(0, week)
        flows = []
        for k, per in enumerate(case.periods):
            h = per.hours
            vol = R_.MM3_PER_M3S_HOUR * h
            if mip and t == first:
                cols, marks = [], []
                for g, (w, slope) in enumerate(segments(case)):
                    cols.append((mod.var(0.0, w * vol), slope / 3.6, w * vol))
                    if g >= 1:
                        marks.append(mod.var(0.0, 1.0, integer=True))
                # A segment runs only when the one before it is full.
                for g in range(1, len(cols)):
                    dl = marks[g - 1]
                    mod.upper([(cols[g - 1][0], -1.0), (dl, cols[g - 1][2])], 0.0)
                    mod.upper([(cols[g][0], 1.0), (dl, -cols[g][2])], 0.0)
                energy = [(j, a) for j, a, _ in cols]
                q = [j for j, _, _ in cols]
            else:
                j = mod.var(0.0, m.qmax * vol)
                energy, q = [(j, e)], [j]
            sale = mod.var(0.0, R_.MARKET_CAP_MW * h * R_.GWH_PER_MWH, -dt * price * per.factor)
            mod.row(energy + [(sale, -1.0)], 0.0)
            flows.append((q, energy, h, k))
        spills, end = [], None
        for s in range(steps):
            ks = range(len(case.periods)) if steps == 1 else [s]
            share = sum(case.periods[k].hours for k in ks) / R_.HOURS_PER_WEEK
            v = mod.var(0.0, m.vmax)
            sp = mod.var(0.0, None, dt * case.spill_penalty)
            spills.append(sp)
            terms = [(v, 1.0), (sp, 1.0)] + [(j, 1.0) for k in ks for j in flows[k][0]]
            rhs = share * case.module_inflow(m, 0, week)
            if prev is None:
                rhs += v0
            else:
                terms.append((prev, -1.0))
            mod.row(terms, rhs)
            prev = end = v
        if t == first:
            first_week = (flows, spills, end, dt, price)
    mod.c[prev] -= d ** len(weeks) * case.end_value * case.energy_to_sea(m)
    return mod, first_week


def final_simulation(R, case):
    """The final simulation of PQVALG 2 week by week: the week's cost
    (Mkr), its production per period (GWh) and its end volume."""
    m = case.modules[0]
    v = case.start_volume(m)
    total, weeks_out = 0.0, []
    d = case.discount()
    T = len(case.weeks())
    for t in range(1, T + 1):
        mod, (flows, spills, end, dt, price) = horizon(R, case, t, v, True)
        res = mod.solve()
        x = res.x
        cost = sum(dt * case.spill_penalty * x[sp] for sp in spills)
        prod = []
        for q, energy, h, k in flows:
            g = sum(a * x[j] for j, a in energy)
            prod.append(g)
            cost -= dt * price * case.periods[k].factor * g
        v = float(x[end])
        total += cost
        weeks_out.append((prod, v))
    total -= d ** T * case.end_value * case.energy_to_sea(m) * v
    return total * R.MKR_PER_ORE_GWH, weeks_out


class PQCase:
    """Mixin of a reference case with a station curve of its own (`pq`,
    points (m3/s, MW) ending at (qmax, pmax), whose most efficient point is
    the last), the PQ choice `pqvalg` and -simconvex."""

    def init_pq(self, kw):
        self.pq = kw.pop("pq")
        self.pqvalg = kw.pop("pqvalg")
        self.simconvex = kw.pop("simconvex", False)

    def check_curve(self):
        m = self.modules[0]
        if len(self.modules) != 1 or m.to or self.pumps or self.contracts or self.markov or self.scenarios > 1:
            raise ValueError("a PQ case has one station to the sea and a deterministic market")
        if self.pq[-1] != (m.qmax, m.pmax) or any(p * m.qmax > m.pmax * q + 1e-12 for q, p in self.pq):
            raise ValueError("the curve must end in (qmax, pmax), its most efficient point")

    def mixed_integer(self):
        return self.pqvalg >= 1.1 and not self.simconvex

    def choice(self):
        return self.pqvalg > 0 and not self.simconvex


def make_class(R):
    class Pqcase(PQCase, R.Case):
        def __init__(self, name, **kw):
            self.init_pq(kw)
            simconvex = kw.get("simconvex", False)
            super().__init__(name, **kw)
            self.options = ["-simconvex"] if self.simconvex else []
            self.sddp = dict(self.sddp, PQVALG=self.pqvalg)
            self.check_curve()

        def description(self):
            text = super().description()
            m = self.modules[0]
            line = "[module %s] nr=%d" % (m.name, m.nr)
            if line not in text:
                raise RuntimeError("the description has no module line to extend")
            pts = ",".join("%s:%s" % (repr(float(q)), repr(float(p))) for q, p in self.pq)
            return text.replace(line, line + " pq=" + pts)

        def optimum(self):
            return R.Reference(self).solve()

        def compare(self, mode, folder, status):
            return compare(R, self, mode, folder, status)
    return Pqcase


def compare(R, case, mode, folder, status):
    chk = R.Check()
    log = R.read_log(folder)
    if status != 0:
        chk.failures.append("the run ended with status %d" % status)
    ref = R.Reference(case)
    opt = ref.solve()
    chk.near("Bak-kost (the envelope's LP)", log["bak"], opt)
    mip_line = "\n  MIP solver Cbc+Clp\n" in log["text"]
    if mip_line != case.mixed_integer():
        chk.failures.append("the log %s the line ' MIP solver Cbc+Clp'" % ("has" if mip_line else "lacks"))
    if case.mixed_integer():
        fram, weeks = final_simulation(R, case)
        chk.lines.append("final simulation week by week: %s" % ", ".join("%.4f" % v for _, v in weeks))
        chk.near("Framkost (mixed-integer weeks)", log["fram"], fram, rel=1e-6)
        want = [prod for prod, _ in weeks]
    else:
        chk.near("Framkost", log["fram"], opt)
        want = production_of_lp(R, case, ref, chk)
    if want is not None:
        compare_enmres(R, case, folder, chk, want)
    return chk, log, opt


def production_of_lp(R, case, ref, chk):
    """Per week and period the energy (GWh) the results give the LP's
    discharge: on the curve as read with the PQ choice, on the envelope
    without; the discharge must be the same over the LP's optimal face."""
    m = case.modules[0]
    terms = {}
    lp = ref.lp
    # The discharge columns are the first of each period's columns in the
    # order Reference.build makes them: found by their upper bounds.
    cols = [j for j in range(len(lp.c)) if lp.lo[j] == 0.0 and lp.hi[j] is not None and any(
        abs(lp.hi[j] - m.qmax * R.MM3_PER_M3S_HOUR * p.hours) < 1e-12 for p in case.periods) and lp.c[j] == 0.0]
    P = len(case.periods)
    T = len(case.weeks())
    if len(cols) != P * T:
        raise RuntimeError("%d discharge columns found, want %d" % (len(cols), P * T))
    for i, j in enumerate(cols):
        terms[i] = {j: 1.0}
    face = R.FaceRanges(lp, ref.x, terms)
    out = []
    for t in range(T):
        row = []
        for k, per in enumerate(case.periods):
            i = t * P + k
            lo, hi = face[i]
            if hi - lo > 1e-6:
                chk.failures.append("the case's LP leaves the discharge of week %d period %d open (%.6g..%.6g Mm3)"
                                    % (t + 1, k + 1, lo, hi))
                return None
            q = lo / (R.MM3_PER_M3S_HOUR * per.hours)
            mw = curve_power(case, q) if case.choice() else q * m.pmax / m.qmax
            row.append(mw * per.hours * R.GWH_PER_MWH)
        out.append(row)
    return out


def compare_enmres(R, case, folder, chk, want):
    """ENMRES.h5 per week and load period: the production the results must
    give, the net market quantity its negative (all is sold, the market
    covering what the curve does not give), firm power 0."""
    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        chk.failures.append("ENMRES.h5 was not written")
        return
    import h5py
    with h5py.File(path, "r") as f:
        prod = f["hydro_results/hydro_prod/val"][()]
        sale = f["market_results/net_price_elastic_power/val"][()]
        firm = f["market_results/firm_power/val"][()]
    T = len(case.weeks())
    S = prod.shape[2] // T
    P = len(case.periods)
    if S == P:
        owner = list(range(P))
    elif S == 1 and P == 1:
        owner = [0]
    else:
        owner = [k for _, k in R.sequential_periods(case)]
        if len(owner) != S:
            chk.failures.append("ENMRES.h5: %d steps a week, not the load periods' layout" % S)
            return
    bad = []
    for y in range(prod.shape[1]):
        for t in range(T):
            for k in range(P):
                steps = [t * S + s for s in range(S) if owner[s] == k]
                g = float(np.sum(prod[0, y, steps], dtype=np.float64))
                u = float(np.sum(sale[0, y, steps], dtype=np.float64))
                tol = 1e-4 * max(1.0, abs(want[t][k]))
                tag = "scenario %d week %d period %d" % (y + 1, case.weeks()[t], k + 1)
                if abs(g - want[t][k]) > tol:
                    bad.append("ENMRES hydro_prod %s: got %.6g GWh, want %.6g" % (tag, g, want[t][k]))
                if abs(u + want[t][k]) > tol:
                    bad.append("ENMRES net_price_elastic_power %s: got %.6g GWh, want %.6g" % (tag, u, -want[t][k]))
                fp = float(np.max(np.abs(firm[0, y, steps])))
                if fp > 1e-5:
                    bad.append("ENMRES firm_power %s: %.6g, want 0" % (tag, fp))
    chk.failures += bad[:8]
    if not bad:
        chk.lines.append("ENMRES: production, market and firm power of every week and period as the reference's")


def cases(R):
    """The PQ-choice cases, keyed by name."""
    Pqcase = make_class(R)
    out = {}
    # One reservoir of 10 Mm3 on 12 Mm3 a week; dear and cheap weeks take
    # turns, the end value between them: a dear week runs all it holds, a
    # cheap week stores what it can and runs the rest, so every week's
    # discharge lies inside the curve's first two segments, where the curve
    # is below the envelope (20 m3/s give 10 MW, not 20).
    curve = [(20.0, 10.0), (40.0, 40.0), (50.0, 50.0)]

    def station():
        return [R.Module("R1", 101, vmax=10.0, qmax=50.0, pmax=50.0, gauge="G1")]
    base = dict(gauges={"G1": [12.0] * 52}, prices=[40.0, 15.0] * 26, end=4, end_value=20.0, fill=50, pq=curve,
                sddp={"STAITER": 20, "MINITER": 2, "FKONV": 1e-10})
    two = [R.Period("DAG", "all:9-20", 1.25), R.Period("NATT", "all:1-8,21-24", 0.75)]
    for name, kw in (
            ("pq_off", dict(pqvalg=0)),
            ("pq_choice", dict(pqvalg=1)),
            ("pq_choice_rente", dict(pqvalg=1, rente=8.0)),
            ("pq_mip", dict(pqvalg=2)),
            ("pq_mip_steps", dict(pqvalg=2, periods=two, magbal=1)),
            ("pq_mip_rente", dict(pqvalg=2, rente=8.0)),
            ("pq_simconvex", dict(pqvalg=2, simconvex=True))):
        args = dict(base, **kw)
        out[name] = Pqcase(name, modules=station(), note="PQ choice %s" % kw, **args)
    # A tenth of the station on 1.2 Mm3 a week, full from the start, two
    # balance steps a week whose prices differ by a thousandth: the
    # mixed-integer weeks choose between runs whose values differ by less
    # than 0.01 per Mm3, which the solver's tolerances must resolve.
    near = [R.Period("DAG", "all:9-20", 1.0005), R.Period("NATT", "all:1-8,21-24", 0.9995)]
    out["pq_mip_near"] = Pqcase(
        "pq_mip_near", modules=[R.Module("R1", 101, vmax=2.0, qmax=5.0, pmax=5.0, gauge="G1")],
        gauges={"G1": [1.2] * 52}, prices=[30.0] * 52, end=4, end_value=20.0, fill=100,
        pq=[(q / 10.0, p / 10.0) for q, p in curve], periods=near, magbal=1, pqvalg=2,
        sddp={"STAITER": 20, "MINITER": 2, "FKONV": 1e-10}, note="mixed-integer weeks of near prices")
    # A small reservoir on 27.5 Mm3 a week at prices that rise week by week
    # above the end value: the first week keeps the reservoir full for the
    # dearer weeks, the last runs it empty, and every week runs past the
    # second segment and into the last one by a part of it (2.3 to 5.3 Mm3
    # of its 6.048), so only the segment marks may be integer: an integer
    # discharge column there moves the weeks' costs.
    out["pq_mip_last_segment"] = Pqcase(
        "pq_mip_last_segment", modules=[R.Module("R1", 101, vmax=2.0, qmax=50.0, pmax=50.0, gauge="G1")],
        gauges={"G1": [27.5] * 52}, prices=[40.0, 41.0, 42.0, 43.0] * 13, end=4, end_value=20.0, fill=50, pq=curve,
        pqvalg=2, sddp={"STAITER": 20, "MINITER": 2, "FKONV": 1e-10}, note="mixed-integer weeks inside the last segment")
    return out


def self_test(R, expect):
    """The curve helpers and the week-by-week mixed-integer sequence on a
    hand-solved week."""
    failures = []
    c = cases(R)["pq_mip"]
    expect("pq curve at 30 m3/s", curve_power(c, 30.0), 25.0)
    expect("pq curve at 10 m3/s", curve_power(c, 10.0), 5.0)
    # One week, nothing kept (end value 0): 30.24 Mm3 at 50 m3/s give
    # 50 MW x 168 h; 12.096 Mm3 (20 m3/s) give 10 MW, 24.192 Mm3 40 MW.
    one = make_class(R)("pq_hand", modules=[R.Module("R", 1, vmax=2.0, qmax=50.0, pmax=50.0, gauge="G")],
                        gauges={"G": [24.192]}, prices=[30.0], end=1, end_value=0.0, fill=0, pq=c.pq, pqvalg=2,
                        spill_penalty=0.0)
    fram, weeks = final_simulation(R, one)
    expect("one mixed-integer week, by hand", fram, -40.0 * 168 * 1e-3 * 30.0 * 0.01)
    return failures
