/*
 * Builds the help window that explains the Preferences. CreatePreferencesHelpWindow opens the form
 * only when none is open. DesignPreferencesHelpWindow defines the heading font and warning colour,
 * sets the background picture and lays out two columns of labels and frames. The event handler
 * frees the picture when the window is freed and repaints after a resize. Labels take the font and
 * colour that are current when they are made, so the design steps switch these around each group.
 */
#include "preferences/preferences_help.h"

#include "ui/ez.h"

namespace {
constexpr int kFontHeading = 40;    // Verdana 11 bold
constexpr int kFontBody = 6;        // Verdana 10, program-wide
constexpr int kColourWarning = 50;  // dark red

// The left and right columns start at 2 and 42 units; with a width of 37, each fits inside the
// 81-wide form.
constexpr double kLeft = 2;
constexpr double kRight = 42;
constexpr double kColumnWidth = 37;

// Switches to the heading font for one label and back to the body font, so it must be called while
// the body font is current.
void Heading(int id, double col, double row, const char* text) {
    EZ_USEFONT(kFontHeading);
    EZ_LABEL(id, col, row, kColumnWidth, 1.25, text, "");
    EZ_USEFONT(kFontBody);
}

// Indented by one unit and made 1.5 narrower than the heading, so the text ends at col + 36.5,
// inside its column.
void Body(int id, double col, double row, double h, const std::string& text) {
    EZ_LABEL(id, col + 1, row, kColumnWidth - 1.5, h, text, "");
}

void DesignLeftColumn() {
    Heading(100, kLeft, 0.75, "Add 'Created On' Comments:");
    Body(105, kLeft, 2.25, 3.75,
         "When using the Quick Entry method, the current date will automatically be added as a "
         "comment.");
    Heading(110, kLeft, 6.25, "Saving Files:");
    Body(115, kLeft, 7.75, 3.75,
         "Installation Files and other Registration Files are saved in a separate folder below "
         "the Database folder.");
    Heading(120, kLeft, 15.5, "Default Email:");
    Heading(130, kLeft, 23.25, "Default Name:");
    Body(135, kLeft, 11.5, 2.5, "This method was selected for optimal performance.");
    EZ_SHAPE(140, kLeft, 17, kColumnWidth, 5.5, "");
    Body(145, kLeft, 17.25, 5,
         "When selecting 'Registered EMail' as a Registration Type, the value entered here will "
         "automatically be inserted into the corresponding form field");
    EZ_SHAPE(150, kLeft, 24.75, kColumnWidth, 5.5, "");
    Body(155, kLeft, 25, 5,
         "Like the Default Email, this option will auto-fill your name when the 'Registered To' "
         "Name is selected as the Registration Type");
}

void DesignRightColumn() {
    // Each frame sits 0.75 outside its column and is 1.5 wider, enclosing the labels: 160 spans
    // rows 0.25 to 14.5 around the left column's first topics, and 165 and 170 enclose the right
    // column's text and its warning.
    EZ_SHAPE(160, kLeft - 0.75, 0.25, kColumnWidth + 1.5, 14.25, "");
    EZ_SHAPE(165, kRight - 0.75, 0.25, kColumnWidth + 1.5, 20.25, "");
    EZ_SHAPE(170, kRight - 0.75, 21.25, kColumnWidth + 1.5, 9, "");
    Heading(175, kRight, 0.75, "Encryption:");
    Body(180, kRight, 2.25, 7,
         std::string("When 'Use Encryption' is selected, all registration codes will be saved to "
                     "the database with encryption. ") +
             "This prevents someone from viewing your codes directly from the database.  The "
             "encryption is based on the password you supply.");
    Body(185, kRight, 9.5, 2.5,
         "Use passwords with letters, numbers, and symbols for better encryption.");
    Body(190, kRight, 12.25, 3.75,
         "You may change the password as often as you like, the existing records will be "
         "re-encrypted with the new password.");
    Body(195, kRight, 16.25, 3.75,
         "You can remove the encryption by Checking the 'Use Encryption' checkbox, but leaving "
         "the Password and Confirm Password fields blank.");
    // The warning colour stays in force for the heading and its text and is set back right after
    // them.
    EZ_COLOR(kColourWarning, -1);
    Heading(200, kRight, 21.75, "WARNING:");
    Body(205, kRight, 23.25, 6,
         "Your Password is also encrypted using a different encryption algorithm to increase "
         "security.  If you forget your password there will be no way to retrieve your "
         "registration codes.");
    EZ_COLOR(-1, -1);
}
}  // namespace

void CreatePreferencesHelpWindow(const std::string& parent) {
    if (EZ_ISFORM(kPreferencesHelpForm)) {
        return;  // already open beside the Preferences
    }
    EZ_FORM(kPreferencesHelpForm, parent, "Additional Information About Preferences", 0, 0, 81,
            31.5, "CZ");
}

void DesignPreferencesHelpWindow() {
    EZ_DEFFONT(kFontHeading, "Verdana", 11, "BV");
    EZ_DEFCOLORL(kColourWarning, 170, 20, 20);
    // The picture belongs to this opening of the window: loaded here, painted
    // by the toolkit over the whole client area whenever it is erased, freed
    // with the window.
    EZ_SETFORMPICTURE(kPreferencesHelpForm, kPreferencesHelpPicture);
    EZ_USEFONT(kFontBody);
    DesignLeftColumn();
    DesignRightColumn();
    EZ_USEFONT(-1);
}

void PreferencesHelpWindowEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    (void)cancel;
    // Only messages of the form itself, id 0, are handled.
    if (id != 0) {
        return;
    }
    if (msg == EZ_FreeNow) {
        // Releases the picture loaded at design time when the window is freed.
        EZ_SETFORMPICTURE(kPreferencesHelpForm, "");
    } else if (msg == EZ_Size) {
        // One repaint once the resize has settled, not one per step.
        EZ_REDRAWFORM(kPreferencesHelpForm);
    }
}
