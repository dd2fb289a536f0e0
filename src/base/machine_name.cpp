/*
 * Finds the computer's name from COMPUTERNAME on Windows or gethostname elsewhere, with a fixed
 * text when neither gives one.
 */
#include "base/machine_name.h"

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

std::string MachineName() {
#ifdef _WIN32
    if (const char* name = std::getenv("COMPUTERNAME"); name != nullptr && *name != 0) {
        return name;
    }
#else
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != 0) {
        return name;
    }
#endif
    return "this computer";
}
