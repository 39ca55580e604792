"""The result files of a run with sequential load periods against its
reference LP, per week and load period.

A week solved on sequential stretches (and a part week, which has only the
stretches from its first day on) is stored in the aggregate result file
ENMRES.h5 on the data set's load periods: each series holds one value per
stretch of the whole week (the result file's time steps), a load period's
value spread over its stretches by their hours, so the stretches of a load
period add up to the load period's value. Against the reference LP of the
case (SequentialReference, from the case's description alone):
  price        every stretch: the week's price times its load period's factor;
  hydro_prod   per load period: the energy the reference sells in it (a range
               over the LP's optimal face when it is not unique);
  net_price_elastic_power  per load period: minus that energy (all is sold);
  draw_down    per week: the week's production energy, each load period's
               share that of its hours in the week's own hours;
  spillage     per week: the energy the spill loses;
  storable_inflow  per week: the inflow of the week's own hours at the energy
               equivalents down to the sea;
  firm_power, energy_used_for_pumping, pumped_energy: 0.
The detailed results (detsimres.h5, written week by week) hold per module
the inflow and spill of every week (Mm3, the week's own hours) and per
stretch the production (MW): a load period's mean power over the hours it
has in the week; the area series the production energy spread like ENMRES's.

A run with sequential load periods and detailed results also writes the
sequential files DELVOL.SEKV (per week, scenario and boundary between the
week's stretches, from the start of the week to its end, every module's
volume, Mm3) and PIMAG.SEKV (per stretch every module's water value: the
value of one more Mm3 in the stretch's balance, in the stage objective's
units, ore/kWh x GWh per Mm3 discounted to the start of the run). Both are
checked against the reference: a volume within the optimal face of that
boundary's volume, a water value between the one-sided slopes of the
optimum in the stretch's inflow with the week's start volumes held at
those of the file (what the week's stage problem holds fixed).

The functions take the reference module `R` (reference.py) for its helpers.
"""
import os

import numpy as np


def week_hours(R, case, week):
    """The hours of each load period in the week's own hours, and the
    stretches of the whole week from Monday as (hours, load period)."""
    layout, _ = case.layout(week)
    own = [0.0] * len(case.periods)
    for h, k in layout:
        own[k] += h
    return own, R.sequential_periods(case)


def face(R, case, ref):
    """The reference's per-week quantities as ranges over its optimal face:
    ("prod", t, k) the energy of load period k in week t, ("prod", t) the
    week's, ("spill", t) the energy the week's spill loses (GWh)."""
    terms = {}

    def add(key, j, a):
        d = terms.setdefault(key, {})
        d[j] = d.get(j, 0.0) + a
    for m, t, k, j in ref.flows:
        e = m.energy_equivalent()
        add(("prod", t, k), j, e)
        add(("prod", t), j, e)
    for t in range(1, len(case.weeks()) + 1):
        for k in range(len(case.periods)):
            terms.setdefault(("prod", t, k), {})
        terms.setdefault(("spill", t), {})
    for m, t, j in ref.spills:
        add(("spill", t), j, m.energy_equivalent())
    return R.FaceRanges(ref.lp, ref.x, terms)


def read_series(path, groups):
    import h5py
    out = {}
    with h5py.File(path, "r") as f:
        for g in groups:
            if g not in f:
                continue
            for name in f[g]:
                if "val" in f[g][name]:
                    out[g + "/" + name] = f[g][name]["val"][()]
    return out


