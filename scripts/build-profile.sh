#!/usr/bin/env bash
# Where a build tree's time went: the slowest compile units and link steps
# from ninja's log of its last full build, and the slowest test programs from
# ctest's record of their times.
#   scripts/build-profile.sh [--top N] <build tree>...
# Each tree prints its own three lists (N lines each, default 20), with the
# sum of its compile and link times beside the counts. Times are each step's
# wall time as ninja saw it: on a busy machine they grow with the load, so
# compare trees measured under the same load.
set -euo pipefail
top=20
if [[ ${1:-} == --top ]]; then
  top=$2
  shift 2
fi
if (($# == 0)); then
  echo "usage: $0 [--top N] <build tree>..." >&2
  exit 2
fi

for tree in "$@"; do
  log=$tree/.ninja_log
  echo "== $tree"
  if [[ -f $log ]]; then
    # The log appends a line per step run; a step run again keeps its last
    # line. Objects (and precompiled headers) are compile units, programs and
    # shared libraries are links; archives and generators are left out.
    steps=$(awk '
      !/^#/ { last[$4] = $2 - $1 }
      END {
        for (out in last) {
          if (out ~ /\.(o|gch|pch)$/) kind = "compile"
          else if (out ~ /\.so$/ || out ~ /(^|\/)[^.\/]+$/) kind = "link"
          else continue
          printf "%s\t%d\t%s\n", kind, last[out], out
        }
      }' "$log")
    for kind in compile link; do
      awk -F'\t' -v kind="$kind" '$1 == kind { n++; sum += $2 }
        END { printf "  %d %s steps, %.0f s in all; the slowest:\n", n, kind, sum / 1000 }' <<<"$steps"
      awk -F'\t' -v kind="$kind" '$1 == kind' <<<"$steps" | sort -t$'\t' -k2,2nr | head -n "$top" |
        awk -F'\t' '{ printf "  %8.1f s  %s\n", $2 / 1000, $3 }'
    done
  else
    echo "  no ninja log"
  fi
  costs=$tree/Testing/Temporary/CTestCostData.txt
  if [[ -f $costs ]]; then
    echo "  slowest test programs (ctest's last run):"
    # Lines are "<test> <runs> <average seconds>" up to a "---" line.
    awk '/^---/ { exit } NF == 3 { printf "%s\t%s\n", $3, $1 }' "$costs" | sort -rn | head -n "$top" |
      awk -F'\t' '{ printf "  %8.1f s  %s\n", $1, $2 }'
  fi
done
