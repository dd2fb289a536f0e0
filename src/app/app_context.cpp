#include "app/app_context.h"

#include "protection/code_cipher.h"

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

void ResetProgramState() {
    Instance() = AppContext{};
    ResetCipherState();
}
