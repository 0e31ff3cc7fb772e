#!/usr/bin/env bash
# An "extradata.zip" the game must not use, or whose entries it must not
# read. "data" has no haiku.txt, so the poems are looked for in the archive.
# An archive whose end records declare more than 4,096 entries (a chain of
# 65,000 links, 65,001 entries, 2,978 end records of 65,535 in its comment, a
# zip64 record declaring 2^25 over a directory that is a hole in a sparse
# file) is refused before libzip reads it; one libzip finds inconsistent (a
# local header that disagrees with the directory), one with two entries of
# one name (two notes.txt, notes.txt and the folder notes.txt/, an encrypted
# haiku.txt and a plain one), one in which a name the game reads is a
# symbolic link (a chain of 3,000, a loop, a link to a folder) is not used
# either: one line on stderr at start-up says why, and Play names the archive
# and says it again. An encrypted entry, one compressed by a method the game
# cannot read, and one whose compressed data does not inflate are each
# refused at Play with the archive named and the cause in words. A link under
# another name is harmless, and an archive of 4,096 entries is used: both
# play. The CPU the game spent up to the menu and the time from Play to the
# box are printed as figures, and its peak memory is checked. The archives
# are made here, by bad_data/make_zip.py.
#
# Every row is a game of its own: the archive is read once, at start-up, so
# no row can follow another in one process.
#
# Each row is a case that passes or fails on its own. bash
# test_bad_archive.sh [CASE...], or WIN_CASES="CASE..." ctest -R
# window_bad_archive.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

MAKE_ZIP="$(dirname "$0")/bad_data/make_zip.py"

# make_archive KIND ARGS...: extradata.zip beside the copy's binary, holding
# the shipped poems where a kind holds a poem; "data" keeps no haiku.txt.
make_archive() {
    mv "$BAD_DATA/haiku.txt" "$BAD_DIR/poems.txt"
    python3 "$MAKE_ZIP" "$BAD_DIR/extradata.zip" "$@" "$BAD_DIR/poems.txt"
}
# A zip64 end record declaring 2^25 entries over a directory of 1.5 GB that
# is a hole in the file; "data" keeps no haiku.txt.
make_zip64_declaring() {
    mv "$BAD_DATA/haiku.txt" "$BAD_DIR/poems.txt"
    python3 "$MAKE_ZIP" "$BAD_DIR/extradata.zip" zip64_declaring $((1 << 25))
}
# Info-ZIP's own encryption, with a password the game is never given.
make_encrypted() {
    mv "$BAD_DATA/haiku.txt" "$BAD_DIR/haiku.txt"
    (cd "$BAD_DIR" && zip -q -P secret extradata.zip haiku.txt && rm haiku.txt)
}

# CPU time (user and system) the game has spent, in ms.
cpu_ms() {
    awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$GAME_PID/stat"
}

ARCHIVE_REFUSED="in it is a symbolic link, which the game does not follow inside an archive"
LINK_REFUSED="haiku.txt: a symbolic link inside the archive, which the game does not follow, so the archive is not used"
NOT_READ="haiku.txt: not read, because the archive is not used:"
NOT_FOUND="haiku.txt: not found in the game's data; BAD_ZIP is not used:"
INCONSISTENT="a local header in it does not match the archive's directory, or the directory does not match its end (Zip archive inconsistent)"

