#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through ctest.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
configure_and_build "$ROOT/build"
export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build"
ctest --output-on-failure --timeout 300 -j2
