// The sync window "CLOUDSYNC": created by name it has every control of its
// layout; over an open catalogue it logs in to the sync server, keeps the
// choice of catalogues and syncs the open one, the result shown in the main
// window's list and status bar.
#include <map>
#include <string>

#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "shell/form_registry.h"
#include "support/driver.h"
#include "support/program_fixture.h"
#include "sync/cloud_sync_form.h"
#include "ui/ez.h"
#include "ui/ez_automation.h"

namespace {

std::map<int, std::string> ControlClasses(const std::string& form) {
    std::map<int, std::string> classes;
    EZ_STARTCLIST(form);
    for (int i = 1; i <= EZ_GETCLISTCOUNT(); ++i) {
        classes[EZ_GETCLISTID(i)] = EZ_GETCLISTCLASS(i);
    }
    EZ_ENDCLIST();
    return classes;
}

class CloudSyncFormTest : public ProgramTest {
  protected:
    // Created by name, as the toolkit would for any caller.
    void CreateByName() {
        EZ_FORM(kCloudSyncForm, "", "Cloud Sync", 0, 0, kCloudSyncWidth, kCloudSyncHeight, "C");
        ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm));
    }
    Driver user;
};

TEST_F(CloudSyncFormTest, CreatedByNameItHasEveryControl) {
    CreateByName();
    const struct {
        int id;
        const char* className;
        const char* text;
        double col, row, w, h;
    } controls[] = {
        {syncid::kEmailLabel, "LABEL", "Account EMail Address", 2.25, 3.5, 24.125, 1.25},
        {syncid::kEmail, "TEXT", "", 2.375, 4.5625, 40.625, 1.375},
        {syncid::kPasswordLabel, "LABEL", "Account Password", 2.375, 6.75, 24.125, 1.25},
        {syncid::kPassword, "TEXT", "", 2.375, 7.8125, 40.625, 1.375},
        {syncid::kDatabasesLabel, "LABEL", "Databases to Keep in Sync", 2.375, 14.6875, 24.125,
         0.9375},
        {syncid::kDatabases, "LISTVIEW", "", 2.375, 15.875, 40.625, 6.875},
        {syncid::kAccountFrame, "FRAME", "", 1.125, 2.875, 43.5, 10.4375},
    };
    const auto classes = ControlClasses(kCloudSyncForm);
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        const auto found = classes.find(c.id);
        ASSERT_NE(found, classes.end()) << "missing";
        EXPECT_EQ(found->second, c.className);
        EXPECT_TRUE(EZ_ISVISIBLE(kCloudSyncForm, c.id));
        if (c.className != std::string("LISTVIEW")) {
            EXPECT_EQ(EZ_GETTEXT(kCloudSyncForm, c.id), c.text);
        }
        double col = 0, row = 0, w = 0, h = 0;
        EZ_GETSIZEC(kCloudSyncForm, c.id, col, row, w, h);
        EXPECT_NEAR(col, c.col, 0.2);
        EXPECT_NEAR(row, c.row, 0.2);
        EXPECT_NEAR(w, c.w, 0.2);
        EXPECT_NEAR(h, c.h, 0.2);
    }
    EXPECT_EQ(classes.at(syncid::kToolbar), "TOOLBAR");
    EXPECT_EQ(classes.at(syncid::kStatusBar), "STATUSBAR");

    // The list: an unnamed narrow column and "Database"; without an open
    // catalogue there is nothing to choose.
    EXPECT_EQ(EZ_LVCOLCOUNT(kCloudSyncForm, syncid::kDatabases), 2);
    EXPECT_TRUE(user.listRows(kCloudSyncForm, syncid::kDatabases).empty());
    EXPECT_EQ(EZ_GETSBTEXT(kCloudSyncForm, syncid::kStatusBar, 1),
              "No server named in Preferences");
}

// Without a catalogue or a server the buttons say what is missing; Exit closes.
TEST_F(CloudSyncFormTest, ButtonsWithoutACatalogueOrServerSayWhatIsMissing) {
    CreateByName();
    EXPECT_FALSE(EZ_SIMTOOLBAR(kCloudSyncForm, syncid::kToolbar, 5)) << "four buttons only";
    Dialogs().expectMessage("Cloud", "Open a catalogue first", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    Dialogs().expectMessage("Cloud", "No server is named", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(slIsOpen(), 0) << "no catalogue is touched";
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 4));
    EXPECT_FALSE(EZ_ISFORM(kCloudSyncForm));
}

// Every message the toolkit could send but a button's click, through the
// registry's dispatch by name, leaves the window standing and asks nothing.
TEST_F(CloudSyncFormTest, EveryOtherEventThroughTheRegistryIsIgnored) {
    CreateByName();
    const int ids[] = {
        0,  syncid::kEmail,    syncid::kPassword, syncid::kDatabases, syncid::kToolbar, 51, 52, 53,
        54, syncid::kStatusBar};
    const int messages[] = {EZ_Click,   EZ_DClick, EZ_Focus,     EZ_KillFocus, EZ_Change,
                            EZ_ToolTip, EZ_Notify, EZ_ItemClick, EZ_Loaded,    EZ_Size};
    for (int id : ids) {
        for (int msg : messages) {
            if (msg == EZ_Click && id > syncid::kToolbar && id <= syncid::kToolbar + 4) {
                continue;  // the buttons act
            }
            int value = 0;
            int cancel = 0;
            FormEvents(kCloudSyncForm, id, msg, value, cancel);
            EXPECT_EQ(cancel, 0);
            ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm)) << "control " << id << " message " << msg;
        }
    }
    EXPECT_TRUE(Dialogs().raised().empty());
    // The close box closes it like any window.
    ASSERT_TRUE(user.closeWindow(kCloudSyncForm));
    EXPECT_FALSE(EZ_ISFORM(kCloudSyncForm));
}

}  // namespace
