#!/bin/sh
# The fill as a user sees it, under Xvfb: the program opens the American
# 15x15 "72 palabras, 191 letras" of the grid library with "Q" typed in its
# first square, "AutoRellenado" (Ctrl+F) opens the fill dialog on the default
# list (the first start's "english"), "Aceptar" starts the fill, and the
# screen is photographed once a second. Prints, for each shot, its time and
# how many pixels of the puzzle area (the window less its menu, tool and
# status bars, where the fill timer counts) differ from the shot before.
# The grid must change from shot to shot while the search runs, and stand
# still once the fill is shown: the script fails when the puzzle area stood
# still between two shots and then moved again, or never stood still.
#
#   bench/fill_screens.sh [SHOTS]      (default 20)
#
# The shots stay in OUT (default build/fill-screens) to be looked at.
# Needs xvfb-run, xdotool and ImageMagick (scripts/setup installs them).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QLX_BUILD_DIR:-$ROOT/build}
OUT=${OUT:-$BUILD/fill-screens}
SHOTS=${1:-20}
. "$ROOT/bench/ready.sh"
ready_build qlx
. "$ROOT/scripts/runtime.sh"
on_xvfb QLX_SCREENS_DISPLAY "$0" "$@"

WORK=$(mktemp -d)
PID=
trap '[ -z "$PID" ] || kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
fresh_runtime "$WORK"

# The puzzle as a text file: a space an open square, "#" a block.
PUZZLE="$WORK/q15.txt"
sed -e 's/\./ /g' -e '1s/^./Q/' "$ROOT/tests/data/fill/american15-72.txt" >"$PUZZLE"

"$BUILD/qlx" "$PUZZLE" &
PID=$!
main=$(xdotool search --sync --onlyvisible --name '^Quorlex - ' | head -n 1)
sleep 2
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" ctrl+f
# The fill dialog, its "Aceptar" the default button.
sleep 3
xdotool key Return

eval "$(xdotool getwindowgeometry --shell "$main")"
# The puzzle area: below the menu and tool bars, above the status bar.
CROP="${WIDTH}x$((HEIGHT - 76))+${X}+$((Y + 50))"
rm -rf "$OUT"
mkdir -p "$OUT"
start=$(date +%s%N)
i=1
while [ "$i" -le "$SHOTS" ]; do
    # One shot a second from the start, whatever a shot takes; the shots
    # are compared once all are taken.
    now=$(date +%s%N)
    wait_ms=$(((start + i * 1000000000 - now) / 1000000))
    [ "$wait_ms" -le 0 ] || sleep "$(awk -v m="$wait_ms" 'BEGIN { printf "%.3f", m / 1000 }')"
    echo $((($(date +%s%N) - start) / 1000000)) >"$(printf '%s/shot%02d.ms' "$OUT" "$i")"
    # On a busy machine a shot may take longer than a second: the next
    # one follows at once, and the times printed tell.
    import -window root -crop "$CROP" +repage "$(printf '%s/shot%02d.png' "$OUT" "$i")"
    i=$((i + 1))
done
import -window root "$OUT/screen.png"
kill "$PID" 2>/dev/null || true
PID=

prev=
still=0
fault=
for shot in "$OUT"/shot*.png; do
    at=$(cat "${shot%.png}.ms")
    if [ -n "$prev" ]; then
        diff=$(compare -metric AE "$prev" "$shot" null: 2>&1 || true)
        if [ "$diff" = 0 ]; then
            still=1
        elif [ "$still" = 1 ]; then
            fault="the grid stood still and then moved again ($(basename "$shot"))"
        fi
        printf '%s  %6d ms  %8s pixels changed\n' "$(basename "$shot" .png)" "$at" "$diff"
    else
        printf '%s  %6d ms\n' "$(basename "$shot" .png)" "$at"
    fi
    prev=$shot
done
echo "shots in $OUT"
[ "$still" = 1 ] || fault="the grid never stood still: no fill shown within $SHOTS s"
if [ -n "$fault" ]; then
    echo "FAIL: $fault"
    exit 1
fi
