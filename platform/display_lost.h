// What happens when the X server goes away under the game.
//
// At any moment after al_init the connection to the X server may close (the
// server killed, a remote session dropped). handle_display_loss puts in the
// Xlib handler that then ends the process at once with status 1 and the line
// "plumrae: Display lost: ..." on standard error, running no exit handler:
// Xlib's own handler would call exit() from whichever thread met the broken
// connection, and the exit handlers would then wait for a main thread that
// waits for X. Xlib keeps one handler for the whole process, and GTK puts in
// its own when the native dialog add-on starts, so it is called again after
// every message box.
#pragma once

void handle_display_loss();
