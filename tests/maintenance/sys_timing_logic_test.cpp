// Reading and writing the clock schedule, "Application" and the automatic
// setting of the one-second tick with the PC's clock put forward and back.
#include "maintenance/sys_timing_logic.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace qavo {
namespace {

TEST(ScheduleText, ReadsFullMomentsAndTimesOfDayOnly) {
    struct Case {
        const char* text;
        std::optional<CivilTime> read;
    };
    const Case cases[] = {
        {"2026/12/10 08:30:00", CivilTime{2026, 12, 10, 8, 30, 0}},
        {"2024/02/29 23:59:59", CivilTime{2024, 2, 29, 23, 59, 59}},
        {"2026/1/5 8:30:00", CivilTime{2026, 1, 5, 8, 30, 0}},  // read, though not stored so
        {"23:59:59", CivilTime{1899, 12, 30, 23, 59, 59}},
        {"2018/18/18 23:59:59", std::nullopt},  // the row the table starts with
        {"2023/02/29 10:00:00", std::nullopt},
        {"2026/12/10 24:00:00", std::nullopt},
        {"2026/12/10 08:60:00", std::nullopt},
        {"2026/12/10", std::nullopt},
        {"2026/12/10 08:30:00 ", std::nullopt},
        {"", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadScheduleText(c.text), c.read);
    }
    EXPECT_EQ(FormatSchedule(CivilTime{2026, 1, 5, 8, 3, 9}), "2026/01/05 08:03:09");
    EXPECT_EQ(FormatSchedule(kTimeOnlyDay), "1899/12/30 00:00:00");
}

TEST(ScheduleText, LocalMomentsRoundTrip) {
    const CivilTime t{2026, 12, 10, 8, 30, 0};
    const auto seconds = LocalToSeconds(t);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(LocalFromSeconds(*seconds), t);
    EXPECT_EQ(LocalFromSeconds(*seconds + 1).second, 1);
}

TEST(SysTimingApply, SendsThePickedTimeAndStoresTheScheduleCheckedOrNot) {
    const AutoTiming current{"2018/18/18 23:59:59", true};
    SysTimingInput input;
    input.set_now = CivilTime{2026, 3, 5, 14, 7, 9};
    input.schedule = CivilTime{2026, 12, 10, 8, 30, 0};

    input.auto_checked = true;
    SysTimingOutcome checked = ApplySysTiming(input, current);
    EXPECT_EQ(checked.clock_to_set, LocalToSeconds(input.set_now));
    EXPECT_EQ(checked.timing, (AutoTiming{"2026/12/10 08:30:00", true}));

    // Unchecked: the setting stops; the stored moment stays as it was.
    input.auto_checked = false;
    SysTimingOutcome unchecked = ApplySysTiming(input, current);
    EXPECT_EQ(unchecked.clock_to_set, LocalToSeconds(input.set_now));
    EXPECT_EQ(unchecked.timing, (AutoTiming{"2018/18/18 23:59:59", false}));
}

class AutoClockTest : public ::testing::Test {
  protected:
    static long long At(const char* text) { return *LocalToSeconds(*ReadScheduleText(text)); }
    // A tick of the PC's clock, or the timer stopped (log-out) between two.
    static constexpr long long kStop = LLONG_MIN;
    struct Outcome {
        std::vector<long long> fired;  // the ticks that sent SET_CLOCK
        std::vector<AutoClockStep::Missed> missed;
    };
    Outcome Run(const AutoTiming& timing, const std::vector<long long>& ticks) {
        Outcome out;
        for (long long now : ticks) {
            if (now == kStop) {
                clock.Reset();
                continue;
            }
            const AutoClockStep step = clock.Tick(timing, now);
            EXPECT_FALSE(step.send && step.missed);
            if (step.send) {
                EXPECT_EQ(*step.send, now);  // the PC's own time is sent
                out.fired.push_back(now);
            }
            if (step.missed) out.missed.push_back(*step.missed);
        }
        return out;
    }
    std::vector<long long> Fired(const AutoTiming& timing, const std::vector<long long>& ticks) {
        const Outcome out = Run(timing, ticks);
        EXPECT_TRUE(out.missed.empty());
        return out.fired;
    }
    AutoClock clock;
};

TEST_F(AutoClockTest, FiresOnceAtItsSecond) {
    const long long t = At("2026/12/10 08:30:00");
    const AutoTiming timing{"2026/12/10 08:30:00", true};
    // Two ticks inside the same second still fire once.
    EXPECT_EQ(Fired(timing, {t - 2, t - 1, t, t, t + 1, t + 2}), std::vector<long long>{t});
    // A new moment fires again.
    const AutoTiming later{"2026/12/10 08:30:05", true};
    EXPECT_EQ(Fired(later, {t + 3, t + 4, t + 5, t + 6}), std::vector<long long>{t + 5});
}

// The PC's clock (or a late timer) steps over the moment: sent at the tick
// after it while the moment is at most an hour behind, else reported.
TEST_F(AutoClockTest, AMomentBetweenTwoTicksFiresUpToAnHourLate) {
    const char* text = "2026/12/10 08:30:00";
    const long long t = At(text);
    constexpr long long kMin = 60;
    constexpr long long kHour = 60 * kMin;
    struct Case {
        const char* what;
        std::vector<long long> ticks;  // after the moment t
        std::vector<long long> fired;
        std::optional<long long> missed_at;  // the tick that reports it
    };
    const Case cases[] = {
        {"the timer skips its second", {-1, 1, 2}, {1}, std::nullopt},
        {"a jump of 10 s", {-5, 5, 6, 7}, {5}, std::nullopt},
        {"a jump of 59 min", {-kMin, 58 * kMin, 58 * kMin + 1}, {58 * kMin}, std::nullopt},
        {"a jump that passes it by an hour", {-1, kHour, kHour + 1}, {kHour}, std::nullopt},
        {"a jump of 2 h landing 10 s after it", {-2 * kHour + 10, 10, 11}, {10}, std::nullopt},
        {"a jump that passes it by an hour and 1 s", {-1, kHour + 1, kHour + 2}, {}, kHour + 1},
        {"a jump of 2 h", {-1, 2 * kHour - 1, 2 * kHour, 2 * kHour + 1}, {}, 2 * kHour - 1},
        {"a jump of 3 days", {-1, 72 * kHour}, {}, 72 * kHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock = AutoClock{};
        std::vector<long long> ticks;
        for (long long tick : c.ticks)
            ticks.push_back(t + tick);
        const Outcome out = Run(AutoTiming{text, true}, ticks);
        std::vector<long long> fired;
        for (long long tick : c.fired)
            fired.push_back(t + tick);
        EXPECT_EQ(out.fired, fired);
        std::vector<AutoClockStep::Missed> missed;
        if (c.missed_at) missed.push_back({t, t + *c.missed_at, false});
        EXPECT_EQ(out.missed, missed);
    }
}

// However the PC's clock goes back and forth, a moment is sent or reported
// once; a moment not yet reached still fires after a step back.
TEST_F(AutoClockTest, BackwardJumpsNeverFireTwice) {
    const char* text = "2026/12/10 08:30:00";
    const long long t = At(text);
    struct Case {
        const char* what;
        std::vector<long long> ticks;  // after the moment t
        std::vector<long long> fired;
        size_t missed;
    };
    const Case cases[] = {
        {"sent, then put back before it", {-1, 0, 1, -30, -1, 0, 1, 2}, {0}, 0},
        {"sent after a jump, then put back", {-1, 10, -5, -1, 0, 1, 11}, {10}, 0},
        {"sent, then put back during its second", {0, 0, -1, 0}, {0}, 0},
        {"missed, then put back before it", {-1, 7200, -1, 0, 1}, {}, 1},
        {"put back before it came", {-10, -100, -99, -1, 0, 1}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock = AutoClock{};
        std::vector<long long> ticks;
        for (long long tick : c.ticks)
            ticks.push_back(t + tick);
        const Outcome out = Run(AutoTiming{text, true}, ticks);
        std::vector<long long> fired;
        for (long long tick : c.fired)
            fired.push_back(t + tick);
        EXPECT_EQ(out.fired, fired);
        EXPECT_EQ(out.missed.size(), c.missed);
    }
}

TEST_F(AutoClockTest, NeverFires) {
    const long long t = At("2026/12/10 08:30:00");
    struct Case {
        const char* what;
        AutoTiming timing;
        std::vector<long long> ticks;
    };
    const Case cases[] = {
        {"in the past", {"2026/12/10 08:29:00", true}, {t - 1, t, t + 1}},
        {"the table's first row", {"2018/18/18 23:59:59", true}, {t, At("2018/12/18 23:59:59")}},
        {"the initial time of day", {"23:59:59", true}, {At("2026/12/10 23:59:59")}},
        {"a text in another form", {"2026/12/10 8:30:00", true}, {t - 1, t, t + 1}},
        {"switched off", {"2026/12/10 08:30:00", false}, {t - 1, t, t + 1}},
        {"switched off over a jump", {"2026/12/10 08:30:00", false}, {t - 1, t + 7200}},
        // Already past at the first tick: stored in the past, or passed
        // while the console was not running.
        {"past at the first tick", {"2026/12/10 08:30:00", true}, {t + 1, t + 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock = AutoClock{};
        const Outcome out = Run(c.timing, c.ticks);
        EXPECT_TRUE(out.fired.empty());
        EXPECT_TRUE(out.missed.empty());
    }
}

TEST_F(AutoClockTest, AMomentThatPassesWhileTheTimerStandsIsReportedMissed) {
    const long long t = At("2026/12/10 08:30:00");
    const AutoTiming timing{"2026/12/10 08:30:00", true};
    // Logged out before the moment, logged in again a second after it.
    Outcome out = Run(timing, {t - 1, kStop, t + 1, t + 2});
    EXPECT_TRUE(out.fired.empty());
    EXPECT_EQ(out.missed, (std::vector<AutoClockStep::Missed>{{t, t + 1, true}}));

    // Logged in again before it: it fires at its second as ever.
    clock = AutoClock{};
    out = Run(timing, {t - 60, kStop, t - 2, t - 1, t});
    EXPECT_EQ(out.fired, std::vector<long long>{t});
    EXPECT_TRUE(out.missed.empty());
}

TEST(MissedClockText, SaysTheMomentAndHowFarThePcsClockPassedIt) {
    const long long t = *LocalToSeconds(CivilTime{2026, 12, 10, 8, 30, 0});
    struct Case {
        AutoClockStep::Missed missed;
        const char* text;
    };
    const Case cases[] = {
        {{t, t + 3601, false},
         "missed: scheduled for 2026/12/10 08:30:00, the PC's clock passed it by 1 h 00 min 01 s"},
        {{t, t + 50 * 3600 + 125, false},
         "missed: scheduled for 2026/12/10 08:30:00, the PC's clock passed it by 50 h 02 min 05 s"},
        {{t, t + 125, true},
         "missed: scheduled for 2026/12/10 08:30:00, passed while nobody was logged in; the PC's "
         "clock passed it by 2 min 05 s"},
        {{t, t + 1, true},
         "missed: scheduled for 2026/12/10 08:30:00, passed while nobody was logged in; the PC's "
         "clock passed it by 1 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissedClockText(c.missed), c.text);
}

}  // namespace
}  // namespace qavo
