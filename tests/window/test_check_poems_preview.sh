#!/usr/bin/env bash
# The collection checker's preview of a poem is the game's own poem screen:
# a player's collection whose first poem mixes kanji, kana and Latin text,
# one verse wider than the screen (which the game draws smaller, whole and
# centred), is played in the real game at 1280x800 under Xvfb until that poem
# shows, under it a grey line of the keys that go on (drawn on no other
# screen), and the checker's --preview picture of it at the same size is
# compared with the screenshot pixel by pixel. The checker draws into memory
# bitmaps with Allegro's software renderer, so that it needs no display, and
# the game through OpenGL. Both scale the same monochrome glyphs and the same
# card by 1280/640 * 5/6, but pick the source pixel of a screen pixel whose
# centre falls on a texel edge by different rounding: an edge row of the card
# or a stroke of a glyph may land one pixel over (some 3,700 pixels at this
# size). So the bound: at most 0.5% of the pixels differ, and every differing
# pixel's colour lies within one pixel of it in the other picture. A verse,
# card or button out of place, another font size or a missing exit button
# breaks it; the exit button, with no edge to round apart, must be the
# game's to the pixel. Then a character the font lacks is framed in red in
# the picture, which a poem the font covers never is.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

checker=$PLUMRAE_BUILD_DIR/checker/plumrae-check-poems
compare=${PLUMRAE_TEST_TOOLS:?PLUMRAE_TEST_TOOLS names the test tools}/plumrae_png_compare
[ -x "$checker" ] || win_fail "no checker at $checker"
width=1280
height=800
max_pixels=$((width * height / 200))

mine=$XDG_DATA_HOME/plumrae
mkdir -p "$mine"
# The second verse is wider than the screen's canvas: the game draws it smaller.
printf '雪の町 Snow Town\n夜の雪\nlanterns lit in every window of the sleeping town\n灯のひとつ\n' >"$mine/haiku.txt"

win_start_x ${width}x${height}x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' '' 30 || win_fail "the title menu never came up"
game_start_play || game_fail "Play did not show a board"
# The poem screen's line of keys is drawn in a grey (POEM_KEYS_GREY) of its
# own, and only on the poem screen.
keys_grey='#606060'
[ "$(win_count_colour "xwd:$GAME_SHOT" "$keys_grey")" -eq 0 ] ||
    game_fail "the poem screen's line of keys is drawn on the board"
game_reveal_poem || game_fail "the poem was not revealed"
sleep 0.3
game_look
game_save "$WIN_TMP/game.png"

# The wide verse is whole on the screen: shrunk within the canvas's side
# room (POEM_SHRUNK_SIDE_ROOM, 10 units) and centred, in its own line.
read -r room_x verse_y < <(game_px 10 190)
read -r _ verse_end < <(game_px 10 223)
convert "$WIN_TMP/game.png" -crop "${width}x$((verse_end - verse_y))+0+$verse_y" +repage "$WIN_TMP/verse.png"
read -r vx _ vw _ < <(win_colour_box "$WIN_TMP/verse.png" '#FFFFFF')
[ "$vw" -gt 0 ] && [ "$vx" -ge $((room_x - 2)) ] && [ $((vx + vw)) -le $((width - room_x + 2)) ] &&
    [ $((2 * vx + vw - width)) -le 4 ] && [ $((width - 2 * vx - vw)) -le 4 ] ||
    game_fail "the wide verse is not whole on the screen, centred: it spans $vx to $((vx + vw))"
echo "ok: the verse wider than the screen is drawn whole, from $vx to $((vx + vw))"

