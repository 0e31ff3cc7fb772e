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
# file limit, plays. So are the fonts FreeType cannot draw as the game asks,
# each named by its cause, at the start and at Play: every glyph fifteen
# times wider and flattened to an em of 256 units (thousands of pixels wide
# at the title's size, where FreeType's rasteriser gives up and the font
# loader would copy pixels that are not there), twelve times wider (glyph
# pages of 256 MB), kana and kanji alone (a black menu), hinting that never
# ends (every glyph fails), and a colour emoji font (bitmaps, no outlines).
# The fonts are made here by bad_data/make_bad_data.py and woff2_compress.
# After every row the game's peak resident memory (read while a box is up,
# for a start or a Play that fails) stays under 300 MB; the time from the
# start (or from Play) to the box is printed as a figure.
#
# Launches. A font broken before the start stops the start, and one broken in
# the menu ends the program at Play: each such row starts a game of its own
# ("own"). So does the 40 MB kern table, whose row is about the memory such a
# font costs: in a process shared with other rows its peak would mix with
# theirs. The other fonts that play need no start of their own, as the game
# reads the font at every Play and the menu at every entry: they share one
# game ("shared"), each put in place while the menu is up, then Play, a
# board, Escape and the menu drawn with it again; the named pipe, which ends
# that game, is its last row. So do the fonts FreeType refuses, put in place
# while the menu is up ("refused"): the game's box names the cause at Play,
# and the shipped font is put back before the box is closed, so the menu
# comes back for the next row (the menu's own refusal after a Play is the
# two rows of their own above, and each start's). Their memory figure is the
# shared process's peak so far.
#
# Each row is a case that passes or fails on its own. bash test_bad_font.sh
# [CASE...], or WIN_CASES="CASE..." ctest -R window_bad_font.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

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
SHIPPED="$WIN_TMP/shipped.ttf"
win_copy_data "$WIN_TMP" jap.otf && mv "$WIN_TMP/jap.otf" "$SHIPPED"
python3 "$MAKE_BAD" tiny_metrics "$SHIPPED" "$WIN_TMP/tiny.ttf" 4
woff2_compress "$SHIPPED" >/dev/null &
WOFF2_SHIPPED_PID=$!
woff2_compress "$WIN_TMP/tiny.ttf" >/dev/null &
WOFF2_TINY_PID=$!
WIN_PIDS+=("$WOFF2_SHIPPED_PID" "$WOFF2_TINY_PID")
# A case runs in a subshell, which cannot wait for the script's children: it
# watches the compressor's process end instead, then takes what it wrote.
woff2_made() {
    local pid=$1 file=$2 state end=$((SECONDS + 120))
    while :; do
        state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
        [ -n "$state" ] && [ "$state" != Z ] || break
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
    [ -s "$file" ]
}
make_woff2() { woff2_made "$WOFF2_SHIPPED_PID" "$WIN_TMP/shipped.woff2" && cp "$WIN_TMP/shipped.woff2" "$FONT"; }
make_woff2_ascender_4() { woff2_made "$WOFF2_TINY_PID" "$WIN_TMP/tiny.woff2" && cp "$WIN_TMP/tiny.woff2" "$FONT"; }
make_kern_120mb() { make_bad kern_table 120; }
make_kern_40mb() { make_bad kern_table 40; }
make_wide_15x_em_256() { make_bad wide_em_256 15; }
make_wide_12x() { make_bad wide 12; }
make_no_latin() { make_bad no_latin 0; }
make_endless_hinting() { make_bad endless_hinting 0; }
make_colour_emoji() { make_bad colour_emoji 0; }

