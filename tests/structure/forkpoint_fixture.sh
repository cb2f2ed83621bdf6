#!/usr/bin/env bash
# The allow-list held against main's copy in a throw-away repository: main
# drops a finding after a branch forked from it, and the branch adds one.
# Only the branch's own addition may fail it, whether it is checked in the
# repository itself or in a clone that has main only as origin/main.
#   forkpoint_fixture.sh <qm_globalscheck>
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
git init --quiet --initial-branch=main "$repo"
cd "$repo"
git config user.email check@example.invalid
git config user.name check
mkdir low

# writes the source and its list with the given std::function globals
write() {
  : >low/A.cpp
  : >upward.allow
  echo '#include <functional>' >>low/A.cpp
  for name in "$@"; do
    echo "std::function<void()> $name;" >>low/A.cpp
    echo "function low/A.cpp $name" >>upward.allow
  done
}
commit() { git add -A && git commit --quiet -m "$1"; }

write g_kept g_dropped
commit start
git checkout --quiet -b work
git checkout --quiet main
write g_kept
commit "main drops one"

failures=0
# expect <case> <tree> <"pass" or the one line added>
expect() {
  local name=$1 tree=$2 want=$3 out status=0
  out=$("$check" upward "$tree" "$tree/upward.allow" --base main) || status=$?
  local added
  added=$(grep -o 'added to the list since [^:]*: "[^"]*"' <<<"$out" | sed 's/.*: //' || true)
  if [[ $want == pass ]]; then
    if ((status != 0)); then
      echo "FAIL $name: expected a pass, got:"$'\n'"$out"
      failures=$((failures + 1))
    fi
  elif [[ $status == 0 || $added != "\"$want\"" ]]; then
    echo "FAIL $name: expected only \"$want\" reported as added, got:"$'\n'"$out"
    failures=$((failures + 1))
  fi
  if [[ $want != pass ]] && ! grep -q "since main ([0-9a-f]\{8\})" <<<"$out"; then
    echo "FAIL $name: the report does not name the fork point:"$'\n'"$out"
    failures=$((failures + 1))
  fi
}

git checkout --quiet work
expect "a branch behind main keeps a line main dropped" "$repo" pass
write g_kept g_dropped g_new
commit "work adds one"
expect "a branch adds a line" "$repo" "function low/A.cpp g_new"
git clone --quiet --branch work "$repo" "$work/clone"
expect "a clone with main only as origin/main" "$work/clone" "function low/A.cpp g_new"
git checkout --quiet -b moved main
mkdir mid
git mv low/A.cpp mid/A.cpp
sed -i 's| low/A.cpp | mid/A.cpp |' upward.allow
expect "a finding that moved with its file, before the commit" "$repo" pass
commit "the file moves"
expect "a finding that moved with its file" "$repo" pass
echo 'std::function<void()> g_moved;' >>mid/A.cpp
echo "function mid/A.cpp g_moved" >>upward.allow
commit "the moved file adds one"
expect "a moved file adds a line" "$repo" "function mid/A.cpp g_moved"
git checkout --quiet main
expect "main against itself" "$repo" pass

((failures == 0)) && echo "all fork-point cases pass"
exit $((failures > 0))
