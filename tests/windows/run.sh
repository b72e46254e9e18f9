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
if [ "${#need[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (install them, or run this as root): ${need[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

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
# Under Wine a run of a tool now and then goes wrong once on a loaded
# machine, in a way that no rerun repeats. A test that fails is therefore run
# once more on its own: it fails the suite only when it fails again. Both
# results are printed, so a test that passes only the second time is seen.
status=0
for program in promwork_tests cfgpeek_tests doc_tests; do
  echo "== $program against the Windows tools"
  log="$WINEPREFIX/$program.log"
  rc=0
  "$host_build/tests/$program" --gtest_brief=1 >"$log" 2>&1 || rc=$?
  cat "$log"
  [ "$rc" -eq 0 ] && continue
  failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/.]*\) (.*/\1/p' "$log" | paste -sd: -)
  if [ -z "$failed" ]; then
    echo "== $program ended with status $rc before its tests were through"
    status=1
    continue
  fi
  echo "== $program: again, on their own: $failed"
  "$host_build/tests/$program" --gtest_brief=1 --gtest_filter="$failed" || status=1
done
exit $status
