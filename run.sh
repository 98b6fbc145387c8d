#!/usr/bin/env bash
# Installs what is missing, builds, lays the sample store when none is there, and starts a register on it
# (build/bin is the program folder, build/bin/posdata the data folder): `./run.sh` or `./run.sh tamber`
# the touch register, `./run.sh selvo` the keyboard register.
set -euo pipefail
cd "$(dirname "$0")"
program=tamber
case "${1:-}" in
  selvo|Selvo) program=selvo; shift ;;
  tamber) shift ;;
esac
source tools/setup.sh
pos_install_packages
pos_build
exec "build/bin/$program" "$@"
