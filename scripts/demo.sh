#!/usr/bin/env bash
# Runs the terminal against the demo broker on this computer:
#   - installs what is missing and builds quelmont and quelmont-sim (build/demo,
#     Release, no sanitizers);
#   - makes a demo CA and a server certificate for 127.0.0.1 on the first run;
#   - starts quelmont-sim on 127.0.0.1 with the demo data (sim/demo.dat) and a
#     second trading system (sim/demo2.dat), its web services (the cloud
#     profile) on the next port, its futures front on port + 4 (trade)
#     and + 5 (market data), and its price servers (TLS with the broker's
#     certificate, as the trade server) on port + 6, + 7 and + 8;
#   - starts quelmont with settings and data folders of its own under
#     build/demo/run, seeded to point at the demo broker (login profile, TLS,
#     the demo CA as the broker CA), so the user's own settings are never touched.
# The demo broker stops when the terminal exits. QM_DEMO_PORT sets its port,
# QM_DEMO_PRICE_RATE the steps a second of its market (20 by default).
# `demo.sh --second` starts a second terminal against the demo broker a first
# run started (the same QM_DEMO_PORT), with settings and data folders of its
# own under build/demo/run2, seeded like the first: two users side by side
# (the order relay's master DEMO1 and its follower DEMO2).
set -euo pipefail
second=false
if [[ ${1:-} == --second ]]; then
  second=true
fi
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh

cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_SANITIZE=OFF -DQM_TESTS=OFF -DQM_GUI=ON >/dev/null
cmake --build build/demo --target quelmont sablewing quelmont-sim -j "$(nproc)"

port=${QM_DEMO_PORT:-18100}
run=$root/build/demo/run
if $second; then
  # The broker's CA and certificate are the first run's: the second terminal trusts the same broker.
  first=$run
  run=${first}2
  if [[ ! -s $first/pki/ca.pem ]]; then
    echo "Start the demo first (bash scripts/demo.sh); --second joins its broker." >&2
    exit 1
  fi
  mkdir -p "$run/pki"
  cp -p "$first/pki/"* "$run/pki/"
fi
source scripts/demo-seed.sh
demo_seed "$run" "$port"

if ! $second; then
  sim_log=$run/sim.log
  sim_pid=
  stop_sim() {
    if [[ -n $sim_pid ]]; then
      kill "$sim_pid" 2>/dev/null || true
      wait "$sim_pid" 2>/dev/null || true
    fi
  }
  trap stop_sim EXIT
  trap 'exit 130' INT TERM HUP

  commands=$run/sim-commands.txt
  : >"$commands"
  build/demo/sim/quelmont-sim --data sim/demo.dat --second-data sim/demo2.dat --trade-port "$port" \
    --web-port "$((port + 1))" --price-rate "${QM_DEMO_PRICE_RATE:-20}" \
    --ctp-trade-port "$((port + 4))" --ctp-md-port "$((port + 5))" \
    --price-port "$((port + 6))" --long-price-port "$((port + 7))" --info-port "$((port + 8))" \
    --cert "$run/pki/server.pem" --key "$run/pki/server.key" --commands "$commands" >>"$sim_log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    grep -q "listening" "$sim_log" && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      echo "The demo broker did not start:" >&2
      cat "$sim_log" >&2
      sim_pid=
      exit 1
    fi
    sleep 0.1
  done
  grep -q "listening" "$sim_log" || { echo "The demo broker did not answer in time" >&2; exit 1; }
fi

if $second; then
  echo
  echo "A second terminal against the demo broker on 127.0.0.1:$port; its settings are in $run"
  echo "Log in with the profile \"Quelmont Demo Broker\": user DEMO2, password demo2"
else
  password=$(awk '/^\[user DEMO1\]/ { found = 1; next } /^\[/ { found = 0 } found && $1 == "password" { print $3; exit }' sim/demo.dat)
  echo
  echo "Demo broker on 127.0.0.1:$port ($(head -n1 "$sim_log"))"
  echo "Log in with the profile \"Quelmont Demo Broker\": user DEMO1, password $password"
  echo "The broker pushes what is appended to $commands, e.g."
  echo "  echo 'message 1 1 Trading halts at 12:00' >> $commands"
  echo "  (also: market <state>, date <yyyymmdd>, rate <ccy> <rate>, approval ..., quote ...,"
  echo "   last <product> <price>, price <product> <last> [<bid> <ask> <qty>], auction <product> on|off,"
  echo "   product <code> <instrument> <market> <type> <last> <name> (a product listed from now on),"
  echo "   margincall <account> <level|off>, equity <account> <amount|off>, uncomputed <account> <on|off>,"
  echo "   tradereset <account> (the day's trades start again),"
  echo "   and the faults drop|stop|start|garbage <server>, slow <server> <ms>,"
  echo "   refuse <seconds>, ctp <futures fault>; see sim/Simcommand.h)"
  echo "The futures front: trade tcp://127.0.0.1:$((port + 4)), market data tcp://127.0.0.1:$((port + 5)),"
  echo "  broker 9999, user DEMOF1, password demof1"
  echo "A second terminal with settings and data of its own (DEMO2, e.g. following DEMO1's orders):"
  echo "  bash scripts/demo.sh --second"
fi
echo

export XDG_CONFIG_HOME=$run/config
export XDG_DATA_HOME=$run/data
# The embedded browser's sandbox does not run for root.
if ((EUID == 0)); then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No display found: the terminal runs on a virtual one (xvfb-run)."
  xvfb-run -a build/demo/app/quelmont
else
  build/demo/app/quelmont
fi
