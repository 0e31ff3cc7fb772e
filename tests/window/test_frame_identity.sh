#!/usr/bin/env bash
# The frames the game draws leave out the particles that lie wholly outside
# the board: the same states drawn that way and with every sprite, through
# OpenGL under a real X server, agree in every pixel. The program also says
# how a held batch compares; that figure is reported, not judged.
#
# PLUMRAE_FRAMES_DIR=dir keeps every frame drawn there as PNG, to look at.
source "$(dirname "$0")/lib.sh"

compare=${PLUMRAE_TEST_TOOLS:?PLUMRAE_TEST_TOOLS names the test tools}/plumrae_frame_compare
win_start_x 640x480x24
status=0
timeout 240 "$compare" ${PLUMRAE_FRAMES_DIR:+"$PLUMRAE_FRAMES_DIR"} || status=$?
[ "$status" -ne 124 ] || win_fail "the comparison did not end in 240 s"
[ "$status" -eq 0 ] || win_fail "the frames differ or could not be drawn (status $status)"
echo "ok: every frame drawn culled matches the one drawn with every sprite"
