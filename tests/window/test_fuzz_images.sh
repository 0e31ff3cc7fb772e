#!/usr/bin/env bash
# A bounded libFuzzer run over the sprite sheet's walk and its decoder
# (tests/fuzz/fuzz_images.cpp). Its seed corpus is one 16 x 16 cell of the
# sprite sheet as PNGs of several colour types, depths and interlacings, with
# an optional chunk of each kind the walk drops, and in the other formats an
# image program may write in its place, each written by ImageMagick's convert.
source "$(dirname "$0")/fuzz_lib.sh"

fuzz_build fuzz_images tests/fuzz/fuzz_images.cpp game/image_check.cpp game/image_check.h \
    game/png_decode.cpp game/png_decode.h -lpng
fuzz_run fuzz_images 4096 tests/fuzz/image_corpus
