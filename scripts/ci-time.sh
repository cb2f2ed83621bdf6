#!/usr/bin/env bash
# Measures the CI run as the smallest machine it must fit would see it: the
# whole of .ci/run on a fresh clone of this checkout's HEAD, pinned to two
# cores, with the compiler cache off. Prints each phase's wall and CPU time
# (as scripts/test.sh reports them), the total, and the machine's load before,
# through and after the run, since other work on the same cores lengthens the
# wall times; then where each build tree's time went (scripts/build-profile.sh:
# the slowest compile units, links and test programs).
# A run that passed writes its table into README.md of this checkout, between
# the lines "<!-- ci-time: begin -->" and "<!-- ci-time: end -->", with the
# commit measured and the load; commit that with the change it measured.
#   scripts/ci-time.sh [--cores 0,1] [--keep] [--no-readme]
#     --cores LIST   the CPUs to pin the run to (taskset's list form)
#     --keep         keep the clone and its build trees afterwards
#     --no-readme    leave README.md as it is
# The run's whole output goes to a log beside the clone's folder, whose path
# is printed first and which stays. Committed work only: the clone takes HEAD.
set -euo pipefail
cores=0,1
keep=0
readme=1
while (($#)); do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --no-readme) readme=0; shift ;;
    *) echo "usage: $0 [--cores LIST] [--keep] [--no-readme]" >&2; exit 2 ;;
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
ncpus=$(getconf _NPROCESSORS_ONLN)
load_before=$(cut -d' ' -f1 /proc/loadavg)
echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $ncpus CPUs"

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
through=$(awk '{ sum += $1; if ($1 > max) max = $1 } END { if (NR) printf "mean %.1f, highest %.1f", sum / NR, max }' "$loads")
rm -f "$loads"
echo "Load after:  $(cut -d' ' -f1-3 /proc/loadavg); through the run: $through"
# The table: test.sh's phase lines, then the total.
table=$(
  grep -E '^=== .* s wall ' "$log" | sed 's/^=== //' |
    awk '{ printf "    %-10s %8s s %8s s\n", $1, $2, $5 }' || true
  awk '{ printf "    %-10s %8.1f s %8.1f s  = %.1f min\n", "total", $1, $2 + $3, $1 / 60 }' "$times"
)
rm -f "$times"
echo "    phase          wall      CPU"
echo "$table"
bash "$repo/scripts/build-profile.sh" "$work/src/build/test" "$work/src/build/tsan" "$work/src/build/bench" || true
if ((status != 0)); then
  echo "The run failed (status $status); the end of its output:"
  tail -n 40 "$log"
  keep=1
  trap - EXIT
  echo "Kept $work"
  exit "$status"
fi

if ((readme)); then
  block=$(mktemp)
  {
    echo '<!-- ci-time: begin -->'
    echo
    echo "    phase          wall      CPU   (on CPUs $cores)"
    echo "$table"
    echo
    echo "Measured by \`scripts/ci-time.sh\` on $(date +%F) from a fresh clone of $(git -C "$repo" rev-parse --short "$commit"),"
    echo "pinned to CPUs $cores, compiler cache off. The machine's load on its $ncpus CPUs: $load_before before the"
    echo "run, $through through it."
    echo
    echo '<!-- ci-time: end -->'
  } >"$block"
  if grep -q '^<!-- ci-time: begin -->$' "$repo/README.md" && grep -q '^<!-- ci-time: end -->$' "$repo/README.md"; then
    awk -v block="$block" '
      /^<!-- ci-time: begin -->$/ { while ((getline line < block) > 0) print line; skip = 1; next }
      /^<!-- ci-time: end -->$/ { skip = 0; next }
      !skip' "$repo/README.md" >"$repo/README.md.new"
    mv "$repo/README.md.new" "$repo/README.md"
    echo "Wrote the table into $repo/README.md"
  else
    echo "README.md has no ci-time block to replace" >&2
  fi
  rm -f "$block"
fi
