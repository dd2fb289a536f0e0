// Licence files and installers attached to a licence: choosing, the copy made
// when the record is saved, opening and removing it, and what goes wrong.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "catalogue/catalogue_fixture.h"
#include "ui/ez_dialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace mainid;

// What tells the two kinds apart in the window.
struct Kind {
    // Used by PrintTo and as the generated test name in INSTANTIATE_TEST_SUITE_P, so it must stay
    // a valid test-name fragment.
    const char* name;
    // Control ids on kMainForm for this kind's Browse, Open and Remove buttons, clicked through
    // user.click.
    int browse;
    int open;
    int remove;
    // The box showing the bare stored name; tests read it with Text and empty it with user.type to
    // detach the file.
    int nameBox;
    // Column that Stored reads; after a save it holds the copy's bare name, never the chosen
    // source path.
    const char* column;
    // The title and filter are checked against the open-file dialog raised by a browse.
    const char* dialogTitle;
    const char* filter;
    // Key under the LASTFOLDER section of the settings file where the folder of the last choice is
    // kept.
    const char* iniKey;
    // Name given to the source file; the copy in FilesFolder keeps it when no other file already
    // holds it.
    const char* file;
    const char* removalTitle;
    // The text names the record titled Keeper, so it fits the parameterised tests, which all work
    // on that record.
    const char* removalText;
    // Text of the "File Not Found" message when Open is pressed on a stored record that names no
    // file.
    const char* noneStored;
};

// Licence-file kind: buttons 160/165/170, column LicenseFileName and settings key REGFILE; its
// filter takes any file type.
const Kind kLicenceFile{"LicenceFile",
                        160,
                        165,
                        170,
                        kLicenceFileName,
                        "LicenseFileName",
                        "Select the Registration File",
                        "All File Types|*.*",
                        "REGFILE",
                        "app.lic",
                        "Confirm License Removal",
                        "Are you sure you want to|delete the License File for|Keeper ?| |(This "
                        "action can not be un-done)",
                        "No licence file is stored for this record"};
// Installer kind: buttons 285/290/295, column InstallFileName and settings key INSTALL; its filter
// lists .exe, .msi and .iso before all files.
const Kind kInstaller{"Installer",
                      285,
                      290,
                      295,
                      kInstallFileName,
                      "InstallFileName",
                      "Select the Setup/Install Program",
                      "Install Files|*.exe;*.msi;*.iso|All Files|*.*|",
                      "INSTALL",
                      "setup.exe",
                      "Confirm Removal",
                      "Are you sure you want to|Remove the Install File for|Keeper from the "
                      "database?| |(This action can not be un-done)",
                      "No installer is stored for this record"};

// Makes gtest print a Kind by its name in failure output rather than as raw bytes.
void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

// Each test starts with two stored records titled Keeper and Second, so sharing, clashing names
// and removals can be checked across records.
class AttachmentTest : public CatalogueTest {
  protected:
    void SetUp() override {
        // The base setup has to run before Start and AddLicence, which depend on it.
        CatalogueTest::SetUp();
        Start();
        // The ids AddLicence returns are what Stored needs; OpenTitle finds the same records by
        // their titles.
        keeper = AddLicence({{"title", "Keeper"}, {"copy", "1"}});
        second = AddLicence({{"title", "Second"}, {"copy", "1"}});
    }

