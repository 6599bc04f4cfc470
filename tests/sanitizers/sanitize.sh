# The sanitizer pass of test.sh --sanitize (sourced after scripts/setup.sh).
# Each stage runs even when an earlier one failed; the pass fails if any did.

SANITIZER_DIR="$ROOT/tests/sanitizers"
# The tests of the document core: analysis, model, render task, engines,
# damaged files (which also search every page) and text search. These are
# the ones with threads worth a TSan run.
CORE_TESTS=(tst_analyzer tst_document tst_render_worker tst_engines tst_damaged_files tst_text_search)
# FUZZ_SECONDS=0 runs only the seeds and the kept regression inputs, with no
# mutation: the same inputs every time (CI uses that).
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"

export QT_QPA_PLATFORM=offscreen
# Full (slow) unwinding on malloc: Qt is built without frame pointers, and
# leak suppressions need the whole allocation stack to match.
# No __tls_get_addr tracking: this libsanitizer misreads the dynamic TLS of
# a dlopen'ed module (the MuPDF module's per-thread context) on this glibc,
# and LeakSanitizer's tracer then crashes at exit ("Tracer caught signal 11").
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:intercept_tls_get_addr=0:check_initialization_order=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$SANITIZER_DIR/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$SANITIZER_DIR/tsan.supp:second_deadlock_stack=1"

existing_core_tests() {
    local test
    for test in "${CORE_TESTS[@]}"; do
        [ -f "$ROOT/tests/$test.cpp" ] && echo "$test"
    done
}

address_stage() {
    echo "== ASan + UBSan: every test (build-asan)"
    configure_and_build "$ROOT/build-asan" -DMEROLIN_SANITIZE=address || return 1
    (cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 900 -j2)
}

thread_stage() {
    echo "== TSan: document-core tests (build-tsan)"
    local tests
    mapfile -t tests < <(existing_core_tests)
    cmake -S "$ROOT" -B "$ROOT/build-tsan" -DMEROLIN_SANITIZE=thread >/dev/null || return 1
    cmake --build "$ROOT/build-tsan" --parallel "$(nproc)" \
        --target "${tests[@]}" merolin_engine_mupdf merolin_engine_poppler || return 1
    local pattern
    pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
    (cd "$ROOT/build-tsan" && ctest --output-on-failure --timeout 900 -j2 -R "$pattern")
}

fuzz_stage() {
    echo "== libFuzzer: ${FUZZ_SECONDS}s per target (build-fuzz)"
    local budget=(-max_total_time="$FUZZ_SECONDS")
    [ "$FUZZ_SECONDS" -gt 0 ] || budget=(-runs=0)
    local build="$ROOT/build-fuzz"
    cmake -S "$ROOT" -B "$build" -DMEROLIN_FUZZ=ON -DMEROLIN_SANITIZE=address -DBUILD_TESTING=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null || return 1
    cmake --build "$build" --parallel "$(nproc)" \
        --target fuzz_raw_scan fuzz_load_render merolin-fuzz-seeds >/dev/null || return 1
    local seeds="$build/seeds" corpus="$build/corpus" failed=0 target
    rm -rf "$seeds"
    "$build/merolin-fuzz-seeds" "$seeds/raw_scan" "$seeds/load_render" || return 1
    for target in raw_scan load_render; do
        mkdir -p "$corpus/$target" "$build/artifacts"
        # Known crashers first, then a bounded run from the seeds.
        if [ -d "$ROOT/fuzz/regressions/$target" ] && [ -n "$(ls -A "$ROOT/fuzz/regressions/$target")" ]; then
            "$build/fuzz_$target" -runs=1 "$ROOT/fuzz/regressions/$target"/* || failed=1
        fi
        local log="$build/artifacts/$target.log" leaks=1
        # Qt's lazily built caches make libFuzzer's per-input leak check
        # scan the heap after almost every render input, a quarter of the
        # speed; leaks on that path are the ASan stage's business.
        [ "$target" = load_render ] && leaks=0
        if ! "$build/fuzz_$target" "${budget[@]}" -timeout=30 -rss_limit_mb=4096 \
            -detect_leaks=$leaks \
            -dict="$ROOT/fuzz/pdf.dict" -artifact_prefix="$build/artifacts/$target-" \
            -print_final_stats=1 "$corpus/$target" "$seeds/$target" >"$log" 2>&1; then
            failed=1
            tail -n 60 "$log"
        fi
        grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | sed "s/^/fuzz_$target /"
    done
    return $failed
}

run_sanitizer_pass() {
    local failed=()
    address_stage || failed+=("ASan+UBSan")
    thread_stage || failed+=("TSan")
    fuzz_stage || failed+=("fuzzing")
    if [ ${#failed[@]} -gt 0 ]; then
        echo "Sanitizer pass failed: ${failed[*]}"
        return 1
    fi
    echo "Sanitizer pass: all stages passed"
}
