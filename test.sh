#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through ctest.
#   ./test.sh             every test, normal build in ./build
#   ./test.sh --sanitize  every test under ASan+UBSan (./build-asan), the
#                         document-core tests under TSan (./build-tsan) and a
#                         short run of each fuzz target (./build-fuzz, clang)
set -euo pipefail

if [ "${1:-}" = "--sanitize" ]; then
    EXTRA_PACKAGES=(clang-14 libclang-rt-14-dev)
    source "$(dirname "$0")/scripts/setup.sh"
    install_missing_packages
    source "$ROOT/tests/sanitizers/sanitize.sh"
    run_sanitizer_pass
    exit $?
fi

source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
configure_and_build "$ROOT/build"
export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build"
ctest --output-on-failure --timeout 300 -j2
