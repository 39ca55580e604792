#!/usr/bin/env bash
# The shared-cores benchmark: the demo data set (without head correction)
# on a chosen set of cores that busy loops also use, one process against
# the parallel runs (master/worker and lock-step) under the same load, in
# rounds that alternate the runs. Prints each run's wall time and the
# ratio of the parallel run to the one-process run of the same round.
#
#   bench/shared_cores.sh <build folder> <run folder>
#
# Settings (environment):
#   SHARED_CORES    the cores the runs and the loops use (taskset list; "10,11")
#   SHARED_LOOPS    busy loops, each pinned to one of the cores in turn
#                   (default: one per core; 0 for idle cores)
#   SHARED_OTHERS   other cores of the machine that get a busy loop each
#                   (a taskset list; none by default): with every other
#                   core busy the scheduler balances the run's cores seldom
#   SHARED_NP       process counts of the parallel runs ("2 3")
#   SHARED_SCHEMES  "mw" (master/worker), "lockstep" (-nomaster) or both
#   SHARED_ROUNDS   rounds (2)
#   SHARED_LIMIT    seconds a run may take before it is stopped (600)
#   SHARED_OPTIONS  options after -nohead for every run (e.g. -fixedorder)
#
# The lock-step scheme needs the build's access code (group A, read from
# the build's CMakeCache.txt). A benchmark: it is never part of the tests.
set -u
build=${1:?build folder}
run=${2:?run folder}
cores=${SHARED_CORES:-10,11}
nps=${SHARED_NP:-2 3}
schemes=${SHARED_SCHEMES:-mw lockstep}
rounds=${SHARED_ROUNDS:-2}
limit=${SHARED_LIMIT:-600}
extra=${SHARED_OPTIONS:-}
here=$(pwd)
spec=$here/demo/demo.spec
[ -f "$spec" ] || spec=$(cd "$(dirname "$0")/.." && pwd)/demo/demo.spec
gen=$(cd "$build" && pwd)/bin/vardolin-mkdata
prog=$(cd "$build" && pwd)/bin/vardolin
[ -x "$gen" ] && [ -x "$prog" ] || { echo "shared cores: build $gen and $prog first"; exit 1; }
code=$(sed -n 's/^VARDOLIN_ACCESS_CODE_A:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)

# The cores one by one of a taskset list of single cores and ranges.
expand_cores() {
  local list=() parts p c
  IFS=, read -r -a parts <<< "$1"
  for p in "${parts[@]}"; do
    case "$p" in
      *-*) for ((c = ${p%-*}; c <= ${p#*-}; ++c)); do list+=("$c"); done ;;
      *) list+=("$p") ;;
    esac
  done
  echo "${list[@]}"
}
read -r -a core_list <<< "$(expand_cores "$cores")"
read -r -a other_list <<< "$(expand_cores "${SHARED_OTHERS:-}")"
loops=${SHARED_LOOPS:-${#core_list[@]}}

rm -rf "$run"
mkdir -p "$run"
run=$(cd "$run" && pwd)
"$gen" "$spec" "$run/data" > /dev/null || { echo "shared cores: the generator failed"; exit 1; }

loop_pids=()
stop_loops() {
  for p in "${loop_pids[@]}"; do kill "$p" 2> /dev/null; done
  for p in "${loop_pids[@]}"; do wait "$p" 2> /dev/null; done
  loop_pids=()
}
trap stop_loops EXIT
for ((i = 0; i < loops; ++i)); do
  c=${core_list[$((i % ${#core_list[@]}))]}
  taskset -c "$c" bash -c 'while :; do :; done' &
  loop_pids+=("$!")
done
for c in "${other_list[@]}"; do
  taskset -c "$c" bash -c 'while :; do :; done' &
  loop_pids+=("$!")
done

export KWO_TEST=1 HDF5_USE_FILE_LOCKING=FALSE OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
unset TRAN ID VARDOPTS

# run_one <name> <np> [options...]: one run in a fresh copy of the data;
# prints its wall time in seconds (or "limit" when it was stopped, "failed"
# when it did not end normally).
run_one() {
  local name=$1 np=$2
  shift 2
  local dir=$run/$name
  rm -rf "$dir"
  cp -r "$run/data" "$dir"
  local start end status
  start=$(date +%s.%N)
  # shellcheck disable=SC2086 # the extra options are words of their own
  if [ "$np" -gt 1 ]; then
    (cd "$dir" && timeout -k 10 "$limit" taskset -c "$cores" mpirun -np "$np" --bind-to none --oversubscribe \
       "$prog" -nohead $extra "$@" < answers.txt > vardolin.log 2>&1)
  else
    (cd "$dir" && timeout -k 10 "$limit" taskset -c "$cores" "$prog" -nohead $extra "$@" < answers.txt > vardolin.log 2>&1)
  fi
  status=$?
  end=$(date +%s.%N)
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo limit
  elif [ "$status" -ne 0 ] || ! grep -aEq '^ +Bak-kost  :' "$dir/vardolin.log"; then
    echo failed
  else
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
  fi
}

ratio() {  # ratio <parallel> <one>
  case "$1$2" in
    *limit* | *failed*) echo "-" ;;
    *) awk -v p="$1" -v o="$2" 'BEGIN { printf "%.2f", p / o }' ;;
  esac
}

echo "shared cores: cores $cores, $loops busy loop(s), ${#other_list[@]} on other cores, demo -nohead $extra, limit $limit s"
for ((r = 1; r <= rounds; ++r)); do
  for np in $nps; do
    one=$(run_one "r${r}_one_np$np" 1)
    echo "shared cores: round $r: 1 process: $one s"
    for s in $schemes; do
      case "$s" in
        mw) t=$(run_one "r${r}_mw_np$np" "$np") ;;
        lockstep) t=$(VARDOPTS=${code:-DEV} run_one "r${r}_lockstep_np$np" "$np" -nomaster) ;;
        *) echo "shared cores: unknown scheme $s"; exit 1 ;;
      esac
      echo "shared cores: round $r: $s $np processes: $t s, ratio to 1 process $(ratio "$t" "$one")"
    done
  done
done
