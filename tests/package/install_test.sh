#!/usr/bin/env bash
# Installs the Debian package into a temporary root with dpkg -x and runs
# the installed tools on the shipped examples.
#   tests/package/install_test.sh build/promtools_*.deb
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}
cd "$root"
bin=$root/usr/bin
check "promwork is installed" test -x "$bin/promwork"
check "cfgpeek is installed" test -x "$bin/cfgpeek"
check "manual pages are installed" test -f usr/share/man/man1/promwork.1 -a -f usr/share/man/man1/cfgpeek.1
check "bash completion is installed for both tools" \
  test -f usr/share/bash-completion/completions/promwork -a -f usr/share/bash-completion/completions/cfgpeek
check "the tools answer --version" grep -q "Version 1.10" <("$bin/promwork" --version)
check "promwork counts bytes" "$bin/promwork" -xopt 1 -d -bytecount -i "$examples/sample.mcs" -o count.txt
check "the count is right" grep -q 'has \[112\] bytes (896 bits)' count.txt
check "cfgpeek writes HEX text" "$bin/cfgpeek" -d -hex -i "$examples/peek-demo.bin" -o demo.hex
check "promwork turns it into MCS" "$bin/promwork" -xopt 1 -d -i demo.hex -o demo.mcs
check "promwork turns that back" "$bin/promwork" -xopt 1 -d -1 -i demo.mcs -o back.hex
check "the round trip keeps the bytes" cmp -s demo.hex back.hex
echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
