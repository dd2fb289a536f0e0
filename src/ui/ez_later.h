// Work run from the event loop, after the drawing and input waiting there.
#pragma once

#include <functional>

// Runs `step` on a later turn of the event loop; at once when no event loop
// exists (command-line use).
void EZ_LATER(std::function<void()> step);
