// The password of the open catalogue for this run of the program, and the
// lifetime of the cryptography facility.
#pragma once

#include <string>

// CurrentPassword from the stored password of the loaded settings row.
void UsePasswordOfSettingsRow();

// The cryptography facility is self-contained: setting it up and releasing it
// only bracket its use.
void InitialiseCryptography();
void ReleaseCryptography();
