// The one source of "today" and "now". Tests can set it to a fixed moment.
#pragma once

#include <optional>

struct ClockTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

ClockTime Now();
// A fixed moment for tests; std::nullopt returns to the system clock.
void SetClock(std::optional<ClockTime> fixed);
