#!/bin/sh
# Sudoku solving and making next to Debian's qqwing (run as a black box on
# the same puzzles): 200 expert 9 × 9 puzzles made by qqwing, each solved
# with the uniqueness check by bench_sudoku and by "qqwing --solve"; then
# 100 unique 9 × 9 puzzles made by each. Prints the times and the ratios
# ours/qqwing (goal: at most 0.5 for both), with the load average.
#
#   bench/sudoku.sh [COUNT_SOLVE [COUNT_MAKE]]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
SOLVE_N=${1:-200}
MAKE_N=${2:-100}
QQWING=$(command -v qqwing || echo /usr/games/qqwing)
[ -x "$QQWING" ] || { echo "qqwing is not installed (scripts/setup installs it)" >&2; exit 2; }

. "$ROOT/bench/ready.sh"
ready_build bench_sudoku
BENCH="$BUILD/bench/bench_sudoku"
[ -x "$BENCH" ] || BENCH="$BUILD/bench_sudoku"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$QQWING" --generate "$SOLVE_N" --difficulty expert --one-line >"$work/puzzles.txt"

now_ms() { date +%s%3N; }

ours_solve=$("$BENCH" solve "$work/puzzles.txt" | awk '{print $3}')
t0=$(now_ms)
"$QQWING" --solve --one-line <"$work/puzzles.txt" >"$work/qqwing-solved.txt"
qq_solve=$(($(now_ms) - t0))

ours_make=$("$BENCH" make "$MAKE_N" | awk '{print $3}')
t0=$(now_ms)
"$QQWING" --generate "$MAKE_N" --one-line >"$work/qqwing-made.txt"
qq_make=$(($(now_ms) - t0))

load=$(cut -d' ' -f1-3 /proc/loadavg)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) b = 1; printf "%.3f", a / b }'; }
echo "solve $SOLVE_N expert: ours ${ours_solve} ms, qqwing ${qq_solve} ms, ratio $(ratio "$ours_solve" "$qq_solve") (load $load)"
echo "make $MAKE_N unique:   ours ${ours_make} ms, qqwing ${qq_make} ms, ratio $(ratio "$ours_make" "$qq_make") (load $load)"
