#!/usr/bin/python3
"""Whole runs of the model program, one per command-line option and per
switch of the parameter files vardolin.CPAR, straff.CPAR and orvandel.CPAR,
each against one baseline run of a small data set.

The data set is the demo description cut down to four inflow years, a run of
eight weeks and at most two SDDP iterations, made once by vardolin-mkdata;
the baseline runs it with "-nohead" and nothing else changed. Every case
copies the data set (and, where it needs them, files the baseline run
wrote), changes one thing (an option, an environment variable, a line of a
parameter file, an answer of the dialog), runs the program and checks what
the change must show: an output line, a file written or left out, a cost
or iteration count that moves away from the baseline's, or the run's end.

A row without a run is a comment: the option or switch cannot change a case
of this size, and the row says why. A row with `xfail` names a fault still
open: its checks must fail (the case passes and says so), and a run that
meets them fails the case, so the row is flipped when the fault is mended.

  option_runs.py --list                          the case names, one a line
  option_runs.py --table                         the table with its comment rows
  option_runs.py --baseline --work W --mkdata M --program P
  option_runs.py --case NAME --work W --program P
  option_runs.py --case NAME --plant --work W --program P

With --plant the case runs with what it names taken away, once for each
way the row lists (its control run when it has one, else the baseline's
arguments and environment without its edits; then every further plant of
the row: a misspelt key or unit, the baseline's own value), and each run
must fail its checks: the exit status is 0 when every one fails. A row
whose checks the baseline itself would pass names a control: the run that
has everything of the case but its option, and the checks compare with that
run instead of the baseline (and, where a check asks, with the baseline as
well: an option ignored as a whole gives the baseline's run, not the
control's).
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir))

# Input files of the data set (what a case folder starts from).
DATA_FILES = ("DEMO.ENMD", "DEMO.PRISMOD", "DEMO.pri", "DYNMODELL.SIMT", "MANIFEST.txt", "PRISAVSNITT.DATA",
              "STYREFIL-PB027.YRK", "VVERD_000.KIRO", "answers.txt", "historical.h5", "model.h5",
              "orvandel.CPAR", "straff.CPAR", "vardolin.CPAR")

COST_LABELS = ("Framkost", "Bak-kost", "Driftkost")


def small_description():
    """The demo description made small: four inflow years, a data period of
    one year, a run of weeks 1-8, at most two iterations."""
    with open(os.path.join(ROOT, "demo", "demo.spec")) as f:
        text = f.read()
    for old, new in (("years=12", "years=4"), ("period=3", "period=1"), ("start=1 end=156", "start=1 end=8"),
                     ("STAITER=8 MINITER=3", "STAITER=2 MINITER=1")):
        if old not in text:
            raise RuntimeError("demo/demo.spec holds no '%s'" % old)
        text = text.replace(old, new)
    return text


def environment(extra):
    """The program's environment: no hand-over or option variables but those
    the case sets, the test mode, leak detection with the MPI libraries'
    start-up memory suppressed."""
    env = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS", "DEFAULT_vardolin", "CCP_JOBID"):
        env.pop(k, None)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(ROOT, "tests", "lsan.supp"))
    env.update({"KWO_TEST": "1", "HDF5_USE_FILE_LOCKING": "FALSE", "OMPI_ALLOW_RUN_AS_ROOT": "1",
                "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1", "OMPI_MCA_rmaps_base_oversubscribe": "1",
                "OMPI_MCA_hwloc_base_binding_policy": "none"})
    env.update(extra)
    return env


class Run:
    """One finished run: its folder, exit status and output."""

    def __init__(self, folder, status):
        self.folder = folder
        self.status = status
        with open(os.path.join(folder, "run.out"), encoding="latin-1") as f:
            self.text = f.read()
        # The program's own output ends where the leak checker's report begins.
        cut = self.text.find("\n=================================================================\n")
        self.out = self.text if cut < 0 else self.text[:cut]

    def path(self, name):
        return os.path.join(self.folder, name)

    def exists(self, name):
        return os.path.exists(self.path(name))

    def read(self, name, binary=False):
        with open(self.path(name), "rb" if binary else "r", **({} if binary else {"encoding": "latin-1"})) as f:
            return f.read()

    def cost(self, label):
        m = re.findall(r"^  %s +: +(\S+)" % re.escape(label), self.out, re.M)
        return float(m[-1]) if m else None

    def iterations(self):
        """The number of iteration lines "Iter: n" with their K-kost line
        (one per completed iteration, over all passes of the run)."""
        return len(re.findall(r"^  Iter: +\d+ .*F-kost:", self.out, re.M))

    def first_k(self):
        m = re.search(r"K-kost: +(\S+)", self.out)
        return float(m.group(1)) if m else None

    def warnings(self):
        return self.read("kwo_trace0.warn") if self.exists("kwo_trace0.warn") else ""


# ------------------------------------------------------------------ checks
# Each check is a function (run, base) -> None or a text naming the fault.

def ends(code):
    def check(r, b):
        if r.status != code:
            return "exit status %d, expected %d" % (r.status, code)
    return check


def says(*lines):
    """Every text occurs in the output, each as a whole line (trailing
    blanks of the line aside)."""
    def check(r, b):
        have = set(l.rstrip() for l in r.out.splitlines())
        for line in lines:
            if line.rstrip() not in have:
                return "no output line %r" % line
    return check


def says_in_order(*lines):
    def check(r, b):
        at = 0
        for line in lines:
            k = r.out.find(line, at)
            if k < 0:
                return "no %r after position %d" % (line, at)
            at = k + len(line)
    return check


def silent(*texts):
    def check(r, b):
        for t in texts:
            if t in r.out:
                return "the output holds %r" % t
    return check


def warns(text):
    def check(r, b):
        if text not in r.warnings():
            return "the warning list holds no %r (it holds %r)" % (text, r.warnings().strip())
    return check


def writes(*names):
    def check(r, b):
        for n in names:
            if not r.exists(n):
                return "no file %s" % n
    return check


def new_files(*names):
    """The files are written by this run and not by the baseline's."""
    def check(r, b):
        for n in names:
            if not r.exists(n):
                return "no file %s" % n
            if b.exists(n):
                return "the baseline run writes %s too: it shows nothing" % n
    return check


def tavo_module_file(name):
    """The module-coupling file of the short-term export against model.h5
    (read with h5py): one line per module with its module number, and two
    modules share an inflow-series index exactly when their inflow links
    name the same series."""
    def check(r, b):
        import h5py
        path = os.path.join(r.folder, name)
        if not os.path.exists(path):
            return "no file %s" % name
        with h5py.File(os.path.join(r.folder, "model.h5"), "r") as f:
            rows = f["hydro_data/DEMO/Module_data"][()]
            number = [int(x["res_id"]) for x in rows]
            links = [(x["r_infl_name"].decode().strip(), x["u_infl_name"].decode().strip()) for x in rows]
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
        if len(lines) != 3 + len(rows) or lines[2] != "CUTORDER":
            return "%s holds %d lines for %d modules" % (name, len(lines), len(rows))
        got = [tuple(int(v) for v in l.split()) for l in lines[3:]]
        if [g[1] for g in got] != number:
            return "%s: module numbers %r, model.h5 %r" % (name, [g[1] for g in got], number)
        index = {}
        for g, (reg, ureg) in zip(got, links):
            for series, i in ((reg, g[2]), (ureg, g[3])):
                if series and index.setdefault(series, i) != i:
                    return "%s: series %s under two indices" % (name, series)
        if len(set(index.values())) != len(index) or 0 in index.values():
            return "%s: series indices %r do not tell the series apart" % (name, index)
    return check


def tavo_cut_file(name, week):
    """A cut file of the short-term export: its first line names the week,
    its third is the table key, and every cut line holds the price, the cut
    value, the module count c, c pairs of coefficient and volume (the volume
    in per cent of the module's maximum, 0..100), the series count d and d
    inflow coefficients."""
    def check(r, b):
        path = os.path.join(r.folder, name)
        if not os.path.exists(path):
            return "no file %s" % name
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
        if len(lines) < 4 or "week%3d:" % week not in lines[0] or lines[2] != "TAVO_EXT_WATER_VALUES":
            return "%s does not begin as the cut file of week %d" % (name, week)
        for line in lines[3:]:
            f = line.split()
            c = int(f[2])
            if len(f) < 4 + 2 * c or len(f) != 4 + 2 * c + int(f[3 + 2 * c]):
                return "%s: a cut line of the wrong length: %r" % (name, line)
            if any(not -1e-6 <= float(v) <= 100.0 + 1e-6 for v in f[4:3 + 2 * c:2]):
                return "%s: a volume outside 0..100 %%: %r" % (name, line)
    return check


