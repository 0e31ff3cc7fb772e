#include "platform/ticks.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <new>
#include <type_traits>

namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;

// The record begins with its event source, so a tick's source is its record
// (the library's own way to find a user source's owner).
static_assert(std::is_standard_layout_v<TickSource> && offsetof(TickSource, events) == 0);

// Run by Allegro as the last reference to a tick goes: handled, flushed, or
// taken off the queue with its source.
void tick_released(ALLEGRO_USER_EVENT* event) {
    reinterpret_cast<TickSource*>(event->source)->undelivered.fetch_sub(1);
}

// For the time left, on the monotonic clock: the schedule, not the sleep,
// keeps the beat, so a wake-up late by a slice of the scheduler is not
// carried into the next period. Not to an absolute deadline: libfaketime,
// which moves the wall clock under the game in its tests, takes every
// absolute deadline for a wall-clock one and turns a monotonic one into a
// negative time, which fails at once, and the thread would spin.
void sleep_until(int64_t when_ns) {
    const int64_t left = when_ns - monotonic_now_ns();
    if (left <= 0)
        return;
    timespec span{};
    span.tv_sec = time_t(left / NS_PER_SECOND);
    span.tv_nsec = long(left % NS_PER_SECOND);
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &span, &span) == EINTR) {
    }
}

// Under ticks.lock, while running.
void emit_due_ticks(TickSource& ticks) {
    const int room = std::max(0, MAX_UNDELIVERED_TICKS - ticks.undelivered.load());
    const int due = take_due_ticks(ticks.schedule, monotonic_now_ns(), room);
    for (int i = 0; i < due; ++i) {
        ALLEGRO_EVENT event{};
        event.type = TICK_EVENT;
        // Counted before it can be released.
        ticks.undelivered.fetch_add(1);
        al_emit_user_event(&ticks.events, &event, tick_released);
    }
}

// The lock is held but for the sleep, so stop_ticks, once it has the lock,
// knows no tick is on its way.
void* run_ticks(ALLEGRO_THREAD* /*thread*/, void* arg) {
    TickSource& ticks = *static_cast<TickSource*>(arg);
    al_lock_mutex(ticks.lock);
    while (!ticks.quitting) {
        if (!ticks.running) {
            al_wait_cond(ticks.wake, ticks.lock);
            continue;
        }
        const int64_t next = ticks.schedule.next_ns;
        al_unlock_mutex(ticks.lock);
        sleep_until(next);
        al_lock_mutex(ticks.lock);
        // Stopped, or stopped and started again, while asleep: the schedule
        // says whether a tick is due.
        if (ticks.running && !ticks.quitting)
            emit_due_ticks(ticks);
    }
    al_unlock_mutex(ticks.lock);
    return nullptr;
}

void free_parts(TickSource* ticks) {
    if (ticks->wake)
        al_destroy_cond(ticks->wake);
    if (ticks->lock)
        al_destroy_mutex(ticks->lock);
    delete ticks;
}

} // namespace

TickSource* create_tick_source(ALLEGRO_EVENT_QUEUE* queue) {
    auto* ticks = new (std::nothrow) TickSource{};
    if (!ticks)
        return nullptr;
    ticks->queue = queue;
    ticks->lock = al_create_mutex();
    ticks->wake = al_create_cond();
    if (ticks->lock && ticks->wake)
        ticks->thread = al_create_thread(run_ticks, ticks);
    if (!ticks->thread) {
        free_parts(ticks);
        return nullptr;
    }
    al_init_user_event_source(&ticks->events);
    al_start_thread(ticks->thread);
    return ticks;
}

void destroy_tick_source(TickSource* ticks) {
    if (!ticks)
        return;
    stop_ticks(*ticks);
    al_lock_mutex(ticks->lock);
    ticks->quitting = true;
    al_broadcast_cond(ticks->wake);
    al_unlock_mutex(ticks->lock);
    al_destroy_thread(ticks->thread); // joins it
    al_destroy_user_event_source(&ticks->events);
    free_parts(ticks);
}

void start_ticks(TickSource& ticks) {
    // Joined first: a tick emitted to no queue would be lost.
    al_register_event_source(ticks.queue, &ticks.events);
    al_lock_mutex(ticks.lock);
    if (!ticks.running) {
        ticks.running = true;
        ticks.schedule = start_schedule(monotonic_now_ns(), TICK_PERIOD_NS);
        al_broadcast_cond(ticks.wake);
    }
    al_unlock_mutex(ticks.lock);
}

void stop_ticks(TickSource& ticks) {
    al_lock_mutex(ticks.lock);
    ticks.running = false;
    al_unlock_mutex(ticks.lock);
    // Takes the ticks still queued with it (the library drops a source's
    // events as it leaves a queue), so none is left over for the next screen.
    al_unregister_event_source(ticks.queue, &ticks.events);
}

void release_event(ALLEGRO_EVENT& event) {
    if (ALLEGRO_EVENT_TYPE_IS_USER(event.type))
        al_unref_user_event(&event.user);
}

int64_t monotonic_now_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * NS_PER_SECOND + now.tv_nsec;
}

TickSchedule start_schedule(int64_t now_ns, int64_t period_ns) {
    return {period_ns, now_ns + period_ns};
}

int take_due_ticks(TickSchedule& schedule, int64_t now_ns, int room) {
    if (now_ns < schedule.next_ns)
        return 0;
    const int64_t due = 1 + (now_ns - schedule.next_ns) / schedule.period_ns;
    schedule.next_ns += due * schedule.period_ns;
    return int(std::min<int64_t>(due, room));
}