    // A file to attach, in a folder of its own under the test's root.
    std::string Source(const std::string& folder, const std::string& name,
                       const std::string& content) {
        // The trailing slash matters: the settings file is expected to keep the folder as Root() +
        // folder + "/".
        const std::string dir = Root() + folder + "/";
        fs::create_directories(dir);
        WriteFile(dir + name, content);
        return dir + name;
    }
    // The open-file answer must be queued before the click that raises the dialog; an empty or
    // blank path leaves nothing chosen, as the browse tests show.
    void Choose(int browseButton, const std::string& path) {
        Dialogs().expectOpenFile(path);
        ASSERT_TRUE(user.click(kMainForm, browseButton));
    }
    // Opens the record, chooses the file and saves.
    void AttachAndSave(const std::string& title, int browseButton, const std::string& path) {
        // AttachAndSave stops the test at once if the status is not "Record Saved", so later
        // checks never run on a failed save.
        OpenTitle(title);
        Choose(browseButton, path);
        PressSave();
        ASSERT_EQ(Status(2), "Record Saved");
    }
    // Checks the last shell-open request, which shows that Open hands the copy's path to the
    // system, not the source path.
    void ExpectOpened(int openButton, const std::string& path) {
        Dialogs().expectShellOpen();
        ASSERT_TRUE(user.click(kMainForm, openButton));
        const auto opened = Dialogs().raisedOf(DialogKind::ShellOpen);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back().text, path);
    }
    void ExpectNotFound(int openButton, const std::string& path) {
        // Answer 1 closes the message; its text ends with the full path that was looked for.
        Dialogs().expectMessage("File Not Found", "Unable to find file: " + path, 1);
        ASSERT_TRUE(user.click(kMainForm, openButton));
    }

    // Record ids filled in by SetUp; zero only before it has run.
    long long keeper = 0;
    long long second = 0;
};

// Every TEST_P of this suite runs once for each Kind listed in INSTANTIATE_TEST_SUITE_P.
class EachKind : public AttachmentTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EachKind, ChosenFileIsCopiedOnSaveAndOpensFromTheFilesFolder) {
    const Kind& k = GetParam();
    const std::string source = Source("vendor", k.file, "the file");
    OpenTitle("Keeper");
    Choose(k.browse, source);
    // back() is the dialog raised by the browse just made.
    const auto dialog = Dialogs().raisedOf(DialogKind::OpenFile).back();
    EXPECT_EQ(dialog.title, k.dialogTitle);
    EXPECT_EQ(dialog.filter, k.filter);
    // With no LASTFOLDER entry the dialog opens in the program's folder.
    EXPECT_EQ(dialog.folder, ProgramFolder()) << "nothing remembered yet";
    EXPECT_EQ(Text(k.nameBox), k.file);
    // Choosing a file marks the record unsaved, yet copies nothing until the save.
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(Status(2), "Not-Saved");
    EXPECT_FALSE(fs::exists(FilesFolder())) << "nothing is copied before the save";
    // The folder is remembered as soon as the file is chosen, before any save.
    EXPECT_EQ(IniRead(App().settingsFile, "LASTFOLDER", k.iniKey, ""), Root() + "vendor/");

    // The save copies the file into FilesFolder, creating it, and stores only the bare name.
    PressSave();
    EXPECT_EQ(Stored(keeper, k.column), k.file);
    EXPECT_EQ(ReadFile(FilesFolder() + k.file), "the file");
    EXPECT_TRUE(fs::exists(source)) << "the chosen file stays where it was";

    OpenTitle("Keeper");
    EXPECT_EQ(Text(k.nameBox), k.file);
    ExpectOpened(k.open, FilesFolder() + k.file);

    // The next browse starts in the folder chosen last.
    Choose(k.browse, "");
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::OpenFile).back().folder, Root() + "vendor/");
}

TEST_P(EachKind, BrowseStartsInTheFolderKeptInTheSettingsFile) {
    const Kind& k = GetParam();
    IniWrite(App().settingsFile, "LASTFOLDER", k.iniKey, "/kept/folder/");
    OpenTitle("Keeper");
    // A blank path counts as a cancelled choice: the name box stays empty and the record is not
    // marked unsaved.
    Choose(k.browse, "   ");
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::OpenFile).back().folder, "/kept/folder/");
    EXPECT_EQ(Text(k.nameBox), "") << "no file chosen";
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
}

TEST_P(EachKind, RemoveAfterYesDeletesTheCopyAndClearsTheName) {
    const Kind& k = GetParam();
    AttachAndSave("Keeper", k.browse, Source("vendor", k.file, "x"));
    OpenTitle("Keeper");
    // Answer 1 picks the first caption, Yes.
    Dialogs().expectMessage(k.removalTitle, k.removalText, 1);
    ASSERT_TRUE(user.click(kMainForm, k.remove));
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).back().captions,
              (std::vector<std::string>{"Yes", "No"}));
    EXPECT_FALSE(fs::exists(FilesFolder() + k.file));
    EXPECT_EQ(Stored(keeper, k.column), "");
    EXPECT_EQ(Text(k.nameBox), "");
    EXPECT_EQ(Status(2), "File Removed");
    // Remove writes the cleared column straight to the row, so nothing is left to save.
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << "the row is already up to date";
}