# case                 | maker                     | launch | when it breaks | what follows | what the message says
CASES="
missing                | make_missing              | own    | before start   | status 255   | not found in the game's data
zero_bytes             | make_empty                | own    | before start   | status 255   | the file is empty
not_a_font             | make_not_a_font           | own    | before start   | status 255   | the file is a PNG image; the game reads OpenType, TrueType, WOFF and WOFF2 fonts and font collections
truncated              | make_truncated            | own    | before start   | status 255   | the font is cut short
not_a_font_in_menu     | make_not_a_font           | own    | in the menu    | status 255   | the file is a PNG image
ascender_4             | make_ascender_4           | own    | before start   | status 255   | at the game's 80-pixel size its letters would be 40960 pixels high
ascender_40            | make_ascender_40          | own    | before start   | status 255   | at the game's 80-pixel size its letters would be 4096 pixels high
ascender_4_in_menu     | make_ascender_4           | own    | in the menu    | status 255   | at the game's 30-pixel size its letters would be 15360 pixels high
woff_inflating_250mb   | make_woff_inflating_250mb | own    | before start   | status 255   | the font inflates to 255 MB, more than the 48 MB the game reads as a font
woff2_claims_250mb     | make_woff2_claims_250mb   | own    | before start   | status 255   | the font inflates to 250 MB
woff2_ascender_4       | make_woff2_ascender_4     | own    | before start   | status 255   | its letters would be 40960 pixels high
kern_table_120mb       | make_kern_120mb           | own    | before start   | status 255   | the file is 125 MB, larger than the 48 MB the game reads as a font
kern_table_40mb        | make_kern_40mb            | own    | before start   | plays        |
wide_15x_em_256        | make_wide_15x_em_256      | own    | before start   | status 255   | its letters are 90 times wider than they are high
wide_12x               | make_wide_12x             | own    | before start   | status 255   | its letters are 9 times wider than they are high
no_latin               | make_no_latin             | own    | before start   | status 255   | the font has no Latin letters
endless_hinting        | make_endless_hinting      | own    | before start   | status 255   | its letters draw empty: its hinting fails
colour_emoji           | make_colour_emoji         | own    | before start   | status 255   | the font has no outlines
wide_15x_em_256_in_menu | make_wide_15x_em_256     | shared | in the menu    | refused      | its letters are 90 times wider than they are high
wide_12x_in_menu       | make_wide_12x             | shared | in the menu    | refused      | its letters are 9 times wider than they are high
no_latin_in_menu       | make_no_latin             | shared | in the menu    | refused      | the font has no Latin letters
endless_hinting_in_menu | make_endless_hinting     | shared | in the menu    | refused      | its letters draw empty: its hinting fails
colour_emoji_in_menu   | make_colour_emoji         | shared | in the menu    | refused      | the font has no outlines
linked                 | make_linked               | shared | in the menu    | plays        |
woff                   | make_woff                 | shared | in the menu    | plays        |
woff2                  | make_woff2                | shared | in the menu    | plays        |
named_pipe_in_menu     | make_named_pipe           | shared | in the menu    | status 255   | a named pipe (FIFO), not a file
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

# Play with the font broken in the menu: the game says so, then the menu,
# which cannot be drawn, says it again at its own size and the program ends.
play_then_menu_refused() {
    local name=$1 reason=$2 t0
    t0=$(bad_now_ms)
    bad_press_play
    bad_expect_report "$name (game)" "Cannot start the game" jap.otf
    echo "  figure: $name: Play to the box $((BAD_BOX_SEEN_MS - t0)) ms"
    expect_reason "$name" "Cannot start the game" "$reason"
    # Read while the menu's box is up: the game's peak, its load included.
    bad_memory_so_far "$name"
    bad_expect_report "$name (menu)" "Cannot run" jap.otf
}

make_font() { $ROW_MAKER || win_fail "$ROW_NAME: could not make the font ($ROW_MAKER)"; }

