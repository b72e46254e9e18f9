#!/usr/bin/env bash
# Side-by-side benchmark of the tools' jobs and the general peers a user
# would reach for, with a check of every output of ours. Run by hand:
#
#   bench/run.sh                              this tree, built into build-bench/
#   BUILD=path/to/build bench/run.sh          the binaries of another build
#   OLD=path/to/build [NEW=path/to/build] bench/run.sh
#                                             two builds side by side (NEW
#                                             defaults to this tree)
#   bench/run.sh --record-reference BUILD     (re)record the reference outputs
#                                             of the jobs run from BUILD's
#                                             binaries, then run
#
# Environment: SIZE=bytes of data (16 MiB), RUNS=n (5), SEED, JOBS=a pattern
# of the job files to run (e.g. JOBS='50-*'), REFERENCE_BUILD=BUILD (the
# same as --record-reference BUILD), REFERENCE_DIR (where the reference
# outputs live; one directory per SIZE and SEED under the work directory),
# WORK (the work directory for inputs and outputs; bench/work/).
#
# Each job file in bench/jobs/ adds rows with `job`, `ours`, `peer`, `floor`
# and `end_job`. Printed per command: median seconds, MB/s of the job's
# counted input, x-peer (its throughput over the fastest peer's; above 1 is
# faster), x-floor (its time over its floor's; 1 is the floor itself) and
# peak resident memory (KiB; of the shell command, so 3-4 MiB is bash's own).
#
# The floor of each of our commands is the time to read its input and to
# write a file of its output's size, both from the page cache:
#   cat IN... >/dev/null; cat OUT >copy
#
# Every output of ours is compared byte for byte with the reference output
# of the same command; a difference prints a MISMATCH line and makes the
# script exit with status 1. A command with no reference yet records one
# from the first build measured (the old one when two are compared).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
SIZE=${SIZE:-16777216}
RUNS=${RUNS:-5}
SEED=${SEED:-20261216}
JOBS=${JOBS:-*}
REFERENCE_BUILD=${REFERENCE_BUILD:-}
work=${WORK:-$here/work}
mkdir -p "$work"

