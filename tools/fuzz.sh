#!/usr/bin/env bash
# tools/fuzz.sh TARGET [SECONDS]
# tools/fuzz.sh --compile-only
#
# Builds the harness fuzz/TARGET.cpp with clang's fuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (into build-fuzz/, apart from the ordinary build) and runs it for SECONDS (default 300) on its seed
# corpus fuzz/corpus/TARGET and its regression inputs fuzz/regressions/TARGET. New inputs that widen the
# coverage go to build-fuzz/corpus/TARGET (not kept in the tree); an input that breaks a check, crashes,
# leaks, hangs or runs out of memory is copied to fuzz/regressions/TARGET, where the ordinary build's
# ctest (fuzz.TARGET.regressions) replays it from then on.
#
# Targets: seqfile cells settings journal keypages sql parse usertext monitor dbf dbexpr labelsettings
# delimited office qwikprod gridfiles labelpages printchoice.
# POS_FUZZ_JOBS sets the build's parallel jobs (default 4).
#
# --compile-only (CI, .ci/run): every harness and every source its program is built from goes through the
# same clang with the same flags, but only as far as the compiler's checks (-fsyntax-only, into
# build-fuzz-check/): no code, no link, no run. A source that the distribution's clang refuses fails it, so
# this script cannot break unseen. POS_FUZZ_JOBS defaults to the machine's cores there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cc=clang-14 cxx=clang++-14
command -v "$cxx" >/dev/null || { cc=clang; cxx=clang++; }
command -v "$cxx" >/dev/null || { echo "clang is needed: apt-get install clang" >&2; exit 2; }

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
# configure FOLDER [cmake arguments...]: the fuzzing build's configuration.
configure() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DPOS_FUZZ_ENGINE=ON \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_CXX_FLAGS="-include $root/fuzz/compat_source_location.h -fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" "$@" >/dev/null
}

# Every target the fuzzing build makes (the list of fuzz/CMakeLists.txt).
harnesses() {
  sed -n 's/^foreach(target \(.*\))$/\1/p' fuzz/CMakeLists.txt
}

if [ "${1:-}" = --compile-only ]; then
  # The compiler's checks alone write no object: the objects the harnesses need are asked for one by one
  # (never the libraries or the programs, which would look for them), and the precompiled headers, which
  # the checks cannot make, are left to be read as the headers they are.
  export CCACHE_DISABLE=1
  # (The build type's flags carry -fsyntax-only: cmake's own test of the compiler links, and must not.)
  configure build-fuzz-check -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG -fsyntax-only" \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
  targets=()
  for t in $(harnesses); do targets+=("fuzz_$t"); done
  mapfile -t objects < <(ninja -C build-fuzz-check -t inputs "${targets[@]}" | grep '\.o$' | sort -u)
  [ ${#objects[@]} -gt 0 ] || { echo "No sources found for ${targets[*]}" >&2; exit 2; }
  echo "Checking ${#objects[@]} compilations of ${#targets[@]} harnesses with $cxx"
  log=build-fuzz-check/compile-only.log
  if ! ninja -C build-fuzz-check -k 0 -j "${POS_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}" "${objects[@]}" >"$log" 2>&1; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2
    echo "The fuzzing build's clang ($cxx) refuses the sources above: tools/fuzz.sh would not build." >&2
    exit 1
  fi
  exit 0
fi

target=${1:?"usage: tools/fuzz.sh TARGET [SECONDS] | --compile-only"}
seconds=${2:-300}
if [ ! -f "fuzz/$target.cpp" ]; then
  echo "No harness fuzz/$target.cpp" >&2
  exit 2
fi

configure build-fuzz
cmake --build build-fuzz --parallel "${POS_FUZZ_JOBS:-4}" --target "fuzz_$target"

corpus=build-fuzz/corpus/$target
artifacts=build-fuzz/artifacts/$target
regressions=fuzz/regressions/$target
mkdir -p "$corpus" "$artifacts"
seeds=("fuzz/corpus/$target")
[ -d "$regressions" ] && seeds+=("$regressions")

export QT_QPA_PLATFORM=offscreen
# The harnesses write their files in a temporary folder: in memory where the machine has it.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=${TMPDIR:-/dev/shm}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" || status=$?

shopt -s nullglob
found=("$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*)
if [ ${#found[@]} -gt 0 ]; then
  mkdir -p "$regressions"
  cp -n "${found[@]}" "$regressions/"
  echo "Kept in $regressions: ${found[*]##*/}"
fi
exit "$status"
