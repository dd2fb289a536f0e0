// A dialog seam for tests: the test queues the dialogs it expects, in order,
// with their answers. Every dialog raised is recorded. A dialog that does not
// match the next expectation fails the test and gets a neutral answer (No,
// cancel, empty path); expectations left over fail the test at the end.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui/ez_dialogs.h"

enum class DialogKind { Message, Input, OpenFile, SaveFile, Folder, ShellOpen, Print };

struct DialogRecord {
    DialogKind kind = DialogKind::Message;
    std::string form;
    std::string title;
    std::string text;     // message text, input prompt, shell target
    std::string buttons;  // message boxes: "Okay", "YN", ... ("" for custom captions)
    std::vector<std::string> captions;
    char icon = 0;
    std::string folder;  // file and folder dialogs
    std::string file;
    std::string filter;
    std::string defaultExtension;
};

class ScriptedDialogs : public EzDialogSeam {
  public:
    ScriptedDialogs();  // installs itself as the seam
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // A message box whose title or text contains `match`; answered with
    // `answer` (1 = Yes/OK, 0 = No, for custom buttons their number or -1).
    ScriptedDialogs& expectMessage(const std::string& match, int answer = 1);
    // Both the title and a part of the text must match.
    ScriptedDialogs& expectMessage(const std::string& title, const std::string& textPart,
                                   int answer);
    ScriptedDialogs& expectInput(const std::string& typed);
    ScriptedDialogs& expectInputCancel();
    ScriptedDialogs& expectOpenFile(const std::string& path);  // "" = cancelled
    ScriptedDialogs& expectSaveFile(const std::string& path);  // "" = cancelled
    ScriptedDialogs& expectFolder(const std::string& path);    // "" = cancelled
    ScriptedDialogs& expectShellOpen(EzOpenResult result = EzOpenResult::Opened);
    // The print dialog, answered with this choice (a PDF file, as a printer
    // is chosen) or cancelled.
    ScriptedDialogs& expectPrint(const EzPrintChoice& choice);
    ScriptedDialogs& expectPrintCancel();

    const std::vector<DialogRecord>& raised() const { return raised_; }
    std::vector<DialogRecord> raisedOf(DialogKind kind) const;
    size_t pending() const { return expected_.size(); }
    int beeps() const { return beeps_; }
    const std::vector<std::string>& helpPages() const { return helpPages_; }

    // EzDialogSeam
    int messageBox(const EzMessageBox& box) override;
    std::string inputBox(const std::string& form, const std::string& prompt,
                         const std::string& title, const std::string& initial,
                         bool& cancelled) override;
    std::string fileDialog(const EzFileDialog& dialog) override;
    std::string folderDialog(const std::string& form, const std::string& title,
                             const std::string& folder) override;
    EzOpenResult shellOpen(const std::string& target) override;
    bool printDialog(const std::string& form, const std::string& title,
                     EzPrintChoice& choice) override;
    void beep() override { ++beeps_; }
    void showHelp(const std::string& form, const std::string& page) override;

  private:
    struct Expectation {
        explicit Expectation(DialogKind k) : kind(k) {}
        DialogKind kind;
        std::string title;  // message boxes: must occur in the title ...
        std::string text;   // ... and this in the text; with only `either`, one of them
        std::string either;
        int answer = 1;
        std::string reply;
        bool cancel = false;
        EzOpenResult openResult = EzOpenResult::Opened;
        EzPrintChoice print;
    };

    // Records the dialog and takes the matching expectation; false (after a
    // test failure) when the dialog was not the one expected next.
    bool take(const DialogRecord& record, Expectation& out);
    static std::string describe(const DialogRecord& record);

    EzDialogSeam* previous_;
    std::deque<Expectation> expected_;
    std::vector<DialogRecord> raised_;
    std::vector<std::string> helpPages_;
    int beeps_ = 0;
};

const char* dialogKindName(DialogKind kind);