while [ $# -gt 0 ]; do
  case $1 in
    --record-reference)
      [ $# -ge 2 ] || { echo "run.sh: --record-reference needs a build directory" >&2; exit 2; }
      REFERENCE_BUILD=$2
      shift 2
      ;;
    --record-reference=*)
      REFERENCE_BUILD=${1#*=}
      shift
      ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "run.sh: unknown argument '$1' (see --help)" >&2
      exit 2
      ;;
  esac
done
REFERENCE_DIR=${REFERENCE_DIR:-$work/reference/size$SIZE-seed$SEED}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v xxd >/dev/null || need+=(xxd)
command -v srec_cat >/dev/null || need+=(srecord)
command -v objcopy >/dev/null || need+=(binutils)
[ -x /usr/bin/time ] || need+=(time)
if [ "${#need[@]}" -gt 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

# build_dir DIR: DIR as an absolute path, after checking it holds both tools.
build_dir() {
  local dir
  dir=$(cd "$1" 2>/dev/null && pwd) || { echo "run.sh: no build directory '$1'" >&2; exit 2; }
  for tool in promwork cfgpeek; do
    [ -x "$dir/$tool" ] || { echo "run.sh: no $tool in '$dir'" >&2; exit 2; }
  done
  echo "$dir"
}

# this_tree: builds this tree (Release) into build-bench/ and names it.
this_tree() {
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DPROMTOOLS_TESTS=OFF \
    "${launcher[@]}" >/dev/null
  cmake --build "$root/build-bench" -j2 >/dev/null
  echo "$root/build-bench"
}

# The builds measured: tags (empty for a single build) and directories.
build_tags=()
build_dirs=()
if [ -n "${OLD:-}" ] || [ -n "${NEW:-}" ]; then
  if [ -n "${OLD:-}" ]; then
    build_tags+=(old)
    build_dirs+=("$(build_dir "$OLD")")
  fi
  build_tags+=(new)
  if [ -n "${NEW:-}" ]; then build_dirs+=("$(build_dir "$NEW")"); else build_dirs+=("$(this_tree)"); fi
elif [ -n "${BUILD:-}" ]; then
  build_tags+=("")
  build_dirs+=("$(build_dir "$BUILD")")
else
  build_tags+=("")
  build_dirs+=("$(this_tree)")
fi
if [ -n "$REFERENCE_BUILD" ]; then
  REFERENCE_BUILD=$(build_dir "$REFERENCE_BUILD")
fi
mkdir -p "$REFERENCE_DIR"

# make_random FILE BYTES: pseudo-random bytes from the fixed seed.
make_random() {
  [ -s "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ] && return 0
  # In blocks of a whole number of 32-bit words, which gives the same bytes as
  # one call, for sizes one call cannot make.
  python3 -c "
import random, sys
r = random.Random($SEED)
left = $2
while left > 0:
    n = min(left, 1 << 26)
    sys.stdout.buffer.write(r.randbytes(n))
    left -= n" >"$1"
}

# Workloads shared by the jobs.
make_random "$work/data.bin" "$SIZE"
[ -s "$work/data.mcs" ] && [ "$work/data.mcs" -nt "$work/data.bin" ] ||
  objcopy -I binary -O ihex "$work/data.bin" "$work/data.mcs"
[ -s "$work/data.hex" ] && [ "$work/data.hex" -nt "$work/data.bin" ] ||
  xxd -p -c 32 "$work/data.bin" >"$work/data.hex"

job_name=""
job_bytes=0
rows=()
notes=()
mismatches=0
failures=0
checked=0
recorded=0

# job NAME INPUT_FILE: starts a group; throughput is counted on INPUT_FILE's size.
job() {
  job_name=$1
  job_bytes=$(stat -c %s "$2")
  rows=()
  notes=()
}

# time_command COMMAND: sets `median` (seconds) and `rss` (peak KiB) of a
# shell command line; returns 1 if it fails.
time_command() {
  local cmd=$1 csv timing
  csv=$(mktemp)
  if ! hyperfine --style none --warmup 1 --runs "$RUNS" --command-name row --export-csv "$csv" "$cmd" \
    >/dev/null 2>&1; then
    echo "  failed: $cmd" >&2
    rm -f "$csv"
    return 1
  fi
  median=$(awk -F, 'NR==2 {print $4}' "$csv")
  rm -f "$csv"
  timing=$(mktemp)
  /usr/bin/time -o "$timing" -f '%M' bash -c "$cmd" >/dev/null 2>&1 || true
  rss=$(tail -1 "$timing")
  rm -f "$timing"
}

# measure KIND LABEL COMMAND: one timed row that is no command of ours.
measure() {
  local median rss
  time_command "$3" || return 0
  rows+=("$1|$2|$median|$rss|")
}

peer() { measure peer "$1" "$2"; }
# A reference row (such as cat) that is shown but is no peer.
floor() { measure floor "$1" "$2"; }

# with_build COMMAND DIR: COMMAND with {promwork} and {cfgpeek} naming the
# binaries in DIR.
with_build() {
  local cmd=${1//"{promwork}"/$2/promwork}
  echo "${cmd//"{cfgpeek}"/$2/cfgpeek}"
}

# reference_of LABEL OUT: the file of the reference output OUT of the
# current job's command LABEL.
reference_of() {
  printf '%s/%s' "$REFERENCE_DIR" \
    "$(printf '%s--%s--%s' "$job_name" "$1" "$(basename "$2")" | tr -c 'A-Za-z0-9._-' '_')"
}

# compare A B IGNORE: whether files A and B are the same, but for lines
# matching the extended regular expression IGNORE (if not empty); prints
# where they differ.
compare() {
  if [ -z "$3" ]; then
    cmp "$1" "$2" 2>&1 && return 0
  else
    cmp <(grep -Ev "$3" "$1") <(grep -Ev "$3" "$2") 2>&1 && return 0
  fi
  [ -z "$3" ] || echo "(lines matching /$3/ left out)"
  return 1
}

# check_output LABEL TAG OUT [IGNORE]: compares OUT with its reference,
# recording the reference first if there is none. Lines matching the
# extended regular expression IGNORE (a date, a clock time) are left out of
# the comparison.
check_output() {
  local label=$1 tag=$2 out=$3 ignore=${4:-} ref diff
  ref=$(reference_of "$label" "$out")
  local who=${tag:+ [$tag]}
  if ! [ -e "$ref" ]; then
    cp "$out" "$ref"
    recorded=$((recorded + 1))
    notes+=("  reference recorded now from the output of \"$label\"$who")
    return 0
  fi
  checked=$((checked + 1))
  if ! diff=$(compare "$ref" "$out" "$ignore"); then
    mismatches=$((mismatches + 1))
    notes+=("  MISMATCH: \"$label\"$who: $(basename "$out") differs from the reference: ${diff//$'\n'/ }")
  fi
}

# ours LABEL INPUTS OUTPUT COMMAND [IGNORE]: one of our commands, measured
# on each build, with its floor in the row below. INPUTS (space-separated
# files) and OUTPUT are what the command reads and writes; COMMAND names the
# tools as {promwork} and {cfgpeek}; IGNORE is as for check_output.
ours() {
  local label=$1 inputs=$2 out=$3 cmd=$4 ignore=${5:-} i tag median rss first_out="" mine=()
  if [ -n "$REFERENCE_BUILD" ]; then
    rm -f "$out" "$(reference_of "$label" "$out")"
    if bash -c "$(with_build "$cmd" "$REFERENCE_BUILD")" >/dev/null 2>&1 && [ -e "$out" ]; then
      check_output "$label" "reference build" "$out" "$ignore"
    else
      failures=$((failures + 1))
      notes+=("  FAILED: \"$label\" with the reference build")
    fi
  fi
  for i in "${!build_dirs[@]}"; do
    tag=${build_tags[$i]}
    rm -f "$out"
    if ! time_command "$(with_build "$cmd" "${build_dirs[$i]}")" || ! [ -e "$out" ]; then
      failures=$((failures + 1))
      notes+=("  FAILED: \"$label\"${tag:+ [$tag]}")
      continue
    fi
    mine+=("ours|$label${tag:+ [$tag]}|$median|$rss")
    check_output "$label" "$tag" "$out" "$ignore"
    # Two builds are also compared with each other.
    if [ -z "$first_out" ]; then
      first_out=$work/first-build.out
      cp "$out" "$first_out"
    elif ! compare "$first_out" "$out" "$ignore" >/dev/null; then
      mismatches=$((mismatches + 1))
      notes+=("  MISMATCH: \"$label\": the outputs of [${build_tags[0]}] and [$tag] differ")
    fi
  done
  rm -f "$work/first-build.out"
  [ "${#mine[@]}" -gt 0 ] || return 0
  local floor_row="floor|  floor: failed|||" floor_median=""
  if time_command "cat $inputs >/dev/null; cat $out >$work/floor.copy"; then
    floor_median=$median
    floor_row="floor|  floor: cat input; cat output ($(stat -c %s "$out") B)|$median|$rss|"
  fi
  rm -f "$work/floor.copy"
  for i in "${!mine[@]}"; do rows+=("${mine[$i]}|$floor_median"); done
  rows+=("$floor_row")
}

end_job() {
  local best="" row kind label median rss floor_median
  for row in "${rows[@]}"; do
    IFS='|' read -r kind label median rss floor_median <<<"$row"
    if [ "$kind" = peer ]; then
      if [ -z "$best" ] || awk -v a="$median" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$median; fi
    fi
  done
  printf '\n%s (%s bytes of input)\n' "$job_name" "$job_bytes"
  printf '  %-50s %9s %9s %9s %9s %10s\n' command seconds MB/s x-peer x-floor peak-KiB
  for row in "${rows[@]}"; do
    IFS='|' read -r kind label median rss floor_median <<<"$row"
    if [ -z "$median" ]; then
      printf '  %-50s %9s %9s %9s %9s %10s\n' "$label" - - - - -
      continue
    fi
    awk -v l="$label" -v m="$median" -v n="$job_bytes" -v b="$best" -v f="$floor_median" -v r="$rss" 'BEGIN{
      ratio = (b == "") ? "-" : sprintf("%.2f", b / m);
      fratio = (f == "" || f == 0) ? "-" : sprintf("%.2f", m / f);
      printf "  %-50s %9.4f %9.1f %9s %9s %10s\n", l, m, n / m / 1e6, ratio, fratio, r }'
  done
  [ "${#notes[@]}" -eq 0 ] || printf '%s\n' "${notes[@]}"
}

echo "Benchmark: $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(uname -m); SIZE=$SIZE RUNS=$RUNS"
for i in "${!build_dirs[@]}"; do
  echo "Build${build_tags[$i]:+ [${build_tags[$i]}]}: ${build_dirs[$i]}"
done
[ -z "$REFERENCE_BUILD" ] || echo "Reference recorded from: $REFERENCE_BUILD"
echo "Reference outputs: $REFERENCE_DIR"
for jobs_file in "$here"/jobs/$JOBS.sh; do
  [ -e "$jobs_file" ] || continue
  # shellcheck source=/dev/null
  . "$jobs_file"
done

echo
echo "Outputs: $checked compared with the reference, $recorded references recorded now," \
  "$mismatches MISMATCH, $failures failed"
[ "$mismatches" -eq 0 ] && [ "$failures" -eq 0 ]
