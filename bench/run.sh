#!/usr/bin/env bash
# Benchmarks the reader's document core against MuPDF's mutool draw, then
# page turns (cached and not) and memory while reading in the page view.
#   bench/run.sh [--runs N] [--out DIR] [--view-pages N] [--uncached-turns N] FILE.pdf [FILE.pdf ...]
#   bench/run.sh [--runs N] [--out DIR]      (the generated inputs)
# Builds Release in build-bench when needed. Always ends with the cancel
# latency on the generated nested-forms page and the line
# "render overhead vs MuPDF: X.XX", then the text search figures on the
# generated 900-page text document, what page colours cost on the mixed
# document, the annotation list of the 900-page text document with 2,000
# annotations, the link preview on the R manual when installed, and the
# sidebar's figures (outline of a 900-page manual, thumbnails of a
# 10,000-page document).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-bench"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" \
    --target merolin-bench merolin_engine_mupdf merolin_engine_poppler >/dev/null

INPUTS="$BUILD/bench-inputs"
"$BUILD/merolin-bench" --make-inputs "$INPUTS" >/dev/null

options=()
files=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs|--out|--settle|--view-pages|--uncached-turns) options+=("$1" "$2"); shift 2 ;;
        *) files+=("$1"); shift ;;
    esac
done
if [ ${#files[@]} -eq 0 ]; then
    files=("$INPUTS/text-100.pdf" "$INPUTS/mixed-500.pdf")
fi

export QT_QPA_PLATFORM=offscreen
"$BUILD/merolin-bench" "${options[@]}" --cancel "$INPUTS/nested-forms.pdf" "${files[@]}"
"$BUILD/merolin-bench" --search "$INPUTS/text-900.pdf" 3
"$BUILD/merolin-bench" --recolour "$INPUTS/mixed-500.pdf" 1
"$BUILD/merolin-bench" --annotation-list 3
# The link preview on the 236-page R manual, where the system has it.
R_MANUAL=/usr/share/doc/r-doc-pdf/manual/R-exts.pdf
if [ -f "$R_MANUAL" ]; then
    "$BUILD/merolin-bench" --link-preview "$R_MANUAL" 30
fi
exec "$BUILD/merolin-bench" --navigation 5
