#!/bin/sh
# Single-word anagrams of 25 words of each length 7 to 10, drawn with a fixed
# seed from the 275,000-word list of fill_compare.sh, against Debian's "an"
# (package an) run as a black box on the same list, alternating word by
# word in one run. Prints the load average, then per length the medians and
# their ratio (an's time, start-up included, over ours with the list open).
#
#   bench/anagram_compare.sh [LIST.txt]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
. "$ROOT/bench/lists.sh"
LIST=${1:-$(english_words_list "$BUILD/bench-lists")}
AN=$(command -v an || echo /usr/games/an)
[ -x "$AN" ] || { echo "an is not installed (apt-get install an)" >&2; exit 1; }

. "$ROOT/bench/ready.sh"
ready_build bench_anagrams
SAMPLES=$(mktemp)
trap 'rm -f "$SAMPLES"' EXIT
python3 - "$LIST" "$SAMPLES" <<'PY'
import random, sys
words = [w.strip() for w in open(sys.argv[1]) if w.strip()]
rng = random.Random(62)
out = []
for n in range(7, 11):
    pool = [w for w in words if len(w) == n]
    out += rng.sample(pool, 25)
open(sys.argv[2], "w").write("\n".join(out) + "\n")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/bench_anagrams" "$LIST" "$SAMPLES" "$AN"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
