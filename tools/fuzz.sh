#!/usr/bin/env bash
# Builds the fuzz targets of the platform layer with clang (libFuzzer with
# the address and undefined-behaviour sanitizers) in a build folder of their
# own and runs every target at the same time, each for the given number of
# seconds, starting from the seed corpus in tests/fuzz/corpus.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]    default: 30 seconds, every target
#
# Environment:
#   TARM_FUZZ_BUILD   the build folder (default: build-fuzz in the repository)
#   TARM_FUZZ_TMPDIR  where the targets write their files (default: /dev/shm
#                     when it can be written, which keeps the many small
#                     writes off the disk; otherwise TMPDIR or /tmp)
#
# Inputs that find new paths are kept in <build>/corpus/<target>; an input
# that fails a check or trips a sanitizer is saved in
# <build>/artifacts/<target>/ and the script exits with status 1. Replay one
# with: <build>/tests/fuzz/fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cp1251 textfile textcodec ini_read ini_write)
case $seconds in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac

build=${TARM_FUZZ_BUILD:-$root/build-fuzz}
tmp=${TARM_FUZZ_TMPDIR:-}
if [ -z "$tmp" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp=/dev/shm; else tmp=${TMPDIR:-/tmp}; fi
fi

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 2
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARM_WERROR=ON \
  -DTARM_FUZZ=ON -DTARM_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}" >/dev/null

# A failed check aborts; the sanitizers' reports end the run as well.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets' files go in a folder of this run's own, gone when it ends
# (a target that stops at its time limit leaves its own folder behind).
mkdir -p "$tmp"
work=$(mktemp -d "$tmp/tarm-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A pids
mkdir -p "$build/logs"
for t in "${targets[@]}"; do
  seeds=$root/tests/fuzz/corpus/$t
  [ -d "$seeds" ] || { echo "fuzz.sh: no seed corpus for $t" >&2; exit 2; }
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  dict=()
  case $t in ini_*) dict=(-dict="$root/tests/fuzz/ini.dict") ;; esac
  TMPDIR=$work XDG_STATE_HOME=$work/state-$t "$build/tests/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" "${dict[@]}" \
    "$build/corpus/$t" "$seeds" >"$build/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

status=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)
    echo "fuzz_$t: passed, ${runs:-?} runs in ${seconds} s"
  else
    status=1
    echo "fuzz_$t: FAILED (log: $build/logs/$t.log)"
    grep -E 'check failed|ERROR: |runtime error|SUMMARY|Test unit written' "$build/logs/$t.log" | head -20 || true
  fi
done
exit $status
