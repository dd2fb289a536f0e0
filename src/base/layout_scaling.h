// The main window's controls grow and shrink with the window: their places at
// load time are recorded once and scaled on every resize.
#pragma once

#include <string>

void CaptureLayout(const std::string& form);
void ScaleLayout(const std::string& form);
