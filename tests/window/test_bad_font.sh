#!/usr/bin/env bash
# A missing or broken "jap.otf" ends the program with status 255 after saying
# so: the title menu cannot be drawn without it. Each case an "Error" box and
# the same line on stderr naming the file, and saying why where the row gives
# a reason. A font broken while the menu is up is found at Play: the game
# reports it, then the menu that cannot come back. A named pipe in its place
# is never opened (that would block for ever): put there while the menu is
# up, it is found by the game at Play and by the menu after it, as at
# start-up. A link to a font elsewhere is followed, and a WOFF or WOFF2 of the
# shipped font plays.
#
# The fonts that cost memory or a frozen screen are refused before anything
# is drawn with them: vertical metrics that would draw glyphs tens of
# thousands of pixels high (the shipped font with hhea and OS/2 patched, also
# as a WOFF2), a WOFF whose table inflates to 250 MB, a WOFF2 that declares
# as much, a font with a 120 MB kern table. A 40 MB kern table, under the
# file limit, plays. The fonts are made here by bad_data/make_bad_data.py and
# woff2_compress. After every row the game's peak resident memory (read
# while the box is up, for a start that fails) stays under 300 MB; the time
# from the start (or from Play) to the box is printed as a figure.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

MAKE_BAD="$(dirname "$0")/bad_data/make_bad_data.py"
FONT="" # the case's data/jap.otf

replace_font() { mv "$FONT.new" "$FONT"; }
make_missing() { rm -f "$FONT"; }
make_empty() { : >"$FONT"; }
make_not_a_font() { head -c 4096 "$BAD_DATA/tiles.png" >"$FONT.new" && replace_font; }
make_truncated() { head -c 65536 "$FONT" >"$FONT.new" && replace_font; }
# Loading it would block for ever: the game must not open it.
make_named_pipe() { rm -f "$FONT" && mkfifo "$FONT"; }
# A font of one's own, linked in from outside the data directory.
make_linked() { mv "$FONT" "$BAD_DIR/my-font.otf" && ln -s ../my-font.otf "$FONT"; }
make_bad() { python3 "$MAKE_BAD" "$1" "$FONT" "$FONT.new" "$2" && replace_font; }
# The shipped font with hhea's ascender at 4 (or 40) font units, descender
# and line gap 0, and OS/2's metrics alike.
make_ascender_4() { make_bad tiny_metrics 4; }
make_ascender_40() { make_bad tiny_metrics 40; }
# The shipped font as a WOFF with one more table that inflates to 250 MB (3.3 MB).
make_woff_inflating_250mb() { make_bad woff 250; }
make_woff() { make_bad woff 0; }
make_woff2_claims_250mb() { make_bad woff2_header 250; }
# The two WOFF2 fonts take woff2_compress some seconds of CPU each: they are
# made in the background while the first rows run. It writes FILE.woff2
# beside FILE.ttf.
win_copy_data "$WIN_TMP" jap.otf && mv "$WIN_TMP/jap.otf" "$WIN_TMP/shipped.ttf"
python3 "$MAKE_BAD" tiny_metrics "$WIN_TMP/shipped.ttf" "$WIN_TMP/tiny.ttf" 4
woff2_compress "$WIN_TMP/shipped.ttf" >/dev/null &
WOFF2_SHIPPED_PID=$!
woff2_compress "$WIN_TMP/tiny.ttf" >/dev/null &
WOFF2_TINY_PID=$!
WIN_PIDS+=("$WOFF2_SHIPPED_PID" "$WOFF2_TINY_PID")
make_woff2() { wait "$WOFF2_SHIPPED_PID" && cp "$WIN_TMP/shipped.woff2" "$FONT"; }
make_woff2_ascender_4() { wait "$WOFF2_TINY_PID" && cp "$WIN_TMP/tiny.woff2" "$FONT"; }
make_kern_120mb() { make_bad kern_table 120; }
make_kern_40mb() { make_bad kern_table 40; }