def compare_series(R, case, folder, chk):
    """Every ENMRES series and the detailed results' weekly and per-stretch
    series of a sequential case against its reference LP."""
    if case.pumps or case.contracts:
        raise RuntimeError("the sequential series are checked for cases without pumps and contracts")
    ref = R.SequentialReference(case)
    ref.solve()
    ranges = face(R, case, ref)
    weeks = case.weeks()
    stretches = R.sequential_periods(case)
    S = len(stretches)
    path = os.path.join(folder, "ENMRES.h5")
    if not os.path.exists(path):
        chk.failures.append("ENMRES.h5 was not written")
        return
    series = read_series(path, ("hydro_results", "market_results"))
    want = ["market_results/price", "hydro_results/hydro_prod", "market_results/net_price_elastic_power",
            "hydro_results/draw_down", "hydro_results/spillage", "hydro_results/storable_inflow",
            "market_results/firm_power", "hydro_results/energy_used_for_pumping", "hydro_results/pumped_energy"]
    missing = [w for w in want if w not in series]
    if missing:
        chk.failures.append("ENMRES.h5 lacks the series %s" % missing)
        return
    bad = []

    def expect(what, got, lo, hi, tol):
        if not (lo - tol <= got <= hi + tol) and len(bad) < 8:
            bad.append("%s: got %.6g, want %s" % (what, got, "%.6g" % lo if hi - lo < 1e-12 else "[%.6g, %.6g]" % (lo, hi)))
    for name in want:
        if series[name].shape[2] != S * len(weeks):
            chk.failures.append("ENMRES %s: %d time steps, want %d stretches x %d weeks"
                                % (name, series[name].shape[2], S, len(weeks)))
            return
    years = series["market_results/price"].shape[1]
    for y in range(years):
        for t, week in enumerate(weeks, start=1):
            own, _ = week_hours(R, case, week)
            block = slice((t - 1) * S, t * S)
            v = {n: np.asarray(series[n][0, y, block], dtype=np.float64) for n in want}
            tag = "scenario %d week %d" % (y + 1, week)
            for s, (h, k) in enumerate(stretches):
                p = case.price(y, week) * case.periods[k].factor
                expect("ENMRES price %s stretch %d" % (tag, s + 1), v["market_results/price"][s], p, p,
                       1e-4 * max(1.0, p))
            week_prod = ranges[("prod", t)]
            for k, per in enumerate(case.periods):
                steps = [s for s, (_, kk) in enumerate(stretches) if kk == k]
                lo, hi = ranges[("prod", t, k)]
                tol = 1e-4 * max(1.0, hi)
                expect("ENMRES hydro_prod %s %s" % (tag, per.name), float(np.sum(v["hydro_results/hydro_prod"][steps])),
                       lo, hi, tol)
                expect("ENMRES net_price_elastic_power %s %s" % (tag, per.name),
                       float(np.sum(v["market_results/net_price_elastic_power"][steps])), -hi, -lo, tol)
                share = own[k] / sum(own)
                expect("ENMRES draw_down %s %s (its share)" % (tag, per.name),
                       float(np.sum(v["hydro_results/draw_down"][steps])),
                       week_prod[0] * share, week_prod[1] * share, 1e-4 * max(1.0, week_prod[1]))
            expect("ENMRES draw_down %s" % tag, float(np.sum(v["hydro_results/draw_down"])), week_prod[0], week_prod[1],
                   1e-4 * max(1.0, week_prod[1]))
            lo, hi = ranges[("spill", t)]
            expect("ENMRES spillage %s" % tag, float(np.sum(v["hydro_results/spillage"])), lo, hi, 1e-4 * max(1.0, hi))
            inflow = sum(case.module_inflow(m, y % case.years, week) * case.energy_to_sea(m) for m in case.modules) \
                * sum(own) / R.HOURS_PER_WEEK
            expect("ENMRES storable_inflow %s" % tag, float(np.sum(v["hydro_results/storable_inflow"])), inflow, inflow,
                   1e-4 * max(1.0, inflow))
            for n in ("market_results/firm_power", "hydro_results/energy_used_for_pumping",
                      "hydro_results/pumped_energy"):
                expect("ENMRES %s %s" % (n.split("/")[1], tag), float(np.max(np.abs(v[n]))), 0.0, 0.0, 1e-6)
    chk.failures += bad
    if not bad:
        chk.lines.append("ENMRES: every series per week and load period as the reference's (%d stretches a week)" % S)
    compare_detailed(R, case, ref, ranges, folder, chk)
    compare_sequential_files(R, case, ref, folder, chk)


