/* Replaces the C library's time() with a fixed value, so every game started
 * under it is seeded alike. PLUMRAE_FIXED_SECONDS names the value; without it
 * the real clock is used. Nothing else is replaced: clock_gettime, which the
 * ticks and the library read, runs as usual. */
#define _GNU_SOURCE
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out) {
    const char* text = getenv("PLUMRAE_FIXED_SECONDS");
    time_t now;
    if (text && *text) {
        now = (time_t)strtoll(text, NULL, 10);
    } else {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        now = ts.tv_sec;
    }
    if (out)
        *out = now;
    return now;
}
