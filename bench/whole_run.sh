#!/usr/bin/env bash
# The whole-run benchmark: makes the larger data set (bench/large_demo.spec)
# with the generator into a fresh folder, runs the model program with its
# counting probe there in batch (under mpirun with more than one process)
# and prints the wall time per SDDP iteration, the time inside the LP
# solver (per iteration and as a share), the stage solves and solver calls
# (cut rounds) per iteration, the solver calls by kind with their time and
# pivots per call, the pivots per iteration, the backward sweep's time
# (with more than one process where the master's and the workers' time of
# a sweep goes) and the cost summary.
#
#   bench/whole_run.sh <build folder> <run folder> [process count] [extra options]
#
# The extra options go to the model program after -nohead (e.g. -nomaster,
# -fixedorder, with VARDOPTS set by the caller); WHOLE_RUN_SPEC names another
# data-set description than bench/large_demo.spec. The run's per-iteration
# figures go to figures.txt in the run folder; WHOLE_RUN_BASELINE names the
# figures.txt of another run (one process, say), and the speed-up against
# it is printed. WHOLE_RUN_LIBRARY_ALONE=1 leaves every solve to the LP
# library's own simplex. Fails unless the run ended normally with a cost
# summary.
# A benchmark: it is never part of the tests.
set -u
build=${1:?build folder}
run=${2:?run folder}
np=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
gen="$build/bin/vardolin-mkdata"
prog="$build/bin/whole_run_model"
# WHOLE_RUN_SPEC: another data-set description (e.g. fewer iterations for a profile).
spec=${WHOLE_RUN_SPEC:-$(cd "$(dirname "$0")" && pwd)/large_demo.spec}
# The baseline's figures, named before the script moves into the run folder.
base=${WHOLE_RUN_BASELINE:-}
case "$base" in ""|/*) ;; *) base=$PWD/$base ;; esac
[ -x "$gen" ] && [ -x "$prog" ] || { echo "whole run: build $gen and $prog first (make bench)"; exit 1; }

rm -rf "$run"
"$gen" "$spec" "$run" > /dev/null || { echo "whole run: the generator failed"; exit 1; }
prog=$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog")
cd "$run" || exit 1

export KWO_TEST=1 HDF5_USE_FILE_LOCKING=FALSE OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
unset TRAN ID
# The log goes to vardolin.log through tee; each iteration line is shown as
# it comes, so a long run shows its progress.
start=$(date +%s.%N)
if [ "$np" -gt 1 ]; then
  mpirun -np "$np" --bind-to none --oversubscribe "$prog" -nohead "$@" < answers.txt 2> probe.txt |
    tee vardolin.log | grep -a --line-buffered 'Iter:' | sed -u 's/^ */whole run: /'
else
  "$prog" -nohead "$@" < answers.txt 2> probe.txt |
    tee vardolin.log | grep -a --line-buffered 'Iter:' | sed -u 's/^ */whole run: /'
fi
status=${PIPESTATUS[0]}
end=$(date +%s.%N)
grep -aEq '^ +Bak-kost  :' vardolin.log && [ "$status" -eq 0 ] ||
  { echo "whole run: FAILED (exit status $status)"; tail -n 20 vardolin.log probe.txt; exit 1; }

iterations=$(grep -a 'Iter:' vardolin.log | sed -E 's/.*Iter: *([0-9]+).*/\1/' | sort -n | tail -n 1)
[ -n "$iterations" ] && [ "$iterations" -gt 0 ] ||
  { echo "whole run: FAILED: no iteration line in the log"; exit 1; }
# The wall time in awk (the two clock readings are seconds with nine decimals).
total=$(awk -v s="$start" -v e="$end" 'BEGIN { t = e - s; if (!(t > 0)) exit 1; printf "%.6f", t }') ||
  { echo "whole run: FAILED: the wall time could not be computed ($start to $end)"; exit 1; }
