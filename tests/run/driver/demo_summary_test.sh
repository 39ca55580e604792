#!/usr/bin/env bash
# The demo script's summary of a log: each pass labelled with the
# iterations it ran (not the largest iteration number of the whole log),
# its bounds and its end storage; a run without head correction is one
# pass; a log written under mpirun ends its lines with a carriage return.
#   demo_summary_test.sh <run-demo.sh>
set -u
script=${1:?run-demo.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# Cases: name | line ending | log lines (\n-separated) | the summary wanted.
two_pass_log='  Ingen hogdekorreksjon
  Iter:  1                                   F-kost:       -1005.66
  Iter:   6      Maks. vektet magendr     18.40 %   115     1     1     0
  Iter:  21  Vektet Mag.endring:   2.91 %    F-kost:       -1018.32
  Avsluttende simulering
  Framkost  :  -1018.31
  Bak-kost  :  -1065.53
  Midlere simulert sluttmagasin       :    503.71 (GWh)
  VARDOLIN blir kjoert paa nytt med hogdekorreksjon!
  Iter:   4  Vektet Mag.endring:  26.87 %    F-kost:       -1054.62
  Iter:   8  Vektet Mag.endring:  11.32 %    F-kost:       -1062.69
  Avsluttende simulering
  Framkost  :  -1063.78
  Bak-kost  :  -1110.02
  Midlere simulert sluttmagasin       :    542.43 (GWh)'
two_pass_summary='demo: first pass: iterations: 21
demo: first pass: Framkost  :  -1018.31
demo: first pass: Bak-kost  :  -1065.53
demo: first pass: Midlere simulert sluttmagasin       :    503.71 (GWh)
demo: rerun with head correction: iterations: 8
demo: rerun with head correction: Framkost  :  -1063.78
demo: rerun with head correction: Bak-kost  :  -1110.02
demo: rerun with head correction: Midlere simulert sluttmagasin       :    542.43 (GWh)'
one_pass_log='  Iter:  1                                   F-kost:       -1005.66
  Iter:   3  Vektet Mag.endring:   2.00 %    F-kost:       -1011.68
  Framkost  :  -1011.70
  Bak-kost  :  -1050.00
  Midlere simulert sluttmagasin       :    500.00 (GWh)'
one_pass_summary='demo: run: iterations: 3
demo: run: Framkost  :  -1011.70
demo: run: Bak-kost  :  -1050.00
demo: run: Midlere simulert sluttmagasin       :    500.00 (GWh)'

check() {  # check <name> <line ending> <log> <wanted>
  if [ "$2" = cr ]; then printf '%s\n' "$3" | sed 's/$/\r/' > "$work/log"; else printf '%s\n' "$3" > "$work/log"; fi
  got=$(bash "$script" --summary "$work/log" 2>&1)
  if [ "$got" != "$4" ]; then
    echo "FAILED: $1"; echo "--- wanted"; echo "$4"; echo "--- got"; echo "$got"; fail=1
  fi
}
check "two passes" lf "$two_pass_log" "$two_pass_summary"
check "two passes, mpirun line ends" cr "$two_pass_log" "$two_pass_summary"
check "one pass" lf "$one_pass_log" "$one_pass_summary"
[ "$fail" -eq 0 ] && echo "demo summary: OK"
exit "$fail"
