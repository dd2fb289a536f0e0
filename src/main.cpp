#include "cli/cli.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    // A verb on the command line runs without any window.
    const int status = RunCommandLine(argc, argv);
    return status != kNoCommandLine ? status : RunProgram(argc, argv);
}
