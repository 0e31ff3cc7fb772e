#!/usr/bin/env bash
# A bounded libFuzzer run over the poem parser (tests/fuzz/fuzz_poems.cpp). It
# first runs once over a few huge generated collections (kept out of git),
# then mutates the seed corpus.
source "$(dirname "$0")/fuzz_lib.sh"

fuzz_build fuzz_poems tests/fuzz/fuzz_poems.cpp game/poem_reader.cpp game/poem_reader.h \
    game/levels.h

# The cases too big to commit: a 10 MB line, 100,000 poems, a title of
# 10,000 characters.
huge=$FUZZ_OUT/huge
mkdir -p "$huge"
python3 - "$huge" <<'EOF'
import sys, os
d = sys.argv[1]
def write(name, text):
    path = os.path.join(d, name)
    if not os.path.exists(path):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
write("ten_megabyte_line.txt", "x" * (10 * 1024 * 1024) + "\none\ntwo\nthree\n")
write("hundred_thousand_poems.txt", "Title\nfirst verse\nsecond verse\nthird verse\n" * 100000)
write("long_title.txt", "\u6885" * 10000 + "\none\ntwo\nthree\n")
EOF

echo "Running the huge inputs once"
"$FUZZ_OUT/fuzz_poems" -rss_limit_mb=4096 "$huge"/*.txt 2>&1 | tail -n 3

fuzz_run fuzz_poems 8192 tests/fuzz/corpus
