/*
 * Supplies the local date and time, or the fixed moment given to SetClock, which Now returns until
 * it is cleared.
 */
#include "base/clock.h"

#include <ctime>

namespace {
std::optional<ClockTime>& FixedTime() {
    static std::optional<ClockTime> fixed;
    return fixed;
}
}  // namespace

ClockTime Now() {
    if (FixedTime()) {
        return *FixedTime();
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
    return ClockTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SetClock(std::optional<ClockTime> fixed) {
    FixedTime() = fixed;
}
