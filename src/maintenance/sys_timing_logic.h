#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/auto_timing.h"

namespace qavo {

// A local calendar moment, as the pickers of the system timing dialog hold it.
struct CivilTime {
    int year = 2000;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The day a stored time of day without a date stands for.
inline constexpr CivilTime kTimeOnlyDay{1899, 12, 30, 0, 0, 0};

// Reads a stored schedule: "YYYY/MM/DD hh:mm:ss" (one or more digits per
// field) with a date that exists, or a time of day "hh:mm:ss" alone, which
// reads as that time on 30 December 1899. Anything else (such as month 18)
// cannot be read.
std::optional<CivilTime> ReadScheduleText(std::string_view text);

// "%.4d/%.2d/%.2d %.2d:%.2d:%.2d": the form the schedule is stored in and
// compared with the PC's clock.
std::string FormatSchedule(const CivilTime& t);

// Seconds since 1970-01-01 00:00 UTC of a local moment (daylight-saving time
// as the system decides); nullopt when the platform cannot hold it.
std::optional<long long> LocalToSeconds(const CivilTime& t);
CivilTime LocalFromSeconds(long long seconds);

// What "Application" of the system timing dialog does with the pickers.
struct SysTimingInput {
    CivilTime set_now;  // date picker and time picker: the host's new time
    bool auto_checked = false;
    CivilTime schedule;  // the schedule picker (hidden date and shown time)
};
struct SysTimingOutcome {
    std::optional<long long> clock_to_set;  // nullopt: the date cannot be sent
    AutoTiming timing;                      // stored, checked or not
};
SysTimingOutcome ApplySysTiming(const SysTimingInput& input, const AutoTiming& current);

// What one tick of the automatic clock setting comes to.
struct AutoClockStep {
    // A stored moment that passed without being sent.
    struct Missed {
        long long scheduled = 0;   // the moment, in seconds
        long long seen = 0;        // the PC's time at the tick that found it passed
        bool timer_stood = false;  // it passed while the timer was stopped (logged out)
        friend bool operator==(const Missed&, const Missed&) = default;
    };
    std::optional<long long> send;  // the PC's time, to send with SET_CLOCK
    std::optional<Missed> missed;
    friend bool operator==(const AutoClockStep&, const AutoClockStep&) = default;
};

// How far behind the PC's clock a scheduled moment may be and still be sent.
inline constexpr long long kLatestClockSet = 60 * 60;

// The automatic clock setting of the one-second tick. It fires when the
// stored moment is reached: at that second, or at the next tick when the
// moment fell between two ticks, be it that the timer drifted over its
// second or that the PC's clock was put forward over it. A moment the PC's
// clock passed by more than kLatestClockSet, or that passed while the timer
// was stopped, is not sent any more: the tick that finds it reports it
// missed. Each stored moment is sent or reported once, however the PC's
// clock goes back and forth; a moment stored in the past never fires, nor
// does a text that is not in the stored form (such as "2018/18/18 23:59:59"
// or the time-only "23:59:59").
class AutoClock {
  public:
    // `now`: the PC's time in seconds.
    AutoClockStep Tick(const AutoTiming& timing, long long now);
    // The timer stopped (log-out): a moment that passes before the next tick
    // is missed.
    void Reset() { stopped_ = true; }

  private:
    std::optional<long long> last_tick_;
    bool stopped_ = false;
    std::optional<long long> settled_;  // the moment last sent or reported
};

// The journal's detail and the status bar's text for a missed moment:
// "missed: scheduled for 2026/12/10 08:30:00, the PC's clock passed it by
// 2 h 00 min 05 s".
std::string MissedClockText(const AutoClockStep::Missed& missed);

}  // namespace qavo
