#!/usr/bin/env bash
# checker/check-poems as a writer runs it from a fresh clone: from another
# folder, in a copy of the source with no build tree, it configures, builds
# the checker and the game's data beside it, and checks a collection with the
# font of that build. Needs no X server; the build and the run are bounded by
# timeout.
set -euo pipefail

src=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR is not set}
build=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR is not set}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/plumrae
mkdir -p "$copy" "$work/elsewhere"
# The sources alone: no build tree of this one, wherever it lies, and no git.
exclude=(--exclude=./.git)
case $(realpath "$build") in
"$(realpath "$src")"/*) exclude+=("--exclude=./$(realpath --relative-to="$src" "$build")") ;;
esac
tar -C "$src" "${exclude[@]}" -cf - . | tar -C "$copy" -xf -
[ ! -e "$copy/build" ] || { echo "FAIL: the copy holds a build tree"; exit 1; }

printf 'Mine\nfrost still on the gate\none plum branch opens early\nfor nobody\x27s sake\n' \
    >"$work/elsewhere/mine.txt"
status=0
(cd "$work/elsewhere" && env -u BUILD timeout 280 "$copy/checker/check-poems" mine.txt) \
    >"$work/out" 2>&1 || status=$?
if [ "$status" != 0 ] || ! grep -qF "checked with the font $copy/build/data/jap.otf" "$work/out"; then
    echo "FAIL: checker/check-poems from a fresh copy gave status $status:"
    cat "$work/out"
    exit 1
fi
echo "ok: checker/check-poems builds what it needs and checks from another folder"
