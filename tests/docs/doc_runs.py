#!/usr/bin/python3
"""What the front page (README.md) and docs/user-guide.md tell a user to
run, run as they say, and the figures they quote from a run, against a run.

  doc_runs.py --mode skarvel|mpirun|figures|repeat --root <source folder>
              --build <build folder> --work <folder> [--mpiexec <path>]

skarvel  the guide's skarvel examples on the demo as make demo leaves it:
         the transfer file's run on the generator's price model (the model
         runs), the same without it (7 price levels against the water
         values' 4: the model stops with the lines the guide quotes) and the
         mend; and the two answer-file lines, each writing 4 levels.
mpirun   the front page's mpirun lines, as written (the lock-step line with
         the VARDOPTS it gives), each in a fresh folder of the small
         two-cascade description; the lock-step line without its VARDOPTS
         is refused.
figures  the demo as make demo runs it: the front page's block of its
         output, the guide's figures of the log, ENMRES.h5 and indvan.vln,
         the front page's second run by hand in the folder (with and
         without -nohead, against a fresh folder), the draw-down column and
         the key of vardolin.CPAR as the guide names it.
repeat   two runs with KWO_TEST=1 differ only in the files, bytes and log
         lines the guide names.
Exit status 0 when everything holds, 1 otherwise (each fault on a line).
"""
import argparse
import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import sys

FAULTS = []
TIMEOUT = 400


def fault(text):
    FAULTS.append(text)
    print("FAULT: " + text, flush=True)


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "latin-1"})) as f:
        return f.read()


def env():
    e = dict(os.environ)
    for k in ("TRAN", "ID", "VARDOPTS"):
        e.pop(k, None)
    e["HDF5_USE_FILE_LOCKING"] = "FALSE"
    e["OMPI_ALLOW_RUN_AS_ROOT"] = "1"
    e["OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"] = "1"
    return e


def shell(line, cwd, extra=None):
    e = env()
    e.update(extra or {})
    r = subprocess.run(["bash", "-c", line], cwd=cwd, env=e, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=TIMEOUT)
    return r.returncode, r.stdout.decode("latin-1")


def section(text, heading):
    at = text.index("\n## " + heading + "\n")
    end = text.find("\n## ", at + 1)
    return text[at:] if end < 0 else text[at:end]


def code_blocks(text):
    """The indented blocks of a markdown text (4 or more blanks, after a
    blank line), each a list of its lines without the indent."""
    blocks, block, indent, before_blank = [], [], None, True
    for line in text.split("\n"):
        m = re.match(r"^( {4,})\S", line)
        if m and (block or before_blank):
            if not block:
                indent = len(m.group(1))
            block.append(line[indent:])
        elif block and line.strip() == "":
            blocks.append(block)
            block = []
        elif block:
            blocks.append(block)
            block = []
        before_blank = line.strip() == ""
    if block:
        blocks.append(block)
    return blocks


def words(text):
    return " ".join(text.split())


def file_mark(path):
    """What tells one build of a file from another: its size and time."""
    st = os.stat(path)
    return "%s:%d:%d" % (path, st.st_size, st.st_mtime_ns)


def make_demo(a, folder):
    """The demo as make demo makes and runs it (tools/run-demo.sh), into
    `folder`; its output, with the folder's name as make demo prints it.
    The run is the same for every test that asks for it while the programs,
    the description and the script stay as they are: it is made once, in a
    folder of the build named by them (made under a name of its own and
    renamed into place, under a lock that a test asking at the same time
    waits for), and copied."""
    marks = [file_mark(os.path.join(a.build, "bin", p)) for p in ("vardolin", "vardolin-mkdata")]
    marks += [read(os.path.join(a.root, f)) for f in ("demo/demo.spec", "tools/run-demo.sh")]
    key = hashlib.sha256("\0".join(marks).encode("latin-1")).hexdigest()[:16]
    cache = os.path.join(a.build, "test-cache", "docs-demo-run-" + key)
    os.makedirs(os.path.dirname(cache), exist_ok=True)
    # One test makes it while another that asks at the same time waits.
    lock = os.open(cache + ".lock", os.O_RDWR | os.O_CREAT, 0o644)
    fcntl.flock(lock, fcntl.LOCK_EX)
    if not os.path.exists(os.path.join(cache, "made")):
        part = "%s.part-%d" % (cache, os.getpid())
        shutil.rmtree(part, ignore_errors=True)
        os.makedirs(part)
        status, out = shell("bash tools/run-demo.sh %s %s 1" % (a.build, os.path.join(part, "run")), a.root)
        if status != 0:
            shutil.rmtree(part, ignore_errors=True)
            os.close(lock)
            fault("the demo script failed (%d):\n%s" % (status, out))
            return out
        with open(os.path.join(part, "made"), "w", encoding="latin-1") as f:
            f.write(out.replace(os.path.join(part, "run"), "\0"))
        try:
            os.rename(part, cache)
        except OSError:  # another test put its copy in place first: that one stays
            shutil.rmtree(part, ignore_errors=True)
    os.close(lock)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(cache, "run"), folder, symlinks=True)
    return read(os.path.join(cache, "made")).replace("\0", folder)


