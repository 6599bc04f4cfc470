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
# FUZZ_WORKERS=N runs each timed target in N processes (libFuzzer's -jobs
# and -workers).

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

# Every fuzz target (fuzz/fuzz_<name>.cpp) with its dictionary
# (fuzz/<name>.dict, else the file-structure one, fuzz/pdf.dict); the seeds
# come from merolin-fuzz-seeds.
FUZZ_TARGETS=(raw_scan load_render outline_links page_text labels_dests annotations)

fuzz_stage() {
    local build="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}" workers="${FUZZ_WORKERS:-1}"
    echo "== libFuzzer: ${FUZZ_SECONDS}s per target (${build##*/})"
    cmake -S "$ROOT" -B "$build" -DMEROLIN_FUZZ=ON -DMEROLIN_SANITIZE=address -DBUILD_TESTING=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null || return 1
    cmake --build "$build" --parallel "$(nproc)" \
        --target "${FUZZ_TARGETS[@]/#/fuzz_}" merolin-fuzz-seeds >/dev/null || return 1
    local seeds="$build/seeds" corpus="$build/corpus" failed=0 target
    rm -rf "$seeds"
    "$build/merolin-fuzz-seeds" "$seeds" || return 1
    for target in "${FUZZ_TARGETS[@]}"; do
        mkdir -p "$corpus/$target" "$build/artifacts"
        # Known crashers first, then the seeds: with no time budget the same
        # inputs every run (no mutation, and not the corpus of earlier runs).
        local regressions=("$ROOT/fuzz/regressions/$target"/*)
        if [ -e "${regressions[0]}" ]; then
            "$build/fuzz_$target" -runs=1 "${regressions[@]}" >"$build/artifacts/$target-regressions.log" 2>&1 \
                || { failed=1; tail -n 60 "$build/artifacts/$target-regressions.log"; }
        fi
        local run=(-runs=0 "$seeds/$target") asan="$ASAN_OPTIONS"
        if [ "$FUZZ_SECONDS" -gt 0 ]; then
            run=(-max_total_time="$FUZZ_SECONDS")
            [ "$workers" -gt 1 ] && run+=(-jobs="$workers" -workers="$workers")
            run+=("$corpus/$target" "$seeds/$target")
            # Full unwinding on every malloc costs most of a run's speed;
            # the leaks these runs look for are the inputs' own.
            asan="$ASAN_OPTIONS:fast_unwind_on_malloc=1"
        fi
        local dict="$ROOT/fuzz/$target.dict"
        [ -f "$dict" ] || dict="$ROOT/fuzz/pdf.dict"
        local log="$build/artifacts/$target.log" leaks=1
        # Qt's lazily built caches make libFuzzer's per-input leak check
        # scan the heap after almost every render input, a quarter of the
        # speed; leaks on that path are the ASan stage's business.
        [ "$target" = load_render ] && leaks=0
        # With -jobs, each worker writes fuzz-<n>.log in the current folder.
        if ! (cd "$build/artifacts" && ASAN_OPTIONS="$asan" "$build/fuzz_$target" -timeout=30 -rss_limit_mb=4096 \
            -detect_leaks=$leaks -dict="$dict" -artifact_prefix="$build/artifacts/$target-" \
            -print_final_stats=1 "${run[@]}" >"$log" 2>&1); then
            failed=1
            tail -n 60 "$log"
        fi
        if [ "$FUZZ_SECONDS" -gt 0 ] && [ "$workers" -gt 1 ]; then
            cat "$build/artifacts"/fuzz-*.log >>"$log" 2>/dev/null
            rm -f "$build/artifacts"/fuzz-*.log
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
