#!/bin/sh
# The list import and merge benchmark, with the English lists of the fill
# comparison made first (bench/lists.sh); the ratios the figures are read by:
#   BM_EnglishWordsToList / BM_EnglishWordsSortUnique
#   BM_MergeAmericanIntoEnglish / BM_BothListsSortUnique
#   BM_MergeEnglishIntoAmerican / BM_BothListsSortUnique
#
#   BM_ConvertList*, BM_DropList*: cpu time and peak_MiB, old against new
#
#   bench/wordlistmerge.sh [benchmark options]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
LISTS_DIR="$BUILD/bench-lists"
. "$ROOT/bench/lists.sh"

. "$ROOT/bench/ready.sh"
ready_build bench_wordlistmerge
wamerican_list "$LISTS_DIR" >/dev/null
english_words_list "$LISTS_DIR" >/dev/null
QLX_MERGE_LISTS="$LISTS_DIR" exec "$BUILD/bench/bench_wordlistmerge" "$@"
