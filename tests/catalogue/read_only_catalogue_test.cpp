// A catalogue that cannot be written is opened for reading: the user is told
// once, the status bar's database part says so, and a save is refused before
// anything is changed, keeping every typed value. The file never changes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/writable_check.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using namespace mainid;

constexpr const char* kNoticeTitle = "Read-Only Catalogue";

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string Notice(const std::string& path) {
    return "The catalogue " + path + " is read-only: changes cannot be saved";
}

// A lock held by another program is no read-only file: it is told as what it is.
constexpr const char* kInUseTitle = "Catalogue In Use";

std::string InUse(const std::string& path) {
    return "The catalogue " + path + " is in use by another program";
}

#if defined(__linux__) && defined(F_OFD_SETLK)
// Holds the engine's write lock on a catalogue file (the byte after the pending
// byte at 1 GiB), as another program writing it would: it can be read, not
// written. Tests run as root, for whom file modes do not stop a write.
class WriteLock {
  public:
    explicit WriteLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001;
        lock.l_len = 1;
        held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return held_; }
    void Release() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
        held_ = false;
    }

  private:
    int fd_;
    bool held_ = false;
};
#define KORVANE_HAS_WRITE_LOCK 1
#endif

class ReadOnlyCatalogueTest : public CatalogueTest {
  protected:
    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }

    // The catalogue with one licence, made before the program starts.
    void MakeCatalogueWithEditor() {
        std::filesystem::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath(), "E"), 0);
        ASSERT_EQ(
            slExe("INSERT INTO licenses (title, version, copy) VALUES ('Editor', '1.0', 2)", "E"),
            0);
        slClose();
    }

    // Edits the shown record, presses Save and expects the refusal.
    void EditAndExpectRefusedSave(const std::string& path, bool inUse = false) {
        OpenTitle("Editor");
        Type(kVersion, "9.9");
        Type(kDevice, "Laptop-7");
        Dialogs().expectMessage(inUse ? kInUseTitle : kNoticeTitle,
                                inUse ? InUse(path) : Notice(path), 1);
        PressSave();
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(Text(kVersion), "9.9") << "typed values stay";
        EXPECT_EQ(Text(kDevice), "Laptop-7");
        EXPECT_EQ(Text(kTitle), "Editor");
        EXPECT_EQ(Tab(), 2) << "the page stays with its edits";
        EXPECT_NE(Status(2), "Saving...");
        EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << "the changes are still pending";
        EXPECT_TRUE(EZ_ISENABLED(kMainForm, 0));
    }
};

// Opened read-only through the engine: the notice, the status bar, a refused
// save and a refused new record; nothing reaches the file.
TEST_F(ReadOnlyCatalogueTest, ReadOnlyOpenIsToldOnceAndRefusesSaves) {
    MakeCatalogueWithEditor();
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Status(3), "DB: Korvane.db3");
    const std::string before = Bytes(DatabasePath());

    ASSERT_EQ(slOpen(DatabasePath(), "R"), 0);
    Dialogs().expectMessage(kNoticeTitle, Notice(DatabasePath()), 1);
    CheckOpenedCatalogue();
    ASSERT_EQ(Dialogs().raised().size(), 1u);
    EXPECT_EQ(Dialogs().raised()[0].icon, '!');
    EXPECT_EQ(Status(3), "Read-only DB: Korvane.db3");

    EditAndExpectRefusedSave(DatabasePath());
    // Again: each save says why it did not happen, nothing else is shown.
    Dialogs().expectMessage(kNoticeTitle, Notice(DatabasePath()), 1);
    PressSave();
    EXPECT_EQ(Dialogs().raised().size(), 3u);

    // "No" to the guard's question drops the edits; a new record is refused too.
    Dialogs().expectMessage("Save Changes First", "Do you want to Save changes first?", 0);
    OpenTitle("Editor");
    EXPECT_EQ(Text(kVersion), "1.0");
    Dialogs().expectInput("Fresh App").expectMessage(kNoticeTitle, Notice(DatabasePath()), 1);
    PressAdd();
    PressSave();
    EXPECT_EQ(Text(kTitle), "Fresh App") << "the new record's title stays on the page";
    EXPECT_EQ(Dialogs().pending(), 0u);

    EXPECT_EQ(LicenceCount(), 1);
    slClose();
    EXPECT_EQ(Bytes(DatabasePath()), before) << "the catalogue never changes";
}