def leaves_out(*names):
    def check(r, b):
        for n in names:
            if r.exists(n):
                return "file %s written" % n
    return check


def same_file(name, other):
    """The run's file `name` is byte for byte the file `other` (a path in
    the case folder before the run, kept under other)."""
    def check(r, b):
        if not r.exists(name) or not r.exists(other):
            return "no %s or %s" % (name, other)
        if r.read(name, True) != r.read(other, True):
            return "%s differs from %s" % (name, other)
    return check


def file_lines(name, least):
    def check(r, b):
        if not r.exists(name):
            return "no file %s" % name
        n = len([l for l in r.read(name).splitlines() if l.strip()])
        if n < least:
            return "%s holds %d lines, expected at least %d" % (name, n, least)
    return check


def costs_move(*labels, rel=1e-6):
    """Each cost of the summary lies more than `rel` (relative) away from
    the baseline's: the change reached the stage problems."""
    def check(r, b):
        for label in labels or COST_LABELS[:1]:
            got, base = r.cost(label), b.cost(label)
            if got is None or base is None:
                return "no %s in the run or the baseline" % label
            if abs(got - base) <= rel * max(1.0, abs(base)):
                return "%s %.12g equals the baseline's %.12g" % (label, got, base)
    return check


def differs_from_baseline(name):
    """The run's file `name` is not the baseline's byte for byte."""
    def check(r, b):
        if not r.exists(name) or not b.exists(name):
            return "no %s in the run or the baseline" % name
        if r.read(name, True) == b.read(name, True):
            return "%s is the baseline's byte for byte" % name
    return check


def costs_hold(*labels, rel=1e-9):
    """Each cost equals the baseline's to the solver's tolerance (a switch
    that changes how a stage is solved, not its optimum)."""
    def check(r, b):
        for label in labels or COST_LABELS:
            got, base = r.cost(label), b.cost(label)
            if got is None or base is None:
                return "no %s in the run or the baseline" % label
            if abs(got - base) > rel * max(1.0, abs(base)):
                return "%s %.12g, the baseline's %.12g" % (label, got, base)
    return check


def first_k_moves(r, b):
    got, base = r.first_k(), b.first_k()
    if got is None or base is None:
        return "no K-kost line"
    if abs(got - base) < 0.005:
        return "the first backward cost %.2f is the baseline's" % got


def references(b):
    """The runs a case with a control compares with: the control run and
    the baseline's (each named); the baseline alone for a case without."""
    refs = [("the control run" if getattr(b, "baseline", None) else "the baseline run", b)]
    if getattr(b, "baseline", None) is not None:
        refs.append(("the baseline run", b.baseline))
    return refs


def moves_from_both(label):
    """The figure (a cost of the summary, or "K-kost": the first backward
    cost at its two decimals) lies away from the control run's and from the
    baseline's: the option did not fall back to either, the two ways a run
    loses it (its own value taken away, or the line ignored as a whole)."""
    def figure(run):
        return run.first_k() if label == "K-kost" else run.cost(label)

    def check(r, b):
        got = figure(r)
        for name, ref in references(b):
            want = figure(ref)
            if got is None or want is None:
                return "no %s in the run or in %s" % (label, name)
            near = 0.005 if label == "K-kost" else 1e-6 * max(1.0, abs(want))
            if abs(got - want) <= near:
                return "%s %.12g equals %s's %.12g (%s)" % (label, got, name, want, ref.folder)
    return check


# Lines of a parameter file's reader that say a key, a unit or a module was
# not taken.
REFUSED = re.compile(r"ukjent|ugyldig|unknown", re.I)


def nothing_refused(r, b):
    """No line says that a key, unit or module of a parameter file was
    unknown: every line the case wrote was taken."""
    for line in r.out.splitlines():
        if REFUSED.search(line):
            return "the run printed %r" % line.strip()


def iterations(cmp, n=None):
    """The count of iteration lines against n, or against the baseline's
    when n is None: cmp is one of "<", ">", "=="."""
    def check(r, b):
        got = r.iterations()
        want = b.iterations() if n is None else n
        ok = {"<": got < want, ">": got > want, "==": got == want}[cmp]
        if not ok:
            return "%d iteration lines, expected %s %d" % (got, cmp, want)
    return check


def no_run(r, b):
    """The run ended before the SDDP: no iteration, no result file."""
    if r.iterations() != 0:
        return "%d iteration lines" % r.iterations()
    for n in ("KUTT.SDDP", "ENMRES.h5"):
        if r.exists(n):
            return "file %s written" % n


def normal_end(r, b):
    if r.status != 0:
        return "exit status %d" % r.status
    if r.cost("Framkost") is None:
        return "no cost summary"


def first_k_not_below_last_bak(r, b):
    """A continued run holds the stored cuts from its first sweep: its first
    backward cost cannot lie below the baseline's last (the line's two
    decimals are the rounding)."""
    got, last = r.first_k(), b.cost("Bak-kost")
    if got is None or last is None:
        return "no K-kost or Bak-kost"
    if got < last - 0.005 - 1e-9 * abs(last):
        return "first K-kost %.2f below the stored cuts' bound %.6f" % (got, last)


def end_value(r):
    m = re.findall(r"^  Verdi av sluttmagasin +: +(\S+)", r.out, re.M)
    return float(m[-1]) if m else None


def forward_cost_splits(rel):
    """The final simulation's forward cost is its operating cost less the
    value of its end storage, within `rel` of the forward cost (the
    baseline's figures agree to 0.1 %)."""
    def check(r, b):
        fram, drift, verdi = r.cost("Framkost"), r.cost("Driftkost"), end_value(r)
        if fram is None or drift is None or verdi is None:
            return "no Framkost, Driftkost or end value"
        if abs(fram - (drift - verdi)) > rel * abs(fram):
            return "Framkost %.4f, but Driftkost %.4f less the end value %.4f is %.4f" % (fram, drift, verdi,
                                                                                         drift - verdi)
    return check


def end_value_part_holds(gap):
    """The split of the final simulation's forward cost: Driftkost less
    Framkost is the end-value part, the sum of the stage problems' future
    cost at their end states, which the last week's cuts form as tangents
    of the end-value description at the trial states. Those tangents lie
    above the concave end value everywhere, so the part is never below the
    summary's "Verdi av sluttmagasin" (the description itself at the end
    states; 0.005 is its printed rounding), and with the trial states near
    the end states it lies within `gap` (relative) above it."""
    def check(r, b):
        fram, drift, verdi = r.cost("Framkost"), r.cost("Driftkost"), end_value(r)
        if fram is None or drift is None or verdi is None:
            return "no Framkost, Driftkost or end value"
        part = drift - fram
        if part < verdi - 0.005 or part > verdi * (1.0 + gap) + 0.005:
            return "end-value part %.6f (Driftkost %.6f less Framkost %.6f), the end value %.2f" % (
                part, drift, fram, verdi)
    return check


def prismod_prices(path, week):
    """The point prices of one week of a price-model file, in file order."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    points = int(lines[0].split(",")[0])
    for i, line in enumerate(lines):
        words = line.split()
        if i > 4 and words and words[0] == str(week) and len(words) > 1:
            values = words[1:]
            k = i + 1
            while len(values) < points:
                values += lines[k].split()
                k += 1
            return [float(v) for v in values[:points]]
    return None


def cut_store_week(path, index):
    """One week index of the cut file KUTT.SDDP, read from its bytes: per
    price level the cuts in use, each with its coefficients and constant;
    with the header's counts and cut-module numbers."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    head = struct.unpack_from("<15i", data, 0)
    first, _last, c, d, slots, levels, weeks, _r8, _i4, length, _code, e = head[1:13]
    modules = list(struct.unpack_from("<%di" % c, data, 60))
    width = c + d + e
    out = []
    for level in range(1, levels + 1):
        at = (1 + (index - 1) * levels + level - 1) * length
        coeff = struct.unpack_from("<%dd" % (width * slots), data, at)
        const = struct.unpack_from("<%dd" % slots, data, at + 8 * width * slots)
        used, week, stored_level = struct.unpack_from("<3i", data, at + 8 * width * slots + 12 * slots)
        if week != first + index - 1 or stored_level != level:
            raise RuntimeError("KUTT.SDDP: record of week %d level %d where week %d level %d belongs"
                               % (week, stored_level, first + index - 1, level))
        out.append([(coeff[n * width:(n + 1) * width], const[n]) for n in range(min(used, slots))])
    return {"first": first, "c": c, "d": d, "modules": modules, "levels": out, "weeks": weeks}