# A row with a game of its own, ended with status 255, or played and quit.
own_row() {
    local t0
    bad_make_dir "font_$ROW_NAME"
    FONT="$BAD_DATA/jap.otf"
    if [ "$ROW_AFTER" = plays ]; then
        make_font
        t0=$(bad_now_ms)
        bad_start_to_menu "$ROW_NAME"
        echo "  figure: $ROW_NAME: start to the menu at most $(($(bad_now_ms) - t0)) ms"
        bad_play_runs "$ROW_NAME"
        bad_check_memory "$ROW_NAME"
        echo "  figure: $ROW_NAME: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
        bad_quit
        ! grep -q '^plumrae:' "$GAME_STDERR" || win_fail "$ROW_NAME: the game complained: $(cat "$GAME_STDERR")"
        return
    fi
    if [ "$ROW_WHEN" = "in the menu" ]; then
        bad_start_to_menu "$ROW_NAME"
        bad_stderr_mark
        make_font
        play_then_menu_refused "$ROW_NAME" "$ROW_REASON"
    else
        make_font
        BAD_MARK=0
        start_refused "$ROW_NAME"
        bad_expect_report "$ROW_NAME" "Cannot run" jap.otf
        expect_reason "$ROW_NAME" "Cannot run" "$ROW_REASON"
    fi
    win_expect_exit 255
}

# A row in the shared game, which the script started with the shipped font.
shared_row() {
    bad_need_menu "$ROW_NAME"
    restore_font
    bad_stderr_mark
    make_font
    if [ "$ROW_AFTER" = plays ]; then
        # The game loads the font at Play, and the menu again on the way back.
        bad_play_runs "$ROW_NAME"
        ! bad_stderr_since_mark | grep -q '^plumrae:' ||
            win_fail "$ROW_NAME: the game complained: $(bad_stderr_since_mark)"
        bad_memory_so_far "$ROW_NAME"
    elif [ "$ROW_AFTER" = refused ]; then
        play_refused_font_back "$ROW_NAME" "$ROW_REASON"
    else
        # Ended with status 255, which win_case reads.
        play_then_menu_refused "$ROW_NAME" "$ROW_REASON"
    fi
}

# Play with a font the game refuses: once its box is up the game has read the
# font, which is put back before the box is closed, so that the menu loads
# the shipped font and comes back.
play_refused_font_back() {
    local name=$1 reason=$2 t0 end
    t0=$(bad_now_ms)
    win_key Return
    end=$((SECONDS + 30))
    until xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || win_fail "$name: no \"Error\" box within 30 s of Play"
        win_game_running || win_fail "$name: the game ended at Play"
        sleep 0.05
    done
    echo "  figure: $name: Play to the box $(($(bad_now_ms) - t0)) ms"
    restore_font
    bad_expect_report "$name" "Cannot start the game" jap.otf
    expect_reason "$name" "Cannot start the game" "$reason"
    bad_memory_so_far "$name"
    bad_wait_menu || win_fail "$name: the title menu did not come back"
}

restore_font() { rm -f "$FONT" && cp "$SHIPPED" "$FONT"; }

# Reads the rows of one launch kind: prints "name|maker|when|after|reason"
# lines.
rows_of() {
    local launch=$1 name maker kind when after reason
    while IFS='|' read -r name maker kind when after reason; do
        name=$(echo $name) kind=$(echo $kind)
        [ -n "$name" ] && [ "$kind" = "$launch" ] || continue
        echo "$name|$(echo $maker)|$(echo $when)|$(echo $after)|$(echo "$reason" | sed 's/^ *//; s/ *$//')"
    done <<<"$CASES"
}

# run_rows LAUNCH FUNCTION: each row of that kind a case.
run_rows() {
    local rows row
    mapfile -t rows < <(rows_of "$1")
    for row in "${rows[@]}"; do
        IFS='|' read -r ROW_NAME ROW_MAKER ROW_WHEN ROW_AFTER ROW_REASON <<<"$row"
        if [ "$ROW_AFTER" = "status 255" ] && [ "$1" = shared ]; then
            win_case "$ROW_NAME" "$2" --ends 255
        else
            win_case "$ROW_NAME" "$2"
        fi
    done
}

bad_start_x
run_rows own own_row

if bad_any_wanted $(rows_of shared | cut -d'|' -f1); then
    bad_make_dir font_shared
    FONT="$BAD_DATA/jap.otf"
    BAD_RESET=restore_font
    bad_share_launch
    run_rows shared shared_row
    bad_end_shared
fi
