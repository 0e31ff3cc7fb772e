#!/usr/bin/env bash
# The frames the game draws copy the board's cells from a layer drawn once,
# hold the atlas's sprites as batches and leave out the particles that lie
# wholly outside the board. The same states drawn that way, held with the
# cells drawn each frame, and with every sprite by a call of its own, through
# OpenGL under a real X server: culling alone changes no pixel, and the held
# and layered frames differ in under 0.05% of the pixels, each differing
# pixel's colour lying within one pixel of it in the other frame (a texel tie
# the driver broke the other way); so does the layered frame after a word is
# taken and after two refits. On the window's own buffer, the layered frame
# keeps as close to the designed one as the held frame does there.
#
# PLUMRAE_FRAMES_DIR=dir keeps every frame drawn there as PNG, to look at.
source "$(dirname "$0")/lib.sh"

compare=${PLUMRAE_TEST_TOOLS:?PLUMRAE_TEST_TOOLS names the test tools}/plumrae_frame_compare
# Large enough for the window at the biggest of the sizes drawn on it.
win_start_x 1920x1080x24
status=0
timeout 240 "$compare" ${PLUMRAE_FRAMES_DIR:+"$PLUMRAE_FRAMES_DIR"} || status=$?
[ "$status" -ne 124 ] || win_fail "the comparison did not end in 240 s"
[ "$status" -eq 0 ] || win_fail "the frames break their bound or could not be drawn (status $status)"
echo "ok: culled frames match every pixel, held and layered frames keep within a texel tie of them"
