// korvane --version: the program's name and version on standard output.
#include <iostream>

#include "base/app_context.h"
#include "cli/cli_verb.h"

namespace {
int PrintVersion(const CliArguments&) {
    std::cout << App().programName << " " << App().version << "\n";
    return cliexit::kDone;
}
}  // namespace

CliVerb VersionVerb() {
    return {"version", "", "Print the program's name and version; exit status 0.",
            false,     {}, PrintVersion};
}
