/*
 * One process-wide AppContext, built on first use and reset by assigning a fresh default one in
 * place.
 */
#include "base/app_context.h"

namespace {
AppContext& Instance() {
    static AppContext context;
    return context;
}
}  // namespace

AppContext& App() {
    return Instance();
}

std::string ProgramTitle() {
    return App().programName + " v" + App().version;
}

void ResetAppContext() {
    Instance() = AppContext{};
}