def tavo_cuts_match_store(name, index, factor):
    """A cut file of the short-term export against the files it comes from:
    the verification number is the price factor, each level's price is the
    price model's point price of the export week times the factor, and each
    cut line's module coefficients are the factor times the coefficients of
    KUTT.SDDP at that week index, level and slot (the cut modules in the
    order of the module-coupling file)."""
    def check(r, b):
        if not r.exists(name) or not r.exists("KUTT.SDDP"):
            return "no %s or KUTT.SDDP" % name
        lines = r.read(name).splitlines()
        if not lines[1].endswith("Verification number: %.1f" % factor):
            return "%s: line 2 %r" % (name, lines[1])
        store = cut_store_week(r.path("KUTT.SDDP"), index)
        week = store["first"] + index
        prices = prismod_prices(r.path("DEMO.PRISMOD"), week)
        order = [int(l.split()[0]) for l in r.read("tavo-DEMO-modulserie.dat").splitlines()[3:]]
        order = [l for l in order if l > 0]
        rows = [l.split() for l in lines[3:]]
        want = sum(len(cuts) for cuts in store["levels"])
        if prices is None or len(prices) != len(store["levels"]) or len(rows) != want or want == 0:
            return "%s: %d cut lines, KUTT.SDDP %d cuts, %s prices of week %d" % (
                name, len(rows), want, "no" if prices is None else len(prices), week)
        k = 0
        for level, cuts in enumerate(store["levels"]):
            for coeff, _const in cuts:
                f = rows[k]
                k += 1
                if abs(float(f[0]) - factor * prices[level]) > 1e-6:
                    return "%s: price %s at level %d, the price model's %.6f x %.1f" % (
                        name, f[0], level + 1, prices[level], factor)
                if int(f[2]) != len(order):
                    return "%s: %s cut modules, the module file %d" % (name, f[2], len(order))
                for j, l in enumerate(order):
                    got, exact = float(f[3 + 2 * j]), factor * coeff[l - 1]
                    if abs(got - exact) > 5e-7 + 1e-9 * abs(exact):
                        return "%s: coefficient %s of cut module %d at level %d, KUTT.SDDP x %.1f gives %.6f" % (
                            name, f[3 + 2 * j], l, level + 1, factor, exact)
    return check


def cost_line_of_baseline(label):
    def check(r, b):
        line = re.search(r"^  %s +:.*$" % re.escape(label), b.out, re.M)
        if line is None or line.group(0) not in r.out:
            return "the %s line differs from the baseline's" % label
    return check


# ------------------------------------------------------------- case edits

def set_cpar(**values):
    """Edits vardolin.CPAR: each key's line replaced by the key and its value
    (the key written as given), a key the file lacks appended."""
    def edit(folder):
        path = os.path.join(folder, "vardolin.CPAR")
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
        for key, value in values.items():
            for i, line in enumerate(lines):
                words = line.split()
                if words and words[0].upper() == key.upper():
                    lines[i] = "%-16s %s" % (key, value)
                    break
            else:
                lines.append("%-16s %s" % (key, value))
        with open(path, "w", encoding="latin-1") as f:
            f.write("\n".join(lines) + "\n")
    return edit


def write(name, text):
    def edit(folder):
        with open(os.path.join(folder, name), "w", encoding="latin-1") as f:
            f.write(text)
    return edit


def remove(name):
    def edit(folder):
        os.remove(os.path.join(folder, name))
    return edit


def from_baseline(*names, keep_as=None):
    """Copies files the baseline run wrote into the case folder (and, with
    keep_as, a second copy of each under that prefix)."""
    def edit(folder, base):
        for n in names:
            shutil.copy(os.path.join(base, n), os.path.join(folder, n))
            if keep_as:
                shutil.copy(os.path.join(base, n), os.path.join(folder, keep_as + n))
    edit.needs_base = True
    return edit


def answers(replace, by):
    """Changes the dialog's answers file: the first `replace` becomes `by`."""
    def edit(folder):
        path = os.path.join(folder, "answers.txt")
        with open(path) as f:
            text = f.read()
        if replace not in text:
            raise RuntimeError("answers.txt holds no %r" % replace)
        with open(path, "w") as f:
            f.write(text.replace(replace, by, 1))
    return edit


def negative_inflow(series, days):
    """Makes the history of an inflow series of historical.h5 negative (its
    daily values with their signs turned) in the first `days` days of every
    year, so that the inflow of every module the series feeds runs out of
    its reservoir in the first weeks of the run."""
    def edit(folder):
        import datetime
        import h5py
        with h5py.File(os.path.join(folder, "historical.h5"), "r+") as f:
            d = f["historical_series/" + series]
            v = d[()]
            first = datetime.date(1994, 1, 1)
            for i in range(len(v)):
                day = first + datetime.timedelta(days=i)
                if (day - datetime.date(day.year, 1, 1)).days < days:
                    v[i] = -abs(v[i])
            d[...] = v
    return edit


def drawdown_block(iterations):
    """-printall's block of the cut solves' use of the unlimited draw-down
    columns: its four lines in order, a count of at least one use, a mean
    above the 0.001 that counts a use and not above the largest use, and as
    the last iteration one the run made (the run's last when it makes
    `iterations`)."""
    def check(r, b):
        lines = r.out.splitlines()
        head = [i for i, l in enumerate(lines) if l.strip() == "Bruk av negativ sikring ved kuttberegning:"]
        if len(head) != 1:
            return "%d draw-down headlines" % len(head)
        rows = lines[head[0] + 1:head[0] + 5]
        labels = ("   Antall     :", "   Snitt      :", "   Maks       :", "   Siste iter :")
        for row, label in zip(rows, labels):
            if not row.startswith(label):
                return "draw-down block line %r, expected %r" % (row, label)
        try:
            count = int(rows[0][15:35])
            mean, largest = float(rows[1][15:35]), float(rows[2][15:35])
            last = int(rows[3][15:35])
        except ValueError:
            return "draw-down block %r" % rows
        if not rows[1].endswith(" (Mm3)") or not rows[2].endswith(" (Mm3)"):
            return "draw-down amounts without their unit: %r" % rows[1:3]
        if count < 1 or not 0.001 < mean <= largest + 0.005 or last != iterations:
            return "draw-down block: %d uses, mean %.2f, largest %.2f, last iteration %d" % (count, mean, largest,
                                                                                            last)
    return check


# The dialog's answers with the short-term export chosen: code TAVO, yes,
# the proposed week and price kept.
TAVO_ANSWERS = answers(" <<  no further execution code", "TAVO\nJA\n <<  week\n <<  price\n"
                       " <<  no further execution code")

# A penalty file of one standard line: every module in every week.
def penalty(name, value, unit):
    return write("straff.CPAR", " 1\n '%s', %s, %s\n" % (name, value, unit))


# The inflow-model parameter file from its five lines.
def inflow_parameters(*lines):
    return write("orvandel.CPAR", "".join(" %s\n" % l for l in lines))


class Control:
    """Everything a case changes but the option or switch it names (its
    arguments, environment and edits, the baseline's where not given): the
    case with its option taken away, and with `compare` the run its checks
    compare with instead of the baseline."""

    def __init__(self, args=("-nohead",), env=None, edits=(), compare=True):
        self.args, self.env, self.edits = list(args), dict(env or {}), list(edits)
        self.compare = compare


