#include "protection/password_session.h"

#include "base/app_context.h"
#include "protection/code_cipher.h"
#include "protection/password_store.h"

void UsePasswordOfSettingsRow() {
    // The login window is not part of this build: a catalogue with a password
    // opens like any other, but its codes are still read and written enciphered.
    const std::string& stored = App().settings.pw;
    SetCurrentPassword(stored.empty() ? "" : DecodePassword(stored));
}

void InitialiseCryptography() {}

void ReleaseCryptography() {}
