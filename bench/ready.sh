# Sourced by the benchmark scripts: they time the build that is there.
# ready_build TARGET... builds the named targets only when one of their
# programs is missing from $BUILD (its bench/ folder or its top), so a run
# against a ready build (QLX_BUILD_DIR) never compiles and never waits for a
# build; QLX_REBUILD=1 brings the targets up to date first. NOBUILD=1 (kept
# for older habits) never builds.
ready_build() {
    [ -z "${NOBUILD:-}" ] || return 0
    if [ -z "${QLX_REBUILD:-}" ]; then
        missing=""
        for target in "$@"; do
            [ -x "$BUILD/bench/$target" ] || [ -x "$BUILD/$target" ] || missing="$missing $target"
        done
        [ -n "$missing" ] || return 0
    fi
    target_args=""
    for target in "$@"; do target_args="$target_args --target $target"; done
    # shellcheck disable=SC2086 # one word per target
    "$ROOT/scripts/build" -j"${QLX_BENCH_JOBS:-2}" $target_args >/dev/null
}
