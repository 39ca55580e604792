#!/usr/bin/python3
"""The -printall block of the cut solves' draw-down uses in a lock-step run
under mpirun against the same run on one process.

The data set is the options tests' small one with empty start reservoirs
and a negative inflow history of series HOY, so that the cut solves draw
reservoirs below empty. In lock-step every process solves its share of the
backward sweeps: the block must count the uses of all of them, as the
one-process run counts its own (the same solves), not the share of
process 0 alone.

  lockstep_drawdown_run.py --mkdata <path> --program <path> --mpiexec <path> --work <folder>
Exit status 0 when the two blocks agree, 1 otherwise.
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "options"))
import option_runs  # noqa: E402  the small data set and its edits

HEAD = "Bruk av negativ sikring ved kuttberegning:"
LABELS = ("   Antall     :", "   Snitt      :", "   Maks       :", "   Siste iter :")


def block(text):
    """The four figures of the block (count, mean, largest, last iteration),
    or a text saying why they cannot be read."""
    lines = [l.split(">:", 1)[1] if l.startswith("[") and ">:" in l else l for l in text.splitlines()]
    heads = [i for i, l in enumerate(lines) if l.strip() == HEAD]
    if len(heads) != 1:
        return "%d headlines %r" % (len(heads), HEAD)
    rows = lines[heads[0] + 1:heads[0] + 5]
    if len(rows) != 4 or any(not r.startswith(label) for r, label in zip(rows, LABELS)):
        return "block lines %r" % rows
    try:
        return (int(rows[0][15:35]), float(rows[1][15:35]), float(rows[2][15:35]), int(rows[3][15:35]))
    except ValueError:
        return "block lines %r" % rows


def run(folder, args, env):
    with open(os.path.join(folder, "answers.txt")) as answers, open(os.path.join(folder, "run.out"), "w") as out:
        status = subprocess.run(args, stdin=answers, stdout=out, stderr=subprocess.STDOUT, cwd=folder, env=env,
                                timeout=600).returncode
    with open(os.path.join(folder, "run.out"), encoding="latin-1") as f:
        return status, f.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mkdata", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--mpiexec", default="mpirun")
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    if os.path.isdir(a.work):
        shutil.rmtree(a.work)
    os.makedirs(a.work)
    spec = os.path.join(a.work, "small.spec")
    with open(spec, "w") as f:
        f.write(option_runs.small_description())
    data = os.path.join(a.work, "data")
    r = subprocess.run([a.mkdata, spec, data], capture_output=True, text=True)
    if r.returncode != 0:
        print("vardolin-mkdata failed:\n" + r.stdout + r.stderr)
        return 1
    for edit in (option_runs.negative_inflow("HOY", 63), option_runs.answers("A\n65\n", "A\n0\n")):
        edit(data)
    program = os.path.abspath(a.program)
    env = option_runs.environment({})
    runs = {
        "one process": ([program, "-nohead", "-printall"], {}),
        "lock-step, 2 processes": ([a.mpiexec, "--bind-to", "none", "--oversubscribe", "-np", "2", program, "-nohead",
                                    "-printall", "-nomaster"], {"VARDOPTS": "HPC", "ASAN_OPTIONS": "detect_leaks=0"}),
    }
    figures = {}
    failed = False
    for name, (args, extra) in runs.items():
        folder = os.path.join(a.work, name.split(",")[0].replace(" ", "_"))
        shutil.copytree(data, folder)
        status, text = run(folder, args, dict(env, **extra))
        got = block(text)
        print("%-24s exit status %d, block %r" % (name, status, got))
        if status != 0 or isinstance(got, str):
            print(text)
            failed = True
        figures[name] = got
    if failed:
        return 1
    one, lock = figures["one process"], figures["lock-step, 2 processes"]
    if one[0] < 1:
        print("the one-process run draws no reservoir below empty: the case shows nothing")
        return 1
    faults = []
    if lock[0] != one[0]:
        faults.append("count %d, one process %d" % (lock[0], one[0]))
    if lock[3] != one[3]:
        faults.append("last iteration %d, one process %d" % (lock[3], one[3]))
    for what, i in (("mean", 1), ("largest", 2)):
        if abs(lock[i] - one[i]) > 0.011:
            faults.append("%s %.2f, one process %.2f" % (what, lock[i], one[i]))
    for f in faults:
        print("FAULT: lock-step " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
