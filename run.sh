#!/usr/bin/env bash
# Installs what is missing, builds, lays the sample store when none is there, and starts the touch register.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
pos_install_packages
pos_build
if [ -x build/bin/tamber ]; then
  exec build/bin/tamber "$@"
fi
echo "Built. Not built yet: the touch register tamber and the sample store (see README.md, \"Not built yet\")."
