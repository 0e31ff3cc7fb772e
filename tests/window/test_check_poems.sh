#!/usr/bin/env bash
# The collection checker's verdicts: the shipped collection passes, each kind
# of fault is reported with exit status 1 (the faults for which the game
# refuses a whole file too: UTF-16, carriage returns alone, a line with no end
# in the first 16 MB), a byte-order mark is only noted, and bad usage or a
# file that cannot be read (missing, a directory, a named pipe, a device)
# gives 2, as does a font the game's own check refuses. Without --font it
# reads the font the game would (the player's own, else the one beside the
# game), from any working directory. A title or verse wider than a 4:3
# screen is a warning with the factor it is drawn at. The form: a poem off
# 5-7-5 or in another script is a warning (status 0) unless --strict makes it
# a problem, a word counts by its first pronunciation whatever the form asks,
# and without MeCab or the pronouncing dictionary the checker says which count
# it could not make. The previews: one picture a poem and a contact sheet, at the
# size asked. Needs no X server; every run is bounded by timeout.
set -euo pipefail

src=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR is not set}
build=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR is not set}
checker=$build/checker/plumrae-check-poems
# 77: CTest's "skipped" (SKIP_RETURN_CODE), not a pass: nothing was checked.
if [ ! -x "$checker" ]; then
    echo "skipped: $checker is not built"
    exit 77
fi
font=$src/data/jap.otf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No font of the player's own unless a case makes one.
export XDG_DATA_HOME="$work/player"

