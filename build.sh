#!/usr/bin/env bash
# Sets up a Debian 12 machine for zelmor, builds it, and runs the program or the tests.
#   ./build.sh run    install, build the program alone (build/) and start it
#   ./build.sh test   install, build the program, tests and benchmarks once with AddressSanitizer and
#                     UndefinedBehaviorSanitizer (build-test/) and run every test with leak detection,
#                     each benchmark once at a small size among them
#   ./build.sh bench  install, build everything optimised (build/) and run every benchmark at full size
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
  run | test | bench) ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config ccache mold
  qt6-base-dev libgl-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlcipher0 sqlcipher libsqlite3-0 sqlite3
  proj-bin libproj-dev
  libxml2-utils gdal-bin
  python3-ezdxf
  xdg-utils xvfb xauth fonts-dejavu-core
  python3 python3-shapely
  locales tzdata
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

jobs=${ZELMOR_JOBS:-$(nproc)}
# Compiler results are cached (ccache) under paths relative to the repository, so a second checkout or a
# clean build folder reuses them.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# A miss takes the included files from the compiler's own dependency list instead of running the
# preprocessor a second time (on an empty cache, that run was about 7% of a library compile).
export CCACHE_DEPEND=1
# Each file's hash is kept by its inode and times, so a precompiled header or a Qt header read by hundreds
# of compiles is hashed once (on an empty cache, hashing the header checks' precompiled headers again for
# each check cost a quarter of their compile).
export CCACHE_INODECACHE=true

# One line: how many of the compiles since the counters were zeroed the cache gave back.
cache_summary() {
  ccache --print-stats 2>/dev/null | awk -F '\t' '
    { n[$1] = $2 }
    END {
      hits = n["direct_cache_hit"] + n["preprocessed_cache_hit"]
      misses = n["cache_miss"]
      total = hits + misses
      # Compiles the cache could not take (a failed compile among them).
      split("compile_failed preprocessor_error could_not_use_precompiled_header unsupported_code_directive " \
            "unsupported_compiler_option unsupported_source_language multiple_source_files " \
            "bad_compiler_arguments", uncached, " ")
      other = 0
      for (i in uncached) other += n[uncached[i]]
      printf "Compiler cache: %d of %d compiles taken from the cache (%.0f%%), %d compiled", hits, total,
             total ? 100 * hits / total : 0, misses
      if (other) printf "; %d calls not cacheable", other
      printf "\n"
    }'
}

