# Sourced by the fill benchmarks: the English word lists they fill from,
# made once in a folder of the build (never committed). Each function prints
# the list's path.

# The Debian "wamerican" dictionary, lower-case words only.
wamerican_list() {
    list="$1/wamerican.txt"
    if [ ! -s "$list" ]; then
        mkdir -p "$1"
        [ -r /usr/share/dict/american-english ] || sudo apt-get install -y -qq wamerican >/dev/null
        LC_ALL=C grep -E '^[a-z]+$' /usr/share/dict/american-english | sort -u >"$list"
    fi
    echo "$list"
}

# The 275,000 words of the npm package "an-array-of-english-words",
# lower-case words only.
english_words_list() {
    list="$1/english-words.txt"
    if [ ! -s "$list" ]; then
        mkdir -p "$1"
        tmp=$(mktemp -d)
        (cd "$tmp" && npm pack --silent an-array-of-english-words >/dev/null && tar xzf an-array-of-english-words-*.tgz)
        python3 - "$tmp/package" "$list" <<'PY'
import json, os, re, sys
pkg, out = sys.argv[1], sys.argv[2]
src = next(os.path.join(pkg, f) for f in ("index.json", "words.json") if os.path.exists(os.path.join(pkg, f)))
words = sorted({w for w in json.load(open(src)) if re.fullmatch(r"[a-z]+", w)})
open(out, "w").write("\n".join(words) + "\n")
PY
        rm -rf "$tmp"
    fi
    echo "$list"
}