TEST_P(EachKind, RemoveAnsweredNoOrClosedKeepsFileAndName) {
    const Kind& k = GetParam();
    AttachAndSave("Keeper", k.browse, Source("vendor", k.file, "x"));
    OpenTitle("Keeper");
    // 2 picks No and -1 closes the message unanswered; neither may touch the copy, the column or
    // the box.
    for (int answer : {2, -1}) {
        Dialogs().expectMessage(k.removalTitle, k.removalText, answer);
        ASSERT_TRUE(user.click(kMainForm, k.remove));
        EXPECT_TRUE(fs::exists(FilesFolder() + k.file)) << answer;
        EXPECT_EQ(Stored(keeper, k.column), k.file) << answer;
        EXPECT_EQ(Text(k.nameBox), k.file) << answer;
    }
}

TEST_P(EachKind, CopyDeletedOutsideIsNotFoundAndRemoveThenChangesNothing) {
    const Kind& k = GetParam();
    AttachAndSave("Keeper", k.browse, Source("vendor", k.file, "x"));
    // The copy is deleted behind the program's back while the record still names it.
    fs::remove(FilesFolder() + k.file);
    OpenTitle("Keeper");
    ExpectNotFound(k.open, FilesFolder() + k.file);

    // Yes on a missing copy changes nothing: the column keeps the name and the status is not "File
    // Removed".
    Dialogs().expectMessage(k.removalTitle, k.removalText, 1);
    ASSERT_TRUE(user.click(kMainForm, k.remove));
    EXPECT_EQ(Stored(keeper, k.column), k.file);
    EXPECT_NE(Status(2), "File Removed");

    // Emptying the box and saving detaches it.
    ASSERT_TRUE(user.type(kMainForm, k.nameBox, ""));
    PressSave();
    EXPECT_EQ(Stored(keeper, k.column), "");
}

TEST_P(EachKind, WithoutAStoredRecordOrANameOpenAndRemoveDoLittle) {
    const Kind& k = GetParam();
    // A new record that was never saved: nothing to open or remove.
    Dialogs().expectInput("Unsaved");
    PressAdd();
    ASSERT_TRUE(user.click(kMainForm, k.open));
    ASSERT_TRUE(user.click(kMainForm, k.remove));
    // Open and Remove on an unsaved new record raise nothing at all.
    EXPECT_EQ(Dialogs().raised().size(), 1u) << "only the title question";

    // A stored record without an attachment: no question; open says that
    // nothing is stored rather than naming a folder.
    Dialogs().expectMessage("Save Changes First", 0);
    OpenTitle("Keeper");
    // Remove on a record with no name raises no confirmation.
    ASSERT_TRUE(user.click(kMainForm, k.remove));
    Dialogs().expectMessage("File Not Found", k.noneStored, 1);
    ASSERT_TRUE(user.click(kMainForm, k.open));
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).back().text, k.noneStored);
}

// The lambda names the instances LicenceFile and Installer.
INSTANTIATE_TEST_SUITE_P(Kinds, EachKind, ::testing::Values(kLicenceFile, kInstaller),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttachmentTest, NewRecordWithALicenceFileCreatesTheFolderAndStoresTheBareName) {
    const std::string source = Source("keys", "app.lic", "licence");
    Dialogs().expectInput("Fresh App");
    PressAdd();
    Choose(160, source);
    PressSave();
    // The shown-record slot holds the new record's id, which comes after both records made in
    // SetUp.
    const long long fresh = Slot(mainslot::kShownRecord);
    ASSERT_GT(fresh, second);
    EXPECT_TRUE(fs::is_directory(FilesFolder()));
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "licence");
    EXPECT_EQ(Stored(fresh, "LicenseFileName"), "app.lic");
    // Only the name column is filled; the LicenseFile column stays empty.
    EXPECT_EQ(Stored(fresh, "LicenseFile"), "");
    OpenTitle("Fresh App");
    ExpectOpened(165, FilesFolder() + "app.lic");
}

