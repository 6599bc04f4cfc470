#!/usr/bin/env bash
# Installs what is missing, builds, and starts the reader: ./run.sh [file.pdf]
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
configure_and_build "$ROOT/build"
exec "$ROOT/build/merolin-pdf-reader" "$@"
