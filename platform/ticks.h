// The game's ticks: TICK_EVENT user events, 60 a second by the monotonic
// clock, fed into one event queue while they are started.
//
// Allegro's own timer measures the time between its wake-ups with
// al_get_time, which reads the wall clock: set back an hour, the clock stops
// it for that hour; set forward a day, it posts every tick of that day, as
// fast as it can make them. A TickSource's thread sleeps to instants of
// CLOCK_MONOTONIC instead, which no setting of the clock moves, and never lets
// more than MAX_UNDELIVERED_TICKS wait undelivered: after any gap (the process
// stopped, a slow frame) the game catches up that many ticks at most and the
// rest are dropped. A suspended machine is no gap at all, as the monotonic
// clock stands still while it sleeps.
//
// create_tick_source makes a stopped source bound to its queue, with its
// thread, or returns null, having made nothing, when it cannot.
// destroy_tick_source (safe on null), called before its queue is destroyed,
// stops it, joins the thread and frees it.
// start_ticks joins the source's events to the queue, the first tick coming a
// period later; stop_ticks takes them off again, ticks still queued with them:
// once it returns, no tick is queued or to come until the next start. Both may
// be called any number of times. A loop hands every event it took from the
// queue to release_event once it has handled it: until then a tick counts as
// undelivered.
//
// TickSchedule and take_due_ticks are the rule the thread follows, on plain
// numbers, so that a test can run it on a clock of its own.
#pragma once

#include <allegro5/allegro.h>
#include <atomic>
#include <cstdint>

constexpr ALLEGRO_EVENT_TYPE TICK_EVENT = ALLEGRO_GET_EVENT_TYPE('P', 'l', 'T', 'k');
constexpr int64_t TICK_PERIOD_NS = 16666667; // 1/60 s, to the nanosecond
// A tenth of a second: the most a gap costs the game in catch-up.
constexpr int MAX_UNDELIVERED_TICKS = 6;

// When the next tick is due, in nanoseconds of the monotonic clock.
struct TickSchedule {
    int64_t period_ns;
    int64_t next_ns;
};

struct TickSource {
    // Its ticks' source, first: a tick's source is then its record. One queue
    // hears it while started.
    ALLEGRO_EVENT_SOURCE events;
    ALLEGRO_EVENT_QUEUE* queue;
    ALLEGRO_THREAD* thread;
    ALLEGRO_MUTEX* lock;
    ALLEGRO_COND* wake; // the thread waits on it while stopped
    // Under lock: written by the main thread, read by the tick thread.
    bool running;
    bool quitting;
    TickSchedule schedule;
    // Ticks emitted and not yet released: the thread counts them up, the
    // events' destructor down, as the loop releases them or the queue drops them.
    std::atomic<int> undelivered;
};

TickSource* create_tick_source(ALLEGRO_EVENT_QUEUE* queue);
void destroy_tick_source(TickSource* ticks);
void start_ticks(TickSource& ticks);
void stop_ticks(TickSource& ticks);

// Gives back an event taken from a queue: a tick's count of undelivered ticks
// goes down. Does nothing to any event that is not a counted user event.
void release_event(ALLEGRO_EVENT& event);

// The monotonic clock now, in nanoseconds.
int64_t monotonic_now_ns();

// The first tick due one period after now_ns.
TickSchedule start_schedule(int64_t now_ns, int64_t period_ns);

// How many ticks to emit at now_ns when at most room more may wait: every
// tick whose instant has come, up to room; the others are dropped. The
// schedule moves on to the first instant after now_ns, on the same beat.
// Returns 0, changing nothing, before the next instant.
int take_due_ticks(TickSchedule& schedule, int64_t now_ns, int room);