class Case:
    def __init__(self, name, switch, change, checks=(), args=("-nohead",), env=None, edits=(), xfail=None,
                 note=None, control=None, plants=()):
        self.name, self.switch, self.change = name, switch, change
        self.checks, self.args, self.env, self.edits = list(checks), list(args), dict(env or {}), list(edits)
        self.xfail, self.note, self.control = xfail, note, control
        self.plants = list(plants)

    def planted(self):
        """The runs of the case with what it names taken away, each with
        its name: its control (or the baseline's arguments and environment
        with only the files copied from the baseline run), then every other
        way a user loses the option that the row lists (a misspelt key or
        unit, the baseline's own value)."""
        if self.control is not None:
            first = ("the control", self.control)
        else:
            first = ("the baseline's run", Control(edits=[e for e in self.edits if getattr(e, "needs_base", False)]))
        return [first] + self.plants

    @property
    def runs(self):
        return self.note is None


GROUP_A = {"VARDOPTS": "DEV"}
GROUP_B = {"VARDOPTS": "HPC"}
HELP = " Please consult the provided documentation or contact Talvex Energy Research."
HELP_GUIDE = " The options and what they do: docs/user-guide.md, section Running."
VERSION = " vardolin-10.2.0/linux :: 2021-11-10"
NSTOY_6 = "   Antall aar i dataperioden     4 kan ikke  vaere mindre enn NSTOY     6"
NO_CUTS = "  Skriver ut kutt ber. uten h-korreksjon, kode: 0"
STD_VALUES = (" Benytter standardverdier for alle styredata,", " se fil Std_vardolin.CPAR")