# case             | maker                      | said at start-up                                   | at Play: refused with this, or "plays"
CASES="
link_chain_65000   | make_archive chain 65000   | it lists 65001 entries, more than the 4096 the game reads | $NOT_FOUND it lists 65001 entries, more than the 4096 the game reads
link_chain_3000    | make_archive chain 3000    | haiku.txt $ARCHIVE_REFUSED                          | $LINK_REFUSED
link_loop          | make_archive loop          | haiku.txt $ARCHIVE_REFUSED                          | $LINK_REFUSED
link_to_a_folder   | make_archive link_to_dir   | haiku.txt $ARCHIVE_REFUSED                          | $LINK_REFUSED
entries_65001      | make_archive entries 65001 | it lists 65001 entries, more than the 4096 the game reads | $NOT_FOUND it lists 65001 entries, more than the 4096 the game reads
end_records_65535  | make_archive end_records   | it lists 65535 entries, more than the 4096 the game reads | $NOT_FOUND it lists 65535 entries, more than the 4096 the game reads
zip64_declaring_2_25 | make_zip64_declaring     | it lists 33554432 entries, more than the 4096 the game reads | $NOT_FOUND it lists 33554432 entries, more than the 4096 the game reads
header_says_deflated | make_archive header_says 8 | $INCONSISTENT                                   | $NOT_READ $INCONSISTENT
two_notes          | make_archive two_notes     | two entries are named notes.txt                     | $NOT_READ two entries are named notes.txt
notes_and_folder   | make_archive notes_and_folder | two entries are named notes.txt and notes.txt/   | $NOT_READ two entries are named notes.txt and notes.txt/
encrypted_then_plain | make_archive encrypted_then_plain | two entries are named haiku.txt            | $NOT_READ two entries are named haiku.txt
encrypted          | make_encrypted             |                                                     | haiku.txt: encrypted inside the archive, and the game takes no password
method_bzip2       | make_archive method 12     |                                                     | haiku.txt: compressed inside the archive by a method the game does not read (method 12; it reads stored and deflated entries)
deflate_damaged    | make_archive bad_deflate   |                                                     | haiku.txt: damaged: it ends after
link_elsewhere     | make_archive link_beside   |                                                     | plays
entries_4096       | make_archive entries 4096  |                                                     | plays
"

# One row, in its case's subshell.
archive_row() {
    local name=$ROW_NAME said=$ROW_SAID outcome=$ROW_OUTCOME zip_path lines
    bad_make_dir "$name"
    $ROW_MAKER || win_fail "$name: could not make the archive ($ROW_MAKER)"
    zip_path="$BAD_DIR/extradata.zip"
    bad_start_to_menu "$name"
    echo "  figure: $name: CPU to the menu $(cpu_ms) ms"
    lines=$(grep -c '^plumrae:' "$GAME_STDERR")
    if [ -n "$said" ]; then
        grep -qxF "plumrae: Archive not used: $zip_path: $said" "$GAME_STDERR" ||
            win_fail "$name: no start-up line saying \"$said\": $(cat "$GAME_STDERR")"
        [ "$lines" -eq 1 ] || win_fail "$name: $lines lines at start-up, not one: $(cat "$GAME_STDERR")"
        echo "  $name: $(grep '^plumrae:' "$GAME_STDERR" | cut -c1-200)"
    else
        [ "$lines" -eq 0 ] || win_fail "$name: unexpected line at start-up: $(cat "$GAME_STDERR")"
    fi
    if [ "$outcome" = plays ]; then
        bad_play_runs "$name"
    else
        # The archive is named in the message, whether through the file's
        # path inside it or in the reason.
        bad_play_refused "$name" "$zip_path" "${outcome//BAD_ZIP/$zip_path}"
    fi
    bad_check_memory "$name"
    echo "figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
    bad_quit
}

bad_start_x
while IFS='|' read -r ROW_NAME ROW_MAKER ROW_SAID ROW_OUTCOME; do
    ROW_NAME=$(echo $ROW_NAME) ROW_MAKER=$(echo $ROW_MAKER)
    ROW_SAID=$(echo "$ROW_SAID" | sed 's/^ *//; s/ *$//')
    ROW_OUTCOME=$(echo "$ROW_OUTCOME" | sed 's/^ *//; s/ *$//')
    [ -n "$ROW_NAME" ] || continue
    win_case "$ROW_NAME" archive_row </dev/null
done <<<"$CASES"
