// The login of a catalogue with a password: at start-up and after File, Open.
// The user's answers are given in the LOGIN window as it appears.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "Open Sesame";
constexpr const char* kCode = "RK-7788-PLAIN";
constexpr int kOpenMenu = 9005;

// One thing the user does in the LOGIN window.
struct Answer {
    enum Kind { Type, TypeAndEnter, Cancel, Close } kind = Type;
    std::string typed;
};

Answer Typed(const std::string& text) {
    return {Answer::Type, text};
}

class LoginTest : public CatalogueTest {
  protected:
    // A catalogue at `path` with one licence whose code is stored under
    // `password` (plain without one).
    static void MakeProtected(const std::string& path, const std::string& password,
                              const std::string& title) {
        fs::create_directories(fs::path(path).parent_path());
        MakeCatalogue(path);
        ASSERT_EQ(slOpen(path), 0);
        slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                  {slBuildBindDat(EncodePassword(password))});
        const std::string code = password.empty() ? kCode : EncipherText(kCode, password);
        slExeBind("INSERT INTO licenses (title, CategoryID, copy, RegKey) VALUES (?, '1', '1', ?)",
                  {slBuildBindDat(title), slBuildBindDat(code)});
        slClose();
    }

    // Each time LOGIN appears, the next answers are given, one per login; what
    // the main window shows at that moment is noted.
    void AnswerLogins(std::vector<std::vector<Answer>> logins) {
        logins_ = std::move(logins);
        user.whenFormLoaded(kLoginForm, [this] {
            ++loginsShown_;
            rowsWhileAsked_.push_back(
                EZ_ISFORM(kMainForm) ? EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList) : -1);
            if (logins_.empty()) {
                ADD_FAILURE() << "an unexpected login";
                user.click(kLoginForm, loginid::kCancel);
                return;
            }
            const std::vector<Answer> answers = logins_.front();
            logins_.erase(logins_.begin());
            for (const Answer& answer : answers) {
                if (answer.kind == Answer::Cancel) {
                    user.click(kLoginForm, loginid::kCancel);
                } else if (answer.kind == Answer::Close) {
                    user.closeWindow(kLoginForm);
                } else {
                    user.type(kLoginForm, loginid::kPassword, answer.typed);
                    if (answer.kind == Answer::TypeAndEnter) {
                        user.key(kLoginForm, loginid::kPassword, "Return");
                    } else {
                        user.click(kLoginForm, loginid::kLogin);
                    }
                    statusAfter_ = user.statusText(kLoginForm, loginid::kStatusBar, 1);
                    boxAfter_ = user.text(kLoginForm, loginid::kPassword);
                }
            }
        });
    }

    // Starts on the default catalogue made with `password`.
    void StartWith(const std::string& password) {
        MakeProtected(DatabasePath(), password, "Protected Title");
        StartProgram();
    }

    std::string Settings() const { return ReadFile(ConfigIni()); }

    std::vector<std::vector<Answer>> logins_;
    int loginsShown_ = 0;
    std::vector<int> rowsWhileAsked_;
    std::string statusAfter_;
    std::string boxAfter_;
};

TEST_F(LoginTest, ACatalogueWithoutPasswordOpensWithoutLogin) {
    AnswerLogins({});
    StartWith("");
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(loginsShown_, 0);
    EXPECT_EQ(ListColumn(3), std::vector<std::string>{kCode});
}

TEST_F(LoginTest, TheRightPasswordShowsTheDecipheredCatalogue) {
    AnswerLogins({{Typed(kPassword)}});
    StartWith(kPassword);
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(loginsShown_, 1);
    EXPECT_FALSE(EZ_ISFORM(kLoginForm));
    EXPECT_EQ(rowsWhileAsked_, std::vector<int>{-1});  // no main window while asked
    EXPECT_EQ(ListColumn(3), std::vector<std::string>{kCode});
    EXPECT_EQ(FailedLogins(), 0);
}

TEST_F(LoginTest, TwoWrongPasswordsThenTheRightOneSucceed) {
    // The same letters in another case are wrong, and so are blanks around.
    AnswerLogins({{Typed("open sesame"), Typed(" Open Sesame"), Typed(kPassword)}});
    StartWith(kPassword);
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(FailedLogins(), 2);
    EXPECT_EQ(ListColumn(3), std::vector<std::string>{kCode});
}

