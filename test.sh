#!/usr/bin/env bash
# Installs what is missing, builds with every core and runs every test headless.
# Extra arguments go to ctest (for one layer: ./test.sh -R '^platform\.files\.').
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
pos_install_packages
pos_build
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"
