#!/bin/sh
# A large fill's memory: peak resident memory (/usr/bin/time -v), resident
# memory before the fill and once it has ended, and time to a fill, on every
# processor next to one worker. Then the same large fill in the program's
# window under Xvfb: how long a menu takes to open at each sample (every 3 s)
# while the fill runs.
#
#   bench/fill_memory.sh
#
# Grids: a 50x50 grid with a block wherever (x + 2y) mod 5 = 0 (0-based; one
# connected area, slots of 2 to 4 letters) with a 500,000-word list, and the
# us15 grids of ../shared/bench-grids with the 275,000-word list. Lists: the
# npm package an-array-of-english-words (lower-case alphabetic words, about
# 275,000), and that list with made-up words up to 500,000
# (bench/large_wordlist.py), both in build/bench-lists (never committed).
# Each run stops after LIMIT seconds (default 300) and runs under an address
# space limit of MEMLIMIT bytes (default 6000000000), one run at a time. The
# one-minute load average before each row stands beside it.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LIMIT=${LIMIT:-300}
MEMLIMIT=${MEMLIMIT:-6000000000}
GRIDS_DIR=${QLX_BENCH_GRIDS:-$ROOT/../shared/bench-grids}
LISTS_DIR="$BUILD/bench-lists"
. "$ROOT/bench/lists.sh"
. "$ROOT/bench/ready.sh"
ready_build bench_fillgrid bench_fillwindow qlx_mklst

english_words_list "$LISTS_DIR" >/dev/null
BIG="$LISTS_DIR/words500k.txt"
[ -s "$BIG" ] || python3 "$ROOT/bench/large_wordlist.py" "$LISTS_DIR/english-words.txt" "$BIG" 500000
GRID50="$LISTS_DIR/grid50.txt"
awk 'BEGIN { for (y = 0; y < 50; y++) { s = ""; for (x = 0; x < 50; x++) s = s (((x + 2 * y) % 5 == 0) ? "#" : "."); print s } }' >"$GRID50"

# One run: "<result> <ms> <workers> <peak kB> <before kB> <after kB>".
run() {
    tmp=$(mktemp)
    out=$(prlimit --as="$MEMLIMIT" /usr/bin/time -v -o "$tmp" "$BUILD/bench/bench_fillgrid" "$1" "$2" "$LIMIT" "$3" \
        2>/dev/null || echo "- - - - error $3 - - -")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp")
    rm -f "$tmp"
    echo "$out" | awk -v p="${peak:--}" '{ print $5, $3, $6, p, $8, $9 }'
}

printf 'cores: %s   memory available: %s kB\n' "$(nproc)" "$(awk '/MemAvailable/ { print $2 }' /proc/meminfo)"
printf '%-8s %-17s %-8s %8s %7s %10s %10s %10s %6s\n' grid list result ms workers peak_kB before_kB after_kB load
for spec in "$GRID50 $BIG" "$GRIDS_DIR/us15a.txt $LISTS_DIR/english-words.txt" \
    "$GRIDS_DIR/us15b.txt $LISTS_DIR/english-words.txt"; do
    set -- $spec
    [ -r "$1" ] || continue
    for workers in 0 1; do
        load=$(cut -d' ' -f1 /proc/loadavg)
        set -- $spec
        r=$(run "$1" "$2" "$workers")
        set -- $r
        printf '%-8s %-17s %-8s %8s %7s %10s %10s %10s %6s\n' "$(basename "$(echo "$spec" | cut -d' ' -f1)" .txt)" \
            "$(basename "$(echo "$spec" | cut -d' ' -f2)" .txt)" "$1" "$2" "$3" "$4" "$5" "$6" "$load"
    done
done

# The window: the 50x50 fill started from the fill menu item; every 3 s a
# menu is opened and the time until it shows is taken.
LST="$LISTS_DIR/Grande.lst"
[ -s "$LST" ] || "$BUILD/qlx_mklst" --info "500.000 palabras" "$BIG" "$LST" >/dev/null
load=$(cut -d' ' -f1 /proc/loadavg)
echo "window (load $load):"
prlimit --as="$MEMLIMIT" xvfb-run -a "$BUILD/bench/bench_fillwindow" "$GRID50" "$LST" "${WINDOW_SECONDS:-120}"
