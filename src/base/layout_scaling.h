// The main window's controls grow and shrink with the window: their places at
// load time are recorded once and scaled on every resize.
#pragma once

#include <string>

// The main window's smallest size, in character units.
inline constexpr double kMainMinWidth = 110;
inline constexpr double kMainMinHeight = 33;

// Where the main window opens and at which size, in character units.
struct WindowPlace {
    double col = 0;
    double row = 0;
    double width = kMainMinWidth;
    double height = kMainMinHeight;
};

// The main window's place from section "PREVSTATE" of the settings file ("C",
// "R", "W", "H"). A value that is missing or not a number takes its default
// (0, 0, 110, 33); the size is held between the window's smallest size and the
// screen, and the place so that the window stays on the screen. A column and
// row of 0 mean centred.
WindowPlace MainWindowPlace();

void CaptureLayout(const std::string& form);
void ScaleLayout(const std::string& form);