awk -v np="$np" -v iters="$iterations" -v total="$total" '
  /^whole-run probe:/ {
    for (i = 3; i < NF; i += 2) v[$i] = $(i + 1)
    p = v["process"]
    cpu += v["cpu"]; solves += v["stage_solves"]; calls += v["lp_solves"]; lp += v["lp_seconds"]; stage += v["stage_seconds"]
    resolves += v["record_solves"]
    if (p == 0) { bw = v["backward_seconds"]; fw = v["forward_seconds"]; fin = v["final_seconds"]
                  sweeps = v["backward_sweeps"]; passes = v["forward_passes"] }
    seen++
  }
  END {
    if (seen != np) { printf "whole run: FAILED: %d of %d processes reported\n", seen, np; exit 1 }
    # Every figure below divides by one of these: a zero would print inf or
    # nan and prove nothing.
    if (!(total > 0) || !(iters > 0) || !(sweeps > 0) || !(passes > 0) || !(solves > 0)) {
      printf "whole run: FAILED: a figure cannot be computed (wall %s s, %s iterations, %s sweeps, %s passes, %s stage solves)\n",
             total, iters, sweeps, passes, solves
      exit 1
    }
    sddp = bw + fw
    printf "np %d iteration %.6f backward %.6f forward %.6f cpu %.3f\n", np, sddp / iters, bw / sweeps, fw / passes, cpu > "figures.txt"
    printf "whole run: %d process(es), %d iterations (%d backward sweeps, %d forward passes)\n", np, iters, sweeps, passes
    printf "whole run: wall %.3f s (CPU %.3f s, all processes); SDDP iterations %.3f s, %.4f s per iteration\n",
           total, cpu, sddp, sddp / iters
    printf "whole run: backward sweep %.4f s, forward pass %.4f s per iteration; final simulation %.3f s\n",
           bw / sweeps, fw / passes, fin
    printf "whole run: stage solves %.1f and solver calls (cut rounds) %.1f per iteration, %.2f rounds per solve\n",
           solves / iters, calls / iters, calls / solves
    printf "whole run: inside the LP solver %.3f s (all processes), %.4f s per iteration, %.1f %% of the processes\x27 run time; inside stage solves %.3f s\n",
           lp, lp / iters, 100 * lp / (total * np), stage
    printf "whole run: the tie rule re-solved the record\x27s problem for %.1f answers per iteration, %.1f %% of solver calls\n",
           resolves / iters, 100 * resolves / calls
  }' probe.txt || exit 1
# With more than one process in the master/worker scheme: where the
# backward sweep's time goes on the master (process 0) and, as a mean, on
# the workers.
if [ "$np" -gt 1 ]; then
  awk -v np="$np" '
    /^whole-run probe:/ { for (i = 3; i < NF; i += 2) if ($i == "backward_sweeps" && $4 == 0) sweeps = $(i + 1)
                          for (i = 3; i < NF; i += 2) if ($i == "backward_seconds" && $4 == 0) bw = $(i + 1) }
    /^whole-run parts:/ {
      p = $4
      for (i = 5; i < NF; i += 2) if (p == 0) m[$i] = $(i + 1); else w[$i] += $(i + 1)
    }
    END {
      if (sweeps < 1 || bw <= 0) exit 0
      # The lock-step scheme hands nothing out: no master/worker parts.
      if (m["bw_recv"] + m["bw_send"] + m["bw_pack"] + m["bw_unpack"] + m["bw_stagework"] <= 0) exit 0
      n = np - 1
      split("recv send pack unpack stagework", mk, " ")
      split("waiting for answers|sending tasks|packing tasks|unpacking answers|stage work (cuts)", mn, "|")
      line = ""; sum = 0
      for (k = 1; k <= 5; ++k) { x = m["bw_" mk[k]]; sum += x
        line = line sprintf("; %s %.4f s (%.1f %%)", mn[k], x / sweeps, 100 * x / bw) }
      printf "whole run: master per backward sweep %.4f s%s; rest %.4f s (%.1f %%)\n", bw / sweeps, line,
             (bw - sum) / sweeps, 100 * (bw - sum) / bw
      split("problem stagebuild level recv send pack unpack", wk, " ")
      split("solving problems|building stage LPs|price levels|waiting for tasks|sending answers|packing answers|unpacking tasks", wn, "|")
      line = ""
      for (k = 1; k <= 7; ++k) line = line sprintf("%s %s %.4f s (%.1f %%)", k > 1 ? ";" : "", wn[k],
                                                   w["bw_" wk[k]] / n / sweeps, 100 * w["bw_" wk[k]] / n / bw)
      printf "whole run: each worker per backward sweep (mean): %s; tasks %.1f per sweep\n", line, w["bw_problem_n"] / sweeps
    }' probe.txt
