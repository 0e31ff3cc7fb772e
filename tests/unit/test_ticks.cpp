// The ticks: the rule for how many are due after any gap, on a clock of the
// test's own, and a real tick source on a queue of the test's own (no display):
// at most a few wait undelivered, each given back as it is handled or dropped,
// and none left or to come once they are stopped.
#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t PERIOD = TICK_PERIOD_NS;
constexpr int64_t START = 5000000000; // any instant of the monotonic clock

struct DueCase {
    const char* name;
    int64_t now;  // nanoseconds after the first tick's instant
    int room;     // how many more may wait undelivered
    int emitted;  // ticks to emit
    int64_t next; // the next tick's instant after it, from the first's
};

const DueCase DUE_CASES[] = {
    // name                   now                  room  emitted  next
    {"early", -1, 6, 0, 0},
    {"on_the_instant", 0, 6, 1, PERIOD},
    {"late_within_a_period", PERIOD - 1, 6, 1, PERIOD},
    {"three_due", 2 * PERIOD + PERIOD / 2, 6, 3, 3 * PERIOD},
    {"room_for_two_of_three", 2 * PERIOD, 2, 2, 3 * PERIOD},
    {"loop_behind_drops_all", 4 * PERIOD, 0, 0, 5 * PERIOD},
    {"stopped_30_s", 30 * 1000000000LL, 6, 6, 1800 * PERIOD},
    {"stopped_a_day", 86400 * 1000000000LL, 6, 6, 5184000 * PERIOD},
};

void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

struct DueTicks : ::testing::TestWithParam<DueCase> {};

TEST_P(DueTicks, CatchUpIsBoundedAndTheBeatKept) {
    const DueCase& c = GetParam();
    TickSchedule schedule = start_schedule(START - PERIOD, PERIOD);
    ASSERT_EQ(schedule.next_ns, START);
    EXPECT_EQ(take_due_ticks(schedule, START + c.now, c.room), c.emitted);
    EXPECT_EQ(schedule.next_ns, START + c.next);
    EXPECT_GT(schedule.next_ns, START + c.now) << "the next tick lies ahead";
}

INSTANTIATE_TEST_SUITE_P(Gaps, DueTicks, ::testing::ValuesIn(DUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A real source on a queue of the test's own. Its thread runs by the real
// clock, so the waits are long enough for many periods on a loaded machine
// and the checks hold however many more passed.
struct TickRun : ::testing::Test {
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    TickSource* ticks = nullptr;

    void SetUp() override {
        ASSERT_TRUE(al_init());
        queue = al_create_event_queue();
        ASSERT_NE(queue, nullptr);
        ticks = create_tick_source(queue);
        ASSERT_NE(ticks, nullptr);
    }

    void TearDown() override {
        destroy_tick_source(ticks);
        al_destroy_event_queue(queue);
    }

    // Takes every queued event, as a loop does, and counts the ticks.
    int drain() {
        int count = 0;
        ALLEGRO_EVENT event;
        while (al_get_next_event(queue, &event)) {
            count += event.type == TICK_EVENT;
            release_event(event);
        }
        return count;
    }
};

TEST_F(TickRun, ALoopThatFallsBehindFindsAFewTicksNotAllOfThem) {
    start_ticks(*ticks);
    al_rest(0.5); // thirty periods
    EXPECT_EQ(ticks->undelivered.load(), MAX_UNDELIVERED_TICKS);
    EXPECT_EQ(drain(), MAX_UNDELIVERED_TICKS);
    EXPECT_EQ(ticks->undelivered.load(), 0) << "every tick handled is given back";
    // Given back, they leave room: the ticks come again.
    ASSERT_TRUE(al_wait_for_event_timed(queue, nullptr, 2.0));
    EXPECT_GE(drain(), 1);
}

TEST_F(TickRun, StoppedTicksLeaveNoneQueuedAndNoneToCome) {
    start_ticks(*ticks);
    ASSERT_TRUE(al_wait_for_event_timed(queue, nullptr, 2.0));
    stop_ticks(*ticks);
    EXPECT_TRUE(al_is_event_queue_empty(queue)) << "the queued ticks went with the stop";
    EXPECT_EQ(ticks->undelivered.load(), 0);
    al_rest(0.1);
    EXPECT_TRUE(al_is_event_queue_empty(queue));
    // And they start again, a period after the start.
    start_ticks(*ticks);
    EXPECT_TRUE(al_wait_for_event_timed(queue, nullptr, 2.0));
}

TEST_F(TickRun, OtherEventsStayWhenTheTicksStop) {
    ALLEGRO_EVENT_SOURCE other{};
    al_init_user_event_source(&other);
    al_register_event_source(queue, &other);
    start_ticks(*ticks);
    ASSERT_TRUE(al_wait_for_event_timed(queue, nullptr, 2.0));
    ALLEGRO_EVENT key{};
    key.type = ALLEGRO_EVENT_KEY_UP;
    al_emit_user_event(&other, &key, nullptr);
    stop_ticks(*ticks);
    ALLEGRO_EVENT left{};
    ASSERT_TRUE(al_get_next_event(queue, &left));
    EXPECT_EQ(left.type, ALLEGRO_EVENT_KEY_UP);
    EXPECT_TRUE(al_is_event_queue_empty(queue));
    al_destroy_user_event_source(&other);
}

} // namespace
