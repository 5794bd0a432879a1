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
# seconds (default 120).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LIMIT=${LIMIT:-120}
GRIDS_DIR=${QLX_BENCH_GRIDS:-$ROOT/../shared/bench-grids}
"$ROOT/scripts/build" -j2 --target bench_fillgrid >/dev/null

LIST=${1:-}
if [ -z "$LIST" ]; then
    LIST="$BUILD/bench-lists/wamerican.txt"
    if [ ! -s "$LIST" ]; then
        mkdir -p "$BUILD/bench-lists"
        [ -r /usr/share/dict/american-english ] || sudo apt-get install -y -qq wamerican >/dev/null
        LC_ALL=C grep -E '^[a-z]+$' /usr/share/dict/american-english | sort -u >"$LIST"
    fi
fi

CORES=$(nproc)
printf 'cores: %s   list: %s (%s words)\n' "$CORES" "$(basename "$LIST")" "$(wc -l <"$LIST")"
printf '%-14s %10s %-8s %10s %-8s %7s %8s\n' grid one_ms one all_ms all workers speedup
for grid in "$GRIDS_DIR"/open5.txt "$GRIDS_DIR"/mini7.txt "$GRIDS_DIR"/us11.txt "$GRIDS_DIR"/us15b.txt \
    "$GRIDS_DIR"/us15a.txt "$ROOT"/bench/grids/*-nofill.txt; do
    [ -r "$grid" ] || continue
    one=$("$BUILD/bench/bench_fillgrid" "$grid" "$LIST" "$LIMIT" 1 2>/dev/null || echo "- - - - error 1")
    all=$("$BUILD/bench/bench_fillgrid" "$grid" "$LIST" "$LIMIT" 0 2>/dev/null || echo "- - - - error 0")
    oms=$(echo "$one" | cut -d' ' -f3) ores=$(echo "$one" | cut -d' ' -f5)
    ams=$(echo "$all" | cut -d' ' -f3) ares=$(echo "$all" | cut -d' ' -f5) aw=$(echo "$all" | cut -d' ' -f6)
    speed=$(awk -v a="$oms" -v b="$ams" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-14s %10s %-8s %10s %-8s %7s %8s\n' "$(basename "$grid" .txt)" "$oms" "$ores" "$ams" "$ares" "$aw" "$speed"
done