# case                 | maker                     | when it breaks | what follows | what the message says
CASES="
missing                | make_missing              | before start   | status 255   | not found in the game's data
zero_bytes             | make_empty                | before start   | status 255   | the file is empty
not_a_font             | make_not_a_font           | before start   | status 255   | the file is a PNG image; the game reads OpenType, TrueType and WOFF fonts
truncated              | make_truncated            | before start   | status 255   | the font is cut short
linked                 | make_linked               | before start   | plays        |
not_a_font             | make_not_a_font           | in the menu    | status 255   | the file is a PNG image
named_pipe             | make_named_pipe           | in the menu    | status 255   | a named pipe (FIFO), not a file
ascender_4             | make_ascender_4           | before start   | status 255   | at the game's 80-pixel size its letters would be 40960 pixels high
ascender_40            | make_ascender_40          | before start   | status 255   | at the game's 80-pixel size its letters would be 4096 pixels high
ascender_4             | make_ascender_4           | in the menu    | status 255   | at the game's 30-pixel size its letters would be 15360 pixels high
woff_inflating_250mb   | make_woff_inflating_250mb | before start   | status 255   | the font inflates to 255 MB, more than the 48 MB the game reads as a font
woff2_claims_250mb     | make_woff2_claims_250mb   | before start   | status 255   | the font inflates to 250 MB
woff2_ascender_4       | make_woff2_ascender_4     | before start   | status 255   | its letters would be 40960 pixels high
kern_table_120mb       | make_kern_120mb           | before start   | status 255   | the file is 125 MB, larger than the 48 MB the game reads as a font
woff                   | make_woff                 | before start   | plays        |
woff2                  | make_woff2                | before start   | plays        |
kern_table_40mb        | make_kern_40mb            | before start   | plays        |
"

# The box of a start that fails: the time from the start to it, and the
# memory the game reached, read while the box is still up.
start_refused() {
    local name=$1 t0 end
    t0=$(bad_now_ms)
    win_start_game "$BAD_BIN"
    end=$((SECONDS + 30))
    until xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || win_fail "$name: no \"Error\" box within 30 s of the start"
        sleep 0.05
    done
    echo "  figure: $name: start to the box $(($(bad_now_ms) - t0)) ms, peak resident memory $(($(bad_peak_kb) / 1024)) MB"
    bad_check_memory "$name"
}

expect_reason() {
    local name=$1 heading=$2 reason=$3
    [ -z "$reason" ] || bad_stderr_since_mark | grep "plumrae: $heading: " | grep -qF "$reason" ||
        win_fail "$name: the message does not say \"$reason\": $(bad_stderr_since_mark)"
}

win_start_x 640x480x24
while IFS='|' read -r name maker when after reason; do
    name=$(echo $name) maker=$(echo $maker) when=$(echo $when) after=$(echo $after)
    reason=$(echo "$reason" | sed 's/^ *//; s/ *$//')
    [ -n "$name" ] || continue
    bad_make_dir "font_${name}_${when// /_}"
    FONT="$BAD_DATA/jap.otf"
    : >"$GAME_STDERR"
    bad_stderr_mark
    if [ "$after" = "plays" ]; then
        $maker
        t0=$(bad_now_ms)
        bad_start_to_menu "$name"
        echo "  figure: $name: start to the menu at most $(($(bad_now_ms) - t0)) ms"
        bad_play_runs "$name"
        bad_check_memory "$name"
        echo "  figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
        bad_quit
        ! grep -q '^plumrae:' "$GAME_STDERR" || win_fail "$name: the game complained: $(cat "$GAME_STDERR")"
        bad_ok "$name, $when: the menu and a board, then status 0"
        continue
    fi
    if [ "$when" = "in the menu" ]; then
        bad_start_to_menu "$name"
        $maker
        t0=$(bad_now_ms)
        bad_press_play
        bad_expect_report "$name, $when (game)" "Cannot start the game" jap.otf
        echo "  figure: $name: Play to the box $((BAD_BOX_SEEN_MS - t0)) ms"
        expect_reason "$name" "Cannot start the game" "$reason"
        # The menu then says the same at its own size.
        reason=""
    else
        $maker
        start_refused "$name"
    fi
    bad_expect_report "$name, $when" "Cannot run" jap.otf
    expect_reason "$name" "Cannot run" "$reason"
    win_expect_exit 255
    bad_ok "$name, $when: status 255"
done <<<"$CASES"
