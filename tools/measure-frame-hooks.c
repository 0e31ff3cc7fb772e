/* A preload library for the start-up measurements: it passes the game's calls
 * of al_flip_display, al_register_event_source and al_unregister_event_source
 * on to Allegro and appends one line per call to the file named by
 * PLUMRAE_HOOK_LOG:
 *
 *   flip <ns>        after the frame was handed to the window system
 *   start_ticks <ns> a screen starts its 60 Hz ticks (title menu or game): the
 *                    ticks' source joined to the queue once a frame has been
 *                    flipped (start-up joins the input and the display before),
 *                    or, in builds older than the game's own tick source, its
 *                    Allegro timer started
 *   stop_ticks <ns>  a screen stops them as it ends: the source taken off, or
 *                    the timer stopped
 *   display <ns> <ns> al_create_display was called and returned
 *   loaded <ns>      every library of the process is loaded and relocated
 *                    (this library's constructor; the game's own come after)
 *   step <name> <ns> <ns>  a start-up call (al_init, the drivers, the add-ons,
 *                    audio, PhysicsFS, a font or bitmap made) was called and
 *                    returned
 *
 * <ns> is CLOCK_MONOTONIC in nanoseconds, the clock Python's
 * time.monotonic_ns() reads, so the script can put the launch on the same
 * axis. Each line is written with one write() so nothing is held in a buffer
 * when the game is ended. Without PLUMRAE_HOOK_LOG nothing is written. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <stdbool.h>

typedef struct ALLEGRO_EVENT_QUEUE ALLEGRO_EVENT_QUEUE;
typedef struct ALLEGRO_EVENT_SOURCE ALLEGRO_EVENT_SOURCE;
typedef struct ALLEGRO_DISPLAY ALLEGRO_DISPLAY;
typedef struct ALLEGRO_BITMAP ALLEGRO_BITMAP;
typedef struct ALLEGRO_FONT ALLEGRO_FONT;
typedef struct ALLEGRO_FILE ALLEGRO_FILE;
typedef struct ALLEGRO_MONITOR_INFO ALLEGRO_MONITOR_INFO;

static long long now_ns(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void log_event(const char* what) {
    static int fd = -2;
    if (fd == -2) {
        const char* path = getenv("PLUMRAE_HOOK_LOG");
        fd = path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    }
    if (fd < 0)
        return;
    char line[64];
    const int n = snprintf(line, sizeof line, "%s %lld\n", what, now_ns());
    if (n > 0)
        (void)!write(fd, line, (size_t)n);
}

static bool flipped = false;

void al_flip_display(void) {
    static void (*real)(void);
    if (!real)
        real = (void (*)(void))dlsym(RTLD_NEXT, "al_flip_display");
    real();
    flipped = true;
    log_event("flip");
}

void al_register_event_source(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT_SOURCE* source) {
    static void (*real)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT_SOURCE*);
    if (!real)
        real = (void (*)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT_SOURCE*))dlsym(
            RTLD_NEXT, "al_register_event_source");
    if (flipped)
        log_event("start_ticks");
    real(queue, source);
}

void al_unregister_event_source(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT_SOURCE* source) {
    static void (*real)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT_SOURCE*);
    if (!real)
        real = (void (*)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT_SOURCE*))dlsym(
            RTLD_NEXT, "al_unregister_event_source");
    log_event("stop_ticks");
    real(queue, source);
}

/* Older builds ticked from an Allegro timer, started and stopped by each
 * screen: measured against them, a script sees the same lines. */
typedef struct ALLEGRO_TIMER ALLEGRO_TIMER;

void al_start_timer(ALLEGRO_TIMER* timer) {
    static void (*real)(ALLEGRO_TIMER*);
    if (!real)
        real = (void (*)(ALLEGRO_TIMER*))dlsym(RTLD_NEXT, "al_start_timer");
    log_event("start_ticks");
    real(timer);
}

void al_stop_timer(ALLEGRO_TIMER* timer) {
    static void (*real)(ALLEGRO_TIMER*);
    if (!real)
        real = (void (*)(ALLEGRO_TIMER*))dlsym(RTLD_NEXT, "al_stop_timer");
    log_event("stop_ticks");
    real(timer);
}

ALLEGRO_DISPLAY* al_create_display(int w, int h) {
    static ALLEGRO_DISPLAY* (*real)(int, int);
    if (!real)
        real = (ALLEGRO_DISPLAY * (*)(int, int)) dlsym(RTLD_NEXT, "al_create_display");
    const long long start = now_ns();
    ALLEGRO_DISPLAY* display = real(w, h);
    char what[48];
    snprintf(what, sizeof what, "display %lld", start);
    log_event(what);
    return display;
}

__attribute__((constructor)) static void log_loaded(void) {
    log_event("loaded");
}

static void log_step(const char* name, long long start) {
    char what[80];
    snprintf(what, sizeof what, "step %s %lld", name, start);
    log_event(what);
}

/* A wrapper that passes one call on to the library and logs how long it took:
 * STEP(return type, name, (parameters), (arguments)). Its arguments are parts
 * of declarations, which parentheses would break. */
/* NOLINTBEGIN(bugprone-macro-parentheses) */
#define STEP(type, name, params, args)                                                             \
    type name params {                                                                             \
        static type(*real) params;                                                                 \
        if (!real)                                                                                 \
            real = (type(*) params)dlsym(RTLD_NEXT, #name);                                        \
        const long long start = now_ns();                                                          \
        type result = real args;                                                                   \
        log_step(#name, start);                                                                    \
        return result;                                                                             \
    }
/* NOLINTEND(bugprone-macro-parentheses) */

STEP(bool, al_install_system, (int version, int (*atexit_ptr)(void (*)(void))),
     (version, atexit_ptr))
STEP(bool, al_install_keyboard, (void), ())
STEP(bool, al_install_mouse, (void), ())
STEP(bool, al_install_joystick, (void), ())
STEP(bool, al_get_monitor_info, (int adapter, ALLEGRO_MONITOR_INFO* info), (adapter, info))
STEP(bool, al_install_audio, (void), ())
STEP(bool, al_reserve_samples, (int count), (count))
STEP(bool, al_init_acodec_addon, (void), ())
STEP(bool, al_init_primitives_addon, (void), ())
STEP(bool, al_init_font_addon, (void), ())
STEP(bool, al_init_ttf_addon, (void), ())
STEP(bool, al_init_image_addon, (void), ())
STEP(int, PHYSFS_init, (const char* argv0), (argv0))
STEP(ALLEGRO_FONT*, al_load_ttf_font_f,
     (ALLEGRO_FILE * file, const char* name, int size, int flags), (file, name, size, flags))
STEP(ALLEGRO_BITMAP*, al_create_bitmap, (int w, int h), (w, h))
