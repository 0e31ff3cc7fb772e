/* Makes the game's own al_create_timer or al_create_event_queue fail, so a
 * real-window test can see what start-up does without them.
 * PLUMRAE_FAIL_CREATE names which: "timer" or "queue"; without it nothing
 * fails. Calls that come from Allegro's own libraries (its add-ons make timers
 * and queues of their own, the message box among them) always go through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

typedef struct ALLEGRO_TIMER ALLEGRO_TIMER;
typedef struct ALLEGRO_EVENT_QUEUE ALLEGRO_EVENT_QUEUE;

static int fails(const char* what, void* caller) {
    const char* which = getenv("PLUMRAE_FAIL_CREATE");
    Dl_info info;
    if (!which || strcmp(which, what) != 0)
        return 0;
    return !(dladdr(caller, &info) && info.dli_fname && strstr(info.dli_fname, "liballegro"));
}

ALLEGRO_TIMER* al_create_timer(double seconds) {
    ALLEGRO_TIMER* (*real)(double);
    if (fails("timer", __builtin_return_address(0)))
        return NULL;
    *(void**)&real = dlsym(RTLD_NEXT, "al_create_timer");
    return real(seconds);
}

ALLEGRO_EVENT_QUEUE* al_create_event_queue(void) {
    ALLEGRO_EVENT_QUEUE* (*real)(void);
    if (fails("queue", __builtin_return_address(0)))
        return NULL;
    *(void**)&real = dlsym(RTLD_NEXT, "al_create_event_queue");
    return real();
}