def cases():
    c = []
    add = lambda *a, **k: c.append(Case(*a, **k))

    # ---------------------------------------------------- the command line
    help_lines = says_in_order(HELP + "\n" + HELP_GUIDE + "\n")
    add("help", "-h", "help text, no run", [ends(0), says(HELP), help_lines, no_run], args=["-h"])
    add("help_long", "-help", "help text, no run", [ends(0), says(HELP), help_lines, no_run], args=["-help"])
    add("version", "-v", "version line, no run", [ends(0), says(VERSION), silent(HELP), no_run], args=["-v"])
    add("version_long", "-version", "version line, no run", [ends(0), says(VERSION), no_run], args=["-version"])
    add("version_and_help", "-h -v", "version line, then help line and an empty line",
        [ends(0), says_in_order(VERSION + "\n", HELP + "\n" + HELP_GUIDE + "\n", "\n"), no_run], args=["-h", "-v"])
    add("unknown_option", "(option package)", "unknown option: message, option list, the run stops",
        [ends(1), says(" #options>:ERROR: unknown option vardolin_foo", " #options>:vardolin parameters are",
                       " #options>: -nocutsave", " #options>:*options* STOPPING: error parsing arguments"), no_run],
        args=["-nohead", "-foo"])
    add("text_before_option", "(option package)", "text before the first option stops the run",
        [ends(1), says(" #options>:*parse* please use - or -- to specify options, nohead not accepted"), no_run],
        args=["nohead"])
    add("bad_logical", "(option package)", "a logical option given 1 stops the run",
        [ends(1), says(" #options>:*lget* bad logical expression for vardolin_forts: 1"), no_run],
        args=["-nohead", "-forts", "1"])
    add("double_dash_capitals", "(option package)", "--NOHEAD is -nohead: the baseline's run",
        [normal_end, says("  Ingen hogdekorreksjon"), cost_line_of_baseline("Framkost")], args=["--NOHEAD"],
        control=Control(args=[], compare=False))
    add("default_environment", "DEFAULT_vardolin", "the variable's -nohead counts as given: the baseline's run",
        [normal_end, says("  Ingen hogdekorreksjon"), cost_line_of_baseline("Framkost"),
         cost_line_of_baseline("Bak-kost")], args=[], env={"DEFAULT_vardolin": "-nohead"},
        control=Control(args=[], compare=False))
    add("default_environment_unknown", "DEFAULT_vardolin", "an unknown option there is reported twice, the run goes on "
        "to the baseline's results and files",
        [normal_end, says(" #options>:ERROR: unknown option _vardolin_foo", " #options>:ERROR: unknown option vardolin_foo"),
         cost_line_of_baseline("Framkost"), cost_line_of_baseline("Bak-kost"), writes("ENMRES.h5", "KUTT.SDDP")],
        env={"DEFAULT_vardolin": "-foo"})
    add("default_environment_case", "DEFAULT_vardolin", "not lower-cased: -NOHEAD there is unknown, the run "
        "keeps its head correction",
        [normal_end, says(" #options>:ERROR: unknown option vardolin_NOHEAD", "  Ingen hogdekorreksjon tilgjengelig",
                          "  Bruker hogdekorreksjon"), new_files("HKORR.SDDP", "MAGVOL.SDDP")],
        args=[], env={"DEFAULT_vardolin": "-NOHEAD"})
    add("nohead_off", "-nohead", "without it: head correction, a first run without and a rerun with it",
        [normal_end, says("  Ingen hogdekorreksjon tilgjengelig", "  Bruker hogdekorreksjon", "  Magasinfylling innlest"),
         new_files("HKORR.SDDP", "MAGVOL.SDDP"), silent(NO_CUTS)],
        args=[])
    add("sim", "-sim", "pure simulation on the baseline's cuts: no iteration, the cut file kept, its final simulation",
        [normal_end, says("  Rein simulering, kutt uten hogdekorreksjon", "  Avsluttende simulering"),
         iterations("==", 0), same_file("KUTT.SDDP", "baseline_KUTT.SDDP"), costs_hold("Framkost", "Driftkost")],
        args=["-nohead", "-sim"], edits=[from_baseline("KUTT.SDDP", keep_as="baseline_")])
    add("forts", "-forts", "continues from the baseline's cuts: first backward cost from its bound, the cut file grows",
        [normal_end, says("  Fortsetter fra innleste kutt uten hogdekorreksjon"), first_k_not_below_last_bak,
         first_k_moves],
        args=["-nohead", "-forts"], edits=[from_baseline("KUTT.SDDP")])
    add("sim_and_forts", "-sim -forts", "warning, -forts reset: a pure simulation",
        [normal_end, warns("incompatible options: SIM and FORT - FORT reset to .FALSE."),
         says("  Rein simulering, kutt uten hogdekorreksjon"), iterations("==", 0)],
        args=["-nohead", "-sim", "-forts"], edits=[from_baseline("KUTT.SDDP")])
    add("newhead", "-newhead", "reads the baseline's NY_HKORR/NY_MAGVOL, writes them back under the plain names, uses them",
        [normal_end, says("  Hogdekorreksjon innlest", "  Magasinfylling innlest", "  Bruker hogdekorreksjon"),
         silent("  Ingen hogdekorreksjon tilgjengelig"),
         same_file("HKORR.SDDP", "baseline_NY_HKORR.SDDP"), same_file("MAGVOL.SDDP", "baseline_NY_MAGVOL.SDDP")],
        args=["-newhead"], edits=[from_baseline("NY_HKORR.SDDP", "NY_MAGVOL.SDDP", keep_as="baseline_")])
    add("newhead_and_nohead", "-newhead -nohead", "warning, -nohead reset: the run uses the head correction read",
        [normal_end, warns("incompatible options: NEWHEAD and NOHEAD - NOHEAD reset to .FALSE."),
         says("  Hogdekorreksjon innlest", "  Bruker hogdekorreksjon")],
        args=["-nohead", "-newhead"], edits=[from_baseline("NY_HKORR.SDDP", "NY_MAGVOL.SDDP")])
    add("forts_and_newhead", "-forts -newhead", "warning, -newhead reset: continues from the cuts",
        [normal_end, warns("incompatible options: FORT and NEWHEAD - NEWHEAD reset to .FALSE."),
         says("  Fortsetter fra innleste kutt uten hogdekorreksjon"), silent("  Hogdekorreksjon innlest")],
        args=["-forts", "-newhead"], edits=[from_baseline("KUTT.SDDP")])
    add("tavokutt", "-tavokutt", "with code TAVO chosen, the cut files of the given weeks for the short-term model",
        [normal_end, new_files("tavo-DEMO-kuttuke3.dat", "tavo-DEMO-kuttuke5.dat", "tavo-DEMO-modulserie.dat"),
         tavo_cut_file("tavo-DEMO-kuttuke3.dat", 4), tavo_cut_file("tavo-DEMO-kuttuke5.dat", 6),
         tavo_module_file("tavo-DEMO-modulserie.dat"),
         silent("-tavokutt: no cuts written")],
        args=["-nohead", "-tavokutt", "3,5"], edits=[TAVO_ANSWERS])
    add("printall", "-printall", "the iteration statistics file fort.57, one line per iteration; no cut solve "
        "draws a reservoir below empty, so no draw-down block",
        [normal_end, new_files("fort.57"), file_lines("fort.57", 2),
         silent("Bruk av negativ sikring ved kuttberegning")], args=["-nohead", "-printall"])
    add("printall_drawdown", "-printall",
        "empty reservoirs and a negative inflow history of series HOY in the run's weeks: the cut solves draw "
        "the reservoirs it feeds below empty, and the report shows the draw-down block",
        [normal_end, iterations("==", 2), drawdown_block(2)], args=["-nohead", "-printall"],
        edits=[negative_inflow("HOY", 63), answers("A\n65\n", "A\n0\n")])
    add("simconvex", "-simconvex", "the convex stage model in the final simulation: its costs move",
        [normal_end, costs_move("Framkost", "Driftkost")], args=["-nohead", "-simconvex"])
    add("kalib", "-kalib", "",
        note="copies the step prices that the pass set-up found at the preference objects' positions back into "
             "the market step record before every pass; the data maker's data sets hold no price-dependent "
             "market objects, and no routine of a pass changes those prices, so nothing can change")
    add("sekv", "-sekv", "sequential load periods over the run's weeks: message, costs move",
        [normal_end, says("  Sekvensielle prisavsnitt fra uke   1 til uke    8"), costs_move("Framkost", "Bak-kost")],
        args=["-nohead", "-sekv"])
    add("bruv", "-bruv", "the multi-area model's water values: their area file is asked for",
        [ends(1), says(" Missing input file: DATA_OMRADE.BRUV", " Missing input file: vardolin_zqm.link"), no_run],
        args=["-nohead", "-bruv"])
    add("nocutsave", "-nocutsave", "no cut file, the results still written",
        [normal_end, leaves_out("KUTT.SDDP"), silent(NO_CUTS), writes("ENMRES.h5")], args=["-nohead", "-nocutsave"])
    add("startcut", "-startcut", "end values from the baseline's cuts: code KUTT on, the costs move",
        [normal_end, says(" KUTT - 1 -  Sluttverdisetting basert paa tidligere beregnede kutt"), costs_move("Framkost")],
        args=["-nohead", "-startcut"], edits=[from_baseline("KUTT.SDDP")])
    add("hidden_group_locked", "VARDOPTS", "-nomaster without the access code is an unknown option",
        [ends(1), says(" #options>:ERROR: unknown option vardolin_nomaster"), no_run], args=["-nohead", "-nomaster"])
    add("hidden_group_mixed_case", "VARDOPTS", "the code in mixed case unlocks nothing",
        [ends(1), says(" #options>:ERROR: unknown option vardolin_nytrekk"), no_run],
        args=["-nohead", "-nytrekk"], env={"VARDOPTS": "Hpc"})
    add("strategi", "-strategi (A)", "no final simulation; the cuts of the iterations kept in the cut file, the "
        "result file without series",
        [says("  Ikke avsluttende simulering"), silent("  Avsluttende simulering", " Unable to write results"),
         ends(0), writes("KUTT.SDDP", "ENMRES.h5"), iterations("==", 2)],
        args=["-nohead", "-strategi"], env=GROUP_A)
    add("sim_and_strategi", "-sim -strategi (A)", "warning, -strategi reset: the pure simulation's final simulation",
        [normal_end, warns("incompatible options: SIM and STRATEGI - STRATEGI reset to .FALSE., running ONLY SIM"),
         says("  Avsluttende simulering")],
        args=["-nohead", "-sim", "-strategi"], env=GROUP_A, edits=[from_baseline("KUTT.SDDP")])
    add("coldstart", "-coldstart (A)", "every stage solve rebuilds its LP without its cut rows: two cut rounds "
        "(TOMMAX 2, enough for the warm solves) no longer suffice",
        [ends(1), says(" Statusvariabel  ISTATE =    20")], args=["-nohead", "-coldstart"], env=GROUP_A,
        edits=[set_cpar(TOMMAX=2)])
    # Two rows of options that change nothing a run shows (their planted
    # form is the option refused: the group left closed).
    add("printitera_printlp", "-printitera -printlp (A)", "accepted under group A; the baseline's results",
        [normal_end, costs_hold()], args=["-nohead", "-printitera", "1,2", "-printlp"], env=GROUP_A,
        control=Control(args=["-nohead", "-printitera", "1,2", "-printlp"], compare=False))
    # The draw is seeded from the clock, so only what every draw changes is
    # checked: the final simulation's inflows are drawn, never the history
    # (the first backward cost, at two decimals, may come out as the
    # baseline's).
    add("nytrekk", "-nytrekk (B)", "forward scenarios and the final simulation drawn anew from the fitted inflow "
        "model: no failed-draw line, the final simulation's costs move",
        [normal_end, silent(" Nytt trekk ikke utfort "), costs_move("Framkost", "Driftkost")],
        args=["-nohead", "-nytrekk"], env=GROUP_B)
    add("job", "-job (B)", "accepted under group B; no scheduler command in this build: the baseline's results",
        [normal_end, costs_hold()], args=["-nohead", "-job"], env=dict(GROUP_B, CCP_JOBID="17"),
        control=Control(args=["-nohead", "-job"], env={"CCP_JOBID": "17"}, compare=False))
    add("nomaster", "-nomaster (A, B)", "",
        note="chooses the lock-step scheme over the master/worker scheme, which only several processes have; "
             "the runs under mpirun with -nomaster are the reference cases test_reference_*_mpi_nomaster")
    add("fixedorder", "-fixedorder (A, B)", "",
        note="the master's hand-out order with several processes; the master/worker results vary with the order "
             "of the workers' answers at the solver's tolerance, so a small run cannot tell the order")
    add("printlp_flag", "-printlp", "",
        note="sets the flag the loops set per iteration from -printitera; no routine of the run reads the flag "
             "(the row printitera_printlp shows the options accepted)")

    # ------------------------------------------------------- vardolin.CPAR
    add("cpar_missing", "vardolin.CPAR", "missing: every standard value, Std_vardolin.CPAR written (27 lines), "
        "STAITER 50 lets the run go on past 2 iterations",
        [normal_end, says(*STD_VALUES), new_files("Std_vardolin.CPAR"), file_lines("Std_vardolin.CPAR", 27),
         iterations(">")], edits=[remove("vardolin.CPAR")])
    add("cpar_staiter_cap", "STAITER", "20000: limit message, cut to 10000; the run goes on to convergence",
        [normal_end, says(" Den innleste verdien for variabelen STAITER ligger utenfor ",
                          " gyldighetsomr}det og er derfor byttet ut med grenseverdien(10000)."), iterations(">")],
        edits=[set_cpar(STAITER=20000)])
    add("cpar_miniter_rejected", "MINITER", "0: rejected, every value standard, Std_vardolin.CPAR written",
        [normal_end, says(" Den innleste verdien for variabelen MINITER er ugyldig.", *STD_VALUES),
         new_files("Std_vardolin.CPAR"), iterations(">")], edits=[set_cpar(MINITER=0)])
    add("cpar_unknown_key", "(vardolin.CPAR)", "an unknown key: message, the rest read",
        [normal_end, says("  Filen vardolin.CPAR: ukjent data FOOBAR"), leaves_out("Std_vardolin.CPAR"),
         costs_hold()], edits=[set_cpar(FOOBAR=1)])
    add("cpar_read_error", "(vardolin.CPAR)", "a value that is no number: read error, every value standard",
        [normal_end, says(" Feil ved lesing av fila vardolin.CPAR.", *STD_VALUES), new_files("Std_vardolin.CPAR")],
        edits=[set_cpar(STAITER="abc")])
    add("cpar_fkonv", "FKONV", "50 %: the stop rule fires earlier than the baseline's 3 % under STAITER 20",
        [normal_end, iterations("<"), nothing_refused], edits=[set_cpar(STAITER=20, FKONV=50)],
        control=Control(edits=[set_cpar(STAITER=20)]),
        plants=[("the key misspelt", Control(edits=[set_cpar(STAITER=20, FKONVX=50)]))])
    add("cpar_staiter1", "STAITER1 MINITER1", "2 and 1: the first run of the head-correction pair stops after "
        "two iterations, the rerun after STAITER 2 (nohead_off's first run goes on to convergence)",
        [normal_end, says("  Ingen hogdekorreksjon tilgjengelig", "  Bruker hogdekorreksjon"), iterations("==", 4)],
        args=[], edits=[set_cpar(STAITER1=2, MINITER1=1)])
    add("cpar_tommax", "TOMMAX", "1: a stage solve that needs a second cut round stops with status 20",
        [ends(1), says(" En feil er oppst}tt under baklengs beregning:", " Statusvariabel  ISTATE =    20")],
        edits=[set_cpar(TOMMAX=1)])
    add("cpar_tommax_enough", "TOMMAX", "2: enough for the warm solves: the baseline's optimum; the last round "
        "takes every violated cut, so the cut file is not the baseline's byte for byte",
        [normal_end, costs_hold(), differs_from_baseline("KUTT.SDDP")], edits=[set_cpar(TOMMAX=2)])
    add("cpar_haldkut", "HALDKUT", "2: the cut store cannot hold a pass: the run stops",
        [ends(1), no_run], edits=[set_cpar(HALDKUT=2)])
    add("cpar_ctank_low", "CTANK", "below the largest cost: warning with that cost; STR_MAGBR then above 0.9 CTANK",
        [normal_end, says(" Den innleste verdien for variabelen CTANK er uheldig; den b|r minst settes til         53.4",
                          " Den innleste verdien for variabelen STR_MAGBR er for h|y; den settes til          0.9")],
        edits=[set_cpar(CTANK=1)])
    add("cpar_str_magbr", "STR_MAGBR", "above 0.9 CTANK: cut to 90.0 with the warning",
        [normal_end, says(" Den innleste verdien for variabelen STR_MAGBR er for h|y; den settes til         90.0")],
        edits=[set_cpar(STR_MAGBR=1000)])
    add("cpar_resstoy", "RESSTOY", "1: the residual noise model: message, the backward costs move",
        [normal_end, says("  Bruker residualmodell for tilsig (ikke standard)"), costs_move("Framkost")],
        edits=[set_cpar(RESSTOY=1)])
    add("cpar_juke_aggr", "JUKE_AGGR_PRAVSN", "4: one load period from week 4: message, costs move",
        [normal_end, says("  Aggregering av prisavsnitt fra og med uke    4"), costs_move("Framkost", "Bak-kost")],
        edits=[set_cpar(JUKE_AGGR_PRAVSN=4)])
    add("cpar_jsekv", "JSEKV_STARTUKE JSEKV_SLUTTUKE", "with -sekv: the sequential window of weeks 3-5",
        [normal_end, says("  Sekvensielle prisavsnitt fra uke   3 til uke    5"), moves_from_both("Framkost"),
         nothing_refused],
        args=["-nohead", "-sekv"], edits=[set_cpar(JSEKV_STARTUKE=3, JSEKV_SLUTTUKE=5)],
        control=Control(args=["-nohead", "-sekv"]),
        plants=[("the keys misspelt", Control(args=["-nohead", "-sekv"],
                                              edits=[set_cpar(JSEKV_STARTUK=3, JSEKV_SLUTTUK=5)]))])
    add("cpar_magbal", "MAGBAL", "0: reservoir balance for the whole week only: costs move",
        [normal_end, costs_move("Framkost", "Bak-kost")], edits=[set_cpar(MagBal=0)])
    add("cpar_framsomsluttsim", "FRAMSOMSLUTTSIM", "0: the convex forward model: the iteration costs move",
        [normal_end, first_k_moves], edits=[set_cpar(FramSomSluttsim=0)])
    add("cpar_pqvalg2", "PQVALG", "2 (PQVALG2): the final simulation solves with the curves as read, a "
        "mixed-integer solve: message",
        [normal_end, says("  MIP solver Cbc+Clp")], edits=[set_cpar(PQValg=2)])
    # The data maker's curves are convex, so the mixed-integer final
    # simulation has the LP's optimum.
    add("cpar_pqvalg2_costs", "PQVALG", "2: the mixed-integer final simulation keeps its costs consistent and "
        "equal to the LP's (convex curves)",
        [normal_end, end_value_part_holds(0.005), costs_hold("Framkost", "Driftkost", rel=1e-4)],
        edits=[set_cpar(PQValg=2)])
    # Prices in kr per MWh: a currency of two letters, right-adjusted in the
    # price unit; the export writes sub-units per kWh.
    add("tavokutt_kr_per_mwh", "-tavokutt (currency.txt)", "kr per MWh: the cut file in sub-units per kWh, "
        "prices and coefficients a tenth of the price model's and the cut store's",
        [normal_end, tavo_cuts_match_store("tavo-DEMO-kuttuke3.dat", 3, 0.1)],
        args=["-nohead", "-tavokutt", "3"], edits=[TAVO_ANSWERS, write("currency.txt", "kr\n|re\nMWh\n70\n")])
    add("tavokutt_sub_unit", "-tavokutt", "no currency file: sub-units per kWh, the factor 1",
        [normal_end, tavo_cuts_match_store("tavo-DEMO-kuttuke3.dat", 3, 1.0)],
        args=["-nohead", "-tavokutt", "3"], edits=[TAVO_ANSWERS])
    add("baseline_costs", "(baseline)", "the baseline's operating cost less its forward cost is the stage "
        "problems' future cost at the end, at or just above the end value",
        [normal_end, end_value_part_holds(0.005)])
    add("cpar_nodeprisprofil", "NODEPRISPROFIL", "1: message, price profiles per price point, the run ends normally",
        [says("  Bruker intraweek prisprofil tilpasset prispunktene"), normal_end],
        edits=[set_cpar(NodePrisProfil=1)])
    add("cpar_supress_seq_res", "SUPRESS_SEQ_RES", "0: the result writing of the module series: messages",
        [normal_end, says("  Use new routines for writing result file.", "Writing sequential results to detsimres.h5.")],
        edits=[set_cpar(supress_seq_res=0)])
    # The cut rounds of a solve change the cuts' last digits only: the
    # single-process run repeats to the last byte, so a cut file that is
    # not the baseline's is the key's effect.
    add("cpar_antbru1", "ANTBRU1", "5 cuts per cut round: the same optimum, other rounds (the cut file is not the "
        "baseline's byte for byte)",
        [normal_end, costs_hold(), differs_from_baseline("KUTT.SDDP")], edits=[set_cpar(ANTBRU1=5)])
    add("cpar_slette", "SLETTE_FREKV", "1: the slack cut rows removed after every solve: a solve needs more cut "
        "rounds than TOMMAX 2 (enough without the removal, cpar_tommax_enough) gives",
        [ends(1), says(" Statusvariabel  ISTATE =    20")], edits=[set_cpar(TOMMAX=2, SLETTE_FREKV=1, SLETTE_TOL=1e-10)],
        control=Control(edits=[set_cpar(TOMMAX=2, SLETTE_TOL=1e-10)], compare=False),
        plants=[("the key misspelt", Control(edits=[set_cpar(TOMMAX=2, SLETTE_FREKX=1, SLETTE_TOL=1e-10)]))])
    add("cpar_slette_tol", "SLETTE_TOL", "1e6 with SLETTE_FREKV 1: no row's slack reaches it, none removed: TOMMAX 2 "
        "suffices again, the baseline's results",
        [normal_end, costs_hold(), nothing_refused], edits=[set_cpar(TOMMAX=2, SLETTE_FREKV=1, SLETTE_TOL=1e6)],
        control=Control(edits=[set_cpar(TOMMAX=2, SLETTE_FREKV=1)], compare=False),
        plants=[("the key misspelt", Control(edits=[set_cpar(TOMMAX=2, SLETTE_FREKV=1, SLETTE_TOX=1e6)]))])
    add("cpar_pqvalg0", "PQVALG", "",
        note="0 removes the non-convex points of the PQ curves; the data maker's curves are convex, so nothing "
             "is removed")
    add("cpar_prisscenstrategi", "PRISSCENSTRATEGI", "",
        note="reservoir volumes for every price scenario of the strategy table; the small data set has one "
             "price scenario per inflow year")
    add("cpar_tolinn", "TOLINN", "",
        note="the eight LP tolerances of the pass set-up; the small case's optimum does not move with them at "
             "the summary's precision")
    add("cpar_alfastor", "ALFASTOR", "0.001: the future-cost variable held within +-0.001: the costs move",
        [normal_end, first_k_moves, costs_move("Framkost")], edits=[set_cpar(ALFASTOR=0.001)])
    add("cpar_stor", "STOR", "",
        note="the bound of the unlimited breach and transfer columns; the small case's stage problems hold "
             "neither (STOR 0.001 leaves every cost at the baseline's)")
    add("cpar_cflom_cforb", "CFLOM_STYR CFORB_STYR", "",
        note="the model assembly's standard flood-spill and bypass penalties, which straff.CPAR then overrides; "
             "see the straff rows for a penalty that reaches the stage problems")

    # --------------------------------------------------------- straff.CPAR
    add("straff_missing", "straff.CPAR", "missing: message, the assembly's penalties",
        [normal_end, says(" Opprinnelige straffeverdier brukes")], edits=[remove("straff.CPAR")])
    add("straff_empty", "straff.CPAR", "empty: no count, the error end",
        [ends(1), says(" Manglende verdi ved lesing av antall standarverdier fra straff.CPAR",
                       " --- Lesing av straff.CPAR avsluttes ---"), no_run], edits=[write("straff.CPAR", "")])
    add("straff_none", "straff.CPAR", "a count of 0 and no module block: the run goes on, the file read (no "
        "message of a missing file)",
        [normal_end, silent(" Opprinnelige straffeverdier brukes")], edits=[write("straff.CPAR", " 0\n")],
        control=Control(edits=[remove("straff.CPAR")], compare=False))
    add("straff_unknown_name", "(straff.CPAR)", "an unknown penalty name: message, no effect",
        [normal_end, says(" Ukjent straffeverdi i straff.CPAR: CFOO")], edits=[penalty("CFOO", "1.0", "'V'")])
    add("straff_unquoted_unit", "(straff.CPAR)", "STRAFF/ENERGI without apostrophes reads as STRAFF: message",
        [normal_end, says(" Ukjent enhet for straffeverdi i straff.CPAR: STRAFF")],
        edits=[penalty("CFLOMFRAM", "0.5", "STRAFF/ENERGI")])
    add("straff_bad_module", "(straff.CPAR)", "a module the model lacks: message, its block read and ignored",
        [normal_end, says(" Ugyldig modulnummer i straff.CPAR: 999")],
        edits=[write("straff.CPAR", " 0\n 999\n 1\n 'CFLOMFRAM' 'V'\n 1\n 1 52 7.0\n")])
    add("straff_reversed_weeks", "(straff.CPAR)", "a week range 6-3: the error end",
        [ends(1), says(" Feil ved lesing av spesialverdier for modul 101 fra straff.CPAR",
                       " --- Lesing av straff.CPAR avsluttes ---"), no_run],
        edits=[write("straff.CPAR", " 0\n 101\n 1\n 'CFLOMFRAM' 'V'\n 1\n 6 3 7.0\n")])
    add("straff_cflomfram", "CFLOMFRAM", "a negative flood-spill penalty pays for spilling: the costs move",
        [normal_end, costs_move("Framkost")], edits=[penalty("CFLOMFRAM", "-5.0", "'V'")])
    add("straff_cflombak", "CFLOMBAK", "the backward sweep's flood-spill penalty: negative, the backward costs move",
        [normal_end, first_k_moves], edits=[penalty("CFLOMBAK", "-5.0", "'V'")])
    add("straff_other_kinds", "CFORBFRAM CFORBBAK CMAMAX CMAMIN CSTYRBUF CQMIN CQFOMIN", "",
        note="the small case's stage problems hold no bypass, reservoir-limit, control-buffer or minimum-flow "
             "breach for these penalties to price: each at -5 'V' leaves every cost at the baseline's")
    # A unit's effect against the same value read as a plain value ('V').
    # Each unit row also loses its option when the line is not taken at all
    # (a misspelt unit or name, or no line: the baseline's penalties), which
    # gives other costs than its control: the costs must move from both.
    add("straff_deltapris", "DELTAPRIS (D)", "the week's highest price plus the value: other costs than the value "
        "itself and than the baseline's",
        [normal_end, moves_from_both("Framkost"), nothing_refused], edits=[penalty("CFLOMFRAM", "-60.0", "D")],
        control=Control(edits=[penalty("CFLOMFRAM", "-60.0", "'V'")]),
        plants=[("the unit misspelt", Control(edits=[penalty("CFLOMFRAM", "-60.0", "'DX'")])),
                ("the name misspelt", Control(edits=[penalty("CFLOMFRAMX", "-60.0", "D")])),
                ("a file of no line", Control(edits=[write("straff.CPAR", " 0\n")])),
                ("the baseline's file", Control())])
    add("straff_energi", "STRAFF/ENERGI (E)", "the value times the module's factor: other costs than the value itself "
        "and than the baseline's",
        [normal_end, moves_from_both("Framkost"), nothing_refused],
        edits=[penalty("CFLOMFRAM", "-500.0", "'STRAFF/ENERGI'")],
        control=Control(edits=[penalty("CFLOMFRAM", "-500.0", "'V'")]),
        plants=[("the unit misspelt", Control(edits=[penalty("CFLOMFRAM", "-500.0", "'STRAFF/ENERGY'")])),
                ("the name misspelt", Control(edits=[penalty("CFLOMFRAMX", "-500.0", "'STRAFF/ENERGI'")])),
                ("a file of no line", Control(edits=[write("straff.CPAR", " 0\n")])),
                ("the baseline's file", Control())])
    add("straff_module", "(straff.CPAR module block)", "module 104 alone, weeks 1-9999 cut to the run's: other "
        "costs than the penalty on every module and than the baseline's",
        [normal_end, moves_from_both("Framkost"), nothing_refused],
        edits=[write("straff.CPAR", " 0\n 104\n 1\n 'CFLOMFRAM' 'V'\n 1\n 1 9999 -5.0\n")],
        control=Control(edits=[penalty("CFLOMFRAM", "-5.0", "'V'")]),
        plants=[("a module the model lacks", Control(edits=[
                    write("straff.CPAR", " 0\n 999\n 1\n 'CFLOMFRAM' 'V'\n 1\n 1 9999 -5.0\n")])),
                ("the name misspelt", Control(edits=[
                    write("straff.CPAR", " 0\n 104\n 1\n 'CFLOMFRAMX' 'V'\n 1\n 1 9999 -5.0\n")])),
                ("the baseline's file", Control())])

    # ------------------------------------------------------- orvandel.CPAR
    add("orvandel_missing", "orvandel.CPAR", "missing: messages, Std_orvandel.CPAR; the standard 3 x 2 noise "
        "alternatives need more than the four years: the fit stops",
        [ends(1), says(" Ingen parameterfil", " Standardverdi settes", NSTOY_6), new_files("Std_orvandel.CPAR"),
         no_run], edits=[remove("orvandel.CPAR")])
    add("orvandel_nprbruk", "NPRBRUK", "1 component instead of 2: the backward costs move",
        [normal_end, first_k_moves], edits=[inflow_parameters("1", "2", "1", "1 52", "0 0 1 -1")])
    add("orvandel_nprbruk_range", "NPRBRUK", "above the series count: message, min(NSER, 3) = 2, the baseline's run",
        [normal_end, says(" Feil parameterverdi, antall prinsipalkomponenter", " settes lik (NPRBRUK)    2"),
         costs_hold()], edits=[inflow_parameters("5", "2 2", "1", "1 52", "0 0 1 -1")])
    add("orvandel_nrstkom", "NRSTKOM", "one component of 4 values: the backward costs move",
        [normal_end, first_k_moves], edits=[inflow_parameters("1", "4", "1", "1 52", "0 0 1 -1")])
    add("orvandel_nrstkom_low", "NRSTKOM", "1: message, raised to 2: the baseline's run",
        [normal_end, says(" Feil parameterverdi, antall diskrete verdier", " settes lik (NRSTKOM(I))    2"),
         costs_hold()], edits=[inflow_parameters("2", "1 2", "1", "1 52", "0 0 1 -1")])
    add("orvandel_seasons", "NSESONG Sesongslutt", "two seasons, weeks 1-26 and 27-52: the backward costs move",
        [normal_end, first_k_moves], edits=[inflow_parameters("2", "2 2", "2", "1 26 52", "0 0 1 -1")])
    # Without the zeroing a user has the two plain seasons (the control) or,
    # with the season line lost, the baseline's one season.
    add("orvandel_zero_season", "Sesongslutt < 0", "the first season's lag coefficients zeroed: other backward "
        "costs than the two seasons without zeroing and than the baseline's one season",
        [normal_end, moves_from_both("K-kost")], edits=[inflow_parameters("2", "2 2", "2", "1 -26 52", "0 0 1 -1")],
        control=Control(edits=[inflow_parameters("2", "2 2", "2", "1 26 52", "0 0 1 -1")]),
        plants=[("one season", Control(edits=[inflow_parameters("2", "2 2", "1", "1 52", "0 0 1 -1")])),
                ("the baseline's file", Control())])
    add("orvandel_simulation", "naarsim", "2 years: the control simulations of both noise models are written",
        [normal_end, new_files("resmodsim.ut", "stmodsim.ut")],
        edits=[inflow_parameters("2", "2 2", "1", "1 52", "2 0 1 -1")])
    add("orvandel_old_version", "(orvandel.CPAR line 5)", "four lines: messages, the simulation line standard",
        [normal_end, says(" MANGLER LINJE 5 I FIL ORVANDEL.CPAR. (NY VERSJON)"), leaves_out("Std_orvandel.CPAR"),
         costs_hold()], edits=[inflow_parameters("2", "2 2", "1", "1 52")])
    add("orvandel_faulty", "(orvandel.CPAR)", "no number: messages, every value standard (the fit then stops as "
        "for a missing file)",
        [ends(1), says(" KJ\\RE  FEIL, Feil i parameterfil", " Standardverdi settes", NSTOY_6),
         new_files("Std_orvandel.CPAR")], edits=[inflow_parameters("x")])
    add("orvandel_random_start", "random start (orvandel.CPAR line 5)", "",
        note="read and kept; no routine of the inflow model uses it")
    add("orvandel_iklipp", "IKLIPP (orvandel.CPAR line 5)", "",
        note="corrects the residual noise against negative inflows; the data maker's inflows leave no "
             "residual that gives a negative inflow")
    return c


