#!/usr/bin/env bash
# Runs the terminal against the demo broker on this computer:
#   - installs what is missing and builds quelmont and quelmont-sim (build/demo,
#     Release, no sanitizers);
#   - makes a demo CA and a server certificate for 127.0.0.1 on the first run;
#   - starts quelmont-sim on 127.0.0.1 with the demo data (sim/demo.dat);
#   - starts quelmont with settings and data folders of its own under
#     build/demo/run, seeded to point at the demo broker (login profile, TLS,
#     the demo CA as the broker CA), so the user's own settings are never touched.
# The demo broker stops when the terminal exits. QM_DEMO_PORT sets its port.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh

cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_SANITIZE=OFF -DQM_TESTS=OFF -DQM_GUI=ON >/dev/null
cmake --build build/demo --target quelmont quelmont-sim -j "$(nproc)"

port=${QM_DEMO_PORT:-18100}
run=$root/build/demo/run
pki=$run/pki
config=$run/config/quelmont
mkdir -p "$pki" "$config" "$run/data"
chmod 700 "$pki"

# The demo broker's certificate, issued by a demo CA that only this demo trusts.
if [[ ! -s $pki/server.pem || ! -s $pki/ca.pem ]]; then
  echo "Making the demo certificates in $pki"
  (
    umask 077
    cd "$pki"
    openssl req -x509 -new -newkey rsa:2048 -nodes -days 3650 -sha256 \
      -subj "/O=Quelmont Demo/CN=Quelmont Demo CA" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
      -keyout ca.key -out ca.pem 2>/dev/null
    openssl req -new -newkey rsa:2048 -nodes -sha256 \
      -subj "/C=HK/O=Quelmont Demo Broker/OU=EN=Demo Broker,TC=Demo Broker,SC=Demo Broker/CN=localhost" \
      -keyout server.key -out server.csr 2>/dev/null
    printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "basicConstraints=critical,CA:FALSE" \
      "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 825 -sha256 \
      -extfile server.ext -out server.pem 2>/dev/null
    rm -f server.csr server.ext ca.srl
  )
fi

# A settings value as the settings file stores it ("\" and "=" escaped).
escape() { local v=${1//\\/\\\\}; printf '%s' "${v//=/\\=}"; }
ca_line="V BrokerCaFile=$(escape "$pki/ca.pem")"

# The terminal's own settings: the demo CA as the broker CA, the saved user
# id and the demo profile. Seeded once; seeded again when the demo folder moved.
settings=$config/settings
if [[ ! -f $settings ]] || ! grep -qxF "$ca_line" "$settings"; then
  [[ -f $settings ]] && mv "$settings" "$settings.old"
  cat >"$settings" <<SETTINGS
quelmont-settings 1
K1 Software
K2 quelmont
K3 Login
$ca_line
V LoadSaveUserId=1
V UserId=DEMO1
V SaveProfileName=DEMOSYS Demo
end
SETTINGS
fi

# The login profile of the demo broker (written again when the port changed).
profile=$config/VQLogin.ini
if [[ ! -f $profile ]] || ! grep -qF "\"127.0.0.1:$port\"" "$profile"; then
  cat >"$profile" <<PROFILE
[DEMOSYS Demo]
Name=Quelmont Demo Broker
TChineseName=Quelmont 示範經紀
SChineseName=Quelmont 示范经纪
LoginSysName=DEMOSYS
HostList=["127.0.0.1:$port"]
HostNameList=["Demo broker (this computer)"]
Host=127.0.0.1:$port
UserId=DEMO1
UserIdList=DEMO1;DEMO2
PROFILE
fi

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

build/demo/sim/quelmont-sim --data sim/demo.dat --trade-port "$port" \
  --cert "$pki/server.pem" --key "$pki/server.key" >"$sim_log" 2>&1 &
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

password=$(awk '/^\[user DEMO1\]/ { found = 1; next } /^\[/ { found = 0 } found && $1 == "password" { print $3; exit }' sim/demo.dat)
echo
echo "Demo broker on 127.0.0.1:$port ($(head -n1 "$sim_log"))"
echo "Log in with the profile \"Quelmont Demo Broker\": user DEMO1, password $password"
echo

export XDG_CONFIG_HOME=$run/config
export XDG_DATA_HOME=$run/data
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No display found: the terminal runs on a virtual one (xvfb-run)."
  xvfb-run -a build/demo/shell/app/quelmont
else
  build/demo/shell/app/quelmont
fi
