// Help menu "&Check for Updates" against a version server of the test's own on
// 127.0.0.1, named in the settings file.
#include <chrono>
#include <string>

#include "about/version_check.h"
#include "base/ini_file.h"
#include "catalogue/catalogue_fixture.h"
#include "support/local_server.h"

namespace {

using Script = LocalServer::Script;

constexpr int kCheckMenu = 9215;
constexpr const char* kTitle = "Check For New Version";
constexpr const char* kNoConnection = "Unable to Connect to Korvane Server";

class VersionCheckTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
    }
    // The check reads its host and port from these settings entries.
    void UseServer(int port, const std::string& host = "127.0.0.1") {
        ASSERT_TRUE(IniWrite(App().settingsFile, "VERSIONCHECK", "HOST", host));
        ASSERT_TRUE(IniWrite(App().settingsFile, "VERSIONCHECK", "PORT", std::to_string(port)));
    }
    // Runs the check and returns the text of the message it showed.
    std::string Check() {
        // The expected message is answered with 1 before the menu runs, so the box does not wait
        // for a user.
        Dialogs().expectMessage(kTitle, "", 1);
        EXPECT_TRUE(user.menu(kMainForm, kCheckMenu));
        // The last message raised is the one checked.
        const auto shown = Dialogs().raisedOf(DialogKind::Message);
        if (shown.empty()) {
            ADD_FAILURE() << "no message";
            return "";
        }
        EXPECT_EQ(shown.back().title, kTitle);
        EXPECT_EQ(shown.back().form, kMainForm);
        EXPECT_EQ(shown.back().buttons, "Ok");
        return shown.back().text;
    }
};

TEST_F(VersionCheckTest, TheServersVersionIsShownBesideTheProgramsOwn) {
    LocalServer server(Script{{"1.9"}});
    UseServer(server.port());
    EXPECT_EQ(Check(), "The Current Version is 1.9||Your Version is 1.8 Released on 7/10/2014");
    // The request the program sent, as the server received it.
    EXPECT_EQ(server.received(), "Version Check from ");
}

TEST_F(VersionCheckTest, LineEndsAroundTheReplyAreTrimmed) {
    // The CR and LF around the reply are stripped before it is shown.
    LocalServer server(Script{{"\r\n1.9.1\r\n"}});
    UseServer(server.port());
    EXPECT_EQ(Check(), "The Current Version is 1.9.1||Your Version is 1.8 Released on 7/10/2014");
}

TEST_F(VersionCheckTest, ALongReplyInPiecesIsShownWhole) {
    const std::string first(1500, 'a');
    const std::string second(1200, 'b');
    // The reply arrives in three pieces totalling 2703 bytes, and all three are joined.
    LocalServer server(Script{{first, second, "end"}, 100});
    UseServer(server.port());
    EXPECT_EQ(Check(), "The Current Version is " + first + second +
                           "end||Your Version is 1.8 Released on 7/10/2014");
}

TEST_F(VersionCheckTest, AnEndlessReplyIsCutAtItsLimit) {
    // Six 16 KB pieces, 96 KB in all, of which only kVersionReplyLimit bytes are shown.
    const std::string piece(16 * 1024, 'x');
    LocalServer server(Script{{piece, piece, piece, piece, piece, piece}});
    UseServer(server.port());
    EXPECT_EQ(Check(), "The Current Version is " + std::string(kVersionReplyLimit, 'x') +
                           "||Your Version is 1.8 Released on 7/10/2014");
}

TEST_F(VersionCheckTest, AServerThatNeverAnswersGivesTheMessageWithinTheTimeOut) {
    // The server accepts the connection but never replies, which accepted() confirms below.
    LocalServer server(Script{{}, 0, true});
    UseServer(server.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(), kNoConnection);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    // The message comes no more than 100 ms before the time-out and less than 2 s after it.
    EXPECT_GE(waited, kVersionCheckTimeoutMs - 100);
    EXPECT_LT(waited, kVersionCheckTimeoutMs + 2000);
    EXPECT_TRUE(server.accepted());
}

TEST_F(VersionCheckTest, NoServerGivesTheMessageAtOnce) {
    // Nothing listens on this port, so the connection is refused and the message comes well within
    // 3 s.
    UseServer(LocalServer::UnusedPort());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(), kNoConnection);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(VersionCheckTest, AnUnknownHostGivesTheMessage) {
    // The .invalid top-level name never resolves, so the failure comes from the lookup rather than
    // the connection.
    UseServer(kDefaultVersionPort, "no-such-host.invalid");
    EXPECT_EQ(Check(), kNoConnection);
}

}  // namespace
