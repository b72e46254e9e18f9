#!/usr/bin/env bash
# Calls the bash completion function as bash would and checks its offers.
#   completion_test.sh <completion file>
source "$1" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch a.mcs b.mcs notes.txt
failed=0

# expect "<command line, the word under completion last>" "<offers, sorted, blank-separated>"
expect() {
  local line=$1 want=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _promtools
  local got
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  if [[ $got != "$want" ]]; then
    echo "[$line] offered [$got], expected [$want]"
    failed=1
  fi
}

expect "promwork -by" "-bytecount"
expect "promwork --h" "--help"
expect "cfgpeek -h" "-hex"
expect "cfgpeek -c" "-coe -crlf"
expect "promwork -15 " "cfg data"
expect "promwork -17 " "2 4"
expect "promwork -o " "a.mcs b.mcs notes.txt"
expect "promwork -l n" "notes.txt"
expect "cfgpeek -i a" "a.mcs"
expect "promwork -i a.mcs " "a.mcs b.mcs notes.txt"
expect "promwork -i a.mcs -o" "-o"
expect "promwork -segaddr " ""
expect "/usr/bin/promwork -pad" "-padFF"
expect "promwork -c" "-compare -crlf"
expect "promwork -in" "-info"
expect "promwork -j" "-json"
expect "promwork -v" "-verify"
expect "promwork -base " ""
expect "promwork -maxsize " ""
expect "promwork -rec" "-reclen"
expect "promwork -RECLEN " ""
expect "promwork -cr" "-crlf"
expect "cfgpeek -l" "-l -lf"
expect "promwork -sw" "-swap"
expect "promwork -SWAP n" "nibble"
expect "promwork -bi" "-bin2mcs"
expect "cfgpeek -in" "-info"
expect "cfgpeek -j" "-json"
expect "promwork -mc" "-mcs2bin"
expect "promwork -fi" "-fill"
expect "promwork -fill " "00 FF"
exit $failed
