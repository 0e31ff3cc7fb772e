#!/usr/bin/env bash
# A bounded libFuzzer run over the image checks that stand before the image
# add-on's decoders (tests/fuzz/fuzz_images.cpp). Its seed corpus is one
# 16 x 16 cell of the sprite sheet in every format the add-on identifies,
# written by ImageMagick's convert.
source "$(dirname "$0")/fuzz_lib.sh"

fuzz_build fuzz_images tests/fuzz/fuzz_images.cpp game/image_check.cpp game/image_check.h
fuzz_run fuzz_images 4096 tests/fuzz/image_corpus
