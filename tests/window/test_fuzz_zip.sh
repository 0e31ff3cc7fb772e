#!/usr/bin/env bash
# A bounded libFuzzer run over the zip directory reader that stands before
# PhysicsFS (tests/fuzz/fuzz_zip.cpp). Its seed corpus is a handful of small
# archives: plain, with a link, encrypted, with a prefix, with a comment, in
# the zip64 form.
source "$(dirname "$0")/fuzz_lib.sh"

fuzz_build fuzz_zip tests/fuzz/fuzz_zip.cpp app/zip_index.cpp app/zip_index.h
fuzz_run fuzz_zip 4096 tests/fuzz/zip_corpus
