#!/bin/sh
# Start-up cost of scripts/setup when every package is installed (what
# scripts/run pays on each start): the time of RUNS runs (default 5), each
# row with the one-minute load average before it, and the mean.
#
#   bench/setup_check.sh [RUNS]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
total=0
i=1
while [ "$i" -le "$RUNS" ]; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    start=$(date +%s%N)
    "$ROOT/scripts/setup"
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    total=$((total + ms))
    echo "run $i: ${ms} ms (load $load)"
    i=$((i + 1))
done
echo "mean: $((total / RUNS)) ms"
