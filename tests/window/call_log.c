/* A preload library for the real-window tests: it passes the game's own calls
 * of a few Allegro functions on to the library and appends one line per call
 * to the file named by PLUMRAE_CALL_LOG, so that a test can check what the
 * game drew and released, and in which order:
 *
 *   tinted <alpha>       al_draw_tinted_bitmap, with the tint's alpha
 *   bitmap               al_draw_bitmap
 *   flip                 al_flip_display
 *   rest <seconds>       al_rest
 *   start_ticks          al_register_event_source once the game has flipped a
 *                        frame: a screen starts its ticks (start-up joins the
 *                        keyboard, the display and the mouse to the queue
 *                        before the splash, and nothing else is joined after)
 *   screensaver <0|1>    al_inhibit_screensaver, with its argument
 *   destroy_ticks        al_destroy_user_event_source: the ticks' source, the
 *                        game's only one
 *   destroy_display, destroy_event_queue, destroy_path
 *
 * Calls made from Allegro's own libraries (one function built on another, the
 * exit handler's clean-up) are passed on without a line. Each line is written
 * with one write(), so nothing waits in a buffer when the program ends.
 * Without PLUMRAE_CALL_LOG nothing is written.
 *
 * With PLUMRAE_CALL_LOG_PAUSE naming a file, the game's first al_rest after its
 * first al_flip_display (the splash's first frame is then on the screen)
 * writes its line and waits until that file exists, for at most a minute,
 * before it rests: a test can then act while the splash is certainly up,
 * however slow the machine. */
#define _GNU_SOURCE
#include <allegro5/allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* True when the call is the game's own (and so written down). */
static bool log_call(void* caller, const char* line) {
    static int fd = -2;
    Dl_info info;
    if (dladdr(caller, &info) && info.dli_fname && strstr(info.dli_fname, "liballegro"))
        return false;
    if (fd == -2) {
        const char* path = getenv("PLUMRAE_CALL_LOG");
        fd = path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    }
    if (fd >= 0)
        (void)!write(fd, line, strlen(line));
    return true;
}

/* Set by the game's first al_flip_display. */
static bool flipped = false;

/* The first time after a flip only: waits, resting a hundredth of a second at
 * a time, until the file PLUMRAE_CALL_LOG_PAUSE names exists. */
static void wait_for_go_ahead(void (*rest)(double)) {
    static bool waited = false;
    const char* path = getenv("PLUMRAE_CALL_LOG_PAUSE");
    if (waited || !flipped || !path || !*path)
        return;
    waited = true;
    for (int i = 0; i < 6000 && access(path, F_OK) != 0; ++i)
        rest(0.01);
}

static void* next(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

void al_draw_tinted_bitmap(ALLEGRO_BITMAP* bitmap, ALLEGRO_COLOR tint, float dx, float dy,
                           int flags) {
    void (*real)(ALLEGRO_BITMAP*, ALLEGRO_COLOR, float, float, int);
    char line[48];
    snprintf(line, sizeof line, "tinted %.9g\n", tint.a);
    log_call(__builtin_return_address(0), line);
    *(void**)&real = next("al_draw_tinted_bitmap");
    real(bitmap, tint, dx, dy, flags);
}

void al_draw_bitmap(ALLEGRO_BITMAP* bitmap, float dx, float dy, int flags) {
    void (*real)(ALLEGRO_BITMAP*, float, float, int);
    log_call(__builtin_return_address(0), "bitmap\n");
    *(void**)&real = next("al_draw_bitmap");
    real(bitmap, dx, dy, flags);
}

void al_flip_display(void) {
    void (*real)(void);
    if (log_call(__builtin_return_address(0), "flip\n"))
        flipped = true;
    *(void**)&real = next("al_flip_display");
    real();
}

void al_rest(double seconds) {
    void (*real)(double);
    char line[48];
    snprintf(line, sizeof line, "rest %.9g\n", seconds);
    *(void**)&real = next("al_rest");
    if (log_call(__builtin_return_address(0), line))
        wait_for_go_ahead(real);
    real(seconds);
}

void al_register_event_source(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT_SOURCE* source) {
    void (*real)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT_SOURCE*);
    if (flipped)
        log_call(__builtin_return_address(0), "start_ticks\n");
    *(void**)&real = next("al_register_event_source");
    real(queue, source);
}

bool al_inhibit_screensaver(bool inhibit) {
    bool (*real)(bool);
    log_call(__builtin_return_address(0), inhibit ? "screensaver 1\n" : "screensaver 0\n");
    *(void**)&real = next("al_inhibit_screensaver");
    return real(inhibit);
}

void al_destroy_user_event_source(ALLEGRO_EVENT_SOURCE* source) {
    void (*real)(ALLEGRO_EVENT_SOURCE*);
    log_call(__builtin_return_address(0), "destroy_ticks\n");
    *(void**)&real = next("al_destroy_user_event_source");
    real(source);
}

void al_destroy_display(ALLEGRO_DISPLAY* display) {
    void (*real)(ALLEGRO_DISPLAY*);
    log_call(__builtin_return_address(0), "destroy_display\n");
    *(void**)&real = next("al_destroy_display");
    real(display);
}

void al_destroy_event_queue(ALLEGRO_EVENT_QUEUE* queue) {
    void (*real)(ALLEGRO_EVENT_QUEUE*);
    log_call(__builtin_return_address(0), "destroy_event_queue\n");
    *(void**)&real = next("al_destroy_event_queue");
    real(queue);
}

void al_destroy_path(ALLEGRO_PATH* path) {
    void (*real)(ALLEGRO_PATH*);
    log_call(__builtin_return_address(0), "destroy_path\n");
    *(void**)&real = next("al_destroy_path");
    real(path);
}