def table_text():
    rows = []
    for k in cases():
        status = "comment" if not k.runs else ("xfail" if k.xfail else "run")
        what = k.note if not k.runs else k.change
        if k.xfail:
            what += " [open: %s]" % k.xfail
        rows.append("| %s | %s | %s | %s |" % (k.switch, k.name, what, status))
    return "\n".join(["| option/switch | case | what changes | status |", "|---|---|---|---|"] + rows)


# ------------------------------------------------------------------ runs

def run_program(program, folder, args, env):
    cmd = [os.path.abspath(program)] + args
    with open(os.path.join(folder, "answers.txt")) as answers_file, open(os.path.join(folder, "run.out"), "w") as out:
        status = subprocess.run(cmd, stdin=answers_file, stdout=out, stderr=subprocess.STDOUT, cwd=folder,
                                env=environment(env), timeout=300).returncode
    return Run(folder, status)


def baseline(work, mkdata, program):
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    spec = os.path.join(work, "small.spec")
    with open(spec, "w") as f:
        f.write(small_description())
    data = os.path.join(work, "data")
    r = subprocess.run([mkdata, spec, data], capture_output=True, text=True)
    if r.returncode != 0:
        print("vardolin-mkdata failed:\n" + r.stdout + r.stderr)
        return 1
    base = os.path.join(work, "base")
    os.makedirs(base)
    for n in DATA_FILES:
        shutil.copy(os.path.join(data, n), os.path.join(base, n))
    b = run_program(program, base, ["-nohead"], {})
    faults = [f for f in (normal_end(b, None), None if b.iterations() == 2 else "%d iterations" % b.iterations())
              if f]
    if faults:
        print(b.text)
        print("baseline run: " + "; ".join(faults))
        return 1
    print("baseline: Framkost %.12g, Bak-kost %.12g, %d iterations" % (b.cost("Framkost"), b.cost("Bak-kost"),
                                                                      b.iterations()))
    return 0


