// The About window as the user meets it: opened from the Help menu, its texts,
// its Website button (the address goes to the desktop's browser through the
// program's opening seam) and its close box.
#include <string>

#include "about/about_window.h"
#include "base/app_context.h"
#include "catalogue/main_window.h"
#include "support/driver.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace {

constexpr int kAboutMenu = 9225;

class AboutWindowTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }

    void OpenAbout() {
        ASSERT_TRUE(user.menu(kMainForm, kAboutMenu));
        ASSERT_TRUE(EZ_ISFORM(kAboutForm));
    }

    Driver user;
};

TEST_F(AboutWindowTest, HelpAboutShowsNameVersionDescriptionAndNotice) {
    OpenAbout();
    EXPECT_EQ(EZ_GETTEXT(kAboutForm, 0), "Korvane");
    double width = 0;
    double height = 0;
    EZ_GETSIZE(kAboutForm, width, height);
    EXPECT_NEAR(width, 50, 0.25);
    EXPECT_NEAR(height, 19.5, 0.25);

    const struct {
        int id;
        std::string text;
    } texts[] = {
        {aboutid::kName, "Korvane v1.8"},
        {aboutid::kDescription,
         "The easiest way to save and organize all of your software registration details"},
        {aboutid::kNotice, kAboutNotice},
        {aboutid::kWebsite, "Website"},
        {aboutid::kFrame, ""},
    };
    for (const auto& t : texts) {
        EXPECT_TRUE(EZ_ISVISIBLE(kAboutForm, t.id)) << "control " << t.id;
        EXPECT_EQ(EZ_GETTEXT(kAboutForm, t.id), t.text) << "control " << t.id;
    }
    // The notice is two lines, both our own.
    const std::string notice = kAboutNotice;
    ASSERT_NE(notice.find('|'), std::string::npos);
    EXPECT_EQ(notice.find('|'), notice.rfind('|'));
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(AboutWindowTest, WebsiteOpensTheProgramsAddressAndClosesTheWindow) {
    OpenAbout();
    Dialogs().expectShellOpen(EzOpenResult::Opened);

    ASSERT_TRUE(user.click(kAboutForm, aboutid::kWebsite));

    const auto opened = Dialogs().raisedOf(DialogKind::ShellOpen);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, App().webAddress);
    EXPECT_FALSE(App().webAddress.empty());
    EXPECT_FALSE(EZ_ISFORM(kAboutForm));
    EXPECT_TRUE(EZ_ISFORM(kMainForm)) << "only the About window goes";
}

// Without a browser the click is not lost in silence: the user is given the
// address to visit, and the window still closes.
TEST_F(AboutWindowTest, WebsiteWithoutABrowserNamesTheAddress) {
    OpenAbout();
    Dialogs()
        .expectShellOpen(EzOpenResult::NoAssociation)
        .expectMessage("Korvane", App().webAddress, 1);

    ASSERT_TRUE(user.click(kAboutForm, aboutid::kWebsite));

    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 1u);
    EXPECT_FALSE(EZ_ISFORM(kAboutForm));
    EXPECT_TRUE(EZ_ISFORM(kMainForm));
}

TEST_F(AboutWindowTest, CloseBoxClosesOnlyTheAboutWindow) {
    OpenAbout();
    ASSERT_TRUE(user.closeWindow(kAboutForm));
    EXPECT_FALSE(EZ_ISFORM(kAboutForm));
    EXPECT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_TRUE(Dialogs().raised().empty()) << "nothing is opened or asked";
}

// Asking again while it is open keeps one window; after closing it opens anew.
TEST_F(AboutWindowTest, AboutTwiceKeepsOneWindow) {
    OpenAbout();
    OpenAbout();
    ASSERT_TRUE(user.closeWindow(kAboutForm));
    EXPECT_FALSE(EZ_ISFORM(kAboutForm));
    OpenAbout();
    EXPECT_EQ(EZ_GETTEXT(kAboutForm, aboutid::kName), "Korvane v1.8");
}

// Events other than the Website click change nothing: the form stays, nothing
// is opened or asked, the main window keeps its state.
TEST_F(AboutWindowTest, OtherEventsAreIgnored) {
    OpenAbout();
    const struct {
        int id;
        int msg;
    } events[] = {
        {0, EZ_Loaded},
        {0, EZ_Size},
        {aboutid::kWebsite, EZ_OwnerDraw},
        {aboutid::kWebsite, EZ_Focus},
        {aboutid::kName, EZ_Click},
        {aboutid::kNotice, EZ_DClick},
        {aboutid::kFrame, EZ_Click},
    };
    for (const auto& e : events) {
        int value = 0;
        int cancel = 0;
        AboutWindowEvents(e.id, e.msg, value, cancel);
        EXPECT_EQ(cancel, 0);
        EXPECT_TRUE(EZ_ISFORM(kAboutForm)) << "control " << e.id << " message " << e.msg;
    }
    EXPECT_TRUE(Dialogs().raised().empty());
}

}  // namespace
