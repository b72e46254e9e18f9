#!/usr/bin/env bash
# Builds the Windows tools with MinGW-w64, packs their zip, and runs the
# end-to-end tests against the .exe files under Wine.
#
#   tests/windows/run.sh            (from anywhere in the checkout)
#
# On a fresh Debian machine run it as root: it installs what is missing
# (cmake, g++, GoogleTest, the cross compiler, Wine, groff). The test programs
# are built for Linux (in build/, or $PROMTOOLS_HOST_BUILD) and start the
# Windows tools through Wine; the unit tests among them run natively.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/install_missing.sh

host_build=${PROMTOOLS_HOST_BUILD:-build}
windows_build=${PROMTOOLS_WINDOWS_BUILD:-build-windows}
jobs=${PROMTOOLS_JOBS:-$(nproc)}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v objcopy >/dev/null || need+=(binutils)
command -v groff >/dev/null || need+=(groff-base)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v python3 >/dev/null || need+=(python3)
install_missing "${need[@]}"

# The Windows tools and their zip.
cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${launcher[@]}"
cmake --build "$windows_build" -j"$jobs"
(cd "$windows_build" && cpack -G ZIP)

# The end-to-end test programs, built for this machine.
cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$host_build" -j"$jobs" --target promwork_tests cfgpeek_tests doc_tests

# A throwaway Wine prefix and one wine server kept alive for every run.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/promtools-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT
wineserver -p
wineboot --init >/dev/null 2>&1

export PROMTOOLS_LAUNCHER=wine
export PROMTOOLS_PROMWORK_BIN=$PWD/$windows_build/promwork.exe
export PROMTOOLS_CFGPEEK_BIN=$PWD/$windows_build/cfgpeek.exe
# Each test program writes GoogleTest's JSON report, and the failures are
# read from it; a program that ends without a complete report (a crash, say)
# fails the run, as does a failing status with no failed test.
#
# A failed test that started a tool is run once more on its own; it fails
# the run when it fails again. Every test that passes only then is named in
# the summary, and more than two such tests fail the run. Unit tests, which
# run natively, get no second try. The second try is there for Wine itself:
# a start of wine that fails ends with status 1 and says so on the standard
# output only, which a test of a run that ends with status 1 cannot tell
# from the tool's own answer.
status=0
second=()
# run_tests PROGRAM LABEL [GOOGLETEST OPTION...]: runs the program with a
# JSON report; sets "failed" to the failed tests ("tool NAME" or "unit
# NAME" lines) and "complete" to 1 when the report was complete.
run_tests() {
  local program=$1 label=$2
  shift 2
  local report="$WINEPREFIX/$program-$label.json" listing="$WINEPREFIX/$program-$label.list" rc=0
  rm -f "$report"
  "$host_build/tests/$program" --gtest_list_tests "$@" >"$listing" || true
  "$host_build/tests/$program" --gtest_brief=1 --gtest_output="json:$report" "$@" || rc=$?
  complete=1
  failed=$(python3 tests/windows/gtest_report.py "$report" "$listing") || complete=0
  if [ "$complete" -eq 1 ] && [ "$rc" -ne 0 ] && [ -z "$failed" ]; then
    echo "== $program ended with status $rc and no failed test"
    complete=0
  fi
}
for program in promwork_tests cfgpeek_tests doc_tests; do
  echo "== $program against the Windows tools"
  run_tests "$program" first
  if [ "$complete" -eq 0 ]; then
    echo "== $program did not run through: failed"
    status=1
    continue
  fi
  [ -z "$failed" ] && continue
  echo "$failed" | sed 's/^/== failed: /'
  if grep -q '^unit ' <<<"$failed"; then
    status=1
    continue
  fi
  again=$(sed 's/^tool //' <<<"$failed")
  if [ $(( ${#second[@]} + $(wc -l <<<"$again") )) -gt 2 ]; then
    echo "== more than two tests would need a second try: failed"
    status=1
    continue
  fi
  echo "== $program: again, on their own"
  run_tests "$program" second --gtest_filter="$(paste -sd: - <<<"$again")"
  if [ "$complete" -eq 0 ] || [ -n "$failed" ]; then
    status=1
    continue
  fi
  while read -r name; do second+=("$name"); done <<<"$again"
done
echo "== summary"
if [ "${#second[@]}" -eq 0 ]; then
  echo "no test needed a second try"
else
  printf 'passed only on the second try: %s\n' "${second[@]}"
fi
[ "$status" -eq 0 ] && echo "all tests passed" || echo "FAILED"
exit $status
