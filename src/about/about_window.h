// The About window "SPLASH": the program's name and version, what it is for,
// its notice, and a button that opens the program's web site.
#pragma once

#include <string>

inline constexpr const char* kAboutForm = "SPLASH";

namespace aboutid {
inline constexpr int kName = 100;
inline constexpr int kDescription = 105;
inline constexpr int kNotice = 110;
inline constexpr int kWebsite = 120;
inline constexpr int kFrame = 125;
}  // namespace aboutid

// The two lines under the description ("|" separates them).
inline constexpr const char* kAboutNotice = "Copyright \u00a9 2014 Korvane|All Rights Reserved";

// Help menu, "&About". A second call brings the open window to the front.
void CreateAboutWindow(const std::string& parent);
void DesignAboutWindow();
void AboutWindowEvents(int id, int msg, int& value, int& cancel);
