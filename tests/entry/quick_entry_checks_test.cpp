// Leaving the purchase date, amount and title boxes of the Quick Entry window:
// dates completed or refused, amounts shown as money or refused, and a title
// already in the catalogue refused (the program clock stands on 31 August 2014).
#include <string>

#include "entry/quick_entry_fixture.h"

namespace {

using namespace qeid;

TEST_F(QuickEntryTest, LeavingTheDateBoxCompletesOrRefusesTheDate) {
    const struct {
        const char* typed;
        const char* shown;  // nullptr: refused, the text stays
    } cases[] = {
        {"5", "08/05/2014"},          {"0315", "03/15/2014"},       {"03/15", "03/15/2014"},
        {"03152026", "03/15/2026"},   {"03.15.2026", "03/15/2026"}, {"03 15 2026", "03/15/2026"},
        {"03-15-2026", "03/15/2026"}, {"03/15/2026", "03/15/2026"}, {"02/29/2024", "02/29/2024"},
        {"02/29/2000", "02/29/2000"}, {"02/29/2023", nullptr},      {"02/29/1900", nullptr},
        {"12/31/1581", nullptr},      {"13/01/2026", nullptr},      {"3/15/26", nullptr},
        {"3/15/2026", nullptr},       {"March 15", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(kPurchaseDate, c.typed);
        if (c.shown == nullptr) {
            // The refusal is raised while the box is being left, so the answer is scripted before
            // Leave.
            Dialogs().expectMessage("", "Date Purchased is not valid", 1);
        }
        Leave(kPurchaseDate);
        if (c.shown == nullptr) {
            ASSERT_EQ(Dialogs().pending(), 0u);
            const DialogRecord& box = Dialogs().raised().back();
            EXPECT_EQ(box.text, "Date Purchased is not valid");
            EXPECT_EQ(box.title, "");
            EXPECT_EQ(box.buttons, "Ok");
            EXPECT_EQ(box.form, kQuickEntryForm);
            // A refused date keeps the typed text and the focus, so it can be corrected.
            EXPECT_EQ(Box(kPurchaseDate), c.typed);
            EXPECT_EQ(Focused(), kPurchaseDate);
        } else {
            EXPECT_EQ(Box(kPurchaseDate), c.shown);
        }
    }
}

TEST_F(QuickEntryTest, LeavingAnEmptyDateBoxLeavesItEmpty) {
    Type(kPurchaseDate, "");
    Leave(kPurchaseDate);
    EXPECT_EQ(Box(kPurchaseDate), "");
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(QuickEntryTest, LeavingTheAmountBoxShowsMoneyOrRefusesANegativeAmount) {
    const struct {
        const char* typed;
        const char* shown;  // nullptr: refused, the text stays
    } cases[] = {
        {"$1,234.50", "$1,234.50"}, {"1234.5", "$1,234.50"}, {"1000000", "$1,000,000.00"},
        {" 12 ", "$12.00"},         {"0.5", "$0.50"},        {"abc", "$0.00"},
        {"12abc", "$12.00"},        {"", "$0.00"},           {"-1", nullptr},
        {"$-5.00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(kAmount, c.typed);
        if (c.shown == nullptr) {
            Dialogs().expectMessage(
                "Invalid Entry", "Please Enter a value of $0.00 or greater for the purchase amount",
                1);
        }
        Leave(kAmount);
        if (c.shown == nullptr) {
            ASSERT_EQ(Dialogs().pending(), 0u);
            EXPECT_EQ(Dialogs().raised().back().buttons, "Okay");
            EXPECT_EQ(Box(kAmount), c.typed);
            EXPECT_EQ(Focused(), kAmount);
        } else {
            EXPECT_EQ(Box(kAmount), c.shown);
            // Entering and leaving again keeps the shown amount.
            Leave(kAmount);
            EXPECT_EQ(Box(kAmount), c.shown);
        }
    }
}

TEST_F(QuickEntryTest, ATitleAlreadyStoredIsRefusedWithoutRegardToCase) {
    AddTitle("Office");
    AddTitle("Bob's \"Best\" Tool");
    const struct {
        const char* typed;
        bool stored;
    } cases[] = {
        {"OFFICE", true},
        {"office", true},
        {"  Office  ", true},
        {"Office Suite", false},
        {"Bob's \"Best\" Tool", true},
        {"x' OR '1'='1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears part 1 of the status bar before each case, so a warning left by an earlier case
        // can't pass for this one.
        EZ_SETSBTEXT(kQuickEntryForm, kStatusBar, 1, "");
        Type(kTitle, c.typed);
        Leave(kTitle);
        if (c.stored) {
            EXPECT_EQ(QeStatus(1), "This Title Already Exists!");
            // A duplicate title is emptied from the box and the focus is sent back to it.
            EXPECT_EQ(Box(kTitle), "");
            EXPECT_EQ(Focused(), kTitle);
        } else {
            EXPECT_EQ(QeStatus(1), "");
            EXPECT_EQ(Box(kTitle), c.typed);
        }
    }
    // The duplicate warning appears only in the status bar, never as a dialog.
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(QuickEntryTest, ANewTitleClearsAnEarlierDuplicateWarning) {
    AddTitle("Office");
    Type(kTitle, "Office");
    Leave(kTitle);
    ASSERT_EQ(QeStatus(1), "This Title Already Exists!");
    Type(kTitle, "Paint Shop");
    Leave(kTitle);
    // Leaving the box with a new title clears the earlier warning.
    EXPECT_EQ(QeStatus(1), "");
    EXPECT_EQ(Box(kTitle), "Paint Shop");
}

}  // namespace
