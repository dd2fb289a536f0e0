// Everything modal or outside the window goes through one seam: message boxes,
// input boxes, file and folder dialogs, opening a document or address with its
// associated program, the beep and the help call. The Qt seam shows real
// dialogs; tests install a scripted one.
#pragma once

#include <string>
#include <vector>

struct EzMessageBox {
    std::string form;  // owner form, empty = none
    std::string text;  // "|" breaks a line; icon marker already removed
    std::string title;
    std::string buttons;                // "Okay", "Ok", "OK", "YN" (EZ_MSGBOX) or "" (EZ_MSGBOXEX)
    std::vector<std::string> captions;  // EZ_MSGBOXEX: the button captions
    char icon = 0;                      // 'i', '!', '?', 'S' or 0
};

struct EzFileDialog {
    std::string form;
    std::string title;
    std::string folder;
    std::string file;              // proposed name (save dialog)
    std::string filter;            // "SQLite Database|*.db*"
    std::string defaultExtension;  // save dialog
    bool save = false;
};

// What the print dialog chose: a printer, or a PDF file printed to instead.
struct EzPrintChoice {
    std::string printer;  // the printer's name; empty when printing to a file
    std::string pdfFile;  // the PDF file printed to; empty for a printer
    int copies = 1;
    int fromPage = 0;  // from 1; 0 for every page
    int toPage = 0;
    bool landscape = false;
    double pageWidthPt = 0;  // the paper in points; 0 for the printer's own
    double pageHeightPt = 0;
};

// Result of opening a document or address with its associated program.
enum class EzOpenResult { Opened, NotFound, NoAssociation, Failed };

class EzDialogSeam {
  public:
    virtual ~EzDialogSeam() = default;
    // Returns the number of the pressed button: for "YN" 1 = Yes, 0 = No and -1
    // for Escape or the close box; for a
    // single button 1; for EZ_MSGBOXEX the caption's number from 1, -1 when closed.
    virtual int messageBox(const EzMessageBox& box) = 0;
    // Returns the typed text, or an empty text when cancelled (cancelled = true).
    virtual std::string inputBox(const std::string& form, const std::string& prompt,
                                 const std::string& title, const std::string& initial,
                                 bool& cancelled) = 0;
    // Like inputBox, for a secret: what is typed is not shown.
    virtual std::string secretBox(const std::string& form, const std::string& prompt,
                                  const std::string& title, bool& cancelled) {
        return inputBox(form, prompt, title, "", cancelled);
    }
    // Returns the chosen path or an empty text.
    virtual std::string fileDialog(const EzFileDialog& dialog) = 0;
    virtual std::string folderDialog(const std::string& form, const std::string& title,
                                     const std::string& folder) = 0;
    virtual EzOpenResult shellOpen(const std::string& target) = 0;
    // The print dialog: true with the choice filled in, false when cancelled.
    // A seam without printers answers cancelled.
    virtual bool printDialog(const std::string& form, const std::string& title,
                             EzPrintChoice& choice) {
        (void)form;
        (void)title;
        (void)choice;
        return false;
    }
    virtual void beep() = 0;
    virtual void showHelp(const std::string& form, const std::string& page) = 0;
};

// Installs a seam (not owned); nullptr restores the Qt seam.
void EZ_SETDIALOGSEAM(EzDialogSeam* seam);
EzDialogSeam& EZ_DIALOGS();

// Message texts end in an optional icon marker "{i}", "{!}", "{?}" or "{S}".
int EZ_MSGBOX(const std::string& form, const std::string& text, const std::string& title,
              const std::string& buttons);
int EZ_MSGBOXEX(const std::string& form, const std::string& text, const std::string& title,
                const std::vector<std::string>& captions, char icon, const std::string& props);
std::string EZ_INPUTBOX(const std::string& form, const std::string& prompt,
                        const std::string& title, const std::string& initial, bool& cancelled);
// An input box whose text is masked (passwords).
std::string EZ_SECRETBOX(const std::string& form, const std::string& prompt,
                         const std::string& title, bool& cancelled);
std::string EZ_OPENFILE(const std::string& form, const std::string& title,
                        const std::string& folder, const std::string& filter,
                        const std::string& props);
std::string EZ_SAVEFILE(const std::string& form, const std::string& title,
                        const std::string& folder, const std::string& file,
                        const std::string& filter, const std::string& defaultExtension,
                        const std::string& props);
std::string EZ_BROWSEFOLDER(const std::string& form, const std::string& title,
                            const std::string& folder);
EzOpenResult EZ_SHELLOPEN(const std::string& target);
// The print dialog; false when cancelled.
bool EZ_PRINTDIALOG(const std::string& form, const std::string& title, EzPrintChoice& choice);
void EZ_BEEP();
void EZ_HELP(const std::string& form, const std::string& page);
