# Seeds the demo's run folder: the demo CA and the broker's certificate, the
# terminal's settings, the demo broker's login profile and the broker's log.
# Everything under the run folder is the user's alone (0700 folders, 0600
# files), as the terminal's own files are: the profile names user ids and
# hosts, the log what the broker did. The caller's umask becomes 077 so
# that what the demo writes later stays private too.
# Sourced by demo.sh; tests call demo_seed on a folder of their own.
#   demo_seed RUN PORT

# A settings value as the settings file stores it ("\" and "=" escaped).
demo_escape() { local v=${1//\\/\\\\}; printf '%s' "${v//=/\\=}"; }

# Turns the test menu on ("EnableTestMenu" = 1 in the "General" section,
# with the daily chart's full functions: "EnableChartFullFunctions" = 1),
# also in settings an earlier demo seeded and the terminal wrote since: a
# key named again at the end of the file is merged into the one before.
demo_enable_test_menu() {
  local settings=$1
  awk '
    /^K[0-9]+ / { depth = substr($1, 2) + 0; key[depth] = tolower(substr($0, length($1) + 2))
                  for (d = depth + 1; d in key; d++) delete key[d]; next }
    tolower($0) == "v enabletestmenu=1" && key[1] == "software" && key[2] == "quelmont" &&
      key[3] == "general" && !(4 in key) { on = 1 }
    END { exit !on }' "$settings" && return
  awk '$0 == "end" { held = held $0 "\n"; next }
       { printf "%s", held; held = ""; print }
       END { print "K1 Software"; print "K2 quelmont"; print "K3 General"; print "V EnableTestMenu=1"
             print "V EnableChartFullFunctions=1"; print "end" }' \
    "$settings" >"$settings.new" && mv "$settings.new" "$settings"
}

# The single window's provider quote pages come from the demo broker's web
# server ("ProviderQuoteHost" in the "General" section), written again when
# the port changed: the later key is merged over the one before.
demo_set_provider_host() {
  local settings=$1 line
  line="V ProviderQuoteHost=$(demo_escape "$2")"
  grep -qxF "$line" "$settings" && return
  line=$line awk '$0 == "end" { held = held $0 "\n"; next }
       { printf "%s", held; held = ""; print }
       END { print "K1 Software"; print "K2 quelmont"; print "K3 General"; print ENVIRON["line"]; print "end" }' \
    "$settings" >"$settings.new" && mv "$settings.new" "$settings"
}

# DEMO1's desktop, when the user has none yet: Spreader Product above
# Spreader Info, and Auto Spreader beside them on the pair of the demo
# futures IF2601 (Y) against HSIZ6 (X) at M 0.1, traded all day (the futures
# spread windows, which have no menu item). The pair is in both pair stores,
# so it is listed whichever window loads the list.
demo_seed_spread_desktop() {
  local settings=$1
  awk '
    /^K[0-9]+ / { depth = substr($1, 2) + 0; key[depth] = tolower(substr($0, length($1) + 2))
                  for (d = depth + 1; d in key; d++) delete key[d]; next }
    key[3] == "user" && key[4] == "demo1" && key[5] == "desktopforms" { found = 1 }
    END { exit !found }' "$settings" && return
  awk '$0 == "end" { held = held $0 "\n"; next }
       { printf "%s", held; held = ""; print }
       END { print "K1 Software"; print "K2 quelmont"; print "K3 User"; print "K4 DEMO1"
             print "K5 DesktopForms"; print "V Count=3"; print "V Type1=CTPARBPRODUCT"; print "V Type2=CTPARBORDERBOX"
             print "V Type3=CTPPORDERTRADE"
             print "K6 Form1"; print "V Left=0"; print "V Top=0"; print "V Width=620"; print "V Height=260"
             print "V WindowState=0"; print "V IsExisted=0"
             print "K6 Form2"; print "V Left=0"; print "V Top=270"; print "V Width=900"; print "V Height=300"
             print "V WindowState=0"
             print "K6 Form3"; print "V Left=630"; print "V Top=0"; print "V Width=900"; print "V Height=620"
             print "V WindowState=0"; print "V FollowPrice=0"; print "V IsExisted=1"
             print "V YProdCode=IF2601"; print "V XProdCode=HSIZ6"; print "V MValue=0.1"; print "V ExchangeRate=1"
             for (p = 0; p < 4; p++) for (e = 0; e < 2; e++) print "V TimeZone" p e "=" (p ? 0 : 57600)
             print "V YQty=1"; print "V XQty=1"; print "V YTickSize=0"; print "V XTickSize=0"; print "V YFirst=0"
             print "V XFirst=0"; print "V YTime=1000"; print "V XTime=1000"; print "V HitTicks=0.4"; print "V JoinTicks=0.2"
             for (s = 0; s < 2; s++) {
               print "K5 " (s ? "ArbOrderPrice" : "ArbProduct"); print "V " (s ? "ArbPriceCount" : "ArbProductCount") "=1"
               print "K6 0"; print "V YProdCode=IF2601"; print "V XProdCode=HSIZ6"; print "V MValue=0.1"
               print "V ExchangeRate=1"
               for (p = 0; p < 4; p++) for (e = 0; e < 2; e++) print "V TimeZone" p e "=" (p ? 0 : 57600)
               print "V OrderFirst=0"; print "V XQty=1"; print "V XOffset=0"; print "V XTimeBreak=1000"; print "V YQty=1"
               print "V YOffset=0"; print "V YTimeBreak=1000"; print "V YCodeType=2"
             }
             print "end" }' \
    "$settings" >"$settings.new" && mv "$settings.new" "$settings"
}

demo_seed() {
  local run=$1 port=$2
  local pki=$run/pki config=$run/config/quelmont
  umask 077
  mkdir -p "$pki" "$config" "$run/data"
  # Folders and files of an earlier demo that did not keep them private.
  chmod -R u+rwX,go-rwx "$run"

  # The demo broker's certificate, issued by a demo CA that only this demo trusts.
  if [[ ! -s $pki/server.pem || ! -s $pki/ca.pem ]]; then
    echo "Making the demo certificates in $pki"
    (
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

  local ca_line
  ca_line="V BrokerCaFile=$(demo_escape "$pki/ca.pem")"

  # The terminal's own settings: the demo CA as the broker CA, the saved user
  # id and the demo profile. Seeded once; seeded again when the demo folder moved.
  local settings=$config/settings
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

  demo_enable_test_menu "$settings"
  demo_seed_spread_desktop "$settings"
  demo_set_provider_host "$settings" "https://127.0.0.1:$((port + 1))"

  # The login profile of the demo broker (written again when the port changed).
  local profile=$config/VQLogin.ini
  local cloud=https://127.0.0.1:$((port + 1))
  if [[ ! -f $profile ]] || ! grep -qF "\"127.0.0.1:$port\"" "$profile" || ! grep -qxF "CLOUD1=$cloud" "$profile"; then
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
CLOUD1=$cloud
PROFILE
  fi

  # The futures broker directory: the demo futures broker (9999 in
  # sim/demo.dat) with one server group on the demo's futures front (trade
  # port + 4, market data port + 5). Written again when the port changed.
  local brokers=$config/ctpbrokers.xml
  local trade_front=tcp://127.0.0.1:$((port + 4))
  if [[ ! -f $brokers ]] || ! grep -qF "<item>$trade_front</item>" "$brokers"; then
    printf '%s\r\n%s' '<?xml version="1.0" encoding="GB2312"?>' \
      "<root><Brokers defid=\"9999\" defsvr=\"\"><Broker id=\"9999\" name=\"Demo Futures\" defno=\"DEMOF1\" network=\"Demo Front\"><Servers><item><Name>Demo Front</Name><Trade><item>$trade_front</item></Trade><Price><item>tcp://127.0.0.1:$((port + 5))</item></Price></item></Servers></Broker></Brokers></root>" \
      >"$brokers"
  fi

  # The broker's log, emptied for this run.
  : >"$run/sim.log"
}