// Remove on a catalogue that cannot be written: the record cannot let go of
// the copy, so the copy stays and the record still names it.
TEST_F(ReadOnlyCatalogueTest, RemoveKeepsTheCopyWhenTheRecordCannotBeCleared) {
    MakeCatalogueWithEditor();
    ASSERT_EQ(slOpen(DatabasePath(), "E"), 0);
    ASSERT_EQ(slExe("UPDATE licenses SET LicenseFileName = 'app.lic'", "E"), 0);
    slClose();
    std::filesystem::create_directories(FilesFolder());
    WriteFile(FilesFolder() + "app.lic", "the copy");
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    ASSERT_EQ(slOpen(DatabasePath(), "R"), 0);
    Dialogs().expectMessage(kNoticeTitle, Notice(DatabasePath()), 1);
    CheckOpenedCatalogue();

    OpenTitle("Editor");
    Dialogs()
        .expectMessage("Confirm License Removal", "Editor ?", 1)
        .expectMessage("readonly database");
    ASSERT_TRUE(user.click(kMainForm, 170));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(ReadFile(FilesFolder() + "app.lic"), "the copy");
    EXPECT_EQ(slSelStr("SELECT LicenseFileName FROM licenses"), "app.lic");
    EXPECT_EQ(Text(kLicenceFileName), "app.lic");
    EXPECT_NE(Status(2), "File Removed");
}

#ifdef KORVANE_HAS_WRITE_LOCK
// A catalogue that another program holds locked at start-up: waited for, then
// told once as in use (not read-only), saves refused; once the lock has gone
// the next save goes through.
TEST_F(ReadOnlyCatalogueTest, LockedAtStartUpIsToldOnceAndSavesWhenFreed) {
    MakeCatalogueWithEditor();
    const std::string before = Bytes(DatabasePath());
    WriteLock lock(DatabasePath());
    ASSERT_TRUE(lock.held());

    Dialogs().expectMessage(kInUseTitle, InUse(DatabasePath()), 1);
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Dialogs().raised().size(), 1u) << "told once, nothing else";
    EXPECT_EQ(Status(3), "In use DB: Korvane.db3");
    EXPECT_GE(RowOf("Editor"), 0) << "the catalogue is read";

    EditAndExpectRefusedSave(DatabasePath(), true);
    EXPECT_EQ(Bytes(DatabasePath()), before);

    lock.Release();
    PressSave();
    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(Status(3), "DB: Korvane.db3");
    EXPECT_EQ(slSelStr("SELECT version FROM licenses WHERE title = 'Editor'"), "9.9");
    EXPECT_EQ(slSelStr("SELECT InstOnDevice FROM licenses WHERE title = 'Editor'"), "Laptop-7");
}

// A lock taken by another program after the start meets a save: the save waits
// for it, then says the catalogue is in use and keeps what was typed; the next
// save after the lock has gone stores it.
TEST_F(ReadOnlyCatalogueTest, SaveThatMeetsALockSaysInUseAndKeepsTheTypedValues) {
    MakeCatalogueWithEditor();
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    ASSERT_TRUE(Dialogs().raised().empty());
    const std::string before = Bytes(DatabasePath());
    WriteLock lock(DatabasePath());
    ASSERT_TRUE(lock.held());

    EditAndExpectRefusedSave(DatabasePath(), true);
    EXPECT_EQ(Bytes(DatabasePath()), before);

    lock.Release();
    PressSave();
    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(slSelStr("SELECT version FROM licenses WHERE title = 'Editor'"), "9.9");
}

// File > Open of a locked catalogue: told once, naming the chosen file.
TEST_F(ReadOnlyCatalogueTest, LockedCatalogueOpenedFromTheFileMenuIsTold) {
    Start();
    const std::string other = Root() + "other.db3";
    MakeCatalogue(other);
    WriteLock lock(other);
    ASSERT_TRUE(lock.held());
    const std::string before = Bytes(other);

    Dialogs().expectOpenFile(other).expectMessage(kInUseTitle, InUse(other), 1);
    ASSERT_TRUE(user.menu(kMainForm, 9005));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(App().currentDatabase, other);
    EXPECT_EQ(Status(3), "In use DB: other.db3");
    slClose();
    EXPECT_EQ(Bytes(other), before);
}
#endif

// A catalogue that can be written says nothing and shows its plain name.
TEST_F(ReadOnlyCatalogueTest, WritableCatalogueIsNotReported) {
    Start();
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_EQ(Status(3), "DB: Korvane.db3");
    EXPECT_FALSE(App().databaseReadOnly);
}

}  // namespace
