// The lock of an open catalogue that has a password: after the idle time set
// in Preferences and on File > Lock (Ctrl+L). Every window of the program is
// hidden with what it holds, the key and the password are wiped from memory,
// a code on the clipboard is cleared, and the LOGIN window asks for the
// password before anything is shown again.
#pragma once

inline constexpr int kLockMenu = 9040;  // File, "&Lock"

// Locks now and waits in the LOGIN window until the password is given again
// or the program is closed from it. Nothing happens for a catalogue without a
// password or while it is locked already.
void LockCatalogue();
bool CatalogueLocked();

// The idle lock of the open catalogue from its protection row (0 minutes: off).
void ArmIdleLock();

// A window above the catalogue that holds secrets of its own (a password box)
// gives the lock two steps: `hide` empties it while the catalogue locks (the
// key is still there), `show` fills it again after the password was given. A
// pair given twice is kept once.
using LockStep = void (*)();
void AddLockSteps(LockStep hide, LockStep show);
