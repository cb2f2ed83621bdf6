#!/usr/bin/env bash
# The demo's folders and files are the user's alone (0700 folders, 0600
# files), as the terminal's own are: the login profile names user ids and
# hosts, the log what the broker did. Checked on a fresh seed and on a run
# folder left by an earlier, looser demo.
#   Demoseed_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/demo-seed.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022

# Lists every folder that is not 0700 and every file that is not 0600.
loose() { find "$1" \( \( -type d ! -perm 700 \) -o \( -type f ! -perm 600 \) \) -printf '%m %p\n'; }

fail=0
check() {
  local found
  found=$(loose "$1")
  if [[ -n $found ]]; then
    echo "$2: not private:"
    echo "$found"
    fail=1
  fi
}

demo_seed "$work/fresh" 18100 >/dev/null
check "$work/fresh" "fresh seed"

earlier=$work/earlier
mkdir -p "$earlier/config/quelmont" "$earlier/data/Quelmont"
chmod 755 "$earlier" "$earlier/config" "$earlier/config/quelmont" "$earlier/data" "$earlier/data/Quelmont"
echo "[old]" >"$earlier/config/quelmont/VQLogin.ini"
echo "old log" >"$earlier/sim.log"
echo "old" >"$earlier/data/Quelmont/old.log"
chmod 644 "$earlier/config/quelmont/VQLogin.ini" "$earlier/sim.log" "$earlier/data/Quelmont/old.log"
demo_seed "$earlier" 18101 >/dev/null
check "$earlier" "earlier run"

# The test menu is on after each seed, once, in settings that still end their tree.
demo_seed "$work/fresh" 18100 >/dev/null
for settings in "$work/fresh/config/quelmont/settings" "$earlier/config/quelmont/settings"; do
  if [[ $(grep -cx "V EnableTestMenu=1" "$settings") != 1 || $(tail -n 1 "$settings") != end ]]; then
    echo "$settings: the test menu is not on once:"
    cat "$settings"
    fail=1
  fi
  # DEMO1's desktop with the two spread windows, seeded once.
  if [[ $(grep -cx "V Type1=CTPARBPRODUCT" "$settings") != 1 || $(grep -cx "V Type2=CTPARBORDERBOX" "$settings") != 1 ||
        $(grep -cx "V Type3=CTPPORDERTRADE" "$settings") != 1 ]]; then
    echo "$settings: the spread windows' desktop is not there once:"
    cat "$settings"
    fail=1
  fi
done

exit $fail
