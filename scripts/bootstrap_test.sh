#!/usr/bin/env bash
# scripts/bootstrap against fake dpkg-query, apt-get, sudo and id first on PATH: the machine it
# sees has every package, lacks one, or cannot install it. Prints each case; exits 1 on a failure.
set -uo pipefail
bootstrap="$(cd "$(dirname "$0")" && pwd)/bootstrap"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fakes MISSING APT_STATUS UID: dpkg-query reports every package installed but MISSING (exiting 1
# for it, as the real one does for a package it does not know); apt-get logs its arguments and
# exits APT_STATUS; sudo logs and runs its command; id -u prints UID.
fakes() {
  local missing=$1 apt_status=$2 uid=$3
  rm -rf "$work/bin" "$work"/*.log
  mkdir -p "$work/bin"
  cat >"$work/bin/dpkg-query" <<SH
#!/usr/bin/env bash
status=0
for a in "\$@"; do
  case "\$a" in -*) continue;; esac
  if [ "\$a" = "$missing" ]; then echo "dpkg-query: no packages found matching \$a" >&2; status=1
  else echo "\$a install ok installed"; fi
done
exit \$status
SH
  cat >"$work/bin/apt-get" <<SH
#!/usr/bin/env bash
echo "\$*" >>"$work/apt.log"
if [ "$apt_status" -ne 0 ] && [ "\$1" != update ]; then
  echo "E: Unable to locate package $missing" >&2
fi
[ "\$1" = update ] && exit 0
exit $apt_status
SH
  cat >"$work/bin/sudo" <<SH
#!/usr/bin/env bash
echo "\$*" >>"$work/sudo.log"
"\$@"
SH
  cat >"$work/bin/id" <<SH
#!/usr/bin/env bash
[ "\$1" = -u ] && { echo $uid; exit 0; }
exec /usr/bin/id "\$@"
SH
  chmod +x "$work/bin"/*
}

run_bootstrap() {
  PATH="$work/bin:$PATH" timeout 30 "$bootstrap" >"$work/out" 2>"$work/err"
}

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    echo "  stdout: $(cat "$work/out")"
    echo "  stderr: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}

# Everything present: nothing installed, nothing said.
fakes none 0 0
run_bootstrap
status=$?
check "all present: exit 0" test "$status" -eq 0
check "all present: apt-get never called" test ! -e "$work/apt.log"
check "all present: silent" test ! -s "$work/out" -a ! -s "$work/err"

# One package missing, as root: apt-get installs exactly it and the script goes on.
fakes prosody 0 0
run_bootstrap
status=$?
check "prosody missing: exit 0" test "$status" -eq 0
check "prosody missing: apt-get install asked for prosody alone" \
  grep -qx 'install -y -qq --no-install-recommends prosody' "$work/apt.log"
check "prosody missing: root needs no sudo" test ! -e "$work/sudo.log"

# The same as another user: through sudo.
fakes prosody 0 1000
run_bootstrap
status=$?
check "not root: exit 0" test "$status" -eq 0
check "not root: apt-get runs through sudo" grep -q '^apt-get install .*prosody' "$work/sudo.log"

# apt-get cannot install it: a clear message naming the package and a non-zero exit.
fakes prosody 100 0
run_bootstrap
status=$?
check "apt-get failing: non-zero exit" test "$status" -ne 0
check "apt-get failing: names the package" grep -q 'could not install: prosody' "$work/err"
check "apt-get failing: shows apt-get's own error" grep -q 'Unable to locate package prosody' "$work/err"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
