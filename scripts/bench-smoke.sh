#!/usr/bin/env bash
# Runs every benchmark program of a Release tree for one short round, so that
# one that crashes, hangs or fails its own checks fails CI; its figures are
# not looked at (bench/*.sh and the programs themselves measure). Each runs
# offscreen with a home of its own (cmake/runtest.sh), its timed loops cut to
# their least (--benchmark_min_time, QM_BENCH_SECONDS=1); a program whose
# cases take long even so runs the one case named for it below. Programs
# run side by side, one a CPU; one that fails has its output printed.
#   scripts/bench-smoke.sh [build/bench]
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/bench}
jobs=${BENCH_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen TZ=Asia/Hong_Kong QM_BENCH_SECONDS=1
# The browser engine runs as root in CI, with no display and no GPU.
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
# Programs whose every case would take long (fixed iteration counts over
# whole desktops, windows and streams): the case that stands for them.
declare -A only=(
  [bench_aetrade]='^BM_AETradePollWindowOpen/'
  [bench_chartdesktop]='^BM_DesktopLoadToPaintedCharts/1/'
  [bench_chartengine]='^BM_ZoomStepAndRepaint$'
  [bench_chartperiod]='^BM_FirstLoad20000Bars/'
  [bench_chartquote]='^BM_QuotePanelsBurst/0/'
  [bench_ctpsession]='^BM_CtpDepthToStore/100/'
  [bench_fanout]='^BM_PriceBurstTo50Windows/'
  [bench_lists]='^BM_LookupRandom<SortedListStore>$'
  [bench_margincheck]='^BM_MarginCheckPollWindowOpen/'
  [bench_orderentry]='^BM_KeyPressToWire/'
  [bench_orderroad]='^BM_OrderRoundTrip/'
  [bench_pricelist]='^BM_PriceListBurst/'
  [bench_traderapiprice]='^BM_ApiPriceMarkStep$'
  [bench_tradingpanel]='^BM_AccountTablesUnderStream/trading_panel_100/'
)

shopt -s nullglob
programs=()
for program in "$tree"/bench/bench_*; do
  [[ -x $program && -f $program ]] || continue
  programs+=("$program")
done
if ((${#programs[@]} == 0)); then
  echo "no benchmark programs in $tree/bench" >&2
  exit 2
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# run_one <program>: one short round, bounded in time.
run_one() {
  local program=$1 name filter=()
  name=$(basename "$program")
  [[ -n ${only[$name]:-} ]] && filter=(--benchmark_filter="${only[$name]}")
  local start=$SECONDS status=0
  timeout 300 sh cmake/runtest.sh "$program" --benchmark_min_time=0.01 "${filter[@]}" >"$logs/$name" 2>&1 ||
    status=$?
  echo "$((SECONDS - start)) $status" >"$logs/$name.status"
  return "$status"
}
failed=()
running=0
for program in "${programs[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$program" &
  running=$((running + 1))
done
wait || true
for program in "${programs[@]}"; do
  name=$(basename "$program")
  read -r seconds status <"$logs/$name.status"
  if ((status == 0)); then
    echo "$name: ran, $seconds s"
  else
    cat "$logs/$name"
    echo "$name: FAILED with status $status (124: out of time), $seconds s"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "Benchmark programs that failed: ${failed[*]}" >&2
  exit 1
fi
echo "${#programs[@]} benchmark programs ran"
