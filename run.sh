#!/usr/bin/env bash
# Installs what is missing, builds, lays the sample store when none is there, and starts the touch register
# tamber on it (build/bin is the program folder, build/bin/posdata the data folder).
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
pos_install_packages
pos_build
exec build/bin/tamber "$@"
