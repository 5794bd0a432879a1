#!/bin/sh
# Time and nodes to the first fill, single-threaded, for text grids and word
# lists, next to the batch filler of the comparison program (Debian package
# qxw, run as a black box on the same grid and list).
#
#   bench/fill_compare.sh [GRID.txt ...]
#
# Grids: one row a line, '#' block, '.' open square, a letter fixed (default:
# the grids of ../shared/bench-grids). Lists: Debian's wamerican word file and
# the npm package an-array-of-english-words, lower-case alphabetic words only,
# fetched into build/bench-lists (never committed). QLX_FILL_LISTS may name
# other list files (space-separated). Each run stops after LIMIT seconds
# (default 60).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LIMIT=${LIMIT:-60}
LISTS_DIR="$BUILD/bench-lists"
. "$ROOT/bench/lists.sh"

"$ROOT/scripts/build" --target bench_fillgrid >/dev/null

if [ -z "${QLX_FILL_LISTS:-}" ]; then
    QLX_FILL_LISTS="$(wamerican_list "$LISTS_DIR") $(english_words_list "$LISTS_DIR")"
fi

if [ $# -eq 0 ]; then
    set -- "$ROOT/../shared/bench-grids/open5.txt" "$ROOT/../shared/bench-grids/mini7.txt" \
        "$ROOT/../shared/bench-grids/us11.txt" "$ROOT/../shared/bench-grids/us15b.txt" \
        "$ROOT/../shared/bench-grids/us15a.txt"
fi

GRIDS="$*"
QXW=$(command -v qxw || echo /usr/games/qxw)
printf '%-8s %8s %10s %12s %-8s %10s %-8s\n' grid words qlx_ms qlx_nodes qlx qxw_ms qxw
for list in $QLX_FILL_LISTS; do
    n=$(wc -l <"$list")
    for grid in $GRIDS; do
        name=$(basename "$grid" .txt)
        out=$("$BUILD/bench/bench_fillgrid" "$grid" "$list" "$LIMIT" 2>/dev/null || echo "- - - - error")
        qms=$(echo "$out" | cut -d' ' -f3) qnodes=$(echo "$out" | cut -d' ' -f4) qres=$(echo "$out" | cut -d' ' -f5)
        xms=- xres=absent
        if [ -x "$QXW" ]; then
            deck=$(mktemp --suffix=.qxd)
            # One line of cell numbers (row-major, from 0) per slot.
            python3 - "$grid" >"$deck" <<'PY'
import sys
rows = [l.rstrip("\n") for l in open(sys.argv[1]) if l.strip()]
h, w = len(rows), max(len(r) for r in rows)
ok = lambda x, y: 0 <= x < w and 0 <= y < h and x < len(rows[y]) and rows[y][x] != "#"
for dx, dy in ((1, 0), (0, 1)):
    for y in range(h):
        for x in range(w):
            if ok(x, y) and not ok(x - dx, y - dy):
                cells = []
                cx, cy = x, y
                while ok(cx, cy):
                    cells.append(cy * w + cx)
                    cx, cy = cx + dx, cy + dy
                if len(cells) >= 2:
                    print(" ".join(map(str, cells)))
PY
            start=$(date +%s%N)
            if timeout "$LIMIT" "$QXW" -b -d "$list" "$deck" >/dev/null 2>&1; then xres=filled
            else rc=$?; if [ $rc -eq 4 ]; then xres=nofill; elif [ $rc -eq 124 ]; then xres=stopped; else xres=error$rc; fi; fi
            xms=$(( ($(date +%s%N) - start) / 1000000 ))
            rm -f "$deck"
        fi
        printf '%-8s %8s %10s %12s %-8s %10s %-8s\n' "$name" "$n" "$qms" "$qnodes" "$qres" "$xms" "$xres"
    done
done
