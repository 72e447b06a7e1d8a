// Frame pacing on the virtual clock, the real clock's guarantee that a wait never returns
// early, and the music timer's start and stop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/game_state.h"
#include "core/pacing.h"
#include "platform/clock/steady_clock.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"

namespace {

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetProcessState(); }
    platform::TestHost host{5000};
};

TEST_F(PacingTest, FrameLastsAtLeastItsPeriod) {
    armDeadline(45);
    host.clock().advance(10);  // the frame's work
    uint32_t tick = waitDeadline();
    EXPECT_EQ(tick, 5045u);
    EXPECT_EQ(host.clock().tickCount(), 5045u);
}

TEST_F(PacingTest, LongFrameReturnsAtOnce) {
    armDeadline(45);
    host.clock().advance(60);
    uint32_t before = host.clock().tickCount();
    EXPECT_EQ(waitDeadline(), before);
    EXPECT_EQ(host.clock().tickCount(), before) << "no time may pass";
}

TEST_F(PacingTest, DeadlineThatWrapsPastZeroReturnsAtOnce) {
    host.clock().set(0xFFFFFFF0u);
    armDeadline(45);
    EXPECT_EQ(game.frameDeadline, 0x1Du) << "32-bit wrap-around addition";
    EXPECT_EQ(waitDeadline(), 0xFFFFFFF0u);
    // The next frame, armed after the wrap, waits its full period again.
    host.clock().set(0x10);
    armDeadline(45);
    EXPECT_EQ(waitDeadline(), 0x10u + 45);
}

TEST_F(PacingTest, CombinedWaitAdvancesByItsLength) {
    waitMilliseconds(1000);
    waitMilliseconds(3000);
    EXPECT_EQ(host.clock().tickCount(), 9000u);
}

TEST_F(PacingTest, MusicTimerTicksEverySecondUntilStopped) {
    static int ticks;
    ticks = 0;
    ASSERT_EQ(startMusicTimer([] { ++ticks; }), 1);
    host.clock().advance(999);
    EXPECT_EQ(ticks, 0);
    host.clock().advance(1);
    EXPECT_EQ(ticks, 1);
    host.clock().advance(3500);
    EXPECT_EQ(ticks, 4);
    stopMusicTimer();
    EXPECT_EQ(game.musicTimer, 0u);
    host.clock().advance(5000);
    EXPECT_EQ(ticks, 4);
}

TEST_F(PacingTest, StoppingTwiceOrWithoutStartDoesNothing) {
    stopMusicTimer();
    EXPECT_EQ(game.musicTimer, 0u);
    ASSERT_EQ(startMusicTimer([] {}), 1);
    stopMusicTimer();
    stopMusicTimer();
    EXPECT_EQ(game.musicTimer, 0u);
    EXPECT_EQ(host.clock().activeTimers(), 0);
}

// The real clock: the wait sleeps, but never returns before the tick count reached the
// deadline, whatever the scheduler does.
TEST(SteadyClockTest, WaitNeverReturnsEarly) {
    platform::SteadyClock clock;
    for (int i = 0; i < 20; ++i) {
        uint32_t deadline = clock.tickCount() + 3;
        uint32_t tick = clock.waitUntil(deadline);
        EXPECT_GE(tick, deadline);
        EXPECT_GE(clock.tickCount(), deadline);
    }
}

TEST(SteadyClockTest, StoppedTimerNeverRunsAgain) {
    platform::SteadyClock clock;
    std::atomic<int> ticks{0};
    auto id = clock.startPeriodic(1, [&] { ++ticks; });
    ASSERT_NE(id, 0u);
    while (ticks.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock.stopPeriodic(id);
    int seen = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), seen);
    clock.stopPeriodic(id);  // again: nothing
    clock.stopPeriodic(0);
}

}  // namespace