def fresh(a, spec, folder):
    shutil.rmtree(folder, ignore_errors=True)
    status, out = shell("%s/bin/vardolin-mkdata %s %s" % (a.build, spec, folder), a.root)
    if status != 0:
        fault("the generator failed on %s: %s" % (spec, out))


def cost(log, label, which=-1):
    v = re.findall(r"^ +%s +: +(-?[0-9.]+)" % re.escape(label), log, re.M)
    return float(v[which]) if v else None


def iterations(log):
    return max([int(v) for v in re.findall(r"Iter: +([0-9]+)", log)] or [0])


def run_guide_lines(a, lines, folder, what):
    """Runs the lines of a guide example one by one in the folder; a line
    ending '; echo $?   # N' must end with status N, a line whose comment
    quotes what skarvel writes must print it."""
    for line in lines:
        command, _, comment = line.partition("#")
        command = command.strip().replace("../release/bin/", a.build + "/bin/")
        comment = comment.strip()
        status, out = shell(command, folder)
        if command.endswith("echo $?"):
            if out.strip().split("\n")[-1] != comment:
                fault("%s: %r ends with %r, the guide says %s" % (what, line, out.strip()[-200:], comment))
        elif status != 0:
            fault("%s: %r ended with status %d: %s" % (what, line, status, out[-400:]))
        elif comment.startswith("skarvel wrote") and comment not in out:
            fault("%s: %r does not print %r: %s" % (what, line, comment, out[-400:]))


def check_skarvel(a):
    guide = read(os.path.join(a.root, "docs", "user-guide.md"))
    part = section(guide, "skarvel")
    examples = [b for b in code_blocks(part) if any("vardolin < answers.txt" in l for l in b)]
    if len(examples) != 3:
        fault("the guide's skarvel section has %d examples that run the model, not 3" % len(examples))
        return
    quoted = [b for b in code_blocks(part) if any("beregn vannverdier" in l for l in b)]
    trace = re.search(r"`kwo_trace0.err` holding `([^`]*)`", part)
    if not quoted or not trace:
        fault("the guide quotes no lines of the stopped run or no trace entry")
        return
    folder = os.path.join(a.work, "demo-run")
    make_demo(a, folder)
    os.remove(os.path.join(folder, "ENMRES.h5"))
    run_guide_lines(a, examples[0], folder, "as generated")
    if not os.path.exists(os.path.join(folder, "ENMRES.h5")):
        fault("as generated: no ENMRES.h5")
    run_guide_lines(a, examples[1], folder, "mismatch")
    log = read(os.path.join(folder, "vardolin.log"))
    want = "\n".join(" " + l.strip() for l in quoted[0]) + "\n"
    if want not in log:
        fault("mismatch: the log does not hold, line after line,\n%s\nits end:\n%s" % (want, log[-1200:]))
    if "Cannot read input file" in log:
        fault("mismatch: the log still blames the water-value file")
    entries = read(os.path.join(folder, "kwo_trace0.err"))
    if words(trace.group(1)) not in words(entries):
        fault("mismatch: kwo_trace0.err holds %r, not %r" % (entries, trace.group(1)))
    os.remove(os.path.join(folder, "ENMRES.h5"))
    run_guide_lines(a, examples[2], folder, "mend")
    if not os.path.exists(os.path.join(folder, "ENMRES.h5")):
        fault("mend: no ENMRES.h5")

    # The two answer-file lines: without and with an earlier price model.
    answers = [l for b in code_blocks(part) for l in b if "| ../release/bin/skarvel" in l]
    if len(answers) < 3:
        fault("the guide gives %d answer-file lines, not 3" % len(answers))
        return
    for line in answers[:2]:
        scratch = os.path.join(a.work, "answers")
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.copytree(folder, scratch)
        if "no DEMO.PRISMOD" in line:
            os.remove(os.path.join(scratch, "DEMO.PRISMOD"))
        run_guide_lines(a, [line.split("#")[0]], scratch, "answers")
        head = read(os.path.join(scratch, "DEMO.PRISMOD")).split("\n")[0]
        if not re.match(r"^ *4,", head):
            fault("%r wrote a price model whose head is %r, not one of 4 levels" % (line, head))


