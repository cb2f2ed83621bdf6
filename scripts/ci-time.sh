#!/usr/bin/env bash
# Measures the CI run as the smallest machine it must fit would see it: the
# whole of .ci/run on a fresh clone of this checkout's HEAD, pinned to two
# cores, with the compiler cache off. Prints each phase's wall and CPU time
# (as scripts/test.sh reports them), the total, and the machine's load before
# and after, since other work on the same cores lengthens the wall times.
#   scripts/ci-time.sh [--cores 0,1] [--keep]
#     --cores LIST   the CPUs to pin the run to (taskset's list form)
#     --keep         keep the clone and its build trees afterwards
# The run's whole output goes to a log beside the clone's folder, whose path
# is printed first and which stays. Committed work only: the clone takes HEAD.
set -euo pipefail
cores=0,1
keep=0
while (($#)); do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cores LIST] [--keep]" >&2; exit 2 ;;
  esac
done

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-ci-time-XXXXXX")
if ((!keep)); then
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"
log=$work.log
echo "Timing .ci/run of $(git -C "$repo" log -1 --format='%h %s' "$commit" | cut -c1-72)"
echo "in $work/src, on CPUs $cores, compiler cache off; output in $log"
echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(getconf _NPROCESSORS_ONLN) CPUs"

# The machine's load through the run, sampled every half minute.
loads=$(mktemp)
(while sleep 30; do cut -d' ' -f1 /proc/loadavg; done >>"$loads") &
sampler=$!
status=0
times=$(mktemp)
(
  TIMEFORMAT="%R %U %S"
  time taskset -c "$cores" env CCACHE_DISABLE=1 bash "$work/src/.ci/run" >"$log" 2>&1
) 2>"$times" || status=$?

kill "$sampler" 2>/dev/null || true
echo "Load after:  $(cut -d' ' -f1-3 /proc/loadavg); through the run: $(awk '{ sum += $1; if ($1 > max) max = $1 } END { if (NR) printf "mean %.1f, highest %.1f", sum / NR, max }' "$loads")"
rm -f "$loads"
grep -E '^=== .* s wall ' "$log" | sed 's/^=== //' || true
awk '{ printf "%-10s %8.1f s wall %8.1f s CPU (%.1f user, %.1f sys) = %.1f min\n", "total", $1, $2 + $3, $2, $3, $1 / 60 }' "$times"
rm -f "$times"
if ((status != 0)); then
  echo "The run failed (status $status); the end of its output:"
  tail -n 40 "$log"
  keep=1
  trap - EXIT
  echo "Kept $work"
fi
exit "$status"
