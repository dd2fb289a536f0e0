// Entry point of the benchmark program: the cases that drive the main window
// need the application object before the first one runs; Qt draws offscreen
// unless told otherwise.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ui/ez.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EZ_INITAPP(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
