#!/usr/bin/env bash
# Sets up a Debian 12 machine for zelmor, builds it, and runs the program or the tests.
#   ./build.sh run    install, build and start the program
#   ./build.sh test   install, build and run every test
#   ./build.sh bench  install, build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlcipher0 sqlcipher libsqlite3-0 sqlite3
  proj-bin libproj-dev
  xdg-utils xvfb xauth fonts-dejavu-core
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

case "$mode" in
  run)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "No display found: starting zelmor on a virtual X server (xvfb-run)." >&2
      exec xvfb-run -a ./build/zelmor "${@:2}"
    fi
    exec ./build/zelmor "${@:2}"
    ;;
  test)
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  bench)
    for b in build/bench/bench_*; do "$b"; done
    ;;
  *)
    echo "usage: $0 [run|test|bench]" >&2
    exit 2
    ;;
esac
