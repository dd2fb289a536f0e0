// Copying codes to the clipboard (the copy buttons of the detail page and a
// right-click on a row of the licence list) and the notes page's strip of
// editing commands. (A change of the notes box marks the record unsaved like
// any other field of the pages.)
#pragma once

#include <cstddef>
#include <string>

// The notes page's strip of editing commands; button k reports as 412 + k.
inline constexpr int kNotesStrip = 412;

// How long a code copied while the catalogue has a password stays on the
// clipboard.
inline constexpr int kSecretClipboardMs = 60000;

// Copy buttons 180, 195, 210 and 225: the text of 175, 190, 205 and 220.
void CopyFieldToClipboard(int controlId);
// The list's notification: a right-click copies that row's registration code
// without opening or selecting the record.
void CopyCodeFromList(int notification);
// The notes strip's buttons 1-5: Date/Time, Select All, Cut, Copy, Paste.
void NotesToolbarCommand(int button);
// Puts this text into the notes box without counting it as an edit.
void InitNotesBox(const std::string& text);

// A note larger than this opens read-only: editing a text of megabytes in the
// notes box is too slow to be of use.
inline constexpr std::size_t kLargestEditableNote = 1024 * 1024;
inline constexpr const char* kLargeNoteWord = "This note is over 1 MB: it is shown read-only.";
// Shows a stored note in the notes box, read-only (and said so in the status
// bar) when it is larger than kLargestEditableNote.
void ShowNote(const std::string& text);
bool NoteIsReadOnly();

// The caption of a notes strip button asked for its tooltip; "" for other ids.
std::string NotesStripTooltip(int id);

// " (08-31-2014 14:05:09)" for the program clock's now.
std::string DateTimeStamp();
