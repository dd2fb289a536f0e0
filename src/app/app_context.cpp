/*
 * Keeps the one AppContext that App() hands out; ResetProgramState replaces it with a default one
 * and also resets the cipher, list and attachment state.
 */
#include "app/app_context.h"

#include "attachments/attachments.h"
#include "catalogue/licence_list.h"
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
    ResetListState();
    ResetAttachmentState();
}