fi
# The solver calls by kind, all processes together: count, time per call
# and simplex iterations per call; then the simplex iterations (pivots) of
# all calls per SDDP iteration.
awk -v iters="$iterations" '
  /^whole-run calls:/ { for (i = 5; i + 5 <= NF; i += 6) { n[$i] += $(i + 1); t[$i] += $(i + 3); it[$i] += $(i + 5) } }
  /^whole-run rows:/ { for (i = 5; i + 1 <= NF; i += 2) if ($(i + 1) > rows[$i]) rows[$i] = $(i + 1) }
  END {
    line = ""
    split("load cuts bounds other", kn, " ")
    for (k = 1; k <= 4; ++k) { c = kn[k]; if (n[c] == 0) continue
      line = line sprintf("%s %s %.1f per iteration, %.1f us and %.2f pivots per call", line == "" ? "" : ";", c,
                          n[c] / iters, 1e6 * t[c] / n[c], it[c] / n[c]) }
    if (line != "") printf "whole run: solver calls by kind: %s\n", line
    pivots = 0; for (k = 1; k <= 4; ++k) pivots += it[kn[k]]
    if (line != "") printf "whole run: simplex pivots %.1f per iteration (all kinds, all processes)\n", pivots / iters
    if (line != "") printf "whole run: rows per call (mean): load %.1f, cuts %.1f, bounds %.1f\n", rows["load"], rows["cuts"], rows["bounds"]
    # The same figures for bench/scale.sh: per kind calls per iteration,
    # microseconds and pivots per call.
    out = ""
    for (k = 1; k <= 4; ++k) { c = kn[k]
      out = out sprintf("%s%s_n %.1f %s_us %.2f %s_pivots %.2f", k > 1 ? " " : "", c, n[c] / iters, c,
                        n[c] > 0 ? 1e6 * t[c] / n[c] : 0, c, n[c] > 0 ? it[c] / n[c] : 0) }
    print out sprintf(" load_rows %.1f", rows["load"]) >> "figures.txt"
  }' probe.txt
grep -aE '^ +(Framkost|Bak-kost)  :' vardolin.log | sed 's/^ */whole run: /'
# The speed-up against the baseline run's figures.
if [ -n "$base" ]; then
  [ -f "$base" ] || { echo "whole run: FAILED: no baseline figures $base"; exit 1; }
  awk 'NR == FNR { for (i = 1; i < NF; i += 2) b[$i] = $(i + 1); next }
       { for (i = 1; i < NF; i += 2) r[$i] = $(i + 1) }
       END {
         if (!(b["iteration"] > 0) || !(r["iteration"] > 0) || !(r["backward"] > 0) || !(r["forward"] > 0)) {
           print "whole run: FAILED: the baseline or this run has no figures"; exit 1 }
         printf "whole run: speed-up against %d process(es): SDDP iteration %.2fx, backward sweep %.2fx, forward pass %.2fx\n",
                b["np"], b["iteration"] / r["iteration"], b["backward"] / r["backward"], b["forward"] / r["forward"]
       }' "$base" figures.txt || exit 1
fi
