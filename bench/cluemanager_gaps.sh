#!/bin/sh
# The clue-database manager's long steps as a user meets them, under Xvfb,
# on 120,000 clues: the event-gap probe (bench/probe/EventGapProbe.cpp,
# loaded with LD_PRELOAD) drives qlx through opening the manager, importing
# a generated file of 120,000 clues, one filter of each of four kinds (the
# regular expression twice), each its own user action, a clean-up and a
# change of indexing, and records for each step the longest time the
# windows handled no event. The session runs RUNS times (default 1); prints
# per step the median of the runs' longest gaps, of the step's time and of
# when in the step the gap began (ms), with the longest gap of every run;
# fails when the median gap of a step is over LIMIT ms (default 200).
#
#   [RUNS=5] bench/cluemanager_gaps.sh [LIMIT]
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

RUNS=${RUNS:-1}
run=1
while [ "$run" -le "$RUNS" ]; do
    LOG="$WORK/gaps$run.txt"
    # Each session starts on its first day: no database of an earlier one.
    mkdir "$WORK/run$run"
    fresh_runtime "$WORK/run$run"
    QLX_GAP_LOG="$LOG" QLX_GAP_CSV="$CSV" LD_PRELOAD="$BUILD/bench/libqlx_eventgap.so" \
        timeout 600 "$BUILD/qlx" "$PUZZLE" >/dev/null 2>&1 || true
    [ -s "$LOG" ] || { echo "FAIL: session $run did not finish (no $LOG)"; exit 1; }
    run=$((run + 1))
done
python3 - "$LIMIT" "$WORK"/gaps*.txt <<'PY'
import statistics, sys
limit = int(sys.argv[1])
steps = {}
for log in sys.argv[2:]:
    for line in open(log):
        step, gap, ms, at = line.split()
        steps.setdefault(step, []).append((int(gap), int(ms), int(at)))
print("%-8s %10s %10s %10s  %s" % ("step", "gap_ms", "step_ms", "gap_at_ms", "gaps"))
fault = []
for step, runs in steps.items():
    med = [statistics.median_low([r[i] for r in runs]) for i in range(3)]
    print("%-8s %10d %10d %10d  %s" % (step, med[0], med[1], med[2], " ".join(str(r[0]) for r in runs)))
    if med[0] > limit:
        fault.append(step)
if fault:
    print("FAIL: blocked the windows for more than %d ms: %s" % (limit, " ".join(fault)))
    sys.exit(1)
PY
