#!/usr/bin/env bash
# scripts/run (a copy, in a source tree of its own with one source file) against stand-ins first
# on PATH and in a build folder of their own: dpkg-query (every package installed; its calls
# noted in dpkg.log) over a package database of its own (DPKG_ADMINDIR), cmake (logs; a build notes which servers had started before it),
# prosody (answers the XMPP stream's opening with a login mechanism), the demo service (listens
# on its --port) and the app (notes its settings and whether the service accepted at its start,
# and runs until told to end). What starts is noted in order in events.log, each run's part
# after a line "run N". The runs take two ports the test holds from its start (bound, not
# listened on: nobody else is given them, and the stand-ins, which bind beside such a socket,
# take them), passed in DRAPOLIX_DEMO_API_PORT and DRAPOLIX_DEMO_IM_PORT, so another scripts/run
# on the machine changes nothing; the cases of ports chosen by the script use its ranges, where
# it takes free ones. Prints each case; exits 1 on a failure.
set -uo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
mkdir -p "$work/src/scripts" "$work/src/app" "$work/dpkg"
cp "$scripts/run" "$scripts/bootstrap" "$work/src/scripts/"
echo "int main() {}" >"$work/src/app/main.cpp"
: >"$work/dpkg/status"
run="$work/src/scripts/run"
[ -n "${KEEP:-}" ] && echo "work: $work"
started=()
# Whether process $1 still runs one of this test's programs (each runs from $work). A pid noted
# minutes ago may name another program by now: the test alone starts thousands of processes, and
# the kernel hands their numbers out again, so an ended stand-in's pid can be a neighbouring
# test's compiler.
ours() { { tr '\0' ' ' <"/proc/$1/cmdline"; } 2>/dev/null | grep -qF "$work"; }
cleanup() {
  local pid
  touch "$work/quit"
  for pid in "${started[@]}" $(cat "$work"/*.pids 2>/dev/null | cut -d' ' -f1); do
    if ours "$pid"; then kill "$pid" 2>/dev/null; fi
  done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
failures=0
# The system's own interpreter starts faster than a version manager's shim.
python=$(PATH=/usr/bin:/bin command -v python3 || command -v python3)

mkdir -p "$work/bin" "$work/build/app" "$work/build/tools/demoservice"
touch "$work/build/build.ninja"
cat >"$work/bin/dpkg-query" <<SH
#!/usr/bin/env bash
echo called >>"$work/dpkg.log"
for a in "\$@"; do case "\$a" in -*) ;; *) echo "\$a install ok installed" ;; esac; done
SH
# A build waits for the servers started before it to say so, however slow their start on a busy
# machine (120 seconds bound only a hang); with the file "relink" it replaces the service's
# program, as a build of changed sources does, and it makes the program when there is none. With
# the file "take_in_build" it starts a program that listens on the port named there (the first
# free one from 18080 when it names none) and stays; with "free_in_build" it ends the holder
# started before.
cat >"$work/bin/cmake" <<SH
#!/usr/bin/env bash
echo "\$*" >>"$work/cmake.log"
[ "\$1" = --build ] || exit 0
program="$work/build/tools/demoservice/drapolix-demo-service"
this_run() { sed -n '/^run /h; /^run /!H; \${x;p}' "$work/events.log"; }
until this_run | grep -qx prosody && { [ ! -e "\$program" ] || this_run | grep -qx service; }; do
  ((SECONDS < 120)) || break
  sleep 0.05
done
echo build >>"$work/events.log"
if [ -e "$work/relink" ]; then
  rm "$work/relink"
  cp -p "\$program" "\$program.new" && mv "\$program.new" "\$program"
fi
[ -e "\$program" ] || cp "$work/service.sh" "\$program"
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/\$1") 2>/dev/null; }
if [ -e "$work/take_in_build" ]; then
  port=\$(cat "$work/take_in_build")
  if [ -z "\$port" ]; then
    for ((port = 18080; port < 18280; port++)); do accepts "\$port" || break; done
  fi
  rm "$work/take_in_build"
  "$python" "$work/listen.py" "\$port" "$work/holder.pids" "" >/dev/null 2>&1 &
  until accepts "\$port" || ((SECONDS >= 120)); do sleep 0.05; done
fi
if [ -e "$work/free_in_build" ]; then
  rm "$work/free_in_build"
  read -r holder port < <(tail -1 "$work/holder.pids")
  kill "\$holder"
  while accepts "\$port" && ((SECONDS < 120)); do sleep 0.05; done
fi
SH
# A TCP server on 127.0.0.1:PORT that notes "pid port" in FILE, prints LINE (if given) once it
# listens and answers each connection with REPLY, or with $MUTE_REPLY while the file $MUTE_FILE
# is there. With the file "stubborn" it ignores SIGTERM.
cat >"$work/listen.py" <<'PY'
import os, signal, socket, sys
port, note, reply = int(sys.argv[1]), sys.argv[2], sys.argv[3].encode()
mute_file, mute_reply = os.environ.get("MUTE_FILE"), os.environ.get("MUTE_REPLY", "").encode()
if os.path.exists(os.path.join(os.path.dirname(note), "stubborn")):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
# Noted before it listens: whoever finds the port taking connections finds the note too.
with open(note, "a") as f:
    f.write(f"{os.getpid()} {server.getsockname()[1]}\n")
server.listen(16)
if len(sys.argv) > 4:
    print(sys.argv[4], flush=True)
while True:
    connection, _ = server.accept()
    try:
        connection.settimeout(2)
        connection.recv(4096)
        muted = mute_file and os.path.exists(mute_file)
        connection.sendall(mute_reply if muted else reply)
    except OSError:
        pass
    connection.close()
PY
# With the file "lose_port.prosody" or "lose_port.service" that server starts as another program
# took its port a moment before it: that program (noted in holder.pids) listens there, and the
# server ends (the service) or goes on without the port (prosody, listening elsewhere, its pid
# noted in portless.pids), as each does.
cat >"$work/lose_port.sh" <<SH
[ -e "$work/lose_port.\$who" ] || return 0
rm "$work/lose_port.\$who"
"$python" "$work/listen.py" "\$port" "$work/holder.pids" "" >/dev/null 2>&1 &
until (exec 3<>"/dev/tcp/127.0.0.1/\$port") 2>/dev/null || ((SECONDS >= 120)); do sleep 0.05; done
lost=yes
SH
cat >"$work/bin/prosody" <<SH
#!/usr/bin/env bash
echo prosody >>"$work/events.log"
config=\$2
port=\$(sed -n 's/^c2s_ports = { \([0-9]*\) }$/\1/p' "\$config")
who=prosody
# Noted before the port is lost: the run may end this one as soon as it sees another program on
# its port, before it would get to a line after.
[ ! -e "$work/lose_port.prosody" ] || echo \$\$ >>"$work/portless.pids"
. "$work/lose_port.sh"
if [ -n "\${lost:-}" ]; then
  exec "$python" "$work/listen.py" 0 /dev/null ""
fi
# While the file "mute_prosody" is there it takes connections but offers no login, as at its
# start.
features="<stream:features><mechanisms><mechanism>PLAIN</mechanism></mechanisms></stream:features>"
export MUTE_FILE="$work/mute_prosody" MUTE_REPLY="<stream:features></stream:features>"
exec "$python" "$work/listen.py" "\$port" "$work/prosody.pids" "\$features"
SH
# The service's program, which the build copies when there is none.
cat >"$work/service.sh" <<SH
#!/usr/bin/env bash
# Its pid (kept through the exec below) from the start, before the build can see it started: a
# service ended before it listened has noted none in service.pids.
echo \$\$ >>"$work/service.started"
echo service >>"$work/events.log"
port=\$2
who=service
. "$work/lose_port.sh"
[ -z "\${lost:-}" ] || exit 1
# Its address once it listens, as the service says it.
exec "$python" "$work/listen.py" "\$port" "$work/service.pids" "HTTP/1.0 404 Not Found\r\n\r\n" \
  "http://127.0.0.1:\$port"
SH
chmod +x "$work/service.sh"
cp "$work/service.sh" "$work/build/tools/demoservice/drapolix-demo-service"
cat >"$work/build/app/drapolix" <<SH
#!/usr/bin/env bash
[ "\${1:-}" = --help ] && { echo "usage: drapolix"; exit 0; }
echo "\$\$ \$DRAPOLIX_API_HOST \$DRAPOLIX_IM_PORT" >>"$work/app.pids"
if (exec 3<>"/dev/tcp/127.0.0.1/\${DRAPOLIX_API_HOST##*:}") 2>/dev/null; then
  echo app >>"$work/events.log"
else
  echo "app before the service accepted" >>"$work/events.log"
fi
while [ ! -e "$work/quit" ]; do sleep 0.05; done
exit 0
SH
chmod +x "$work/bin"/* "$work/build/app/drapolix" "$work/build/tools/demoservice/drapolix-demo-service"

home="$work/home"
# Starts scripts/run in the background (its pid in $run_pid, its output in $work/out.N) on the
# held ports, or on those in $given_api and $given_im (empty: the script chooses).
runs=0
start_run() {
  runs=$((runs + 1))
  rm -f "$work/quit"
  echo "run $runs" >>"$work/events.log"
  PATH="$work/bin:$PATH" DRAPOLIX_HOME="$home" DRAPOLIX_BUILD="$work/build" \
    DPKG_ADMINDIR="$work/dpkg" DRAPOLIX_DEMO_API_PORT="$given_api" \
    DRAPOLIX_DEMO_IM_PORT="$given_im" "$run" "$@" >"$work/out.$runs" 2>"$work/err.$runs" &
  run_pid=$!
  started+=("$run_pid")
}
# Runs scripts/run to its end (within the patience); its status in $status.
run_to_end() {
  start_run "$@"
  wait_for "$patience" ended "$run_pid"
  wait "$run_pid"
  status=$?
}
# What bounds each wait for something that happens: only a hang takes that long, however busy
# the machine.
patience=120
# Waits (at most $1 seconds) until the command after it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
lines() { cat "$1" 2>/dev/null | wc -l; }
more_lines_than() { [ "$(lines "$1")" -gt "$2" ]; }
last_pid() { tail -1 "$1" | cut -d' ' -f1; }
# What started in run $1, in order, on one line.
started_in() { sed -n "/^run $1\$/,/^run /{/^run /!p}" "$work/events.log" | paste -sd' '; }
# The same with prosody named first when the two servers lead: they start side by side (each
# in the background, one right after the other), and on a busy machine either may note its start
# first.
servers_first() {
  local first second rest
  read -r first second rest <<<"$(started_in "$1")"
  if [ "$first $second" = "service prosody" ]; then first=prosody second=service; fi
  echo "$first $second${rest:+ $rest}"
}
# Whether none of the processes runs any more.
ended() {
  local pid
  for pid in "$@"; do ! kill -0 "$pid" 2>/dev/null || return 1; done
}
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Two ports of 127.0.0.1 for the runs, held for the test's time: bound with SO_REUSEADDR and not
# listened on, they are given to nobody else (no other bind, no connection's own port), while the
# stand-ins, which set SO_REUSEADDR too, listen on them.
cat >"$work/reserve.py" <<'PY'
import signal, socket, sys
held = []
for _ in range(2):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held), flush=True)
signal.pause()
PY
"$python" "$work/reserve.py" >"$work/reserved" &
started+=("$!")
wait_for "$patience" test -s "$work/reserved"
read -r api_port im_port <"$work/reserved" || { echo "FAILED: no ports held"; exit 1; }
given_api=$api_port given_im=$im_port

# Ends the running app and waits (within the patience, then kills it) for scripts/run to end;
# its status in $status.
quit_app() {
  touch "$work/quit"
  wait_for "$patience" ended "$run_pid" || kill -KILL "$run_pid"
  wait "$run_pid"
  status=$?
}

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    echo "  stderr of the last run: $(cat "$work/err.$runs" 2>/dev/null)"
    failures=$((failures + 1))
  fi
}

# --help: the text, and nothing installed or built.
run_to_end --help
check "--help: exit 0" test "$status" -eq 0
check "--help: prints the usage" grep -q "^usage: scripts/run" "$work/out.$runs"
check "--help: and the app's options" grep -qx "usage: drapolix" "$work/out.$runs"
check "--help: no build" test ! -e "$work/cmake.log"

# Two runs of one home: the first on the ports given, the second, given none, on the same ports,
# remembered in the home.
start_run
check "first run: the app starts" wait_for "$patience" test -s "$work/app.pids"
quit_app
check "first run: ends with the app's status" test "$status" -eq 0
given_api="" given_im=""
start_run
check "second run: the app starts" wait_for "$patience" more_lines_than "$work/app.pids" 1
quit_app
given_api=$api_port given_im=$im_port
read -r _ first_url first_im < <(head -1 "$work/app.pids")
read -r _ second_url second_im < <(tail -1 "$work/app.pids")
check "first run: on the ports given ($first_url, $first_im)" \
  test "$first_url" = "http://127.0.0.1:$api_port" -a "$first_im" = "$im_port"
check "second run: the demo service on the same port ($first_url)" \
  test -n "$first_url" -a "$first_url" = "$second_url"
check "second run: the IM service on the same port ($first_im)" \
  test -n "$first_im" -a "$first_im" = "$second_im"
check "the ports are kept in the home" grep -qx "api=${first_url##*:}" "$home/demoservice/ports"
# The servers start before the build, side by side with it; the app once the service accepts.
check "first run: prosody and the service start before the build, the app after ($(started_in 2))" \
  test "$(servers_first 2)" = "prosody service build app"
# A warm start, nothing changed: neither the package database nor the build tools are asked.
check "second run: nothing changed, so no build ($(started_in 3))" \
  test "$(servers_first 3)" = "prosody service app"
check "second run: nothing changed, so no package check" test "$(lines "$work/dpkg.log")" -eq 1
check "second run: and no build tool" test "$(grep -c -- --build "$work/cmake.log")" -eq 1

# Installed packages changed: they are checked again, and the programs built again.
touch "$work/dpkg/status"
start_run
check "packages changed: the app starts" wait_for "$patience" more_lines_than "$work/app.pids" 2
quit_app
check "packages changed: checked again" test "$(lines "$work/dpkg.log")" -eq 2
check "packages changed: built again ($(started_in $runs))" \
  test "$(servers_first $runs)" = "prosody service build app"

# A source changed, and its build replaces the service's program: the service started before
# the build is started again from the new program before the app starts.
services=$(lines "$work/service.started")
touch "$work/relink" "$work/src/app/main.cpp"
start_run
check "service rebuilt: the app starts" wait_for "$patience" more_lines_than "$work/app.pids" 3
check "service rebuilt: started again before the app ($(started_in $runs))" \
  test "$(servers_first $runs)" = "prosody service build service app"
replaced=$(sed -n "$((services + 1))p" "$work/service.started")
check "service rebuilt: the one from the old program ended" ended "$replaced"
check "service rebuilt: the new one runs" kill -0 "$(last_pid "$work/service.pids")"
quit_app

# The app waits for the service, not for prosody: it starts while prosody offers no login yet.
touch "$work/mute_prosody"
start_run
check "prosody not taking logins yet: the app starts" wait_for "$patience" more_lines_than "$work/app.pids" 4
quit_app
rm "$work/mute_prosody"

# A kept port held by another program: said, and nothing started.
for kept in "${first_url##*:}" "$first_im"; do
  : >"$work/holder.pids"
  "$python" "$work/listen.py" "$kept" "$work/holder.pids" "" &
  holder=$!
  started+=("$holder")
  wait_for "$patience" test -s "$work/holder.pids"
  apps=$(lines "$work/app.pids")
  run_to_end
  check "port $kept taken: exit 1" test "$status" -eq 1
  check "port $kept taken: says so, naming its holder" \
    grep -q "port $kept of 127.0.0.1 is taken (held by [^,]*, process $holder), but" "$work/err.$runs"
  check "port $kept taken: no app started" test "$(lines "$work/app.pids")" -eq "$apps"
  kill "$holder"
  wait "$holder" 2>/dev/null
done

# A second run on a home in use is refused; the first goes on.
start_run
first=$run_pid
check "home in use: the first run's app starts" wait_for "$patience" more_lines_than "$work/app.pids" 5
run_to_end
check "home in use: the second run ends with 1" test "$status" -eq 1
check "home in use: says so" grep -q "is in use by another scripts/run (process $first)" "$work/err.$runs"
check "home in use: no second app" test "$(lines "$work/app.pids")" -eq 6
check "home in use: the first run goes on" kill -0 "$first"

# While the app runs, a server that ends is started again on its port: the service too when it
# ends while the script waits for prosody, started again, to offer logins.
run_pid=$first
runs=$((runs - 1))
touch "$work/mute_prosody"
for server in prosody service; do
  before=$(lines "$work/$server.pids")
  killed=$(last_pid "$work/$server.pids")
  kill -9 "$killed"
  if [ "$server" = service ]; then
    # Gone (the script took its status) while the script still waits for prosody's logins.
    wait_for "$patience" ended "$killed"
    rm -f "$work/mute_prosody"
  fi
  check "$server killed: started again" wait_for "$patience" more_lines_than "$work/$server.pids" "$before"
  port=$(tail -1 "$work/$server.pids" | cut -d' ' -f2)
  check "$server killed: on its port again ($port)" wait_for "$patience" accepts "$port"
done
quit_app
check "after the restarts: ends with the app's status" test "$status" -eq 0
check "after the restarts: the servers stop with the app" \
  wait_for "$patience" ended "$(last_pid "$work/prosody.pids")" "$(last_pid "$work/service.pids")"

# A child that ignores SIGTERM at the end is killed once the bound is over: the run ends.
start_run
check "stubborn prosody: the app starts" wait_for "$patience" more_lines_than "$work/app.pids" 6
stubborn_im=$(last_pid "$work/prosody.pids")
# From now on a started server ignores SIGTERM; the one running is replaced by such a one.
touch "$work/stubborn"
before=$(lines "$work/prosody.pids")
kill -9 "$stubborn_im"
check "stubborn prosody: started again" wait_for "$patience" more_lines_than "$work/prosody.pids" "$before"
stubborn_im=$(last_pid "$work/prosody.pids")
quit_app
rm "$work/stubborn"
check "stubborn prosody: the run ends with the app's status" test "$status" -eq 0
check "stubborn prosody: says it killed it" \
  grep -q "the IM service did not end within 5 s of SIGTERM; killing it" "$work/err.$runs"
check "stubborn prosody: it is gone" ended "$stubborn_im"

# A first run in a home of its own (the service's program made by its build when $1 is "unbuilt"),
# on the ports given or chosen.
first_run_in() {
  home="$work/home-$2"
  [ "$1" != unbuilt ] || rm "$work/build/tools/demoservice/drapolix-demo-service"
  apps=$(lines "$work/app.pids")
  start_run
}
# Whether the app of the last run started, and so on: its settings in $app_url and $app_im.
app_started() {
  wait_for "$patience" more_lines_than "$work/app.pids" "$apps" &&
    read -r _ app_url app_im < <(tail -1 "$work/app.pids")
}
# Ends the program that held a port in the last case.
end_holder() { kill "$(last_pid "$work/holder.pids")" 2>/dev/null; }

# A service the run builds takes its port after the build: a port held when the run starts and
# free once the build ended is taken.
"$python" "$work/listen.py" "$api_port" "$work/holder.pids" "" >/dev/null &
started+=("$!")
wait_for "$patience" accepts "$api_port"
touch "$work/free_in_build"
first_run_in unbuilt held-until-built
check "port held until the build ended: the app starts" app_started
check "port held until the build ended: the service on it ($app_url)" \
  test "$app_url" = "http://127.0.0.1:$api_port"
quit_app

# A port taken while the build runs: the run ends naming its holder, and the home keeps no port.
echo "$api_port" >"$work/take_in_build"
first_run_in unbuilt taken-in-build
quit_app
holder=$(last_pid "$work/holder.pids")
check "port taken in the build: exit 1" test "$status" -eq 1
check "port taken in the build: names its holder (process $holder)" grep -q \
  "port $api_port of 127.0.0.1, given in DRAPOLIX_DEMO_API_PORT for the demo service, is taken (held by [^,]*, process $holder)" \
  "$work/err.$runs"
check "port taken in the build: no app" test "$(lines "$work/app.pids")" -eq "$apps"
check "port taken in the build: the home keeps no port" test ! -e "$home/demoservice/ports"
end_holder

# The ports a first run chooses: a port taken while the build runs is not the one chosen; one
# another program takes between the choice and the server's start (another home's first run
# chose it a moment before) is named, and the next free one taken. The home keeps the ports
# its servers listen on.
given_api="" given_im=""
: >"$work/take_in_build"
first_run_in unbuilt chosen-after-build
check "chosen port: the app starts" app_started
held=$(tail -1 "$work/holder.pids" | cut -d' ' -f2)
check "chosen port: not the one taken in the build ($held)" test "${app_url##*:}" != "$held"
check "chosen port: the home keeps the service's" \
  grep -qx "api=${app_url##*:}" "$home/demoservice/ports"
quit_app
end_holder
for server in service prosody; do
  touch "$work/lose_port.$server"
  first_run_in built "lost-by-$server"
  check "$server's chosen port lost: the app starts" app_started
  read -r holder lost < <(tail -1 "$work/holder.pids")
  [ "$server" = service ] && port=${app_url##*:} name="demo service" key=api
  [ "$server" = prosody ] && port=$app_im name="IM service" key=im
  check "$server's chosen port lost: says so, naming its holder (process $holder)" grep -q \
    "port $lost of 127.0.0.1 was taken meanwhile (held by [^,]*, process $holder); the $name takes $port instead" \
    "$work/err.$runs"
  check "$server's chosen port lost: the app is given the next ($port)" test "$port" != "$lost"
  check "$server's chosen port lost: the home keeps that one" \
    grep -qx "$key=$port" "$home/demoservice/ports"
  if [ "$server" = prosody ]; then
    portless=$(last_pid "$work/portless.pids" 2>/dev/null)
    check "prosody's chosen port lost: it went on without it" test -n "$portless"
    check "prosody's chosen port lost: and was ended while the app runs ($portless)" \
      wait_for "$patience" ended "$portless"
  fi
  quit_app
  end_holder
done

exit $((failures > 0))
