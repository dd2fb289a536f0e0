// Asset tracking end to end: the device of each copy, the copy number kept
// through loading and saving, the delete question naming the copy, and the
// asset page that is laid out but never reached.
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "shell/form_registry.h"
#include "ui/ez_automation.h"

namespace {

using namespace mainid;

// Every control of the asset page.
const int kAssetPage[] = {420, 425, 430, 435, 440, 445, 450, 455, 460,
                          465, 470, 475, 480, 485, 490, 495, 500};

class AssetTrackingTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
    }

    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }

    void ExpectAssetPageHidden(const char* when) {
        for (int id : kAssetPage) {
            EXPECT_FALSE(EZ_ISVISIBLE(kMainForm, id)) << "control " << id << " " << when;
        }
    }
};

// The copy number read when a record is loaded is the one written back; a
// missing or impossible one is stored as 1.
TEST_F(AssetTrackingTest, CopyNumberIsKeptThroughLoadAndSave) {
    const struct {
        const char* title;
        const char* stored;  // nullptr: the column is left NULL
        const char* saved;
    } cases[] = {
        {"Third Copy", "3", "3"}, {"Twelfth Copy", "12", "12"}, {"No Copy", nullptr, "1"},
        {"Zero Copy", "0", "1"},  {"Below One", "-2", "1"},     {"Text Copy", "abc", "1"},
    };
    std::vector<long long> ids;
    for (const auto& c : cases) {
        Columns columns = {{"title", c.title}, {"version", "1.0"}};
        if (c.stored != nullptr) {
            columns["copy"] = c.stored;
        }
        ids.push_back(AddLicence(columns));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        OpenTitle(cases[i].title);
        Type(kVersion, "2.0");
        PressSave();
        EXPECT_EQ(Status(2), "Record Saved");
        EXPECT_EQ(Stored(ids[i], "version"), "2.0");
        EXPECT_EQ(Stored(ids[i], "copy"), cases[i].saved);
    }
}

// Opening one copy and then another never carries a copy number across; a new
// record made after a third copy was shown is copy 1.
TEST_F(AssetTrackingTest, CopyNumberFollowsTheShownRecord) {
    const long long third = AddLicence({{"title", "Office"}, {"copy", "3"}});
    const long long first = AddLicence({{"title", "Office One"}, {"copy", "1"}});
    OpenTitle("Office");
    OpenTitle("Office One");
    Type(kVersion, "5");
    PressSave();
    EXPECT_EQ(Stored(first, "copy"), "1");
    EXPECT_EQ(Stored(third, "copy"), "3");

    OpenTitle("Office");
    Dialogs().expectInput("Office Copy");
    PressAdd();
    PressSave();
    const long long fresh = Slot(mainslot::kShownRecord);
    ASSERT_GT(fresh, first);
    EXPECT_EQ(Stored(fresh, "title"), "Office Copy");
    EXPECT_EQ(Stored(fresh, "copy"), "1");
    // Saved again, the new record stays copy 1: the third copy shown before it
    // left nothing behind.
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 1));
    Type(kVersion, "6");
    PressSave();
    EXPECT_EQ(Stored(fresh, "version"), "6");
    EXPECT_EQ(Stored(fresh, "copy"), "1");
    EXPECT_EQ(Stored(third, "copy"), "3");
}

// The device field: shown when loaded, a change marks the record unsaved, saved
// with the record, and cleared for a new record.
TEST_F(AssetTrackingTest, DeviceIsShownEditedAndSaved) {
    const long long swid = AddLicence({{"title", "Editor"}, {"InstOnDevice", "Laptop-1"}});
    OpenTitle("Editor");
    EXPECT_EQ(Text(kDevice), "Laptop-1");
    EXPECT_EQ(user.tooltip(kMainForm, kDevice), "For License Tracking");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);

    Type(kDevice, "  Desk-2 ");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(Status(2), "Not-Saved");
    PressSave();
    EXPECT_EQ(Stored(swid, "InstOnDevice"), "Desk-2");

    Dialogs().expectInput("Fresh");
    PressAdd();
    EXPECT_EQ(Text(kDevice), "");
}

// The delete question names the copy being deleted.
TEST_F(AssetTrackingTest, DeleteQuestionNamesTheCopy) {
    const long long swid = AddLicence({{"title", "Suite"}, {"copy", "3"}});
    OpenTitle("Suite");
    Dialogs().expectMessage("Please Confirm Permanent License Deletion", "Suite - Copy# 3", 0);
    PressDelete();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Stored(swid, "title"), "Suite") << "answered No: kept";
}

// No tab leads to the asset page, in any order and with a record loaded.
TEST_F(AssetTrackingTest, NoTabShowsTheAssetPage) {
    AddLicence({{"title", "Editor"}, {"copy", "2"}});
    ExpectAssetPageHidden("at start");
    for (int tab : {0, 1, 2, 1, 0, 2, 0}) {
        ASSERT_TRUE(user.pick(kMainForm, kTabs, tab));
        ExpectAssetPageHidden("after a tab switch");
    }
    OpenTitle("Editor");
    ExpectAssetPageHidden("with a record loaded");
    EXPECT_FALSE(EZ_SIMPICK(kMainForm, kTabs, 3)) << "there is no fourth tab";
    ExpectAssetPageHidden("after asking for a fourth tab");
}

// Events of the asset page's controls are accepted and change nothing.
TEST_F(AssetTrackingTest, AssetPageEventsAreIgnored) {
    const long long swid = AddLicence({{"title", "Editor"}, {"copy", "2"}});
    OpenTitle("Editor");
    const std::string before = Stored(swid, "ModifyDate");
    const int messages[] = {EZ_Click, EZ_DClick, EZ_Change, EZ_Focus, EZ_KillFocus, EZ_ItemClick};
    for (int id : kAssetPage) {
        for (int msg : messages) {
            int value = 0;
            int cancel = 0;
            FormEvents(kMainForm, id, msg, value, cancel);
            EXPECT_EQ(cancel, 0);
        }
    }
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    EXPECT_EQ(Slot(mainslot::kShownRecord), swid);
    EXPECT_EQ(Tab(), 2);
    EXPECT_EQ(Stored(swid, "ModifyDate"), before);
    EXPECT_EQ(LicenceCount(), 1);
    ExpectAssetPageHidden("after its events");
}

// The asset page's title header follows the record loaded and the record saved.
TEST_F(AssetTrackingTest, AssetHeaderFollowsLoadedAndSavedTitle) {
    AddLicence({{"title", "Alpha"}});
    AddLicence({{"title", "Beta"}});
    OpenTitle("Alpha");
    EXPECT_EQ(Text(kAssetTitle), "Alpha");
    OpenTitle("Beta");
    EXPECT_EQ(Text(kAssetTitle), "Beta");
    Type(kTitle, "Beta Two");
    EXPECT_EQ(Text(kAssetTitle), "Beta") << "typing alone does not change it";
    PressSave();
    EXPECT_EQ(Text(kAssetTitle), "Beta Two");
}

}  // namespace