def check_mpirun(a):
    readme = read(os.path.join(a.root, "README.md"))
    lines = [l for b in code_blocks(readme) for l in b if "mpirun " in l]
    plain = [l for l in lines if "-nomaster" not in l]
    lockstep = [l for l in lines if "-nomaster" in l]
    if len(plain) != 1 or len(lockstep) != 1:
        fault("the front page gives %d mpirun lines without -nomaster and %d with, not one each" %
              (len(plain), len(lockstep)))
        return
    first = {
        "plain": " Process  0  administering  2  worker processes.",
        "lock-step": " Lock-step scheme: each of the  3  processes solves its share of the scenarios.",
    }
    spec = os.path.join(a.root, "demo", "two-cascade.spec")
    bare = re.sub(r"^VARDOPTS=\S+ ", "", lockstep[0])
    for name, line, ok in (("plain", plain[0], True), ("lock-step", lockstep[0], True),
                           ("lock-step without VARDOPTS", bare, False)):
        folder = os.path.join(a.work, name.replace(" ", "-"))
        fresh(a, spec, folder)
        command = line.replace("../build/release/bin/", a.build + "/bin/")
        command = re.sub(r"(^|\s)mpirun ", r"\1%s --oversubscribe " % a.mpiexec, command, count=1)
        if "--bind-to none" not in command:
            fault("%s: the front page's line binds its processes: %r" % (name, line))
        status, out = shell(command, folder)
        log = read(os.path.join(folder, "vardolin.log"))
        if ok:
            if status != 0 or log.split("\n")[0].rstrip("\r") != first[name]:
                fault("%s: %r ended with %d, first line %r" % (name, line, status, log[:300]))
            if cost(log, "Framkost") is None:
                fault("%s: no cost summary" % name)
        elif status == 0 or "unknown option vardolin_nomaster" not in log:
            fault("%s: %r ended with %d: %s" % (name, bare, status, log[:300]))


