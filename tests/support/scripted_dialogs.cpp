/*
 * Replaces the toolkit's dialogs for the lifetime of one object: tests queue expectations with the
 * chainable expect* calls, and each dialog the program raises is answered from the front of that
 * queue. Every raised dialog is recorded first in `raised_`, matched or not, so tests can inspect
 * them afterwards with raisedOf. Expectations are consumed strictly in order by take(); a dialog
 * that does not match the front fails the test and gets a fallback answer, and the front stays
 * queued. On destruction the previous seam is restored and each expectation still queued fails the
 * test.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

}  // namespace

// Falls back to "dialog" for a value outside the listed kinds.
const char* dialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Message:
            return "message box";
        case DialogKind::Input:
            return "input box";
        case DialogKind::OpenFile:
            return "open-file dialog";
        case DialogKind::SaveFile:
            return "save-file dialog";
        case DialogKind::Folder:
            return "folder dialog";
        case DialogKind::ShellOpen:
            return "shell open";
        case DialogKind::Print:
            return "print dialog";
    }
    return "dialog";
}

// The seam in place before is kept so that the destructor can put it back.
ScriptedDialogs::ScriptedDialogs() : previous_(&EZ_DIALOGS()) {
    EZ_SETDIALOGSEAM(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // When the seam in place before was this same object, none is set.
    EZ_SETDIALOGSEAM(previous_ == this ? nullptr : previous_);
    // Each leftover expectation fails the test, with the parts it would have matched.
    for (const Expectation& e : expected_) {
        ADD_FAILURE() << "Expected " << dialogKindName(e.kind) << " never came"
                      << (e.either.empty() ? "" : ": \"" + e.either + "\"")
                      << (e.title.empty() ? "" : ": title \"" + e.title + "\"")
                      << (e.text.empty() ? "" : ", text \"" + e.text + "\"");
    }
}

// One string, found in either the title or the text, matches.
ScriptedDialogs& ScriptedDialogs::expectMessage(const std::string& match, int answer) {
    Expectation e(DialogKind::Message);
    e.either = match;
    e.answer = answer;
    expected_.push_back(e);
    return *this;
}

// Both parts must be found; an empty part matches any title or text, because find("") returns 0.
ScriptedDialogs& ScriptedDialogs::expectMessage(const std::string& title,
                                                const std::string& textPart, int answer) {
    Expectation e(DialogKind::Message);
    e.title = title;
    e.text = textPart;
    e.answer = answer;
    expected_.push_back(e);
    return *this;
}

// The reply is returned as if the user had typed it and pressed OK.
ScriptedDialogs& ScriptedDialogs::expectInput(const std::string& typed) {
    Expectation e(DialogKind::Input);
    e.reply = typed;
    expected_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInputCancel() {
    Expectation e(DialogKind::Input);
    e.cancel = true;
    expected_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const std::string& path) {
    Expectation e(DialogKind::OpenFile);
    e.reply = path;
    expected_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const std::string& path) {
    Expectation e(DialogKind::SaveFile);
    e.reply = path;
    expected_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFolder(const std::string& path) {
    Expectation e(DialogKind::Folder);
    e.reply = path;
    expected_.push_back(e);
    return *this;
}

// The result given to the program's next shell open.
ScriptedDialogs& ScriptedDialogs::expectShellOpen(EzOpenResult result) {
    Expectation e(DialogKind::ShellOpen);
    e.openResult = result;
    expected_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrint(const EzPrintChoice& choice) {
    Expectation e(DialogKind::Print);
    e.print = choice;
    expected_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrintCancel() {
    Expectation e(DialogKind::Print);
    e.cancel = true;
    expected_.push_back(e);
    return *this;
}

// Copies of the raised dialogs of one kind, in the order they were raised.
std::vector<DialogRecord> ScriptedDialogs::raisedOf(DialogKind kind) const {
    std::vector<DialogRecord> out;
    for (const DialogRecord& r : raised_) {
        if (r.kind == kind)
            out.push_back(r);
    }
    return out;
}

std::string ScriptedDialogs::describe(const DialogRecord& r) {
    return std::string(dialogKindName(r.kind)) + " titled \"" + r.title + "\" with text \"" +
           r.text + "\"";
}

// Only the front expectation is tried. A mismatch leaves it queued, so a later dialog can still
// match it.
bool ScriptedDialogs::take(const DialogRecord& record, Expectation& out) {
    raised_.push_back(record);
    if (expected_.empty()) {
        ADD_FAILURE() << "Unexpected " << describe(record);
        return false;
    }
    const Expectation& next = expected_.front();
    bool matches = next.kind == record.kind;
    // Message boxes alone are matched on their words; every other kind matches on its kind only.
    if (matches && record.kind == DialogKind::Message) {
        // `either` takes precedence when set; the separate title and text parts are then ignored.
        if (!next.either.empty())
            matches = contains(record.title, next.either) || contains(record.text, next.either);
        else
            matches = contains(record.title, next.title) && contains(record.text, next.text);
    }
    if (!matches) {
        ADD_FAILURE() << "Unexpected " << describe(record) << "; the next expected was a "
                      << dialogKindName(next.kind)
                      << (next.either.empty() ? "" : " matching \"" + next.either + "\"")
                      << (next.title.empty() ? "" : " titled \"" + next.title + "\"")
                      << (next.text.empty() ? "" : " with text \"" + next.text + "\"");
        return false;
    }
    // Copied out before the pop, because `next` refers to the element being removed.
    out = next;
    expected_.pop_front();
    return true;
}

int ScriptedDialogs::messageBox(const EzMessageBox& box) {
    DialogRecord r;
    r.kind = DialogKind::Message;
    r.form = box.form;
    r.title = box.title;
    r.text = box.text;
    r.buttons = box.buttons;
    r.captions = box.captions;
    r.icon = box.icon;
    Expectation e(DialogKind::Message);
    if (take(r, e))
        return e.answer;
    // Fallback for an unexpected message box: -1 when it has captions of its own, 0 for buttons
    // "YN", otherwise 1.
    if (!box.captions.empty())
        return -1;
    return box.buttons == "YN" ? 0 : 1;
}

std::string ScriptedDialogs::inputBox(const std::string& form, const std::string& prompt,
                                      const std::string& title, const std::string& initial,
                                      bool& cancelled) {
    DialogRecord r;
    r.kind = DialogKind::Input;
    r.form = form;
    r.title = title;
    r.text = prompt;
    r.file = initial;
    Expectation e(DialogKind::Input);
    // Set first so that every failure path reports a cancel; cleared only when an expected reply
    // is returned.
    cancelled = true;
    if (!take(r, e) || e.cancel)
        return {};
    cancelled = false;
    return e.reply;
}

std::string ScriptedDialogs::fileDialog(const EzFileDialog& d) {
    DialogRecord r;
    r.kind = d.save ? DialogKind::SaveFile : DialogKind::OpenFile;
    r.form = d.form;
    r.title = d.title;
    r.folder = d.folder;
    r.file = d.file;
    r.filter = d.filter;
    r.defaultExtension = d.defaultExtension;
    Expectation e(r.kind);
    // An unexpected file dialog returns an empty path.
    return take(r, e) ? e.reply : std::string();
}

std::string ScriptedDialogs::folderDialog(const std::string& form, const std::string& title,
                                          const std::string& folder) {
    DialogRecord r;
    r.kind = DialogKind::Folder;
    r.form = form;
    r.title = title;
    r.folder = folder;
    Expectation e(DialogKind::Folder);
    return take(r, e) ? e.reply : std::string();
}

EzOpenResult ScriptedDialogs::shellOpen(const std::string& target) {
    DialogRecord r;
    r.kind = DialogKind::ShellOpen;
    r.text = target;
    Expectation e(DialogKind::ShellOpen);
    // An unexpected shell open returns Failed.
    return take(r, e) ? e.openResult : EzOpenResult::Failed;
}

bool ScriptedDialogs::printDialog(const std::string& form, const std::string& title,
                                  EzPrintChoice& choice) {
    DialogRecord r;
    r.kind = DialogKind::Print;
    r.form = form;
    r.title = title;
    Expectation e(DialogKind::Print);
    // `choice` is left as it came when the dialog was unexpected or scripted as cancelled.
    if (!take(r, e) || e.cancel)
        return false;
    choice = e.print;
    return true;
}

// Help requests bypass the expectations entirely: the page is only appended to `helpPages_`, and
// the form is ignored.
void ScriptedDialogs::showHelp(const std::string& form, const std::string& page) {
    (void)form;
    helpPages_.push_back(page);
}
