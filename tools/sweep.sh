#!/usr/bin/env bash
# The sweeps whole, by hand (CI runs the quick sweep: each flow at its first and last events and a few
# drawn ones). Every event of every flow is armed with every fault of its kind; the figures of each flow
# and their sum are printed at the end: flows, events, armed runs, faults (and the faults by kind).
#   tools/sweep.sh                   # every flow of every sweep
#   tools/sweep.sh -R 'register\.'   # ctest arguments narrow it
# POS_SWEEP_SEED repeats the drawn odd bytes of a run; POS_SWEEP_EVENT=k arms only event k of a flow.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
pos_install_packages
pos_build
export QT_QPA_PLATFORM=offscreen POS_SWEEP=full
sites=build/tests/sweep-sites
rm -f "$sites"/*.figures
start=$(date +%s)
status=0
(cd build && ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" --timeout 7200 \
  -R '\.(Files|Stations)\.' -LE server_store "$@") || status=$?
# The flows on a database server (the store's moves), on tools/pgtest.sh's throwaway cluster.
tools/pgtest.sh --timeout 7200 -R '^pg\..*\.Files\.' "$@" || status=$?
end=$(date +%s)
echo
echo "The files sweep, every event of every flow ($((end - start)) s):"
printf '  %-58s %7s %7s %6s %6s %7s %6s\n' flow events writes opens reads runs faults
awk 'NF == 8 && $8 == "full" { printf "  %-58s %7d %7d %6d %6d %7d %6d\n", $1, $2, $3, $4, $5, $6, $7;
                                 f++; e += $2; w += $3; o += $4; r += $5; n += $6; x += $7 }
     END { printf "  %-58s %7d %7d %6d %6d %7d %6d\n", f " flows", e, w, o, r, n, x }' "$sites"/*.figures 2>/dev/null || true
if grep -qs '^  ' "$sites"/*.figures; then
  echo "Faults by kind:"
  grep -h '^  ' "$sites"/*.figures | sort -k2 | sed 's/^/  /'
fi
if ls "$sites"/*.stations >/dev/null 2>&1; then
  echo
  echo "The stations sweep, every action at every gap:"
  printf '  %-58s %6s %6s %8s %6s %6s\n' flow gaps rows actions runs faults
  awk 'NF == 7 && $7 == "full" { printf "  %-58s %6d %6d %8d %6d %6d\n", $1, $2, $3, $4, $5, $6;
                                   f++; g += $2; r += $3; a += $4; n += $5; x += $6 }
       END { printf "  %-58s %6d %6d %8d %6d %6d\n", f " flows", g, r, a, n, x }' "$sites"/*.stations
fi
exit $status
