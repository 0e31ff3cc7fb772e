#include "platform/display_lost.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

// The status of a game whose X server went away under it (as Xlib's own
// handler would give); 255 stays the status of a start-up that failed.
constexpr int EXIT_DISPLAY_LOST = 1;

// There is nothing left to save or show, so the process ends here and now.
// Built with snprintf and write alone: no lock another thread may hold.
int on_display_lost(Display* display) {
    // Every thread that talks to X meets the broken connection; one of them
    // says so and ends the process, the others wait for it.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set())
        for (;;)
            pause();
    char line[256];
    const int n = std::snprintf(line, sizeof line,
                                "plumrae: Display lost: the connection to the X server %s "
                                "was closed\n",
                                display ? DisplayString(display) : "");
    if (n > 0) {
        const ssize_t written = write(STDERR_FILENO, line, std::min(size_t(n), sizeof line - 1));
        (void)written; // with stderr gone too there is no one left to tell
    }
    _exit(EXIT_DISPLAY_LOST);
}

} // namespace

void handle_display_loss() {
    XSetIOErrorHandler(on_display_lost);
}
