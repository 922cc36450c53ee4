#!/usr/bin/env bash
# Kelbrin build script.
#   ./build.sh run    install what is missing, build, start Kelbrin
#   ./build.sh test   install what is missing, build, run every test (plain and sanitized builds)
#   ./build.sh build  install what is missing and build only
#   ./build.sh bench  build and run the benchmarks
#   ./build.sh dist   build in Release and make dist/: the installer Setup,
#                     Tovane.ex_ (the program, compressed), BankCode.da_
#                     (the first bank code table, compressed), Holiday.da_
#                     (the public holidays, compressed) and their manifest
#                     Kelbrin.sha256
#   ./build.sh deb    build in Release and make the Debian package
#                     deb/kelbrin_<version>_<arch>.deb (CPack; see packaging/)
#   ./build.sh soak [minutes]
#                     play the action-sequence checkers of the windows with
#                     fresh random seeds for the given time each (default 10)
#                     and print every failing seed
#   ./build.sh fuzz [seconds]
#                     build the fuzz targets (clang, libFuzzer, ASan+UBSan) in
#                     build-fuzz/ and run each for the given time (default 60)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libgl-dev
  libicu-dev
  fonts-ipafont-gothic
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  clang clang-format
  util-linux
  poppler-utils
  mscompress desktop-file-utils libqt6svg6
  nodejs
  librapidcheck-dev
  qt6-translations-l10n locales
  cups cups-client cups-filters
  dpkg-dev file lintian appstream
  python3-xdg lxmenu-data gnome-menus
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Japanese locale, for the tests that start the programs as a Japanese
# user does. Generated the Debian way (listed in /etc/locale.gen, then
# locale-gen), so that a later locale-gen keeps it; nothing is done when the
# system has it already.
ensure_locale() {
  if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    return 0
  fi
  echo "Generating the locale ja_JP.UTF-8"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
}

install_all() {
  install_packages
  ensure_locale
}

# KELBRIN_JOBS lowers the parallelism when several trees build on one machine.
JOBS=${KELBRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}

# ccache, when the machine has it, shares compiled objects between trees and
# checkouts; the build needs none.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
fi

build_tree() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "${LAUNCHER[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

cmd=${1:-build}
case "$cmd" in
  run)
    install_all
    build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # The first bank code table and the public holidays go beside the
    # program once; a table that is there already holds what the user added
    # and is never replaced.
    for f in BankCode.dat Holiday.dat; do
      if [ ! -e "build/bin/$f" ] && [ ! -L "build/bin/$f" ]; then
        cp "data/$f" "build/bin/$f.tmp"
        mv -n "build/bin/$f.tmp" "build/bin/$f"
        rm -f "build/bin/$f.tmp"
      fi
    done
    exec ./build/bin/Tovane
    ;;
  test)
    install_all
    build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS")
    build_tree build-san -DCMAKE_BUILD_TYPE=Debug -DKELBRIN_SANITIZE=ON -DKELBRIN_BENCH=OFF
    (cd build-san && QT_QPA_PLATFORM=offscreen \
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --output-on-failure -j "$JOBS")
    ;;
  build)
    install_all
    build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  bench)
    install_packages
    build_tree build -DCMAKE_BUILD_TYPE=Release
    for b in build/bin/bench_*; do echo "== $b"; QT_QPA_PLATFORM=offscreen "$b"; done
    ;;
  dist)
    install_packages
    cmake -S "$ROOT" -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build-rel -j "$JOBS" --target Tovane Setup szddpack
    rm -rf dist
    mkdir -p dist
    cp build-rel/bin/Setup dist/Setup
    # Each compressed file gets its line in the manifest (size and SHA-256 of
    # what it expands to), which Setup checks before it installs anything.
    build-rel/bin/szddpack build-rel/bin/Tovane dist/Tovane.ex_ dist/Kelbrin.sha256
    # The first bank code table: every bank and branch (data/README).
    build-rel/bin/szddpack "$ROOT/data/BankCode.dat" dist/BankCode.da_ dist/Kelbrin.sha256
    # The public holidays the withdrawal date is checked against (data/README).
    build-rel/bin/szddpack "$ROOT/data/Holiday.dat" dist/Holiday.da_ dist/Kelbrin.sha256
    ls -l dist
    ;;
  deb)
    install_packages
    # Only what the package holds is built: its install does not wait for
    # the whole tree (the tests and benchmarks).
    cmake -S "$ROOT" -B build-rel -G Ninja "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
    cmake --build build-rel -j "$JOBS" --target Tovane kelbrin_package_files
    (cd build-rel && cpack -G DEB --config CPackConfig.cmake -B "$ROOT/deb")
    rm -rf deb/_CPack_Packages
    ls -l deb/*.deb
    ;;
  soak)
    install_packages
    build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    minutes=${2:-10}
    status=0
    for checker in build/tests/check_*; do
      [ -f "$checker" ] && [ -x "$checker" ] || continue
      for test in $("$checker" --gtest_list_tests | awk '/^[^ ]/{suite=$1} /^  Random/{print suite $1}'); do
        echo "== $test for ${minutes} min"
        out=$(QT_QPA_PLATFORM=offscreen KELBRIN_SOAK_SECONDS=$((minutes * 60)) \
          "$checker" --gtest_filter="$test" 2>&1) || status=1
        grep -E '^(FAILING SEED|.*soaked|\[  FAILED)' <<<"$out" || true
      done
    done
    exit $status
    ;;
  fuzz)
    install_packages
    seconds=${2:-60}
    CXX=clang++ CC=clang cmake -S "$ROOT" -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DKELBRIN_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j "$JOBS"
    # New inputs go to a scratch corpus in build-fuzz/; the seeds in the
    # repository are only read. A crash leaves its input in build-fuzz/crashes/.
    mkdir -p build-fuzz/crashes
    for target in build-fuzz/fuzz/fuzz_*; do
      [ -f "$target" ] && [ -x "$target" ] || continue
      name=$(basename "$target")
      mkdir -p "build-fuzz/corpus/$name"
      echo "== $name for ${seconds}s"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$target" -max_total_time="$seconds" -print_final_stats=1 -max_len=20000 -timeout=30 \
        -artifact_prefix="build-fuzz/crashes/$name-" \
        "build-fuzz/corpus/$name" "fuzz/corpus/$name"
    done
    ;;
  *)
    echo "usage: $0 run|test|build|bench|dist|deb|soak [minutes]|fuzz [seconds]" >&2
    exit 2
    ;;
esac
