#!/usr/bin/env bash
# tools/sanitize.sh [CTEST ARGS...]
#
# Builds the whole suite with gcc under AddressSanitizer and UndefinedBehaviorSanitizer (any undefined
# behaviour ends the test that meets it) into build-sanitize/, apart from the ordinary build, and runs
# every test there, the fuzz harnesses' replays included: those of a store on a database server on a
# throwaway cluster through tools/pgtest.sh, as test.sh runs them. Arguments go to ctest, in both runs
# (-R '^platform\.db\.' runs one layer). Run it after a change to a reader of outside data, to Money or to
# the database layer: such faults give a wrong amount in a normal build, not a crash. See the README for
# how long it takes.
# POS_SANITIZE_JOBS sets the build's parallel jobs and ctest's (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
jobs=${POS_SANITIZE_JOBS:-4}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
start=$SECONDS
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-sanitize --parallel "$jobs"
built=$SECONDS
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
(cd build-sanitize && ctest -j"$jobs" --output-on-failure -LE server_store "$@") || status=$?
POS_BUILD_DIR=build-sanitize tools/pgtest.sh "$@" || status=$?
echo "sanitize: build $((built - start)) s, tests $((SECONDS - built)) s"
exit "$status"
