/* Makes the game's own frame ticks or event queue fail to be made, so a
 * real-window test can see what start-up does without them.
 * PLUMRAE_FAIL_CREATE names which: "timer" (the ticks' thread,
 * al_create_thread) or "queue" (al_create_event_queue); without it nothing
 * fails. Calls that come from Allegro's own libraries (its add-ons make
 * threads and queues of their own, the message box among them) always go
 * through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

typedef struct ALLEGRO_THREAD ALLEGRO_THREAD;
typedef struct ALLEGRO_EVENT_QUEUE ALLEGRO_EVENT_QUEUE;
typedef void* (*ThreadProc)(ALLEGRO_THREAD*, void*);

static int fails(const char* what, void* caller) {
    const char* which = getenv("PLUMRAE_FAIL_CREATE");
    Dl_info info;
    if (!which || strcmp(which, what) != 0)
        return 0;
    return !(dladdr(caller, &info) && info.dli_fname && strstr(info.dli_fname, "liballegro"));
}

ALLEGRO_THREAD* al_create_thread(ThreadProc proc, void* arg) {
    ALLEGRO_THREAD* (*real)(ThreadProc, void*);
    if (fails("timer", __builtin_return_address(0)))
        return NULL;
    *(void**)&real = dlsym(RTLD_NEXT, "al_create_thread");
    return real(proc, arg);
}

ALLEGRO_EVENT_QUEUE* al_create_event_queue(void) {
    ALLEGRO_EVENT_QUEUE* (*real)(void);
    if (fails("queue", __builtin_return_address(0)))
        return NULL;
    *(void**)&real = dlsym(RTLD_NEXT, "al_create_event_queue");
    return real();
}