# The test build: every allocation checked, undefined behaviour fatal, leaks reported at exit, warnings
# are errors. The tests are built once, in this form only. -Og -g1 keeps the compile quick (-Og leaves out
# the -O1 passes that cost compile time and move code, and still runs the data-flow analyses the warnings
# need) and the stack traces readable. The suppressions name leaks inside system libraries only
# (tests/sanitizers/lsan.supp says why for each).
sanitizer_environment() {
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

if [ "$mode" = test ]; then
  sanitizer_environment
  # GCC 12 reports "may be used uninitialized" inside std::variant and Qt's containers when the sanitizers
  # instrument them; those reports are false, so that one warning is not an error here.
  flags="-Og -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  flags="$flags -Wno-maybe-uninitialized"
  # The tests' and benchmarks' own files compile without optimisation (still instrumented) after their
  # precompiled system headers (ZELMOR_PRECOMPILED_HEADERS, on with batches; the header checks read
  # precompiled only system headers their own includes name); the tests' files in batches of 8 and the
  # libraries' in batches of 16, so every header is also compiled alone (ZELMOR_HEADER_CHECK, on with
  # batches) and every batch compiled again in the opposite order with -fsyntax-only (ZELMOR_SOURCE_CHECK,
  # on with batches; a file that leans on what an earlier file of its batch included or declared fails
  # there, named), as the optimised build compiles each file; mold links. Each benchmark is linked and
  # runs as a test at a small size (bench/CMakeLists.txt). The test listing runs while building, so the
  # sanitizer settings hold from here on.
  linker="-fsanitize=address,undefined -fuse-ld=mold"
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=None -DZELMOR_SKIP_FOLDERS= -DZELMOR_WERROR=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$linker" -DCMAKE_SHARED_LINKER_FLAGS="$linker" \
    -DCMAKE_MODULE_LINKER_FLAGS="$linker" \
    -DZELMOR_TEST_COMPILE_OPTIONS=-O0 -DZELMOR_TEST_UNITY_BATCH=8 -DZELMOR_LIBRARY_UNITY_BATCH=16 \
    -DZELMOR_BENCH_LINK=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  # The cache's counters are zeroed first, so the line printed at the end counts this build's compiles.
  ccache --zero-stats >/dev/null
  cmake --build build-test -j "$jobs"
  cache_line=$(cache_summary) || true
  # The tests run once, under a desktop other than the build's C locale and UTC: a Hungarian UTF-8 locale
  # (numbers with a decimal comma, the system's error texts in Hungarian) and a zone half an hour off the
  # hour, west of Greenwich, so a test that takes English texts, a decimal point or UTC for granted fails
  # here too. The build above keeps the environment it was given; locales and tzdata come with the
  # package list above.
  test_locale=hu_HU.UTF-8 test_zone=America/St_Johns
  if ! locale -a 2>/dev/null | grep -qix 'hu_HU\.utf-\?8'; then
    # Listed in /etc/locale.gen, so a later locale-gen keeps it.
    grep -qx "$test_locale UTF-8" /etc/locale.gen 2>/dev/null ||
      echo "$test_locale UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
  fi
  status=0
  LANG=$test_locale LC_ALL=$test_locale TZ=$test_zone QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build-test --output-on-failure -j "$jobs" || status=$?
  echo "$cache_line"
  exit "$status"
fi

# The program and the benchmarks: optimised, warnings shown but not fatal (the test build refuses them).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMOR_SKIP_FOLDERS= -DZELMOR_WERROR=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
if [ "$mode" = run ]; then
  # A first start needs the program alone, not the tests and benchmarks.
  cmake --build build -j "$jobs" --target zelmor
else
  cmake --build build -j "$jobs"
fi

# A first start on a machine without settings gets a demo: a working directory, a starter main database
# (one table of the program's layout, which the program completes, plus the reference rows of
# demo/seed.sql) and settings that point at them. Existing settings and databases are never overwritten.
prepare_demo() {
  local config="${XDG_CONFIG_HOME:-$HOME/.config}/zelmor/zelmor.conf"
  [ -e "$config" ] && return 0
  local demo="${XDG_DATA_HOME:-$HOME/.local/share}/zelmor-demo"
  local work="$demo/work" database="$demo/seismic.db"
  mkdir -p "$work"
  # CDP coordinates of three demo lines, ready for "UKOOA" import.
  cp -n demo/demo_lines_eov.uko "$work/" 2>/dev/null || true
  # The SPS files of the acquired line behind DEMO-01, ready for the 2D SPS import.
  cp -n demo/DEMO-01.R demo/DEMO-01.S demo/DEMO-01.X "$work/" 2>/dev/null || true
  if [ ! -e "$database" ]; then
    local fresh="$database.new.$$"
    rm -f "$fresh"
    sqlite3 -bail "$fresh" < demo/starter.sql
    sqlite3 -bail "$fresh" < demo/seed.sql
    mv -n "$fresh" "$database" || true
    rm -f "$fresh"
  fi
  local editor
  editor=$(command -v xdg-open || true)
  [ -n "$editor" ] || editor=/usr/bin/xdg-open
  quoted() { local v=${1//\\/\\\\}; printf '"%s"' "${v//\"/\\\"}"; }
  mkdir -p "$(dirname "$config")"
  local written="$config.new.$$"
  {
    echo "[Settings]"
    echo "workingDirectory=$(quoted "$work")"
    echo "seismicDatabase=$(quoted "$database")"
    echo "texteditor=$(quoted "$editor")"
  } > "$written"
  mv -n "$written" "$config" || true
  rm -f "$written"
  echo "First start: demo settings in $config (working directory $work, main database $database)." >&2
}

# The table of every benchmark's figures against their targets, from the logs in folder $1; the further
# arguments name the benchmarks that failed. A figure off its target is marked MISSED, a benchmark that
# printed no figure NO FIGURE; the figures of a small run (marked "small") say nothing about speed.
bench_table() {
  local logs=$1
  shift
  echo
  echo "== Benchmark figures against their targets"
  awk -v failed="$(printf '%s\n' "$@")" '
    function benchOf(file) {
      sub(/.*\//, "", file)
      sub(/\.log$/, "", file)
      return file
    }
    # Every log counts, also an empty one (a benchmark that ended before printing anything).
    BEGIN {
      for (i = 1; i < ARGC; ++i) order[++benches] = benchOf(ARGV[i])
    }
    FNR == 1 { bench = benchOf(FILENAME) }
    $1 == "ZELMOR-FIGURE" && NF >= 6 {
      value = $4; op = $5; target = $6
      number = (value ~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/)
      met = number && ((op == "<=" && value + 0 <= target + 0) || (op == ">=" && value + 0 >= target + 0) ||
                       (op == "<" && value + 0 < target + 0) || (op == ">" && value + 0 > target + 0))
      small = (NF >= 7 && $7 == "small")
      mark = met ? "" : (small ? "off target (small run)" : "MISSED")
      if (!met && !small) missed[++misses] = $2 " " $3
      if (small) smallRun = 1
      line[bench] = line[bench] sprintf("%-26s %-30s %12s  %-2s %-10s %s\n", $2, $3,
                                        number ? sprintf("%.2f", value) : value, op, target, mark)
      ++figures
    }
    END {
      printf "%-26s %-30s %12s  %s\n", "benchmark", "figure", "value", "target"
      for (i = 1; i <= benches; ++i) {
        b = order[i]
        if (b in line) printf "%s", line[b]
        else {
          printf "%-26s %-30s %12s  %-13s %s\n", b, "-", "-", "-", "NO FIGURE"
          missed[++misses] = b " (no figure)"
        }
      }
      n = split(failed, names, "\n")
      for (i = 1; i <= n; ++i) if (names[i] != "") printf "FAILED: %s\n", names[i]
      printf "%d benchmarks, %d figures", benches, figures
      if (smallRun) printf "; a small run (ZELMOR_BENCH_SMALL): its figures say nothing about speed"
      printf "\n"
      if (misses) {
        printf "%d missed:", misses
        for (i = 1; i <= misses; ++i) printf "%s %s", (i > 1 ? "," : ""), missed[i]
        printf "\n"
      } else printf "every target met\n"
    }' "$logs"/*.log
}

case "$mode" in
  run)
    prepare_demo
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "No display found: starting zelmor on a virtual X server (xvfb-run)." >&2
      exec xvfb-run -a ./build/zelmor "${@:2}"
    fi
    exec ./build/zelmor "${@:2}"
    ;;
  bench)
    # Headless: a benchmark needs no display, and one that would ask the person anything stops with
    # that text and a failure (bench/support/BenchSupport.h). ZELMOR_BENCH_SMALL=1 runs them small.
    # Each benchmark's output is kept in build/bench-logs/<benchmark>.log; its figures (the lines
    # "ZELMOR-FIGURE <benchmark> <figure> <value> <op> <target>" that BenchSupport.h prints) make the table
    # printed at the end. A missed target is named there but fails nothing: figures on a shared machine
    # are noisy. A benchmark that fails is named too, and makes the exit code 1 once all have run.
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    logs=build/bench-logs
    rm -rf "$logs"
    mkdir -p "$logs"
    failed=()
    for b in build/bench/*/bench_*; do
      [ -x "$b" ] && [ -f "$b" ] || continue
      name=$(basename "$b")
      echo "== $b"
      status=0
      "$b" 2>&1 | tee "$logs/$name.log" || status=$?
      [ "$status" = 0 ] || failed+=("$name (exit code $status)")
    done
    bench_table "$logs" "${failed[@]}"
    [ ${#failed[@]} = 0 ]
    ;;
esac
