#!/bin/sh
# The clue-database manager's long steps as a user meets them, under Xvfb,
# on 120,000 clues: the event-gap probe (bench/probe/EventGapProbe.cpp,
# loaded with LD_PRELOAD) drives qlx through opening the manager, importing
# a generated file of 120,000 clues, a regular-expression filter twice and
# a whole-word one, a clean-up and a change of indexing, and records for
# each step the longest time the windows handled no event. Prints per step
# the longest gap, the step's time and when in the step the gap began (ms);
# fails when a step blocked the windows for more than LIMIT ms (default 200).
#
#   bench/cluemanager_gaps.sh [LIMIT]
#
# Needs xvfb-run (scripts/setup installs it).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LIMIT=${1:-200}
[ -n "${NOBUILD:-}" ] || "$ROOT/scripts/build" --target qlx qlx_eventgap >/dev/null
. "$ROOT/scripts/runtime.sh"
on_xvfb QLX_SCREENS_DISPLAY "$0" "$@"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fresh_runtime "$WORK"

# 120,000 clues: answer, clue, date, citation.
CSV="$WORK/pistas120k.csv"
python3 - "$CSV" <<'PY'
import random, sys
rng = random.Random(120)
syl = ["ba", "re", "mi", "so", "la", "ta", "ma", "ne", "ro", "du"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for i in range(120000):
        w = "".join(rng.choice(syl) for _ in range(rng.randint(2, 5)))
        clue = " ".join(rng.choice(syl) + rng.choice(syl) for _ in range(5))
        f.write("%s,%s,%04d-%02d-%02d,Fuente %d\n" % (w, clue, 2015 + rng.randint(0, 8), rng.randint(1, 12),
                                                      rng.randint(1, 28), i % 90))
PY
PUZZLE="$WORK/p.txt"
sed -e 's/\./ /g' "$ROOT/tests/data/fill/american15-72.txt" >"$PUZZLE"

LOG="$WORK/gaps.txt"
QLX_GAP_LOG="$LOG" QLX_GAP_CSV="$CSV" LD_PRELOAD="$BUILD/bench/libqlx_eventgap.so" \
    timeout 600 "$BUILD/qlx" "$PUZZLE" >/dev/null 2>&1 || true
[ -s "$LOG" ] || { echo "FAIL: the session did not finish (no $LOG)"; exit 1; }
fault=
printf '%-8s %10s %10s %10s\n' step gap_ms step_ms gap_at_ms
while read -r step gap ms at; do
    printf '%-8s %10s %10s %10s\n' "$step" "$gap" "$ms" "$at"
    [ "$gap" -le "$LIMIT" ] || fault="$fault $step"
done <"$LOG"
if [ -n "$fault" ]; then
    echo "FAIL: blocked the windows for more than $LIMIT ms:$fault"
    exit 1
fi