failures=0
# expect STATUS PATTERN ARGS...: the checker exits with STATUS and its output
# matches PATTERN.
expect() {
    local status=$1 pattern=$2
    shift 2
    local got=0
    (cd / && timeout 20 "$checker" "$@") >"$work/out" 2>&1 || got=$?
    if [ "$got" != "$status" ] || ! grep -qE "$pattern" "$work/out"; then
        echo "FAIL: $* gave status $got (wanted $status, output matching '$pattern'):"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

printf 'T\na\nb\nc\n' >"$work/good.txt"
printf 'T\xff\na\nb\nc\n' >"$work/bad_bytes.txt"
{ printf 'T\n'; head -c 300 /dev/zero | tr '\0' v; printf '\nb\nc\n'; } >"$work/long_verse.txt"
printf 'T\na\nb\nc\nU\nd\n' >"$work/short_record.txt"
printf 'T\n\xed\x95\x9c\nb\nc\n' >"$work/hangul.txt"
printf 'T\na\n\nc\n' >"$work/blank_verse.txt"
printf '' >"$work/empty.txt"
printf 'Plum\nfrost still on the gate\none plum branch opens so early\nfor nobody\x27s sake\n' >"$work/off_form.txt"
printf 'Interest\nquiet interest\none plum branch opens early\nfor nobody\x27s sake\n' >"$work/variant.txt"
printf 'T\n\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 frost\none plum branch opens early\nfor nobody\x27s sake\n' >"$work/cyrillic.txt"
printf '雪\n夜の雪\n音なき町に\nゆきのまち\n' >"$work/kanji.txt"
printf 'A title far too long for any card the game could show on a narrow screen\na\ncarries one sleeping nurse home through the rain\nc\n' >"$work/wide.txt"
# The faults for which the game refuses a whole file, and what it mends.
printf '\xef\xbb\xbfT\na\nb\nc\n' >"$work/bom.txt"
printf '\xff\xfeT\0\n\0a\0\n\0b\0\n\0c\0\n\0' >"$work/utf16.txt"
printf 'T\ra\rb\rc\r' >"$work/cr_only.txt"
truncate -s 1G "$work/sparse.txt"
mkfifo "$work/fifo.txt"
ln -s /dev/zero "$work/zeros.txt"

expect 0 "no problems" "$src/data/haiku.txt"
# The shipped collection's counts, through MeCab and the dictionary, as the
# checker's manual page shows them (EXAMPLES).
expect 0 "雪の町  5-7-7 \(line 3: \"灯のひとつ\" 7\)" "$src/data/haiku.txt"
expect 0 "Plum Blossom  5-7-5$" "$src/data/haiku.txt"
# From another folder, with no jap.otf beside the collection: the build's font.
expect 0 "checked with the font $build/data/jap.otf" "$work/good.txt"
expect 1 "line 2: U\+D55C .* is not in $build/data/jap.otf" "$work/hangul.txt"
expect 0 "1 poem" --font "$font" "$work/good.txt"
expect 1 "line 1: 1 byte" --font "$font" "$work/bad_bytes.txt"
expect 1 "line 2: verse of 300 bytes" --font "$font" "$work/long_verse.txt"
expect 1 "line 5: the file ends 2 line" --font "$font" "$work/short_record.txt"
expect 1 "line 2: U\+D55C" --font "$font" "$work/hangul.txt"
expect 1 "line 3: blank verse" --font "$font" "$work/blank_verse.txt"
expect 1 "no complete poem" --font "$font" "$work/empty.txt"
expect 2 "cannot be read" --font "$font" "$work/missing.txt"
expect 2 "cannot be read \(a directory, not a file\)" --font "$font" "$work"
expect 0 "note: the file starts with a UTF-8 byte-order mark" --font "$font" "$work/bom.txt"
expect 1 "the file is UTF-16 text" --font "$font" "$work/utf16.txt"
expect 1 "lines end in a carriage return alone" --font "$font" "$work/cr_only.txt"
expect 1 "line 1 does not end within the first 16 MB" --font "$font" "$work/sparse.txt"
expect 2 "cannot be read \(a named pipe \(FIFO\), not a file\)" --font "$font" "$work/fifo.txt"
expect 2 "cannot be read \(a device, not a file\)" --font "$font" "$work/zeros.txt"
expect 2 "cannot be read \(a named pipe" --font "$work/fifo.txt" "$work/good.txt"
expect 2 "cannot be loaded as a font" --font "$work/good.txt" "$work/good.txt"
# A font the game refuses for its metrics is refused here by the same check.
python3 "$src/tests/window/bad_data/make_bad_data.py" tiny_metrics "$font" "$work/tiny.otf" 4
expect 2 "cannot be loaded as a font: the font's vertical metrics are broken" --font "$work/tiny.otf" "$work/good.txt"
# The player's own font comes first, as in the game.
mkdir -p "$XDG_DATA_HOME/plumrae"
echo "not a font" >"$XDG_DATA_HOME/plumrae/jap.otf"
expect 2 "^$XDG_DATA_HOME/plumrae/jap.otf: cannot be loaded as a font" "$work/good.txt"
rm -r "$XDG_DATA_HOME"
expect 2 "usage" 
expect 2 "usage" --bogus "$work/good.txt"

# The form: a warning, a problem with --strict.
expect 0 "Plum  5-8-5 \(line 2: \"one plum branch opens so early\" 8\)" "$work/off_form.txt"
expect 0 "1 poem\(s\) off the 5-7-5 form, a warning" "$work/off_form.txt"
expect 1 "1 poem\(s\) off the 5-7-5 form, a problem" --strict "$work/off_form.txt"
# A word counts as the dictionary says it first (interest, 2); its other
# pronunciation (3) is shown, never taken to bring the verse to 5.
expect 0 "Interest  4-7-5 \(line 1: \"quiet interest\" 4\)" "$work/variant.txt"
expect 0 "4  quiet 2, interest 2 \(or 3\)" "$work/variant.txt"
expect 0 "line 1: not counted, neither Japanese nor English" "$work/cyrillic.txt"
expect 1 "not counted in full, a problem" --strict "$work/cyrillic.txt"
# A title or verse wider than a 4:3 screen, which the game draws smaller: a
# warning, with the factor, for each line and no other.
expect 0 "line 1: wider than a 4:3 screen, so the game draws the title card at 0\.50 of its size, a warning" "$work/wide.txt"
expect 0 "line 3: wider than a 4:3 screen, so the game draws the verse at 0\.75 of its size, a warning" "$work/wide.txt"
for row in "$work/wide.txt 2" "$work/good.txt 0" "$src/data/haiku.txt 0"; do
    read -r file lines <<<"$row"
    got=$( (cd / && timeout 20 "$checker" "$file" 2>&1) | grep -c ": wider than a 4:3 screen") || true
    if [ "$got" != "$lines" ]; then
        echo "FAIL: $file has $got line(s) reported as drawn smaller, not $lines"
        failures=$((failures + 1))
    fi
done
# Without MeCab kana still count, kanji do not; without the dictionary every
# word is estimated. Each says so.
expect 0 "雪  \?-\?-5 " --mecab-dic "$work/nowhere" "$work/kanji.txt"
expect 0 "verses with kanji are not counted: MeCab cannot read them \(no IPAdic dictionary at $work/nowhere" \
    --mecab-dic "$work/nowhere" "$work/kanji.txt"
expect 0 "~5  frost ~1, still ~1, on ~1, the ~1, gate ~1" --cmudict "$work/nowhere" "$work/off_form.txt"
expect 0 "syllables estimated by spelling alone: no CMU Pronouncing Dictionary at $work/nowhere" \
    --cmudict "$work/nowhere" "$work/off_form.txt"

# Previews: one picture a poem at the size asked, and the contact sheet.
expect 0 "preview: 15 poem screen\(s\) of 1280x800 and contact-sheet.png in $work/previews" \
    --preview "$work/previews" "$src/data/haiku.txt"
expect 0 "preview: 1 poem screen\(s\) of 320x240" --preview "$work/small" --size 320x240 "$work/good.txt"
# name                          size
pictures=(
    "previews/poem-01.png       1280x800"
    "previews/poem-15.png       1280x800"
    "previews/contact-sheet.png 1340x964"
    "small/poem-01.png          320x240"
)
for row in "${pictures[@]}"; do
    read -r name size <<<"$row"
    got=$(identify -format '%wx%h' "$work/$name" 2>/dev/null) || got="no picture"
    if [ "$got" != "$size" ]; then
        echo "FAIL: $name is $got, not $size"
        failures=$((failures + 1))
    fi
done
expect 2 "usage" --preview "$work/previews" --size 10x10 "$work/good.txt"
expect 2 "$work/good.txt: cannot hold the previews \(not a directory\)" --preview "$work/good.txt" "$work/good.txt"

[ "$failures" = 0 ] && echo "check-poems: all verdicts as expected"
exit "$failures"
