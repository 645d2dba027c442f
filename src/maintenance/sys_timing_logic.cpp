/*
 * Converts between the schedule's stored text, CivilTime and local epoch seconds, and turns the
 * timing dialog's pickers into a new AutoTiming plus a clock value. It also drives the automatic
 * clock setting tick by tick. AutoClock::Tick accepts only text in the exact stored form, converts
 * it to seconds, and fires once per moment. To do so it keeps the last tick, whether the timer was
 * stopped, and the moment last settled. MissedClockText words a missed moment for display.
 */
#include "maintenance/sys_timing_logic.h"

#include <cstdio>
#include <ctime>

namespace qavo {
namespace {

bool IsLeap(int year) {
    // Gregorian rule: 1900 is not a leap year, while 2000 and 2024 are.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; the caller checks it first.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool ValidTimeOfDay(const CivilTime& t) {
    return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

// Reads `count` unsigned decimal fields separated by `separators`; the text
// must end with the last field.
bool ReadFields(std::string_view text, const char* separators, int* out, int count) {
    size_t i = 0;
    for (int f = 0; f < count; ++f) {
        if (f > 0) {
            // separators[f - 1] sits between fields f - 1 and f. "// ::" gives '/', '/', ' ', ':',
            // ':' for six fields.
            if (i >= text.size() || text[i] != separators[f - 1]) return false;
            ++i;
        }
        const size_t start = i;
        long value = 0;
        // At most four digits are read per field, so the value always fits in an int. A fifth
        // digit then fails at the separator or end check.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        // Each field needs at least one digit.
        if (i == start) return false;
        out[f] = static_cast<int>(value);
    }
    // Any text after the last field rejects the whole.
    return i == text.size();
}

}  // namespace

std::optional<CivilTime> ReadScheduleText(std::string_view text) {
    int f[6];
    CivilTime t;
    // "2026/3/7 8:05:00" reads as 2026, 3, 7, 8, 5, 0. "2026/02/29" fails because DaysIn(2026, 2)
    // is 28.
    if (ReadFields(text, "// ::", f, 6)) {
        t = CivilTime{f[0], f[1], f[2], f[3], f[4], f[5]};
        if (t.year < 1 || t.month < 1 || t.month > 12) return std::nullopt;
        if (t.day < 1 || t.day > DaysIn(t.year, t.month)) return std::nullopt;
    } else if (ReadFields(text, "::", f, 3)) {
        t = kTimeOnlyDay;
        t.hour = f[0];
        t.minute = f[1];
        t.second = f[2];
    } else {
        return std::nullopt;
    }
    // Hour, minute and second ranges are checked for both forms.
    if (!ValidTimeOfDay(t)) return std::nullopt;
    return t;
}

std::string FormatSchedule(const CivilTime& t) {
    char text[64];
    // Precision pads with zeros, giving "2026/03/07 08:05:00".
    std::snprintf(text, sizeof text, "%.4d/%.2d/%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::optional<long long> LocalToSeconds(const CivilTime& t) {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // -1 lets mktime decide whether daylight-saving time applies.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime returns -1 when it cannot represent the moment.
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<long long>(seconds);
}

CivilTime LocalFromSeconds(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

SysTimingOutcome ApplySysTiming(const SysTimingInput& input, const AutoTiming& current) {
    SysTimingOutcome out;
    // nullopt when the picked date cannot be turned into seconds.
    out.clock_to_set = LocalToSeconds(input.set_now);
    out.timing.auto_enabled = input.auto_checked;
    // An unchecked box keeps the moment, so checking it again later shows it.
    out.timing.a_timing = input.auto_checked ? FormatSchedule(input.schedule) : current.a_timing;
    return out;
}

AutoClockStep AutoClock::Tick(const AutoTiming& timing, long long now) {
    // The previous tick and stop flag are captured, then updated before any early return. Every
    // tick, even a disabled one, moves last_tick_ on and clears the stop.
    const std::optional<long long> previous = last_tick_;
    const bool stood = stopped_;
    last_tick_ = now;
    stopped_ = false;
    if (!timing.auto_enabled) return {};
    // Only the stored form can match the PC's clock.
    const auto moment = ReadScheduleText(timing.a_timing);
    // A round trip must give the same text. "2026/3/7 08:05:00" reads but formats as "2026/03/07
    // 08:05:00", so it is refused. A time-only text formats with 1899/12/30 and is refused too.
    if (!moment || FormatSchedule(*moment) != timing.a_timing) return {};
    const auto at = LocalToSeconds(*moment);
    // A moment already sent or reported is never handled again, even if the PC's clock goes back
    // over it.
    if (!at || settled_ == *at) return {};
    // The moment is due at its second, or when it lies between the last tick
    // and this one: the timer came a little late, or the PC's clock was put
    // forward over it.
    const bool between = previous && *previous < *at && *at <= now;
    // With previous = 100, at = 102 and now = 103, it fires. After the clock is set back, with
    // previous = 104, it does not. On the first tick only the exact second counts, and a moment
    // before the first tick never fires.
    if (*at != now && !between) return {};
    settled_ = *at;
    AutoClockStep step;
    // With at = 1000 and now = 4605, the moment is 3605 s late, over kLatestClockSet, so it is
    // missed. With now = 1005 and no stop, now is sent. An exact-second hit is always sent.
    if (*at != now && (stood || now - *at > kLatestClockSet)) {
        step.missed = AutoClockStep::Missed{*at, now, stood};
    } else {
        step.send = now;
    }
    return step;
}

std::string MissedClockText(const AutoClockStep::Missed& missed) {
    // 7205 s late gives "2 h 00 min 05 s", and 65 s gives "1 min 05 s".
    const long long late = missed.seen - missed.scheduled;
    char by[64];
    if (late >= 3600) {
        std::snprintf(by, sizeof by, "%lld h %.2lld min %.2lld s", late / 3600, late / 60 % 60,
                      late % 60);
    } else if (late >= 60) {
        std::snprintf(by, sizeof by, "%lld min %.2lld s", late / 60, late % 60);
    } else {
        std::snprintf(by, sizeof by, "%lld s", late);
    }
    return "missed: scheduled for " + FormatSchedule(LocalFromSeconds(missed.scheduled)) +
           (missed.timer_stood ? ", passed while nobody was logged in; the PC's clock passed it by "
                               : ", the PC's clock passed it by ") +
           by;
}

}  // namespace qavo
