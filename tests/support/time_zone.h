#pragma once

// Sets the process's time zone (TZ) for the life of the object, so that a
// test reads local times the same on every machine.

#include <cstdlib>
#include <ctime>
#include <string>

namespace qavo::testing {

class TimeZone {
  public:
    explicit TimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (old) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    bool had_ = false;
    std::string saved_;
};

}  // namespace qavo::testing
