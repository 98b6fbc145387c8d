#!/usr/bin/env bash
# Installs what is missing, builds with every core and runs every test headless.
# Extra arguments go to ctest (for one layer: ./test.sh -R '^platform\.files\.'), in both runs: the
# tests on SQLite stores, then (tools/pgtest.sh) those on a store on a PostgreSQL server.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
pos_install_packages
pos_build
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" -LE server_store "$@")
# The tests of a store on a database server, on a throwaway cluster of their own.
tools/pgtest.sh "$@"