def compare_detailed(R, case, ref, ranges, folder, chk):
    """detsimres.h5 as the week-block road writes it (the detailed results
    not kept as module series): per module the week's inflow and spill, per
    stretch the production as its load period's mean power; the area's
    production energy per load period and its spill energy per week."""
    if case.sddp.get("SUPRESS_SEQ_RES", 1) <= 0:
        return    # the module series road, checked stretch by stretch elsewhere
    path = os.path.join(folder, "detsimres.h5")
    if not os.path.exists(path):
        chk.failures.append("detsimres.h5 was not written")
        return
    import h5py
    with h5py.File(path, "r") as f:
        numbers = [int(n) for n in f["result_description/ModulData"]["ModulNr"]]
    series = read_series(path, ("hydro_module_results", "area_results"))
    want = ["hydro_module_results/reservoir_inflow", "hydro_module_results/spillage", "hydro_module_results/hydro_prod",
            "area_results/hydro_prod", "area_results/spillage"]
    missing = [w for w in want if w not in series]
    if missing:
        chk.failures.append("detsimres.h5 lacks the series %s" % missing)
        return
    weeks = case.weeks()
    stretches = R.sequential_periods(case)
    S = len(stretches)
    T = len(weeks)
    bad = []

    def expect(what, got, lo, hi, tol):
        if not (lo - tol <= got <= hi + tol) and len(bad) < 8:
            bad.append("%s: got %.6g, want %s" % (what, got, "%.6g" % lo if hi - lo < 1e-12 else "[%.6g, %.6g]" % (lo, hi)))
    for name, steps in (("hydro_module_results/reservoir_inflow", T), ("hydro_module_results/spillage", T),
                        ("hydro_module_results/hydro_prod", S * T), ("area_results/hydro_prod", S * T),
                        ("area_results/spillage", T)):
        if series[name].shape[2] != steps:
            chk.failures.append("detsimres.h5 %s: %d steps, want %d" % (name, series[name].shape[2], steps))
            return
    spill_terms = {}
    for m, t, j in ref.spills:
        spill_terms.setdefault((m.name, t), {})[j] = 1.0
    spills = R.FaceRanges(ref.lp, ref.x, spill_terms)
    for y in range(series["hydro_module_results/reservoir_inflow"].shape[0]):
        for t, week in enumerate(weeks, start=1):
            own, _ = week_hours(R, case, week)
            tag = "year %d week %d" % (y + 1, week)
            for m in case.modules:
                c = numbers.index(m.nr)
                w = case.module_inflow(m, y % case.years, week) * sum(own) / R.HOURS_PER_WEEK
                expect("detsimres reservoir_inflow module %d %s" % (m.nr, tag),
                       float(series["hydro_module_results/reservoir_inflow"][y, c, t - 1]), w, w, 1e-4 * max(1.0, w))
                lo, hi = spills[(m.name, t)]
                expect("detsimres spillage module %d %s" % (m.nr, tag),
                       float(series["hydro_module_results/spillage"][y, c, t - 1]), lo, hi, 1e-4 * max(1.0, hi))
            for k, per in enumerate(case.periods):
                steps = [(t - 1) * S + s for s, (_, kk) in enumerate(stretches) if kk == k]
                lo, hi = ranges[("prod", t, k)]
                area = float(np.sum(series["area_results/hydro_prod"][y, 0, steps], dtype=np.float64))
                expect("detsimres area hydro_prod %s %s" % (tag, per.name), area, lo, hi, 1e-4 * max(1.0, hi))
                if own[k] > 0.0 and len(case.modules) == 1:
                    mw = series["hydro_module_results/hydro_prod"][y, 0, steps].astype(np.float64)
                    rate = 1000.0 / own[k]
                    expect("detsimres hydro_prod %s %s (mean power, MW)" % (tag, per.name), float(np.max(mw)),
                           lo * rate, hi * rate, 1e-3 * max(1.0, hi * rate))
                    expect("detsimres hydro_prod %s %s (the same in every stretch)" % (tag, per.name),
                           float(np.max(mw) - np.min(mw)), 0.0, 0.0, 1e-3 * max(1.0, hi * rate))
            lo, hi = ranges[("spill", t)]
            expect("detsimres area spillage %s" % tag, float(series["area_results/spillage"][y, 0, t - 1]), lo, hi,
                   1e-4 * max(1.0, hi))
    chk.failures += bad
    if not bad:
        chk.lines.append("detsimres: weekly inflow and spill, production per load period as the reference's")


