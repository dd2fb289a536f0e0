#include "protection/password_session.h"

#include "base/app_context.h"
#include "protection/code_cipher.h"
#include "protection/password_store.h"

void UsePasswordOfSettingsRow() {
    // The login (protection/login) compares what is typed with this.
    const std::string& stored = App().settings.pw;
    SetCurrentPassword(stored.empty() ? "" : DecodePassword(stored));
}

void InitialiseCryptography() {}

void ReleaseCryptography() {}
