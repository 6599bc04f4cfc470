#!/usr/bin/env bash
# Runs the cross-compiled Win32 check under Wine in a fresh, temporary
# prefix (created once per run) and removes the prefix afterwards.
#   run_under_wine.sh WINE WINESERVER CHECK.exe
set -euo pipefail
wine="$1"; wineserver="$2"; check="$3"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/merolin-wine.XXXXXX")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
"$wine" "$check"