def read_sekv(path):
    """A sequential file: the header's module numbers and {(week, scenario,
    index): (hours, [values])}."""
    with open(path) as f:
        lines = f.read().splitlines()
    numbers = [int(x) for x in lines[0].split()]
    out = {}
    for line in lines[1:]:
        if not line.strip():
            continue
        if line[:2] != "  " or len(line) < 22:
            raise RuntimeError("%s: a record does not start with its 22-position key: %r" % (path, line))
        w, s, i, h = (int(line[2 + 5 * k:6 + 5 * k]) for k in range(4))
        out[w, s, i] = (h, [float(line[22 + 9 * j:31 + 9 * j]) for j in range((len(line) - 22) // 9)])
    return numbers, out


def compare_sequential_files(R, case, ref, folder, chk):
    """DELVOL.SEKV and PIMAG.SEKV against the reference, for every
    sequential week and simulated scenario."""
    weeks = case.weeks()
    sequential = [w for w in weeks if case.sequential(w)]
    paths = [os.path.join(folder, n) for n in ("DELVOL.SEKV", "PIMAG.SEKV")]
    if not sequential:
        for p in paths:
            if os.path.exists(p):
                chk.failures.append("%s written by a run without sequential weeks" % os.path.basename(p))
        return
    for p in paths:
        if not os.path.exists(p):
            chk.failures.append("%s was not written" % os.path.basename(p))
            return
    (hd, delvol), (hp, pimag) = (read_sekv(p) for p in paths)
    want = [m.nr for m in case.modules]
    if hd != want or hp != want:
        chk.failures.append("sequential files' headers %s and %s, want the modules %s" % (hd, hp, want))
        return
    years = case.years
    keys_d = {(w, s, i) for w in sequential for s in range(1, years + 1)
              for i in range(len(case.layout(w)[0]) + 1)}
    keys_p = {(w, s, i) for (w, s, i) in keys_d if i >= 1}
    if set(delvol) != keys_d or set(pimag) != keys_p:
        chk.failures.append("sequential files: records %d and %d, want %d and %d (sequential weeks %s, %d scenarios)"
                            % (len(delvol), len(pimag), len(keys_d), len(keys_p), sequential, years))
        return
    # The boundaries' volumes over the optimal face, and the one-sided slopes
    # of the optimum in each stretch's inflow.
    terms, rows = {}, {}
    per_week = {}
    for m, t, r, v in ref.balances:
        per_week.setdefault((m.name, t), []).append((r, v))
    for (name, t), lst in per_week.items():
        for i, (r, v) in enumerate(lst, start=1):
            terms[name, t, i] = {v: 1.0}
            rows[name, t, i] = r
    fixed = {(m.name, 1, 0): case.start_volume(m) for m in case.modules}
    for m in case.modules:
        for t in range(2, len(weeks) + 1):
            terms[m.name, t, 0] = terms[m.name, t - 1, len(per_week[m.name, t - 1])]
    volumes = R.FaceRanges(ref.lp, ref.x, terms, fixed)
    delta = 1e-3
    start_var = {}
    for (name, t), lst in per_week.items():
        if t + 1 <= len(weeks):
            start_var[name, t + 1] = lst[-1][1]
    slope_cache = {}

    def stretch_slopes(t, i, starts):
        """The one-sided slopes of the optimum in the inflow of stretch i of
        week t, the week's start volumes fixed at `starts` (what the stage
        problem of the week holds fixed)."""
        key = (t, i, tuple(round(x, 6) for x in starts))
        if key in slope_cache:
            return slope_cache[key]
        lp = ref.lp
        saved = []
        for m, v0 in zip(case.modules, starts):
            j = start_var.get((m.name, t))
            if j is not None:
                saved.append((j, lp.lo[j], lp.hi[j]))
                # The file holds two decimals: the reference's own start
                # when the file's rounds to it.
                if abs(v0 - ref.x[j]) <= 0.006:
                    v0 = ref.x[j]
                lp.lo[j] = lp.hi[j] = min(max(v0, 0.0), m.vmax)
        try:
            base = lp.solve().fun
            out = []
            for m in case.modules:
                r = rows[m.name, t, i]
                slopes = []
                for sign in (-1.0, 1.0):
                    lp.rhs[r] += sign * delta
                    try:
                        slopes.append(-(lp.solve().fun - base) / (sign * delta))
                    finally:
                        lp.rhs[r] -= sign * delta
                out.append((min(slopes), max(slopes)))
        finally:
            for j, lo, hi in saved:
                lp.lo[j], lp.hi[j] = lo, hi
        slope_cache[key] = out
        return out
    bad = []
    for t, week in enumerate(weeks, start=1):
        if week not in sequential:
            continue
        layout, _ = case.layout(week)
        hours = np.cumsum([0] + [h for h, _ in layout])
        for s in range(1, years + 1):
            for i in range(len(layout) + 1):
                h, vals = delvol[week, s, i]
                if h != hours[i] and len(bad) < 8:
                    bad.append("DELVOL.SEKV week %d scenario %d boundary %d: %d hours, want %d" % (week, s, i, h, hours[i]))
                for j, m in enumerate(case.modules):
                    if not volumes.within(chk, "DELVOL.SEKV week %d scenario %d boundary %d module %d" % (week, s, i, m.nr),
                                          vals[j], (m.name, t, i), 0.006 + 1e-6 * m.vmax):
                        bad.append("(DELVOL.SEKV)")
            starts = delvol[week, s, 0][1][:len(case.modules)]
            for i in range(1, len(layout) + 1):
                h, vals = pimag[week, s, i]
                if h != hours[i] and len(bad) < 8:
                    bad.append("PIMAG.SEKV week %d scenario %d stretch %d: %d hours, want %d" % (week, s, i, h, hours[i]))
                for j, (m, (lo, hi)) in enumerate(zip(case.modules, stretch_slopes(t, i, starts))):
                    got = vals[j]
                    if not (lo - 0.006 - 1e-4 * abs(hi) <= got <= hi + 0.006 + 1e-4 * abs(hi)) and len(bad) < 8:
                        bad.append("PIMAG.SEKV week %d scenario %d stretch %d module %d: got %.2f, the optimum's slopes "
                                   "%.4f..%.4f" % (week, s, i, m.nr, got, lo, hi))
    chk.failures += [b for b in bad if b != "(DELVOL.SEKV)"]
    if not bad:
        chk.lines.append("DELVOL.SEKV and PIMAG.SEKV: %d and %d records as the reference's" % (len(delvol), len(pimag)))
