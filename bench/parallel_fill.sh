#!/bin/sh
# Parallel fill: time to the first fill of each benchmark grid, and to the
# proof that the unfillable variants have no fill, on one search thread and
# on every processor. Speed-up = one-thread time / all-thread time.
#
#   bench/parallel_fill.sh [LIST]
#
# Grids: ../shared/bench-grids and the unfillable variants in
# bench/grids/*-nofill.txt. List: Debian's wamerican word file, lower-case
# alphabetic words only (or the file given). Each run stops after LIMIT
# seconds (default 120). The one-minute load average before each row stands
# beside it: figures taken while other work runs are read against it.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LIMIT=${LIMIT:-120}
GRIDS_DIR=${QLX_BENCH_GRIDS:-$ROOT/../shared/bench-grids}
# NOBUILD=1 times the benchmark as built (while a build runs in the folder).
[ -n "${NOBUILD:-}" ] || "$ROOT/scripts/build" -j2 --target bench_fillgrid >/dev/null

LIST=${1:-}
if [ -z "$LIST" ]; then
    LIST="$BUILD/bench-lists/wamerican.txt"
    if [ ! -s "$LIST" ]; then
        mkdir -p "$BUILD/bench-lists"
        [ -r /usr/share/dict/american-english ] || sudo apt-get install -y -qq wamerican >/dev/null
        LC_ALL=C grep -E '^[a-z]+$' /usr/share/dict/american-english | sort -u >"$LIST"
    fi
fi

# The fastest of REPEAT runs (default 3) of a grid on the given workers; a
# run over 2 s is not repeated.
REPEAT=${REPEAT:-3}
best() {
    b=""
    i=0
    while [ "$i" -lt "$REPEAT" ]; do
        r=$("$BUILD/bench/bench_fillgrid" "$1" "$LIST" "$LIMIT" "$2" 2>/dev/null || echo "- - - - error $2")
        ms=$(echo "$r" | cut -d' ' -f3)
        if [ -z "$b" ] || { [ "$ms" != "-" ] && [ "$ms" -lt "$(echo "$b" | cut -d' ' -f3)" ]; }; then b=$r; fi
        [ "$ms" = "-" ] || [ "$ms" -gt 2000 ] && break
        i=$((i + 1))
    done
    echo "$b"
}

CORES=$(nproc)
printf 'cores: %s   list: %s (%s words)\n' "$CORES" "$(basename "$LIST")" "$(wc -l <"$LIST")"
printf '%-14s %10s %-8s %10s %-8s %7s %8s %6s\n' grid one_ms one all_ms all workers speedup load
for grid in "$GRIDS_DIR"/open5.txt "$GRIDS_DIR"/mini7.txt "$GRIDS_DIR"/us11.txt "$GRIDS_DIR"/us15b.txt \
    "$GRIDS_DIR"/us15a.txt "$ROOT"/bench/grids/*-nofill.txt; do
    [ -r "$grid" ] || continue
    load=$(cut -d' ' -f1 /proc/loadavg)
    one=$(best "$grid" 1) all=$(best "$grid" 0)
    oms=$(echo "$one" | cut -d' ' -f3) ores=$(echo "$one" | cut -d' ' -f5)
    ams=$(echo "$all" | cut -d' ' -f3) ares=$(echo "$all" | cut -d' ' -f5) aw=$(echo "$all" | cut -d' ' -f6)
    speed=$(awk -v a="$oms" -v b="$ams" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-14s %10s %-8s %10s %-8s %7s %8s %6s\n' "$(basename "$grid" .txt)" "$oms" "$ores" "$ams" "$ares" "$aw" "$speed" "$load"
done
