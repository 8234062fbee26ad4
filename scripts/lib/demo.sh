# Shared by scripts/run and scripts/screenshots (sourced): the simulated key server and device
# started for a tool whose settings file is $ini, and the settings that point the tool at them.
# Needs $bin (the programs) and $demo (a working folder); stops both backends on exit.

# Sets key=value in [section] of the settings file, keeping every other line.
ini_set() {
    local section=$1 key=$2 value=$3 tmp
    tmp=$(mktemp "$ini.XXXXXX")
    [ -f "$ini" ] || : >"$ini"
    awk -v s="$section" -v k="$key" -v v="$value" '
        function flush() { if (insec && !done) { print k "=" v; done = 1 } }
        /^[ \t]*\[/ { flush(); insec = (tolower($0) ~ "^[ \t]*\\[" tolower(s) "\\]") ; print; next }
        insec && tolower($0) ~ "^[ \t]*" tolower(k) "[ \t]*=" { if (!done) print k "=" v; done = 1; next }
        { print }
        END { flush(); if (!done) { print "[" s "]"; print k "=" v } }
    ' "$ini" | sed 's/\r*$/\r/' >"$tmp"
    mv "$tmp" "$ini"
}

demo_pids=()
demo_cleanup() { for p in "${demo_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap demo_cleanup EXIT
trap 'exit 130' INT TERM

# Starts kv2907keysrv on a free loopback port and kv2907sim as Com1 of the port folder, and
# writes the settings: the port opened at start (Com1, 115200), the key server's address and the
# keys tool's account.
start_backends() {
    mkdir -p "$demo/ports"
    "$bin/kv2907keysrv" --port 0 --journal "$demo/keysrv-journal.txt" >"$demo/keysrv.out" 2>"$demo/keysrv.err" &
    demo_pids+=($!)
    for _ in $(seq 50); do
        grep -q '^listening on ' "$demo/keysrv.out" 2>/dev/null && break
        sleep 0.1
    done
    addr=$(sed -n 's/^listening on //p' "$demo/keysrv.out" | head -n 1)
    [ -n "$addr" ] || { echo "the simulated key server did not start" >&2; exit 1; }

    rm -f "$demo/ports/com1"
    "$bin/kv2907sim" --link "$demo/ports/com1" >"$demo/sim.out" 2>"$demo/sim.err" &
    demo_pids+=($!)
    for _ in $(seq 50); do
        [ -e "$demo/ports/com1" ] && break
        sleep 0.1
    done

    ini_set Comport PortDir "$demo/ports"
    ini_set ComportA Port Com1
    ini_set ComportA Baud 115200
    ini_set ComportA Open 1
    ini_set KeysTool URL1 "http://$addr"
    ini_set SvrComm URL "$addr"
    ini_set frmKeysTool ED_edCompany Norv
    ini_set frmKeysTool ED_edUser tester
}
