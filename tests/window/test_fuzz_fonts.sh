#!/usr/bin/env bash
# A bounded libFuzzer run over the font's checks from its bytes
# (tests/fuzz/fuzz_fonts.cpp). Its seed corpus is a minimal font (the three
# tables the check reads) as a TrueType file, an OpenType one, a collection,
# a WOFF and a WOFF2 header, and the first bytes of the other kinds it names,
# made by tests/fuzz/make_font_corpus.py.
source "$(dirname "$0")/fuzz_lib.sh"

fuzz_build fuzz_fonts tests/fuzz/fuzz_fonts.cpp app/font_check.cpp app/font_check.h -lz
fuzz_run fuzz_fonts 4096 tests/fuzz/font_corpus
