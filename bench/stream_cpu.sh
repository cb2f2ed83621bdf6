#!/usr/bin/env bash
# CPU use and wake-ups of the logged-in terminal while the demo broker streams
# prices into an open Price Info window, beside the same terminal once the
# stream has stopped.
#
# Runs quelmont-sim with the demo data (its market walks 160 steps a second
# over the products the terminal watches, and its price server streams each
# step; STREAM_RATE sets another rate) and quelmont on a virtual display of
# its own, with settings and data folders of their own:
# the login information box is skipped and the desktop holds one Price Info
# window showing one product (STREAM_WINDOW=0: no window at all;
# STREAM_WINDOW=seed: the desktop the demo seeds for its user, the three
# spreader windows on a pair of the streaming futures). The script
# logs in as the demo client (xdotool), lets the terminal settle, then reads
# over a window of seconds
#  - the CPU time of the terminal's process (/proc/<pid>/stat), as % of a core;
#  - its wake-ups: the voluntary context switches of all its threads
#    (/proc/<pid>/task/*/status), and of its main thread alone, per second;
# first with the stream on, then with the broker paused (SIGSTOP; the links
# stay up, their heartbeat time-out is far longer than the window).
#
#   bench/stream_cpu.sh [build dir with quelmont and quelmont-sim] [seconds]
#
# STREAM_PORT sets the broker's first port (two are used) instead of a random one.
# STREAM_SIM names another quelmont-sim, e.g. to run an older terminal
# against the same broker.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=${1:-build/bench}
seconds=${2:-10}
settle=5
program=$build/app/quelmont
sim=${STREAM_SIM:-$build/sim/quelmont-sim}
for binary in "$program" "$sim"; do
  if [[ ! -x $binary ]]; then
    echo "stream_cpu: no $binary (build quelmont and quelmont-sim in $build)" >&2
    exit 2
  fi
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "stream_cpu: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/qm-stream-XXXXXX)
run=$work/run
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

port=${STREAM_PORT:-$((20000 + RANDOM % 20000))}
source scripts/demo-seed.sh
demo_seed "$run" "$port" >/dev/null

# The settings the seed wrote, with the login information box skipped and,
# unless asked otherwise, a desktop of one Price Info window on HSIZ6; with
# STREAM_WINDOW=0 an empty desktop in place of the one the seed gives DEMO1,
# with STREAM_WINDOW=seed that one.
settings=$run/config/quelmont/settings
{
  sed -e '/^end$/d' -e 's/^K3 Login$/K3 Login\nV SkipInfo=1/' "$settings"
  if [[ ${STREAM_WINDOW:-1} == seed ]]; then
    : # the seed's desktop stays
  elif [[ ${STREAM_WINDOW:-1} == 0 ]]; then
    printf '%s\n' "K3 User" "K4 DEMO1@localhost" "K5 DesktopForms" "V Count=0"
  else
    printf '%s\n' "K3 User" "K4 DEMO1@localhost" "K5 DesktopForms" "V Count=1" "V Type1=PRICE" \
      "K6 Form1" "V WindowState=0" "V Left=0" "V Top=0" "V Width=760" "V Height=420" "V PageIndex=0" \
      "V TreeHSplitPos=153" "V ShowTree=1" "V SelectedMarket=FUTX" "V LinkToDde=0" \
      "K7 PriceList" "V Count=1" "K8 1" "V ColVer=1" "V Name=1" "V TblCol=0" "V TblSort=0" \
      "V Count=1" "V 1=HSIZ6" "V SortCount=1" "V Sort1=HSIZ6" "V ColCount=12" "V Col1=0" "V Col2=1" \
      "V Col3=5" "V Col4=6" "V Col5=7" "V Col6=8" "V Col7=9" "V Col8=12" "V Col9=13" "V Col10=22" \
      "V Col11=23" "V Col12=19" "V LockColumnCount=1"
  fi
  echo end
} >"$settings.new"
mv "$settings.new" "$settings"

"$sim" --data sim/demo.dat --trade-port "$port" --web-port "$((port + 1))" --cert "$run/pki/server.pem" \
  --key "$run/pki/server.key" --price-rate "${STREAM_RATE:-160}" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=("$sim_pid")
for _ in $(seq 100); do
  grep -q listening "$work/sim.log" && break
  sleep 0.1
done
grep -q listening "$work/sim.log" || { cat "$work/sim.log" >&2; exit 1; }

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=("$!")
read -r -t 10 display <&"$displayfd" || { echo "stream_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

env XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" QTWEBENGINE_DISABLE_SANDBOX=1 \
  "$program" >"$work/quelmont.log" 2>&1 &
pid=$!
pids=("$pid" "${pids[@]}")

# The window of the terminal named `title`, once it shows (up to 30 s).
window() {
  local found=
  for _ in $(seq 300); do
    found=$(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n1) && [[ -n $found ]] && break
    sleep 0.1
  done
  [[ -n $found ]] || { echo "stream_cpu: no window \"$1\"" >&2; exit 1; }
  echo "$found"
}

# The password box has the focus; the pointer over the dialog sends it the keys.
login=$(window "SSL Login")
xdotool mousemove --window "$login" 20 20
xdotool type --delay 30 "$(awk '/^\[user DEMO1\]/ { f = 1; next } /^\[/ { f = 0 } f && $1 == "password" { print $3; exit }' sim/demo.dat)"
xdotool key Return
window "DEMO1" >/dev/null
case ${STREAM_WINDOW:-1} in
  0) ;;
  seed) window "Auto Spreader" >/dev/null ;;
  *) window "Market Price" >/dev/null ;;
esac
sleep "$settle"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# One line per thread: its id, its voluntary context switches and its name.
thread_wakes() {
  for task in /proc/"$pid"/task/*; do
    awk -v id="${task##*/}" '/^Name:/ { name = $2 } /^voluntary_ctxt_switches/ { n = $2 } END { print id, n, name }' \
      "$task/status" 2>/dev/null || true
  done
}
hz=$(getconf CLK_TCK)

# measure <label>: CPU and wake-ups over the window, with the threads that
# woke most.
measure() {
  local t0 t1 before after
  before=$(thread_wakes) t0=$(cpu_ticks)
  sleep "$seconds"
  after=$(thread_wakes) t1=$(cpu_ticks)
  awk -v l="$1" -v t="$((t1 - t0))" -v hz="$hz" -v s="$seconds" -v main="$pid" '
    NR == FNR { start[$1] = $2; next }
    { d = $2 - start[$1]; total += d; if ($1 == main) m = d; else by[$3] += d }
    END {
      printf "%-16s CPU %5.2f %% of a core, wake-ups %6.1f a second (main thread %6.1f", l, 100 * t / hz / s, total / s, m / s
      for (name in by) if (by[name] / s >= 1) printf ", %s %.1f", name, by[name] / s
      printf ") over %d s\n", s
    }' <(echo "$before") <(echo "$after")
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "stream on"
kill -STOP "$sim_pid"
sleep 2
measure "stream stopped"
kill -CONT "$sim_pid"
if [[ -n ${STREAM_SHOT:-} ]] && command -v import >/dev/null; then
  sleep 2
  import -window root "$STREAM_SHOT"
fi
