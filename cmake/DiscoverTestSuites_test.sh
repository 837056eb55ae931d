#!/usr/bin/env bash
# cmake/DiscoverTestSuites.cmake on a program with each outcome a suite can have
# (DiscoverTestSuites_fixture.cpp): the list it writes, run by CTest, passes, fails, skips and
# leaves out exactly what it should, and sets each suite's environment, time limit and cost.
#   DiscoverTestSuites_test.sh FIXTURE_PROGRAM [CMAKE CTEST]   Prints each case; exits 1 on a failure.
set -uo pipefail
fixture=$1
cmake=${2:-cmake}
ctest=${3:-ctest}
script="$(cd "$(dirname "$0")" && pwd)/DiscoverTestSuites.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

"$cmake" -D "EXECUTABLE=$fixture" -D "WORKING_DIRECTORY=$work" -D "OUTPUT=$work/suites.cmake" \
  -D SECONDS_PER_TEST=7 -D COST_PER_TEST=3 -D ENVIRONMENT=FIXTURE_MARK=set -P "$script" ||
  { echo "FAILED: the list is written"; exit 1; }
echo 'include(suites.cmake)' >"$work/CTestTestfile.cmake"
"$ctest" --test-dir "$work" --output-on-failure -j 4 >"$work/run.log" 2>&1

# The outcome CTest gives each suite, by name.
outcomes=$(awk '/ Test +#[0-9]+: / {
  sub(/^.* Test +#[0-9]+: /, ""); name = $1; sub(/^[^ ]+ \.+ */, ""); sub(/ +[0-9.]+ sec$/, "")
  gsub(/\*\*\*/, " "); gsub(/ +/, " "); sub(/^ /, ""); print name " " $0 }' "$work/run.log")
expect() {  # expect SUITE OUTCOME
  check "$1: $2" grep -qxF "$1 $2" <<<"$outcomes"
}
expect Pass Passed
expect SkipAndPass Passed
expect SomeOff Passed
expect Good/Param Passed
expect Typed/0 Passed
expect Typed/1 Passed
expect Fail Failed
expect SkipAndFail Failed
expect Bad/Param Failed
expect Crash "Subprocess aborted Exception:"
expect AllSkip Skipped
expect DISABLED_Off "Not Run (Disabled)"
expect AllOff "Not Run (Disabled)"
check "a failing suite's output names its failing test" grep -q '^\[  FAILED  \] Fail.Bad ' "$work/run.log"
check "and says why" grep -q 'the bad one' "$work/run.log"

# Time limits and costs: per test of the suite.
"$ctest" --test-dir "$work" --show-only=json-v1 >"$work/tests.json"
properties=$(python3 - "$work/tests.json" <<'PY'
import json, sys
for test in json.load(open(sys.argv[1]))["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    print(test["name"], props.get("TIMEOUT"), props.get("COST"))
PY
)
check "Pass: 2 tests, 14 s, cost 6" grep -qx "Pass 14.0 6.0" <<<"$properties"
check "Typed/1: 1 test, 7 s, cost 3" grep -qx "Typed/1 7.0 3.0" <<<"$properties"

if [ "$failures" -ne 0 ]; then
  echo "--- the run:"
  cat "$work/run.log"
  echo "--- the list:"
  cat "$work/suites.cmake"
  exit 1
fi
