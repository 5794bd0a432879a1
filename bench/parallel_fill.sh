#!/bin/sh
# Parallel fill: time to the first fill of each benchmark grid, and to the
# proof that the unfillable variants have no fill, on one search thread and
# on every processor this process may use (run it under taskset to give it
# a set of cores): median and worst of RUNS runs each. Speed-up = one-thread
# median / all-thread median.
#
#   bench/parallel_fill.sh [LIST]
#   HARD=1 bench/parallel_fill.sh
#
# Grids: ../shared/bench-grids and the unfillable variants in
# bench/grids/*-nofill.txt. List: Debian's wamerican word file, lower-case
# alphabetic words only (or the file given). HARD=1 times the hard set of
# bench/grids/hard instead: the checked cryptic grids from the 275,000-word
# list, the dense American ones from wamerican. Each run stops after LIMIT
# seconds (default 120). The one-minute load average before each row stands
# beside it: figures taken while other work runs are read against it.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LIMIT=${LIMIT:-120}
GRIDS_DIR=${QLX_BENCH_GRIDS:-$ROOT/../shared/bench-grids}
# Times the build that is there (bench/ready.sh builds only what is missing).
. "$ROOT/bench/ready.sh"
ready_build bench_fillgrid

. "$ROOT/bench/lists.sh"
LIST=${1:-}
[ -n "$LIST" ] || LIST=$(wamerican_list "$BUILD/bench-lists")
HARD=${HARD:-0}
if [ "$HARD" = 1 ]; then
    CRYPTIC_LIST=$(english_words_list "$BUILD/bench-lists")
    GRIDS=$(ls "$ROOT"/bench/grids/hard/*.txt)
else
    GRIDS="$GRIDS_DIR/open5.txt $GRIDS_DIR/mini7.txt $GRIDS_DIR/us11.txt $GRIDS_DIR/us15b.txt $GRIDS_DIR/us15a.txt
$(ls "$ROOT"/bench/grids/*-nofill.txt)"
fi

# RUNS runs (default 10) of a grid on one worker and as many on every
# worker, taken in turn (in alternating order) so that both see the same
# moments of the machine.
# Prints, for each worker count, the median and the worst time in ms, the
# result of the runs ("filled", "nofill", "stopped", or "mixed" when they
# differ) and the workers used: "ONE ... | ALL ... | STEPS", STEPS being
# the worst ratio of the steps of one worker of a run on every worker to
# the steps of a run on one worker (the bound the search keeps to is 2;
# it depends on how the machine schedules the workers, so it is measured
# here rather than asserted in a test).
RUNS=${RUNS:-10}
summary() { # times results workers
    med=$(echo "$1" | tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    worst=$(echo "$1" | tr ' ' '\n' | grep -v '^$' | sort -n | tail -1)
    res=$(echo "$2" | tr ' ' '\n' | grep -v '^$' | sort -u)
    [ "$(echo "$res" | wc -l)" -eq 1 ] || res=mixed
    echo "$med $worst $res $3"
}
runs() {
    otimes="" oresults="" atimes="" aresults="" workers="" onodes="" amaxnodes=""
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        # Which of the two goes first alternates, so that neither always
        # starts right after the other has ended.
        if [ $((i % 2)) -eq 0 ]; then order="1 0"; else order="0 1"; fi
        for w in $order; do
            r=$("$BUILD/bench/bench_fillgrid" "$1" "$LIST" "$LIMIT" "$w" 2>/dev/null || echo "- - - - error $w")
            if [ "$w" = 1 ]; then
                otimes="$otimes $(echo "$r" | cut -d' ' -f3)"
                oresults="$oresults $(echo "$r" | cut -d' ' -f5)"
                onodes="$onodes $(echo "$r" | cut -d' ' -f4)"
            else
                atimes="$atimes $(echo "$r" | cut -d' ' -f3)"
                aresults="$aresults $(echo "$r" | cut -d' ' -f5)"
                workers=$(echo "$r" | cut -d' ' -f6)
                amaxnodes="$amaxnodes $(echo "$r" | cut -d' ' -f10)"
            fi
        done
        i=$((i + 1))
    done
    steps=$(awk -v o="$onodes" -v a="$amaxnodes" 'BEGIN {
        n = split(o, ov, " "); split(a, av, " "); worst = 0; one = 0
        for (i = 1; i <= n; i++) if (ov[i] + 0 > one) one = ov[i] + 0
        for (i in av) if (one > 0 && av[i] / one > worst) worst = av[i] / one
        printf "%.2f", worst }')
    echo "$(summary "$otimes" "$oresults" 1) | $(summary "$atimes" "$aresults" "$workers") | $steps"
}

CORES=$(nproc)
printf 'cores: %s   list: %s (%s words)   runs: %s\n' "$CORES" "$(basename "$LIST")" "$(wc -l <"$LIST")" "$RUNS"
[ "$HARD" = 1 ] && printf 'cryptic grids: %s (%s words)\n' "$(basename "$CRYPTIC_LIST")" "$(wc -l <"$CRYPTIC_LIST")"
DEFAULT_LIST=$LIST
printf '%-16s %8s %8s %-7s %8s %8s %-7s %7s %8s %6s %6s\n' grid one_med one_max one all_med all_max all workers speedup steps load
for grid in $GRIDS; do
    [ -r "$grid" ] || continue
    case "$HARD:$(basename "$grid")" in
    1:cryptic*) LIST=$CRYPTIC_LIST ;;
    *) LIST=$DEFAULT_LIST ;;
    esac
    load=$(cut -d' ' -f1 /proc/loadavg)
    both=$(runs "$grid")
    one=${both%% | *}
    rest=${both#* | }
    all=${rest%% | *}
    steps=${rest#* | }
    set -- $one
    omed=$1 omax=$2 ores=$3
    set -- $all
    amed=$1 amax=$2 ares=$3 aw=$4
    speed=$(awk -v a="$omed" -v b="$amed" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-16s %8s %8s %-7s %8s %8s %-7s %7s %8s %6s %6s\n' "$(basename "$grid" .txt)" "$omed" "$omax" "$ores" \
        "$amed" "$amax" "$ares" "$aw" "$speed" "$steps" "$load"
done
