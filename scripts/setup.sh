#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs missing Debian packages,
# then configures and builds incrementally in ./build (or $BUILD_DIR).
set -euo pipefail

PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
          libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
          libjpeg-dev libfreetype-dev libharfbuzz-dev libpng-dev libbrotli-dev zlib1g-dev mupdf-tools libpoppler-cpp-dev libsynctex-dev fonts-dejavu-core fonts-noto-color-emoji fonts-noto-cjk)
# Cross-compiling and running the Win32 registration layer under Wine.
PACKAGES+=(g++-mingw-w64-x86-64-posix wine wine64)
# Installing and packaging: theme icons (SVG), the desktop-entry and AppStream
# validators, the man-page viewer, cpack's Debian tools and the package checker.
PACKAGES+=(qt6-svg-dev desktop-file-utils appstream man-db dpkg-dev file lintian)
PACKAGES+=("${EXTRA_PACKAGES[@]:-}")

install_missing_packages() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        [ -n "$package" ] || continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

configure_and_build() {
    local build_dir="$1"; shift
    cmake -S "$ROOT" -B "$build_dir" "$@" >/dev/null
    cmake --build "$build_dir" --parallel "$(nproc)"
}

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
