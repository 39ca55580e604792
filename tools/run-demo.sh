#!/usr/bin/env bash
# Runs the demo data set: makes it with the generator into a fresh folder,
# runs the model program there in batch with the options of the data set's
# description (the command line the generator's manifest gives) and prints
# a short summary. Fails unless the run ended normally, its log holds the
# cost summary and every answer after its question, and its result files
# exist (an answer file that runs dry ends with status 0 and no results, so
# the exit status alone proves nothing).
#
#   tools/run-demo.sh <build folder> <run folder> [process count] [program]
#                     [forward cost] [backward cost] [forward tolerance]
#                     [backward tolerance] [more options] [option group code]
#
# More options are added to the manifest's (several as one word, separated
# by commas); an option group code opens the group that holds them (it is
# set as VARDOPTS for the run).
#
# With the two costs given (the reference values of that build), the run
# also fails unless its cost summary holds both within 1e-6 relative (each
# within the given relative tolerance when there is one).
#
#   tools/run-demo.sh --summary <log>
#
# prints the summary of a run's log alone.
set -u

# The summary of a log: per pass (the first pass and, with head correction,
# the rerun with corrected heads) the iterations it ran, its bounds and its
# mean simulated end storage. The iteration lines come in several forms
# ("Iter:" followed by the iteration number); a pass's largest number is the
# iterations it ran. A log of a run under mpirun ends its lines with a
# carriage return.
summary() {
  awk '
    function flush() {
      if (iter == "" && n == 0) return
      printf "demo: %s: iterations: %s\n", label, (iter == "" ? "none" : iter)
      for (i = 1; i <= n; ++i) printf "demo: %s: %s\n", label, line[i]
    }
    BEGIN { label = "run"; iter = ""; n = 0 }
    { sub(/\r$/, "") }
    /kjoert paa nytt med hogdekorreksjon/ {
      if (label == "run") label = "first pass"
      flush(); label = "rerun with head correction"; iter = ""; n = 0; next
    }
    /Iter: *[0-9]+/ {
      v = $0; sub(/.*Iter: */, "", v); sub(/[^0-9].*/, "", v)
      if (iter == "" || v + 0 > iter + 0) iter = v
    }
    /^ +(Framkost|Bak-kost)  :/ || /Midlere simulert sluttmagasin/ { l = $0; sub(/^ +/, "", l); line[++n] = l }
    END { flush() }' "$1"
}
if [ "${1:-}" = "--summary" ]; then
  summary "${2:?log}"
  exit
fi

build=${1:?build folder}
run=${2:?run folder}
np=${3:-1}
program=${4:-vardolin}
want_f=${5:-}
want_b=${6:-}
tol_f=${7:-1e-6}
tol_b=${8:-1e-6}
more=${9:-}
group=${10:-}
gen="$build/bin/vardolin-mkdata"
prog="$build/bin/$program"
here=$(pwd)

rm -rf "$run"
"$gen" demo/demo.spec "$run" || { echo "demo: the generator failed"; exit 1; }
prog=$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog")
cd "$run" || exit 1

# The run's options: what the manifest's line " Run: vardolin <options> <
# answers.txt" holds between the program and the answers.
run_line=$(grep -a '^ Run: vardolin ' MANIFEST.txt) || { echo "demo: the manifest holds no run line"; exit 1; }
options=${run_line# Run: vardolin }
options=${options% < answers.txt}
[ -n "$more" ] && options="$options ${more//,/ }"
export KWO_TEST=1 HDF5_USE_FILE_LOCKING=FALSE OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
unset TRAN ID VARDOPTS
[ -n "$group" ] && export VARDOPTS="$group"
# shellcheck disable=SC2086 # the options are words of their own
if [ "$np" -gt 1 ]; then
  mpirun -np "$np" --bind-to none --oversubscribe "$prog" $options < answers.txt > vardolin.log 2>&1
else
  "$prog" $options < answers.txt > vardolin.log 2>&1
fi
status=$?

echo "demo: $np process(es), options '$options', exit status $status, log $run/vardolin.log"
summary vardolin.log
echo "demo: files written:"
for f in ENMRES.h5 detsimres.h5 KUTT.SDDP indvan.vln NY_MAGVOL.SDDP; do
  [ -f "$f" ] && echo "demo:   $f $(stat -c %s "$f") bytes"
done
cd "$here" || exit 1

ok=1
[ "$status" -eq 0 ] || { echo "demo: FAILED: the run did not end normally (exit status $status)"; ok=0; }
grep -Eq '^ +Framkost  :' "$run/vardolin.log" && grep -Eq '^ +Bak-kost  :' "$run/vardolin.log" ||
  { echo "demo: FAILED: no cost summary in the log"; ok=0; }
[ -f "$run/ENMRES.h5" ] || { echo "demo: FAILED: ENMRES.h5 was not written"; ok=0; }
# A run that ends normally with nothing to report says nothing of warnings.
if grep -aq 'Warning(s) detected' "$run/vardolin.log"; then
  echo "demo: FAILED: the log ends with a warning line"; ok=0
fi
# The batch log shows every answer after its question, in the order of
# answers.txt: with one process after the prompt's " : ", under mpirun
# (where the dialog reads whole lines by its line-mode switch and writes
# each prompt as a line) on the line after it. Under mpirun the log comes
# through a terminal that ends its lines with a carriage return.
awk '
  FNR == NR { a = $0; sub(/\r$/, "", a); gsub(/^ +| +$/, "", a); if (a != "") want[++n] = a; next }
  k < n {
    l = $0; sub(/\r$/, "", l); gsub(/^ +| +$/, "", l)
    a = want[k + 1]; i = length(l) - length(a)
    if (i < 0 || toupper(substr(l, i + 1)) != toupper(a)) next
    before = substr(l, 1, i); sub(/ +$/, "", before)
    if (before == "" || before ~ /:$/) ++k
  }
  END { if (k < n) { printf "demo: FAILED: the log shows answers 1 to %d of %d; not \"%s\"\n", k, n, want[k + 1]; exit 1 } }' \
  "$run/answers.txt" "$run/vardolin.log" || ok=0
# The final simulation's mean end reservoir (stored energy, GWh): the demo's
# reservoirs never all run dry at the end, so a value of 0 means the end
# reservoirs were not valued.
awk '/Midlere simulert sluttmagasin/ { v = $(NF - 1); found = 1 } END { exit !(found && v + 0 > 0) }' \
  "$run/vardolin.log" || { echo "demo: FAILED: the mean end reservoir is missing or not above 0"; ok=0; }
# The reference bounds, when given.
near() {  # near <label> <wanted> [tolerance] : the cost summary's value of <label> within 1e-6 (or the tolerance) relative
  awk -v want="$2" -v label="$1" -v tol="${3:-1e-6}" '
    $0 ~ "^ +" label "  :" { got = $NF; found = 1 }
    END {
      if (!found) exit 1
      d = got - want; if (d < 0) d = -d
      s = want < 0 ? -want : want
      exit !(d <= tol * (s > 1 ? s : 1))
    }' "$run/vardolin.log"
}
if [ -n "$want_f" ]; then
  near Framkost "$want_f" "$tol_f" || { echo "demo: FAILED: forward cost is not $want_f (within $tol_f)"; ok=0; }
fi
if [ -n "$want_b" ]; then
  near Bak-kost "$want_b" "$tol_b" || { echo "demo: FAILED: backward cost is not $want_b (within $tol_b)"; ok=0; }
fi
[ "$ok" -eq 1 ] || { tail -n 20 "$run/vardolin.log"; exit 1; }
echo "demo: OK"