// Different files of the same name each keep their own copy; the record names
// the copy it got.
TEST_F(AttachmentTest, SameNameOfADifferentFileGetsAFreeNameAndBothSurviveARemoval) {
    // Two different files both called app.lic; the second copy gets a free name.
    AttachAndSave("Keeper", 160, Source("first", "app.lic", "first"));
    AttachAndSave("Second", 160, Source("second", "app.lic", "second"));
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "first");
    // The number goes before the extension and starts at 2.
    EXPECT_EQ(ReadFile(FilesFolder() + "app (2).lic"), "second");
    EXPECT_EQ(Stored(second, "LicenseFileName"), "app (2).lic");
    OpenTitle("Second");
    EXPECT_EQ(Text(kLicenceFileName), "app (2).lic");
    ExpectOpened(165, FilesFolder() + "app (2).lic");

    // A third, under the installer kind, and one without an extension.
    AttachAndSave("Second", 285, Source("third", "app.lic", "third"));
    EXPECT_EQ(Stored(second, "InstallFileName"), "app (3).lic");
    AttachAndSave("Keeper", 285, Source("first", "README", "one"));
    AttachAndSave("Second", 285, Source("second", "README", "two"));
    // A name without an extension gets the number at its end.
    EXPECT_EQ(Stored(second, "InstallFileName"), "README (2)");

    // Removing one record's copy leaves the other record's.
    OpenTitle("Second");
    // The message is matched by the fragment that carries the record's title.
    Dialogs().expectMessage("Confirm License Removal", "Second ?", 1);
    ASSERT_TRUE(user.click(kMainForm, 170));
    // Only Second's copy goes; Keeper's app.lic, with its own content, stays and still opens.
    EXPECT_FALSE(fs::exists(FilesFolder() + "app (2).lic"));
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "first");
    OpenTitle("Keeper");
    ExpectOpened(165, FilesFolder() + "app.lic");
}

// The same file attached again, to another record or another kind, uses its
// copy; a copy two records name stays until neither names it.
TEST_F(AttachmentTest, SameFileAttachedAgainSharesItsCopyUntilNoRecordNamesIt) {
    // One source attached to two records: the second save reuses the copy instead of making app
    // (2).lic.
    const std::string source = Source("vendor", "app.lic", "the same");
    AttachAndSave("Keeper", 160, source);
    AttachAndSave("Second", 160, source);
    EXPECT_EQ(Stored(second, "LicenseFileName"), "app.lic");
    EXPECT_FALSE(fs::exists(FilesFolder() + "app (2).lic"));

    OpenTitle("Second");
    Dialogs().expectMessage("Confirm License Removal", "Second ?", 1);
    ASSERT_TRUE(user.click(kMainForm, 170));
    EXPECT_EQ(Status(2), "File Removed");
    EXPECT_EQ(Stored(second, "LicenseFileName"), "");
    // The shared copy stays while Keeper still names it; only Second's column is cleared.
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "the same") << "Keeper still names it";

    OpenTitle("Keeper");
    Dialogs().expectMessage("Confirm License Removal", "Keeper ?", 1);
    ASSERT_TRUE(user.click(kMainForm, 170));
    // Once no record names it, the remove deletes the copy.
    EXPECT_FALSE(fs::exists(FilesFolder() + "app.lic"));
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "");
}

TEST_F(AttachmentTest, ChosenButNotSavedCopiesNothing) {
    OpenTitle("Keeper");
    Choose(160, Source("vendor", "app.lic", "x"));
    // Answer 0 drops the unsaved choice while moving to Second, so neither the folder nor the
    // column appears.
    Dialogs().expectMessage("Save Changes First", 0);
    OpenTitle("Second");
    EXPECT_FALSE(fs::exists(FilesFolder()));
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "");

    // A later save of another record does not pick the forgotten file up.
    ASSERT_TRUE(user.type(kMainForm, kVersion, "2"));
    PressSave();
    EXPECT_FALSE(fs::exists(FilesFolder() + "app.lic"));
}