def check_figures(a):
    readme = read(os.path.join(a.root, "README.md"))
    guide = read(os.path.join(a.root, "docs", "user-guide.md"))
    folder = os.path.join(a.work, "demo-run")
    out = make_demo(a, folder)
    log = read(os.path.join(folder, "vardolin.log"))

    # The front page's block of make demo's output.
    blocks = [b for b in code_blocks(readme) if b and b[-1] == "demo: OK"]
    if len(blocks) != 1:
        fault("the front page shows %d blocks of the demo's output" % len(blocks))
    else:
        got = [l for l in out.replace(folder, "build/demo-run").split("\n") if l.startswith(("demo", "vardolin-mkdata"))]
        number = re.compile(r"-?[0-9]+\.[0-9]+")
        if len(got) != len(blocks[0]):
            fault("the demo printed\n%s\nthe front page shows\n%s" % ("\n".join(got), "\n".join(blocks[0])))
        for g, w in zip(got, blocks[0]):
            gn, wn = number.findall(g), number.findall(w)
            if number.sub("#", g) != number.sub("#", w) or len(gn) != len(wn) or any(
                    abs(float(x) - float(y)) > 1e-6 * abs(float(y)) for x, y in zip(gn, wn)):
                fault("the demo printed %r, the front page shows %r" % (g, w))

    # The log's figures the guide quotes.
    def quoted(pattern, text, what):
        m = re.search(pattern, words(text))
        if not m:
            fault("the text no longer quotes " + what)
        return m

    m = quoted(r"\((-?[0-9]+\.[0-9]+) on the demo, while the last iteration's F-kost is (-?[0-9]+\.[0-9]+)\)", guide, "Framkost")
    if m:
        last = re.findall(r"F-kost: +(-?[0-9.]+)", log)[-1]
        if "%.2f" % cost(log, "Framkost") != m.group(1) or last != m.group(2):
            fault("the guide says Framkost %s and F-kost %s, the run %.4f and %s" %
                  (m.group(1), m.group(2), cost(log, "Framkost"), last))
    m = quoted(r"first pass stops by FKONV after ([0-9]+) iterations, its rerun at STAITER ([0-9]+)", guide,
               "the iterations")
    rerun_at = log.find("kjoert paa nytt med hogdekorreksjon")
    if m and (iterations(log[:rerun_at]) != int(m.group(1)) or iterations(log[rerun_at:]) != int(m.group(2))):
        fault("the guide says %s and %s iterations, the run %d and %d" %
              (m.group(1), m.group(2), iterations(log[:rerun_at]), iterations(log[rerun_at:])))

    import h5py
    import numpy as np
    with h5py.File(os.path.join(folder, "ENMRES.h5"), "r") as f:
        hydro = {k: f["hydro_results/%s/val" % k][0] for k in
                 ("reservoir", "water_value", "draw_down", "hydro_prod", "energy_used_for_pumping")}
    steps = hydro["draw_down"].shape[-1] // 156
    m = quoted(r"\(([0-9]+\.[0-9]+) against ([0-9]+\.[0-9]+) GWh on the demo", guide, "the end storage")
    if m:
        enmres = "%.2f" % float(np.mean(hydro["reservoir"][:, -1]))
        end = re.findall(r"Midlere simulert sluttmagasin +: +([0-9.]+)", log)[-1]
        if (enmres, end) != (m.group(1), m.group(2)):
            fault("the guide says %s against %s GWh, the run %s against %s" % (m.group(1), m.group(2), enmres, end))
    m = quoted(r"about (-[0-9]+\.[0-9]+) in week 1 of the demo", guide, "the water value of week 1")
    if m:
        week1 = "%.1f" % float(np.mean(hydro["water_value"][:, :steps]))
        if week1 != m.group(1):
            fault("the guide says a water value about %s in week 1, ENMRES.h5 %s" % (m.group(1), week1))
    m = quoted(r"\(([0-9]+\.[0-9]+) \|re/kWh for HOGVATN on the demo\)", guide, "HOGVATN's water value")
    if m:
        row = [l.split(";") for l in read(os.path.join(folder, "indvan.vln")).split("\n") if ";HOGVATN;" in l][0]
        if "%.1f" % float(row[5]) != m.group(1):
            fault("the guide says %s for HOGVATN, indvan.vln %s" % (m.group(1), row[5]))
    # The front page's draw-down column: the gross production of the week.
    week = lambda k: hydro[k].reshape(hydro[k].shape[0], -1, steps).sum(axis=2)
    gap = np.abs(week("draw_down") - week("hydro_prod") - week("energy_used_for_pumping")).max()
    if "`draw_down` is `hydro_prod` + `energy_used_for_pumping` of the week" not in words(readme) or gap > 1e-3:
        fault("draw_down is not hydro_prod + energy_used_for_pumping of each week as the front page says (%g)" % gap)
    # The key of vardolin.CPAR as the guide names it.
    m = re.search(r"`(supress_seq_res +1,)` by\s+default", guide)
    if not m:
        fault("the text no longer quotes the key of vardolin.CPAR")
    if m and not any(l.startswith(m.group(1)) for l in read(os.path.join(folder, "vardolin.CPAR")).split("\n")):
        fault("vardolin.CPAR holds no line beginning %r" % m.group(1))

    # The lock file stays after the run (the second runs below take it
    # again), and the status of a folder without a data set.
    m = quoted(r"The file stays in the folder after the run", guide, "that the lock file stays")
    if m and not os.path.isfile(os.path.join(folder, "vardolin.lock")):
        fault("no vardolin.lock after the run")
    m = quoted(r"a folder without a data set, for one, ends with ([0-9]+)\)", guide, "the status without a data set")
    if m:
        empty = os.path.join(a.work, "empty")
        os.makedirs(empty)
        status, _ = shell("%s/bin/vardolin < /dev/null" % a.build, empty)
        if status != int(m.group(1)):
            fault("a folder without a data set ends with %d, the guide says %s" % (status, m.group(1)))

    # The front page's second run by hand in the folder.
    rerun = cost(log, "Framkost")
    again = quoted(r"runs only the rerun with head correction \(([0-9]+) iterations, the same costs as the demo's "
                   r"rerun\)", readme, "the second run")
    nohead = quoted(r"gives Framkost (-[0-9]+\.[0-9]+), where the same run in a fresh folder gives (-[0-9]+\.[0-9]+)", readme,
                    "the second run with -nohead")
    for name, options in (("again", ""), ("again -nohead", "-nohead")):
        copy = os.path.join(a.work, name.replace(" ", ""))
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy)
        status, _ = shell("%s/bin/vardolin %s < answers.txt > vardolin.log" % (a.build, options), copy)
        second = read(os.path.join(copy, "vardolin.log"))
        if status != 0 or "Magasinfylling innlest" not in second or "kjoert paa nytt" in second:
            fault("%s: status %d, or not one pass on the earlier trajectories" % (name, status))
        if options == "" and again and (iterations(second) != int(again.group(1)) or
                                        abs(cost(second, "Framkost") - rerun) > 1e-9 * abs(rerun)):
            fault("again: %d iterations, Framkost %r; the demo's rerun %r" % (iterations(second),
                                                                                cost(second, "Framkost"), rerun))
        if options and nohead and "%.4f" % cost(second, "Framkost") != nohead.group(1):
            fault("again -nohead: Framkost %r, the front page says %s" % (cost(second, "Framkost"), nohead.group(1)))
    if nohead:
        scratch = os.path.join(a.work, "fresh-nohead")
        fresh(a, os.path.join(a.root, "demo", "demo.spec"), scratch)
        shell("%s/bin/vardolin -nohead < answers.txt > vardolin.log" % a.build, scratch)
        first = read(os.path.join(scratch, "vardolin.log"))
        if "Magasinfylling innlest" in first or "%.4f" % (cost(first, "Framkost") or 0) != nohead.group(2):
            fault("fresh -nohead: Framkost %r, the front page says %s" % (cost(first, "Framkost"), nohead.group(2)))