# Below the poem, centred, one line says how to go on (POEM_KEYS_TOP, 286
# units; the third verse ends by 256).
read -r _ keys_top < <(game_px 0 286)
read -r _ poem_end < <(game_px 0 256)
read -r kx ky kw kh < <(win_colour_box "$WIN_TMP/game.png" "$keys_grey")
[ "$kw" -gt 0 ] && [ "$ky" -ge "$poem_end" ] && [ "$ky" -le $((keys_top + 6)) ] && [ "$kh" -le 30 ] &&
    [ $((2 * kx + kw - width)) -le 6 ] && [ $((width - 2 * kx - kw)) -le 6 ] ||
    game_fail "no line of keys centred below the poem (grey at $kx $ky $kw $kh)"
echo "ok: the line of keys is drawn below the poem, at $kx $ky, $kw x $kh, and not on the board"

win_key Escape
win_wait_colour '#FFFFFF' '' 15 || win_fail "no title menu after Escape"
win_key Down Return
win_expect_exit 0 30

# preview DIR COLLECTION: the checker's pictures of COLLECTION at the screen's size.
preview() {
    timeout 60 "$checker" --preview "$1" --size "${width}x${height}" "$2" >"$WIN_TMP/checker.out" 2>&1
    local status=$?
    [ "$status" -le 1 ] || { cat "$WIN_TMP/checker.out"; win_fail "the checker failed (status $status)"; }
    [ -s "$1/poem-01.png" ] && [ -s "$1/contact-sheet.png" ] ||
        win_fail "the checker wrote no picture or no contact sheet: $(ls "$1")"
}
mark='#FF2828'

preview "$WIN_TMP/preview" "$mine/haiku.txt"
timeout 60 "$compare" "$WIN_TMP/game.png" "$WIN_TMP/preview/poem-01.png" "$max_pixels" ||
    game_fail "the preview is not the game's poem screen"
[ "$(win_count_colour "$WIN_TMP/preview/poem-01.png" "$mark")" = 0 ] ||
    win_fail "a poem the font covers has a glyph framed as missing"
echo "ok: the preview is the game's poem screen, within $max_pixels pixels at a pixel's reach"

# The exit button (EXIT_BUTTON_LEFT, _TOP, _RIGHT, _BOTTOM in virtual units) is
# a sprite on whole pixels, with no glyph or card edge for the two renderers
# to round apart: there the preview is the game's to the pixel. A line of
# pixels left undrawn across it keeps within the bound above, as each of them
# has a neighbour of the colour the game shows.
read -r bx by < <(game_px 3 413)
read -r bx2 by2 < <(game_px 67 477)
button="$((bx2 - bx + 5))x$((by2 - by + 5))+$((bx - 2))+$((by - 2))"
convert "$WIN_TMP/game.png" -crop "$button" +repage "$WIN_TMP/game-button.png"
convert "$WIN_TMP/preview/poem-01.png" -crop "$button" +repage "$WIN_TMP/preview-button.png"
timeout 60 "$compare" "$WIN_TMP/game-button.png" "$WIN_TMP/preview-button.png" 0 ||
    game_fail "the preview's exit button is not the game's, pixel for pixel"
echo "ok: the exit button is the game's, pixel for pixel"

printf '雪の町 Snow Town\n夜の雪\nlanterns in the \xed\x95\x9c window\n灯のひとつ\n' >"$WIN_TMP/hangul.txt"
preview "$WIN_TMP/hangul" "$WIN_TMP/hangul.txt"
grep -q "line 3: U+D55C" "$WIN_TMP/checker.out" || win_fail "the missing glyph is not named: $(cat "$WIN_TMP/checker.out")"
read -r x y w h < <(win_colour_box "$WIN_TMP/hangul/poem-01.png" "$mark")
read -r vx vy < <(game_px 0 190)
read -r _ vy_end < <(game_px 0 223)
[ "$w" -gt 0 ] && [ "$y" -ge "$((vy - 2))" ] && [ "$((y + h))" -le "$((vy_end + 4))" ] ||
    win_fail "the missing glyph is not framed on the second verse (frame at $x $y $w $h)"
echo "ok: the glyph the font lacks is framed in the picture and named in the text"
