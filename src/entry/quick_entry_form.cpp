#include "entry/quick_entry_form.h"

#include "catalogue/detail_view.h"
#include "catalogue/licence_list.h"
#include "entry/quick_entry_categories.h"
#include "entry/quick_entry_checks.h"
#include "entry/quick_entry_save.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {
constexpr int kBackColour = 23;
constexpr int kLabelColour = 1;  // dark blue on the light picture
constexpr int kFontLabel = 7;    // Verdana 10 bold, program-wide
constexpr int kBoxColour = 15;   // white boxes, readable on the picture
constexpr const char* kPicture = "$bluebk3";

// A label right-aligned before its box (at `col` and `width`, on its box's row).
void Label(int id, double col, double row, double width, const char* text) {
    EZ_LABEL(id, col, row, width, 1.375, text, ">");
}

void DesignLabels() {
    using namespace qeid;
    EZ_COLOR(kLabelColour, -1);  // no fill: the picture shows through
    EZ_USEFONT(kFontLabel);
    Label(kTitleLabel, 0.125, 0.625, 17.125, "Software Title:");
    Label(kCategoryLabel, 0.125, 2.0625, 17.125, "Category:");
    Label(kVersionLabel, 39.375, 2.0625, 8.125, "Version:");
    Label(kCodeLabel, 0.125, 3.625, 17.125, "Reg/Key Code:");
    Label(kDateLabel, 0.125, 6, 17.125, "Purchase Date:");
    Label(kOrderLabel, 40, 6, 7, "Order #");
    Label(kAmountLabel, 0.125, 7.375, 17.125, "Amount:");
    Label(kSellerLabel, 0.125, 8.75, 17.125, "Seller:");
    Label(kWebsiteLabel, 0.125, 10.125, 17.125, "Product Website:");
    Label(kDownloadLabel, 0.125, 11.5, 17.125, "Download URL:");
    Label(kCommentsLabel, 0.125, 12.9375, 17.125, "Comments:");
    EZ_LABEL(kSaveLabel, 23.75, 16.9375, 12, 2, "Save &|Add New", "");
    EZ_LABEL(kExitLabel, 43.375, 16.9375, 8, 2, "Exit", "");
}

void DesignBoxes() {
    using namespace qeid;
    EZ_COLOR(-1, kBoxColour);
    EZ_USEFONT(6);  // Verdana 10
    EZ_TEXT(kTitle, 18, 0.625, 40.375, 1.375, "", "");
    EZ_COMBOBOX(kCategory, 18, 2.0625, 20.5, 17.625, "", "E");
    EZ_TEXT(kVersion, 47.75, 2.0625, 10.625, 1.375, "", "");
    EZ_TEXT(kCode, 18, 3.625, 40.375, 2.3125, "", "M");
    EZ_TEXT(kPurchaseDate, 18, 6, 13.375, 1.375, "", "");
    EZ_TEXT(kOrderNumber, 47.25, 6, 11.125, 1.375, "", "");
    EZ_TEXT(kAmount, 18, 7.375, 13.375, 1.375, "", "");
    EZ_TEXT(kSeller, 18, 8.75, 40.375, 1.375, "", "");
    EZ_TEXT(kWebsite, 18, 10.125, 40.375, 1.375, "", "");
    EZ_TEXT(kDownloadUrl, 18, 11.5, 40.375, 1.375, "", "");
    EZ_TEXT(kComments, 18, 12.9375, 40.375, 3.375, "", "M");
    EZ_COLOR(-1, -1);
    EZ_ICONBUTTON(kSave, 18, 16.9375, 5.25, 2, "$save-disk", "");
    EZ_ICONBUTTON(kExit, 37.625, 16.9375, 5.25, 2, "$undos", "");
    EZ_USEFONT(-1);
}

void OnLoaded() {
    EZ_SETFORMICON(kQuickEntryForm, "$!PGM");
    // The duplicate warning (part 1) and the save progress (part 2) both stay
    // readable.
    EZ_SETSBPARTS(kQuickEntryForm, qeid::kStatusBar, 2, "55|45");
    EZ_SETFORMMINMAX(kQuickEntryForm, kQuickEntryWidth, kQuickEntryHeight, 10000, 10000);
    FillQuickEntryCategories();
    EZ_FOCUS(kQuickEntryForm, qeid::kTitle);
}

void OnLeft(int id) {
    switch (id) {
        case qeid::kTitle:
            CheckQuickEntryTitle();
            break;
        case qeid::kPurchaseDate:
            CheckQuickEntryDate();
            break;
        case qeid::kAmount:
            CheckQuickEntryAmount();
            break;
        default:
            break;
    }
}

// Set once the user agreed to lose what is typed, so that the close which
// follows does not ask again.
bool closeConfirmed = false;

// Whether any box holds something typed and not saved yet. The amount that
// leaving the empty amount box writes ("$0.00") was not typed.
bool HoldsTypedValues() {
    for (int box : {qeid::kTitle, qeid::kCategory, qeid::kVersion, qeid::kCode, qeid::kPurchaseDate,
                    qeid::kOrderNumber, qeid::kAmount, qeid::kSeller, qeid::kWebsite,
                    qeid::kDownloadUrl, qeid::kComments}) {
        const std::string text = TrimBlanks(EZ_GETTEXT(kQuickEntryForm, box));
        if (!text.empty() && !(box == qeid::kAmount && text == FormatAmount(""))) {
            return true;
        }
    }
    return false;
}

// The form may close: nothing is typed, or the user agrees to lose it.
bool MayClose() {
    if (closeConfirmed || !HoldsTypedValues()) {
        return true;
    }
    closeConfirmed = EZ_MSGBOX(kQuickEntryForm,
                               "The licence typed here has not been saved.|Close and lose "
                               "what was typed?{!}",
                               "Quick Entry Not Saved", "YN") == 1;
    return closeConfirmed;
}
}  // namespace

void CreateQuickEntryForm(const std::string& parent) {
    EZ_COLOR(-1, kBackColour);
    EZ_FORM(kQuickEntryForm, parent, "Quick Entry", 0, 0, kQuickEntryWidth, kQuickEntryHeight,
            "^_CMTZ");
    EZ_COLOR(-1, -1);
}

void DesignQuickEntryForm() {
    // The picture is the form's own: loaded with it, released with it.
    EZ_SETFORMPICTURE(kQuickEntryForm, kPicture);
    DesignLabels();
    DesignBoxes();
    EZ_ADDTOOLTIP(kQuickEntryForm, qeid::kSeller);
    EZ_STATUSBAR(qeid::kStatusBar, "", "");
}

void QuickEntryFormEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    if (id == 0) {
        if (msg == EZ_Loaded) {
            closeConfirmed = false;
            OnLoaded();
        } else if (msg == EZ_Close) {
            if (!MayClose()) {
                cancel = 1;
                return;
            }
            // However the window closes, the main list shows what was added.
            FillLicenceList();
        }
        return;
    }
    if (msg == EZ_ToolTip && id == qeid::kSeller) {
        EZ_SETTOOLTIP("Seller/Vendor Name");
    } else if (msg == EZ_KillFocus) {
        OnLeft(id);
    } else if (msg == EZ_Click && id == qeid::kSave) {
        SaveQuickEntry();
    } else if (msg == EZ_Click && id == qeid::kExit) {
        if (MayClose()) {
            EZ_UNLOADFORM(kQuickEntryForm);
        }
    }
}
