// One running program per user: a second start hands what it was asked to
// open to the program already running, over a local socket only that user can
// reach, and ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The words of the command line the toolkit left (its own options, such as
// -platform, taken out), without the program's name.
std::vector<std::string> EZ_PROGRAMARGUMENTS();

// Passes `request` to a running program listening at `name`; true when it
// took it (this start should then end), false when none is running.
bool EZ_HANDTORUNNING(const std::string& name, const std::string& request, int timeoutMs);

// Listens at `name` for the requests of later starts: each is handed to
// `onRequest` in the event loop. A stale socket left by a program that
// crashed is replaced. False when listening is not possible.
bool EZ_LISTENFORSTARTS(const std::string& name,
                        std::function<void(const std::string& request)> onRequest);
void EZ_STOPLISTENING();

// Shows the form in front of the others, restored when minimised.
void EZ_RAISEFORM(const std::string& form);