TEST_F(AttachmentTest, FullPathIsKeptUntilTheSaveWhateverTheCurrentFolder) {
    OpenTitle("Keeper");
    Choose(160, Source("keys", "app.lic", "licence"));
    Choose(285, Source("setups", "setup.exe", "installer"));
    // Moving the working folder before the save shows the copy starts from the full chosen path.
    fs::current_path(Root());
    PressSave();
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "licence");
    EXPECT_EQ(ReadFile(FilesFolder() + "setup.exe"), "installer");
}

// An apostrophe has to survive storing, opening and removing unchanged.
TEST_F(AttachmentTest, ApostropheInTheNameIsStoredAsItIsAndStillOpensAndRemoves) {
    AttachAndSave("Keeper", 160, Source("vendor", "bob's key.lic", "bob"));
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "bob's key.lic");
    EXPECT_EQ(ReadFile(FilesFolder() + "bob's key.lic"), "bob");
    OpenTitle("Keeper");
    EXPECT_EQ(Text(kLicenceFileName), "bob's key.lic");
    ExpectOpened(165, FilesFolder() + "bob's key.lic");
    Dialogs().expectMessage("Confirm License Removal", "Keeper ?", 1);
    ASSERT_TRUE(user.click(kMainForm, 170));
    EXPECT_FALSE(fs::exists(FilesFolder() + "bob's key.lic"));
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "");
}

TEST_F(AttachmentTest, StoredNamesNeverReachOutsideTheFilesFolder) {
    WriteFile(DataFolder() + "outside.txt", "keep me");
    fs::create_directories(FilesFolder());
    // The stored names try to reach DataFolder with "../" and with backslashes; only their last
    // part is ever used.
    const long long crafted = AddLicence({{"title", "Crafted"},
                                          {"LicenseFileName", "../outside.txt"},
                                          {"InstallFileName", "..\\..\\outside.txt"}});
    OpenTitle("Crafted");
    // Both boxes show just the last part of the stored name.
    EXPECT_EQ(Text(kLicenceFileName), "outside.txt");
    EXPECT_EQ(Text(kInstallFileName), "outside.txt");
    for (int open : {165, 290}) {
        // Open looks for that last part inside FilesFolder and reports it missing there.
        ExpectNotFound(open, FilesFolder() + "outside.txt");
    }
    Dialogs().expectMessage("Confirm License Removal", "Crafted ?", 1);
    ASSERT_TRUE(user.click(kMainForm, 170));
    Dialogs().expectMessage("Confirm Removal", "Crafted from the database?", 1);
    ASSERT_TRUE(user.click(kMainForm, 295));
    // Neither remove touches the file outside, and the crafted column keeps its value, since no
    // copy was removed.
    EXPECT_EQ(ReadFile(DataFolder() + "outside.txt"), "keep me");
    EXPECT_EQ(Stored(crafted, "LicenseFileName"), "../outside.txt");

    // A copy of that name inside the folder is the one used.
    WriteFile(FilesFolder() + "outside.txt", "inside");
    ExpectOpened(165, FilesFolder() + "outside.txt");
}

TEST_F(AttachmentTest, EitherKindReportsThatNothingOpensItsFile) {
    AttachAndSave("Keeper", 160, Source("vendor", "app.lic", "x"));
    AttachAndSave("Keeper", 285, Source("vendor", "setup.exe", "y"));
    OpenTitle("Keeper");
    for (int open : {165, 290}) {
        // A type with no program associated produces this message, once for each kind.
        Dialogs().expectShellOpen(EzOpenResult::NoAssociation);
        Dialogs().expectMessage("Unable to Open File",
                                "There is no program associated with this type", 1);
        ASSERT_TRUE(user.click(kMainForm, open));
    }
    // Other failures pass silently.
    Dialogs().expectShellOpen(EzOpenResult::Failed);
    ASSERT_TRUE(user.click(kMainForm, 165));
    Dialogs().expectShellOpen(EzOpenResult::Failed);
    ASSERT_TRUE(user.click(kMainForm, 290));
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 2u);
}

