// A started program on a fresh catalogue with the Quick Entry window opened
// from the main window's toolbar, and helpers to type into it, save, and read
// back the rows it stored.
#pragma once

#include <string>

#include "catalogue/catalogue_fixture.h"
#include "entry/quick_entry_form.h"

class QuickEntryTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start(Password());
        OpenQuickEntry();
    }
    virtual std::string Password() const { return ""; }

    void OpenQuickEntry() {
        ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 5));
        ASSERT_TRUE(EZ_ISFORM(kQuickEntryForm));
    }

    void Type(int id, const std::string& text) {
        ASSERT_TRUE(user.type(kQuickEntryForm, id, text));
    }
    void Leave(int id) { ASSERT_TRUE(user.leave(kQuickEntryForm, id)); }
    void PressSaveAndAddNew() { ASSERT_TRUE(user.click(kQuickEntryForm, qeid::kSave)); }
    std::string Box(int id) const { return user.text(kQuickEntryForm, id); }
    std::string QeStatus(int part) const {
        return user.statusText(kQuickEntryForm, qeid::kStatusBar, part);
    }
    static int Focused() { return EZ_GETFOCUS(kQuickEntryForm); }

    // The licence most recently stored.
    static long long LastSwid() { return Number("SELECT max(SWID) FROM licenses"); }
    static std::string CategoryIdOf(const std::string& description) {
        return IdOf("Categories", "Category_ID", "Description", description);
    }
    static bool IsNull(long long swid, const std::string& column) {
        return Number("SELECT count(*) FROM licenses WHERE " + column +
                      " IS NULL AND SWID = " + std::to_string(swid)) == 1;
    }
};
