/*
 * Copies codes to the clipboard from the detail page's copy buttons and from a right-click on the
 * licence list, and runs the notes strip's editing commands on the notes box. A stored code is
 * deciphered, and placed as a timed secret, while a password is set. noteReadOnly is set by
 * ShowNote and read by NotesToolbarCommand to refuse the buttons that change the note. Each copy
 * is confirmed in the status bar, with a beep when the settings ask for it.
 */
#include "catalogue/clipboard_notes.h"

#include <cstdio>

#include "base/app_context.h"
#include "base/clock.h"
#include "base/sql_error_log.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {

// Puts a code on the clipboard: while the catalogue has a password, as a secret
// that clipboard managers leave alone and that goes again after a minute.
// Returns the note for the status bar ("" or " (clears in 60 s)").
std::string PutCode(const std::string& code) {
    // With no password, or an empty code, the text goes on the clipboard as ordinary text with no
    // note; otherwise the note comes from kSecretClipboardMs, 60000 ms giving " (clears in 60 s)".
    if (CurrentPassword().empty() || code.empty()) {
        EZ_SETCLIPBOARD(code);
        return "";
    }
    EZ_SETCLIPBOARDSECRET(code, kSecretClipboardMs);
    return " (clears in " + std::to_string(kSecretClipboardMs / 1000) + " s)";
}

void ConfirmCopy(const std::string& text) {
    if (App().settings.BingOnCopy != 0) {
        EZ_BEEP();
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, text);
}

// The stored registration code of a licence; false when it cannot be read.
bool StoredCode(long long swid, std::string& code) {
    const std::string statement = "SELECT * FROM licenses WHERE SWID = ?";
    const int set = slGetUnusedSetNumber();
    // The id is bound, not pasted into the statement; a failed select is logged and returned as
    // not found.
    if (slSelBind(statement, set, {slBuildBindDat(std::to_string(swid))}, "E") != 0) {
        slCloseSet(set);
        ReportSqlError(statement);
        return false;
    }
    // Only the first matching row is read; a found row with an empty RegKey is turned away by the
    // caller.
    const bool found = slGetRow(set) != 0;
    if (found) {
        code = slFN("RegKey", set);
    }
    slCloseSet(set);
    return found;
}

// The notes strip acts on the notes box: the one editable control of its page.
constexpr int kEditTarget = mainid::kNotes;

void InsertDateTime() {
    const std::string selected = EZ_RTGETSELTEXT(kMainForm, kEditTarget);
    if (!selected.empty()) {
        EZ_SETCLIPBOARD(selected);
    }
    // The selected text goes to the clipboard, then the selection is replaced by itself plus the
    // stamp, so "Paid" becomes "Paid (08-31-2014 14:05:09)".
    EZ_RTREPLACESEL(kMainForm, kEditTarget, selected + DateTimeStamp());
}

void CutSelection() {
    EZ_SETCLIPBOARD(EZ_RTGETSELTEXT(kMainForm, kEditTarget));
    EZ_RTREPLACESEL(kMainForm, kEditTarget, "");
}

void CopySelection() {
    const std::string selected = EZ_RTGETSELTEXT(kMainForm, kEditTarget);
    if (!selected.empty()) {
        EZ_SETCLIPBOARD(selected);
    }
}
}  // namespace

std::string DateTimeStamp() {
    const ClockTime now = Now();
    char text[40];
    std::snprintf(text, sizeof text, " (%02d-%02d-%04d %02d:%02d:%02d)", now.month, now.day,
                  now.year, now.hour, now.minute, now.second);
    return text;
}

void CopyFieldToClipboard(int controlId) {
    // Each copy button stands right of its field: 180 copies 175, 195 copies 190, ...
    const std::string text = EZ_GETTEXT(kMainForm, controlId - 5);
    ConfirmCopy("Copied!" + PutCode(text));
}

void CopyCodeFromList(int notification) {
    if (notification != EZ_NotifyRightClick) {
        return;
    }
    const int row = EZ_LVCLICKEDROW(kMainForm, mainid::kLicenceList);
    // A negative row means the click hit no row.
    if (row < 0) {
        return;
    }
    // The row's hidden value is its SWID; 0 is taken as no record.
    const long long swid = EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, row);
    std::string code;
    if (swid == 0 || !StoredCode(swid, code) || code.empty()) {
        return;
    }
    if (!CurrentPassword().empty()) {
        code = DecipherText(code, CurrentPassword());
    }
    ConfirmCopy("RegCode Copied" + PutCode(code));
}

void NotesToolbarCommand(int button) {
    // A read-only note is only selected and copied.
    const bool changesTheNote = button == 1 || button == 3 || button == 5;
    if (changesTheNote && NoteIsReadOnly()) {
        return;
    }
    switch (button) {
        case 1:
            InsertDateTime();
            break;
        case 2:
            EZ_RTSELECT(kMainForm, kEditTarget, 0, -1);
            break;
        case 3:
            CutSelection();
            break;
        case 4:
            CopySelection();
            break;
        case 5:
            EZ_RTREPLACESEL(kMainForm, kEditTarget, EZ_GETCLIPBOARD());
            break;
        default:
            break;
    }
}

std::string NotesStripTooltip(int id) {
    static const char* const kCaptions[] = {"Date/Time", "Select All", "Cut", "Copy", "Paste"};
    // Ids 413 to 417 map to buttons 1 to 5, e.g. 415 gives "Cut"; anything else, 412 itself
    // included, gives "".
    const int button = id - kNotesStrip;
    return button >= 1 && button <= 5 ? kCaptions[button - 1] : "";
}

namespace {
bool noteReadOnly = false;
}  // namespace

bool NoteIsReadOnly() {
    return noteReadOnly;
}

void ShowNote(const std::string& text) {
    // The test is on bytes: a note of exactly kLargestEditableNote bytes stays editable.
    noteReadOnly = text.size() > kLargestEditableNote;
    EZ_SETREADONLY(kMainForm, mainid::kNotes, noteReadOnly);
    EZ_SETTEXT(kMainForm, mainid::kNotes, text);
    if (noteReadOnly) {
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, kLargeNoteWord);
    }
}

void InitNotesBox(const std::string& text) {
    const long long unsaved = EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved);
    // While -8 sits in the unsaved slot the text change is not taken as an edit; the earlier value
    // is put back afterwards, so a pending unsaved state is neither lost nor invented.
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
    EZ_SETTEXT(kMainForm, mainid::kNotes, text);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, unsaved);
}
