// The name of this computer, as the system calls it.
#pragma once

#include <string>

// The host name; "this computer" when the system gives none.
std::string MachineName();
