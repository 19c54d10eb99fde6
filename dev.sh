#!/usr/bin/env bash
# Set-up, build, run and test on a Debian 12 machine.
#   ./dev.sh run     install what is missing, build, start the editor in .run/data
#   ./dev.sh test    install what is missing, build, run every test
#   ./dev.sh bench [busy|two] [ARGS]  build in Release and run the benchmarks
#                    (busy: beside one busy loop per processor; two: on
#                    processors 0 and 1 only; ARGS go to tarm_bench, e.g.
#                    --only save_20mb)
#   ./dev.sh sanitize  build with AddressSanitizer and UBSan, run every test
#   ./dev.sh fuzz [SECONDS]  run each fuzz target (default 30 s)
#   ./dev.sh ci      what CI runs: test, sanitize, fuzz for 30 s each
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

packages=(
  build-essential cmake
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins
  qt6-httpserver-dev qt6-websockets-dev
  libtidy-dev
  libglib2.0-dev libuchardet-dev
  fonts-liberation
  xvfb xauth xclip x11-utils openbox
  at-spi2-core dbus-daemon
  chromium
  desktop-file-utils xdg-utils shared-mime-info dpkg-dev file
  clang libclang-rt-14-dev
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

# ctest in the build dir, then what it skipped and why (a run as an
# ordinary user leaves out the cases that need root). Each test's whole
# output goes into the JUnit file, passed ones too, for their skip lines.
run_tests() { # build-dir [ctest options...]
  local dir=$1 status=0
  shift
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --output-junit "$dir/junit.xml" \
      --test-output-size-passed 10000000 "$@") || status=$?
  "$root/tools/skipped.sh" "$dir/junit.xml"
  return $status
}

build() { # build-dir build-type [cmake options...]
  local dir=$1 type=$2
  shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

case "${1:-}" in
  run)
    install_packages
    build "$root/build" RelWithDebInfo
    # The data directory is made once from data/ and kept, so the settings
    # the program writes there survive the next run.
    data="$root/.run/data"
    if [ ! -d "$data" ]; then
      mkdir -p "$data"
      cp -R "$root/data/." "$data/"
    fi
    cd "$data"
    exec "$root/build/app/tarm"
    ;;
  test)
    install_packages
    build "$root/build" RelWithDebInfo -DTARM_WERROR=ON
    run_tests "$root/build"
    ;;
  sanitize)
    install_packages
    build "$root/build-asan" Debug -DTARM_SANITIZE=ON -DTARM_BENCH=OFF -DTARM_WERROR=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
      run_tests "$root/build-asan"
    ;;
  fuzz)
    install_packages
    "$root/tools/fuzz.sh" "${2:-30}"
    ;;
  ci)
    "$0" test
    "$0" sanitize
    "$0" fuzz 30
    ;;
  bench)
    install_packages
    build "$root/build-release" Release
    shift
    mode=${1:-}
    case "$mode" in busy|two) shift ;; esac
    bench=("$root/build-release/app/tarm_bench" "$@")
    case "$mode" in
      busy)
        # Every processor taken by a program of normal priority, as a build
        # or a browser would take it: the figures must hold beside them.
        loops=()
        for _ in $(seq "$(nproc)"); do
          sh -c 'while :; do :; done' & loops+=("$!")
        done
        trap 'kill "${loops[@]}" 2>/dev/null' EXIT
        "${bench[@]}"
        ;;
      two) taskset -c 0,1 "${bench[@]}" ;;
      *) "${bench[@]}" ;;
    esac
    ;;
  *)
    echo "usage: $0 run|test|bench|sanitize|fuzz [SECONDS]|ci" >&2
    exit 2
    ;;
esac