TEST_F(AttachmentTest, FileThatVanishedBeforeTheSaveIsReportedAndTheRecordSaved) {
    OpenTitle("Keeper");
    const std::string licence = Source("vendor", "app.lic", "x");
    Choose(160, licence);
    Choose(285, Source("vendor", "setup.exe", "installer"));
    // The licence source vanishes between choosing and saving, while the installer source is still
    // there.
    fs::remove(licence);
    Dialogs().expectMessage(
        "Error!", "Unable to Copy File: " + FilesFolder() + "app.lic|Error Code: 2 returned", 1);
    PressSave();
    // Saved, but not as if the file had been attached.
    EXPECT_EQ(Status(2), "Record Saved, File Not Attached");
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "") << "the record names no missing copy";
    EXPECT_EQ(Text(kLicenceFileName), "");
    EXPECT_FALSE(fs::exists(FilesFolder() + "app.lic"));
    // The installer is copied and stored even though the licence copy failed.
    EXPECT_EQ(ReadFile(FilesFolder() + "setup.exe"), "installer");
    EXPECT_EQ(Stored(keeper, "InstallFileName"), "setup.exe");
}

TEST_F(AttachmentTest, DestinationThatIsAFolderIsLeftAloneAndTheCopyTakesAFreeName) {
    // A folder already sits where the copy would go; it and its contents must be left as they are.
    fs::create_directories(FilesFolder() + "app.lic");
    WriteFile(FilesFolder() + "app.lic/inside.txt", "untouched");
    OpenTitle("Keeper");
    Choose(160, Source("vendor", "app.lic", "x"));
    PressSave();
    EXPECT_EQ(Status(2), "Record Saved");
    // The folder counts as a taken name, so the copy moves on to app (2).lic.
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "app (2).lic");
    EXPECT_EQ(ReadFile(FilesFolder() + "app (2).lic"), "x");
    EXPECT_TRUE(fs::is_directory(FilesFolder() + "app.lic"));
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic/inside.txt"), "untouched");
}

TEST_F(AttachmentTest, FolderThatCannotBeCreatedIsReportedAndTheRecordSaved) {
    // A plain file where the files folder should be makes creating the folder fail.
    WriteFile(DataFolder() + "files", "a file where the folder should be");
    OpenTitle("Keeper");
    Choose(160, Source("vendor", "app.lic", "x"));
    Choose(285, Source("vendor", "setup.exe", "y"));
    Dialogs().expectMessage(
        "Error!",
        "Unable to Create Subfolder (" + DataFolder() + "files) for files|Error Code:", 1);
    PressSave();
    // Both kinds fail to attach, the record is saved anyway, and the blocking file keeps its
    // content.
    EXPECT_EQ(Status(2), "Record Saved, File Not Attached");
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "");
    EXPECT_EQ(Stored(keeper, "InstallFileName"), "");
    EXPECT_EQ(ReadFile(DataFolder() + "files"), "a file where the folder should be");
}

// A copy that fails part way (the disk full after the first part, a source that
// cannot be read) leaves no file under any name, and the record keeps the name
// it had; the next try copies the file whole.
TEST_F(AttachmentTest, FailedCopyLeavesNothingAndTheRecordKeepsItsName) {
    // Saved first so there is an earlier name for the record to keep when the new copy fails.
    AttachAndSave("Keeper", 160, Source("old", "old.lic", "the old one"));
    // 1 << 20 gives a 1 MiB source, larger than the 256 KiB write limit of the first case.
    const std::string big = Source("vendor", "big.lic", std::string(1 << 20, 'b'));
    const struct {
        const char* name;
        std::string source;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"disk full part way", big, 256 * 1024},
        {"source cannot be read", "/proc/self/mem", RLIM_INFINITY},
    };
    struct rlimit original {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // test process.
    signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenTitle("Keeper");
        Choose(160, c.source);
        struct rlimit limit = original;
        // The soft limit cannot exceed the hard one, hence the min with rlim_max.
        limit.rlim_cur = std::min(c.fileSizeLimit, original.rlim_max);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        Dialogs().expectMessage("Error!", "Unable to Copy File: " + FilesFolder(), 1);
        PressSave();
        // The limit is restored before the checks, so the directory listing and later saves run
        // unrestricted.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
        // Zero pending means the queued copy error was actually raised.
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(Stored(keeper, "LicenseFileName"), "old.lic");
        EXPECT_EQ(Text(kLicenceFileName), "old.lic");
        std::vector<std::string> left;
        // Every entry is listed, hidden ones included, so a leftover partial copy under any name
        // would show.
        for (const auto& entry : fs::directory_iterator(FilesFolder())) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{"old.lic"}) << "no fragment under any name";
    }
    // With the limit back, the same big file copies whole: 1048576 bytes.
    AttachAndSave("Keeper", 160, big);
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "big.lic");
    EXPECT_EQ(fs::file_size(FilesFolder() + "big.lic"), 1u << 20);
}