def check_repeat(a):
    guide = read(os.path.join(a.root, "docs", "user-guide.md"))
    start = guide.find("Two runs of one data set with")
    end = guide.find("Every other file", start)
    if start < 0 or end < 0:
        fault("the guide no longer says where two runs with KWO_TEST=1 differ")
        return
    text = words(guide[start:end])
    named = set(re.findall(r"`([A-Za-z_.]+\.(?:SDDP|lock))`", text))
    first_lines = set(re.findall(r"the first line of `([A-Z_.]+)`", text, re.I)) | set(
        re.findall(r"ends the first line of `([A-Z_.]+)`", text))
    byte_range = re.search(r"fills bytes ([0-9]+) to ([0-9]+) of `KUTT.SDDP`", text)
    log_lines = re.findall(r'"([^"]+)"', text)
    if not byte_range or not log_lines:
        fault("the guide names no bytes of KUTT.SDDP or no lines of the log")
        return
    spec = os.path.join(a.root, "demo", "two-cascade.spec")
    folders = [os.path.join(a.work, "repeat%d" % k) for k in (1, 2)]
    for folder in folders:
        fresh(a, spec, folder)
        # With head correction, so that the run writes the code of its cuts.
        status, _ = shell("%s/bin/vardolin < answers.txt > vardolin.log" % a.build, folder, {"KWO_TEST": "1"})
        if status != 0 or not os.path.exists(os.path.join(folder, "HKORR.SDDP")):
            fault("the run in %s ended with %d or wrote no HKORR.SDDP" % (folder, status))
            return
    names = sorted(set(os.listdir(folders[0])) | set(os.listdir(folders[1])))
    for name in names:
        one, two = [os.path.join(f, name) for f in folders]
        if not (os.path.isfile(one) and os.path.isfile(two)):
            fault("%s is in one folder only" % name)
            continue
        x, y = read(one, "rb"), read(two, "rb")
        if x == y:
            continue
        if name == "vardolin.log":
            for l1, l2 in zip(x.decode("latin-1").split("\n"), y.decode("latin-1").split("\n")):
                if l1 != l2 and not any(l1.strip().startswith(q) for q in log_lines):
                    fault("the logs differ in a line the guide does not name: %r / %r" % (l1, l2))
        elif name == "KUTT.SDDP":
            lo, hi = int(byte_range.group(1)), int(byte_range.group(2))
            where = [k + 1 for k in range(min(len(x), len(y))) if x[k] != y[k]]
            if len(x) != len(y) or any(k < lo or k > hi for k in where):
                fault("KUTT.SDDP differs outside bytes %d-%d: %s" % (lo, hi, where[:10]))
        elif name in first_lines:
            if x.split(b"\n")[1:] != y.split(b"\n")[1:]:
                fault("%s differs beyond its first line" % name)
        elif name not in named:
            fault("%s differs between two runs with KWO_TEST=1; the guide does not name it" % name)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", required=True, choices=("skarvel", "mpirun", "figures", "repeat"))
    p.add_argument("--root", required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--mpiexec", default="mpirun")
    a = p.parse_args()
    a.build = os.path.abspath(a.build)
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    {"skarvel": check_skarvel, "mpirun": check_mpirun, "figures": check_figures, "repeat": check_repeat}[a.mode](a)
    if FAULTS:
        print("%d fault(s)" % len(FAULTS))
        return 1
    print("all holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
