#!/bin/sh
# Time and nodes to the first fill, single-threaded, for text grids and word
# lists, next to the batch filler of the comparison program (Debian package
# qxw, run as a black box on the same grid and list). Both are compared as
# whole processes in CPU time (start, read the same list file, fill, write
# the grid), medians of RUNS runs (default 3); our search time alone, with
# the list already in memory, stands beside it. The ratio is ours over the
# peer's whole-process CPU time.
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

. "$ROOT/bench/ready.sh"
ready_build bench_fillgrid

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
RUNS=${RUNS:-3}
CPU_RUN="python3 $ROOT/bench/cpu_run.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); medians of $RUNS runs"
echo "internal: the search alone, list in memory; cpu: the whole process (start, read the list file, fill, write the grid), user + system"
printf '%-8s %8s %11s %12s %11s %-8s %11s %-8s %9s\n' grid words qlx_int_ms qlx_nodes qlx_cpu_ms qlx qxw_cpu_ms qxw cpu_ratio
for list in $QLX_FILL_LISTS; do
    n=$(wc -l <"$list")
    for grid in $GRIDS; do
        name=$(basename "$grid" .txt)
        deck="$work/$name.qxd"
        # One line of cell numbers (row-major, from 0) per slot.
        python3 - "$grid" >"$deck" <<'PY2'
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
PY2
        : >"$work/int" ; : >"$work/qcpu" ; : >"$work/xcpu"
        qres=- xres=absent
        i=1
        while [ "$i" -le "$RUNS" ]; do
            # Ours as a whole process: it reads the grid and the list file,
            # fills, and writes the filled grid (standard error).
            set -- $($CPU_RUN "$LIMIT" "$work/out" "$BUILD/bench/bench_fillgrid" "$grid" "$list" "$LIMIT")
            echo "$1" >>"$work/qcpu"
            line=$(head -n 1 "$work/out")
            echo "$line" | cut -d' ' -f3 >>"$work/int"
            qnodes=$(echo "$line" | cut -d' ' -f4)
            qres=$(echo "$line" | cut -d' ' -f5)
            [ "$3" -eq 124 ] && qres=stopped
            # The peer's deck names slots only, not fixed letters: a grid
            # with letters in it is not the same puzzle there, so it is not
            # compared.
            if grep -q '[A-Za-z]' "$grid"; then
                xres=letters
            elif [ -x "$QXW" ]; then
                set -- $($CPU_RUN "$LIMIT" /dev/null "$QXW" -b -d "$list" "$deck")
                echo "$1" >>"$work/xcpu"
                case "$3" in 0) xres=filled ;; 4) xres=nofill ;; 124) xres=stopped ;; *) xres=error$3 ;; esac
            fi
            i=$((i + 1))
        done
        qint=$(median <"$work/int") qcpu=$(median <"$work/qcpu")
        xcpu=- ratio=-
        if [ -s "$work/xcpu" ]; then
            xcpu=$(median <"$work/xcpu")
            ratio=$(awk -v a="$qcpu" -v b="$xcpu" 'BEGIN { if (b <= 0) print "-"; else printf "%.3f", a / b }')
        fi
        printf '%-8s %8s %11s %12s %11s %-8s %11s %-8s %9s\n' "$name" "$n" "$qint" "$qnodes" "$qcpu" "$qres" "$xcpu" "$xres" "$ratio"
    done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