def prepare(work, folder, edits):
    """A fresh case folder with the data set, the edits applied."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    for n in DATA_FILES:
        shutil.copy(os.path.join(work, "data", n), os.path.join(folder, n))
    for e in edits:
        if getattr(e, "needs_base", False):
            e(folder, os.path.join(work, "base"))
        else:
            e(folder)


def run_case(name, work, program, plant=False):
    """Runs a case and its checks; with plant, the case with what it names
    taken away in each way the row lists (its control, or the baseline's
    run, and its other plants), whose checks must fail every one: the row
    then shows the option."""
    found = [k for k in cases() if k.name == name and k.runs]
    if not found:
        print("no case %s" % name)
        return 1
    k = found[0]
    base_dir = os.path.join(work, "base")
    if not os.path.exists(os.path.join(base_dir, "run.out")):
        print("no baseline run in %s (the test test_options_baseline makes it)" % base_dir)
        return 1
    b = Run(base_dir, 0)
    folders = []
    if k.control is not None and k.control.compare:
        folder = os.path.join(work, "case_%s_control" % name)
        prepare(work, folder, k.control.edits)
        baseline_run = b
        b = run_program(program, folder, k.control.args, k.control.env)
        # The checks compare with the control and, where they ask for it,
        # with the baseline too.
        b.baseline = baseline_run
        folders.append(folder)
    print("case %s (%s): %s" % (k.name, k.switch, k.change))
    if k.control is not None and k.control.compare:
        print("  compared with the control run: %s in %s, exit status %d" % (" ".join(k.control.args), folders[0],
                                                                            b.status))
    runs = k.planted() if plant else [(None, k)]
    missed = []
    for number, (what, run) in enumerate(runs):
        suffix = "" if not plant else "_planted%d" % number
        folder = os.path.join(work, "case_" + name + suffix)
        prepare(work, folder, run.edits)
        r = run_program(program, folder, run.args, run.env)
        folders.append(folder)
        faults = [f for f in (check(r, b) for check in k.checks) if f]
        print("  run%s: %s in %s, exit status %d" % ("" if what is None else " (planted away: %s)" % what,
                                                     " ".join(run.args), folder, r.status))
        if plant:
            print(("    caught (%s)" % "; ".join(faults)) if faults else "    NOT CAUGHT")
            if not faults:
                missed.append(what)
    if plant:
        for f in folders:
            shutil.rmtree(f, ignore_errors=True)
        if missed:
            print("  planted away and not caught: %s" % "; ".join(missed))
            return 1
        print("  every plant caught")
        return 0
    if k.xfail:
        if faults:
            print("  expected failure (%s): %s" % (k.xfail, "; ".join(faults)))
            for f in folders:
                shutil.rmtree(f, ignore_errors=True)
            return 0
        print("  UNEXPECTED PASS: the fault '%s' is mended; flip the row to a plain case" % k.xfail)
        return 1
    if faults:
        print(r.out)
        for f in faults:
            print("  FAULT: " + f)
        return 1
    print("  passed")
    for f in folders:
        shutil.rmtree(f, ignore_errors=True)
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--list", action="store_true")
    p.add_argument("--table", action="store_true")
    p.add_argument("--baseline", action="store_true")
    p.add_argument("--case")
    p.add_argument("--plant", action="store_true", help="with --case: run it with what it names taken away")
    p.add_argument("--work")
    p.add_argument("--mkdata")
    p.add_argument("--program")
    a = p.parse_args()
    if a.list:
        names = [k.name for k in cases() if k.runs]
        if len(set(names)) != len(names):
            print("duplicate case names", file=sys.stderr)
            return 1
        print("\n".join(names))
        return 0
    if a.table:
        print(table_text())
        return 0
    if a.baseline:
        return baseline(a.work, a.mkdata, a.program)
    if a.case:
        return run_case(a.case, a.work, a.program, a.plant)
    p.print_help()
    return 1


if __name__ == "__main__":
    sys.exit(main())
