#!/usr/bin/env bash
# The scale benchmark: the whole-run benchmark (bench/whole_run.sh) on
# systems of growing size, each the two cascades of bench/scale_m08.spec
# repeated (8, 16, 32, 64 modules; one year, four SDDP iterations), and a
# table of where the time goes per size and process count: seconds per
# SDDP iteration, the same with the LP library's simplex alone (the layer's
# dense dual simplex off), and the solver calls by kind (calls per
# iteration x microseconds per call, pivots per call) for loads, cut rounds
# and bound changes, and the processor seconds of the whole run (all
# processes; on a shared machine steadier than the wall time). With more
# than one process the speed-up of the iteration against one process is
# shown.
#
#   bench/scale.sh <build folder> <run folder>
#
# SCALE_SIZES: the module counts (multiples of 8; default "8 16 32 64").
# SCALE_NP: the process counts (default "1"; e.g. "1 5 9"), the
# master/worker scheme; SCALE_LOCKSTEP=1 adds lock-step runs (-nomaster)
# for the counts above 1. SCALE_LIBRARY=0 leaves out the library-alone
# runs. Each run's own output goes to <run folder>/<case>.log.
# A benchmark: it is never part of the tests.
set -u
build=${1:?build folder}
out=${2:?run folder}
here=$(cd "$(dirname "$0")" && pwd)
sizes=${SCALE_SIZES:-8 16 32 64}
nps=${SCALE_NP:-1}
library=${SCALE_LIBRARY:-1}
lockstep=${SCALE_LOCKSTEP:-0}
mkdir -p "$out" || exit 1
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd) || exit 1

# The data-set description of n modules: the eight of scale_m08.spec and
# n/8 - 1 copies, copy c with names cut to seven letters and c in two
# digits after them, module numbers raised by 300 c and pumps numbered
# <pump><c>.
make_spec() {
  local n=$1 file=$2
  awk -v copies=$(( n / 8 )) '
    function cut(name, c) { return substr(name, 1, 7) sprintf("%02d", c) }
    /^;/ { next }
    /^\[module / || /^\[pump / { body[++nb] = $0; next }
    { if (nb == 0) head[++nh] = $0; else tail[++nt] = $0 }
    END {
      printf "; Scale set of bench/scale.sh: %d modules, the two cascades of scale_m08.spec %d times.\n", 8 * copies, copies
      for (i = 1; i <= nh; ++i) print head[i]
      for (c = 0; c < copies; ++c)
        for (i = 1; i <= nb; ++i) {
          line = body[i]
          if (c > 0) {
            nf = split(line, f, " ")
            line = ""
            for (k = 1; k <= nf; ++k) {
              w = f[k]
              if (k == 2 && f[1] == "[module") { sub(/\]$/, "", w); w = cut(w, c) "]" }
              else if (k == 2 && f[1] == "[pump") { sub(/\]$/, "", w); w = w sprintf("%02d", c) "]" }
              else if (w ~ /^nr=/) w = "nr=" (substr(w, 4) + 300 * c)
              else if (w ~ /^(to|from|station)=/) { p = index(w, "="); w = substr(w, 1, p) cut(substr(w, p + 1), c) }
              line = line (k > 1 ? " " : "") w
            }
          }
          print line
        }
      for (i = 1; i <= nt; ++i) print tail[i]
    }' "$here/scale_m08.spec" > "$file"
}

# One run: figures of <case> into $out/<case>.figures; false when it failed.
run_case() {
  local name=$1 spec=$2 np=$3 lib=$4
  shift 4
  echo "scale: $name ..." >&2
  if WHOLE_RUN_SPEC=$spec WHOLE_RUN_LIBRARY_ALONE=$lib bash "$here/whole_run.sh" "$build" "$out/$name.run" "$np" "$@" \
       > "$out/$name.log" 2>&1; then
    cp "$out/$name.run/figures.txt" "$out/$name.figures"
  else
    echo "scale: $name FAILED (see $out/$name.log)" >&2
    rm -f "$out/$name.figures"
    return 1
  fi
}

code=$(sed -n 's/^VARDOLIN_ACCESS_CODE_A:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
failed=0
for n in $sizes; do
  [ $(( n % 8 )) -eq 0 ] && [ "$n" -ge 8 ] || { echo "scale: $n is not a multiple of 8" >&2; exit 1; }
  spec=$out/m$n.spec
  make_spec "$n" "$spec"
  for np in $nps; do
    run_case "m$n-np$np" "$spec" "$np" 0 || failed=1
    if [ "$lockstep" = 1 ] && [ "$np" -gt 1 ]; then
      VARDOPTS=${code:-DEV} run_case "m$n-lockstep$np" "$spec" "$np" 0 -nomaster || failed=1
    fi
  done
  if [ "$library" = 1 ]; then run_case "m$n-np1-library" "$spec" 1 1 || failed=1; fi
done

# The table from the figures files.
field() { awk -v k="$2" '{ for (i = 1; i < NF; i += 2) if ($i == k) v = $(i + 1) } END { print v }' "$1"; }
echo "| modules | processes | s per iteration | library alone | speed-up | loads: calls x us (pivots) | cut rounds | bound changes | CPU s (run; library alone) |"
echo "|---|---|---|---|---|---|---|---|---|"
for n in $sizes; do
  one=$out/m$n-np1.figures
  for np in $nps; do
    for scheme in np lockstep; do
      [ "$scheme" = lockstep ] && { [ "$lockstep" = 1 ] && [ "$np" -gt 1 ] || continue; }
      f=$out/m$n-$scheme$np.figures
      label=$np; [ "$scheme" = lockstep ] && label="$np lock-step"
      [ -f "$f" ] || { echo "| $n | $label | failed | | | | | | |"; continue; }
      it=$(field "$f" iteration)
      lib="-"; lf=$out/m$n-np1-library.figures
      cpu=$(field "$f" cpu)
      if [ "$np" = 1 ] && [ "$scheme" = np ] && [ -f "$lf" ]; then
        lib=$(printf "%.3f" "$(field "$lf" iteration)")
        cpu="$cpu; $(field "$lf" cpu)"
      fi
      up="-"
      [ "$np" != 1 ] && [ -f "$one" ] && up=$(awk -v a="$(field "$one" iteration)" -v b="$it" 'BEGIN { printf "%.2fx", a / b }')
      kinds=""
      for k in load cuts bounds; do
        kinds="$kinds | $(printf "%.0f x %.1f us (%.1f)" "$(field "$f" ${k}_n)" "$(field "$f" ${k}_us)" "$(field "$f" ${k}_pivots)")"
      done
      printf "| %s | %s | %.3f | %s | %s%s | %s |\n" "$n" "$label" "$it" "$lib" "$up" "$kinds" "$cpu"
    done
  done
done
exit $failed