// A copy in progress when the program was ended stays under its hidden name,
// never under a name a record holds; the next save clears away old ones.
TEST_F(AttachmentTest, CopiesAbandonedPartWayAreClearedAwayWhenOld) {
    fs::create_directories(FilesFolder());
    // Partial copies are named ".copy-<digits>.part"; old and recent differ only in their age.
    const std::string old = FilesFolder() + ".copy-123456.part";
    const std::string recent = FilesFolder() + ".copy-654321.part";
    // Same prefix but not ending in .part, so it is not taken for a copy in progress.
    const std::string mine = FilesFolder() + ".copy-notes.txt";
    for (const auto& path : {old, recent, mine}) {
        WriteFile(path, "fragment");
        // Every file is aged by two hours first, then recent is set back to now.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    fs::last_write_time(recent, fs::file_time_type::clock::now());

    AttachAndSave("Keeper", 160, Source("vendor", "app.lic", "x"));

    // The save removes only the aged partial copy; the recent one and the non-matching file stay.
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(recent)) << "it may be another program's copy in progress";
    EXPECT_TRUE(fs::exists(mine)) << "not a copy in progress";
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "x");
}

// A record that could not be written names no copy: the copies made for it go.
TEST_F(AttachmentTest, CopiesOfASaveThatFailedAreDeletedAgain) {
    OpenTitle("Keeper");
    Choose(160, Source("vendor", "app.lic", "x"));
    // The trigger aborts every UPDATE on licenses, so the save of this existing record fails with
    // the text "refused".
    ASSERT_EQ(slExe("CREATE TRIGGER refuse BEFORE UPDATE ON licenses BEGIN "
                    "SELECT RAISE(ABORT, 'refused'); END",
                    "E"),
              0);
    // The trigger's text comes back as the error message.
    Dialogs().expectMessage("refused");
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_NE(Status(2), "Record Saved");
    // The copy made for the failed save is deleted again.
    EXPECT_FALSE(fs::exists(FilesFolder() + "app.lic"));
}

// Remove on a catalogue that cannot be written: the record keeps naming the
// copy, and the copy stays.
TEST_F(AttachmentTest, RemoveThatCannotClearTheRecordKeepsTheCopy) {
    AttachAndSave("Keeper", 160, Source("vendor", "app.lic", "x"));
    OpenTitle("Keeper");
    // The trigger makes the UPDATE that would clear the column fail.
    ASSERT_EQ(slExe("CREATE TRIGGER refuse BEFORE UPDATE ON licenses BEGIN "
                    "SELECT RAISE(ABORT, 'refused'); END",
                    "E"),
              0);
    Dialogs().expectMessage("Confirm License Removal", "Keeper ?", 1);
    // Two answers are queued: Yes to the confirmation, then the close of the "refused" error.
    Dialogs().expectMessage("refused");
    ASSERT_TRUE(user.click(kMainForm, 170));
    EXPECT_EQ(Dialogs().pending(), 0u);
    // Since the row could not be cleared, the copy is kept and the column, the box and the status
    // stay unchanged.
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "x");
    EXPECT_EQ(Stored(keeper, "LicenseFileName"), "app.lic");
    EXPECT_EQ(Text(kLicenceFileName), "app.lic");
    EXPECT_NE(Status(2), "File Removed");
}

}  // namespace
