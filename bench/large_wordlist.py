#!/usr/bin/env python3
"""A large word list for the fill benchmarks: the words of the given list
(one lower-case word a line) plus made-up words until COUNT distinct words.

    bench/large_wordlist.py SOURCE.txt OUT.txt [COUNT]

The made-up words follow the source's letter pairs (a chain of one letter of
memory) and its word lengths, from a fixed seed, so every run writes the same
list and its short words look like the source's."""
import random
import sys
from collections import Counter, defaultdict


def main():
    src, out = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 500000
    with open(src, encoding="utf-8") as f:
        words = {w.strip() for w in f if w.strip().isalpha() and w.strip().islower()}
    words = {w for w in words if w.isascii()}
    rng = random.Random(51)
    lengths = Counter(len(w) for w in words if len(w) >= 2)
    len_values, len_weights = zip(*sorted(lengths.items()))
    follow = defaultdict(Counter)
    for w in words:
        prev = "^"
        for c in w:
            follow[prev][c] += 1
            prev = c
    table = {k: (list(v.keys()), list(v.values())) for k, v in follow.items()}
    out_words = set(words)
    while len(out_words) < count:
        n = rng.choices(len_values, len_weights)[0]
        prev, w = "^", []
        for _ in range(n):
            letters, weights = table.get(prev, table["^"])
            prev = rng.choices(letters, weights)[0]
            w.append(prev)
        out_words.add("".join(w))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(sorted(out_words)) + "\n")


if __name__ == "__main__":
    main()
