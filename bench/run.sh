#!/usr/bin/env bash
# Side-by-side benchmark of the tools' jobs and the general peers a user
# would reach for. Run by hand:  bench/run.sh   (SIZE=bytes of data, RUNS=n)
#
# Each job file in bench/jobs/ adds rows with `job`, `ours`, `peer`,
# `floor` (a reference such as cat) and `end_job`. Printed per command: median seconds, MB/s of input, the ratio
# of its throughput to the fastest peer of the job, peak resident memory (KiB; of the shell command, so 3-4 MiB is bash's own).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
SIZE=${SIZE:-16777216}
RUNS=${RUNS:-5}
SEED=${SEED:-20261216}
work=$here/work
mkdir -p "$work"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v xxd >/dev/null || need+=(xxd)
command -v srec_cat >/dev/null || need+=(srecord)
command -v objcopy >/dev/null || need+=(binutils)
[ -x /usr/bin/time ] || need+=(time)
if [ "${#need[@]}" -gt 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DPROMTOOLS_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)" >/dev/null
PROMWORK=$root/build-bench/promwork
CFGPEEK=$root/build-bench/cfgpeek

# make_random FILE BYTES: pseudo-random bytes from the fixed seed.
make_random() {
  [ -s "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ] && return 0
  python3 -c "import random,sys; r=random.Random($SEED); sys.stdout.buffer.write(r.randbytes($2))" >"$1"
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

# job NAME INPUT_FILE: starts a group; throughput is counted on INPUT_FILE's size.
job() {
  job_name=$1
  job_bytes=$(stat -c %s "$2")
  rows=()
}

# measure KIND LABEL COMMAND: one timed command (a shell command line).
measure() {
  local kind=$1 label=$2 cmd=$3 csv median rss
  csv=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$RUNS" --export-csv "$csv" "$cmd" >/dev/null 2>&1 || {
    echo "  failed: $cmd" >&2
    rm -f "$csv"
    return 0
  }
  median=$(awk -F, 'NR==2 {print $4}' "$csv")
  rm -f "$csv"
  local timing
  timing=$(mktemp)
  /usr/bin/time -o "$timing" -f '%M' bash -c "$cmd" >/dev/null 2>&1 || true
  rss=$(tail -1 "$timing")
  rm -f "$timing"
  rows+=("$kind|$label|$median|$rss")
}

ours() { measure ours "$1" "$2"; }
peer() { measure peer "$1" "$2"; }
# A reference row (such as cat) that is shown but is no peer.
floor() { measure floor "$1" "$2"; }

end_job() {
  local best="" row kind label median rss
  for row in "${rows[@]}"; do
    IFS='|' read -r kind label median rss <<<"$row"
    if [ "$kind" = peer ]; then
      if [ -z "$best" ] || awk -v a="$median" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$median; fi
    fi
  done
  printf '\n%s (%s bytes of input)\n' "$job_name" "$job_bytes"
  printf '  %-44s %9s %9s %9s %10s\n' command seconds MB/s x-peer peak-KiB
  for row in "${rows[@]}"; do
    IFS='|' read -r kind label median rss <<<"$row"
    awk -v l="$label" -v m="$median" -v n="$job_bytes" -v b="$best" -v r="$rss" 'BEGIN{
      ratio = (b == "") ? "-" : sprintf("%.2f", b / m);
      printf "  %-44s %9.4f %9.1f %9s %10s\n", l, m, n / m / 1e6, ratio, r }'
  done
}

echo "Benchmark: $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(uname -m); SIZE=$SIZE RUNS=$RUNS"
for jobs_file in "$here"/jobs/*.sh; do
  # shellcheck source=/dev/null
  . "$jobs_file"
done