TEST_F(LoginTest, EnterInThePasswordBoxLogsInAsTheButtonDoes) {
    AnswerLogins(
        {{Answer{Answer::TypeAndEnter, "wrong"}, Answer{Answer::TypeAndEnter, kPassword}}});
    StartWith(kPassword);
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(FailedLogins(), 1);  // the wrong one was checked, and told
    EXPECT_FALSE(EZ_ISFORM(kLoginForm));
    EXPECT_EQ(ListColumn(3), std::vector<std::string>{kCode});
}

TEST_F(LoginTest, AWrongPasswordIsToldAndTheBoxEmptied) {
    AnswerLogins({{Typed("OPEN SESAME"), Answer{Answer::Cancel, ""}}});
    StartWith(kPassword);
    EXPECT_EQ(statusAfter_, "Password is not correct");
    EXPECT_EQ(boxAfter_, "");
}

struct RefusedLogin {
    const char* name;
    std::vector<Answer> answers;
    bool toldWhy = false;  // the end after wrong passwords is explained
};

// Three wrong passwords, Cancel and the close box all end the program before
// anything of the catalogue is shown, and the settings file stays untouched.
TEST_F(LoginTest, ARefusedLoginAtStartEndsTheProgramWithoutWritingSettings) {
    const RefusedLogin cases[] = {
        {"three wrong", {Typed("a"), Typed("b"), Typed("c")}, true},
        {"cancel", {Answer{Answer::Cancel, ""}}},
        {"close box", {Answer{Answer::Close, ""}}},
        {"wrong then cancel", {Typed("wrong"), Answer{Answer::Cancel, ""}}},
    };
    for (const RefusedLogin& refused : cases) {
        SCOPED_TRACE(refused.name);
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        EZ_SETENTRYPOINTS(FormDesign, FormEvents);
        fs::remove_all(DataFolder());
        WriteFile(ConfigIni(), "[KEEP]\nX=1\n");
        loginsShown_ = 0;
        AnswerLogins({refused.answers});
        if (refused.toldWhy) {
            Dialogs().expectMessage("Wrong Password", "wrong three times", 1);
        }
        StartWith(kPassword);
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(loginsShown_, 1);
        EXPECT_FALSE(EZ_ISFORM(kMainForm));
        EXPECT_FALSE(EZ_ISFORM(kLoginForm));
        EXPECT_EQ(App().loginResult, kLoginGivenUp);
        EXPECT_EQ(CurrentPassword(), "");
        EXPECT_EQ(Settings(), "[KEEP]\nX=1\n");
    }
}

class LoginAtOpenTest : public LoginTest {
  protected:
    std::string Other() const { return Root() + "other/Other.db3"; }

    void OpenOther() {
        Dialogs().expectOpenFile(Other());
        ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    }
};

TEST_F(LoginAtOpenTest, OpeningAProtectedCatalogueAsksBeforeShowingIt) {
    MakeProtected(Other(), "Other Pass", "Other Title");
    AnswerLogins({{Typed("Other Pass")}});
    StartWith("");
    OpenOther();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(rowsWhileAsked_, std::vector<int>{0});  // the list was empty while asked
    EXPECT_EQ(App().currentDatabase, Other());
    EXPECT_EQ(CurrentPassword(), "Other Pass");
    EXPECT_EQ(ListColumn(0), std::vector<std::string>{"Other Title"});
    EXPECT_EQ(ListColumn(3), std::vector<std::string>{kCode});
}

// Wrong passwords count over the whole run: two at start-up and one more when
// another catalogue is opened end the program.
TEST_F(LoginAtOpenTest, TheThirdWrongPasswordOfTheRunEndsIt) {
    MakeProtected(Other(), "Other Pass", "Other Title");
    AnswerLogins({{Typed("x1"), Typed("x2"), Typed(kPassword)}, {Typed("x3")}});
    StartWith(kPassword);
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(FailedLogins(), 2);
    const std::string settingsBefore = Settings();
    Dialogs().expectOpenFile(Other()).expectMessage("Wrong Password", "wrong three times", 1);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(FailedLogins(), 3);
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_FALSE(EZ_ISFORM(kLoginForm));
    EXPECT_EQ(slIsOpen(), 0);
    EXPECT_EQ(CurrentPassword(), "");
    // The refused catalogue is not remembered for the next start.
    EXPECT_EQ(Settings(), settingsBefore);
}

}  // namespace
