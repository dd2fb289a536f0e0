// Files written through a new private temporary and renamed into place, and
// private folders: what they are made with, and what a planted link cannot do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a "shared/" folder under Root(), made in SetUp. The umask is set there and
// put back in TearDown before the base fixture's own teardown runs.
class SafeFileTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A usual umask, so a mode of 0600 is the program's doing, not the umask's.
        previousMask_ = ::umask(022);
        folder_ = Root() + "shared/";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        ::umask(previousMask_);
        ProgramTest::TearDown();
    }

    // Uses lstat, so a symbolic link reports its own mode rather than its target's. Masking with
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. A
    // failed lstat is a non-fatal expectation and yields 0 from the zeroed struct.
    static unsigned ModeOf(const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }
    // The names in the folder, so leftovers show.
    std::vector<std::string> Names() const {
        // Directory order is unspecified, so the names are sorted before being compared with a
        // vector literal. Dot files are listed too, so a leftover ".licences.csv." temporary would
        // show.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
    mode_t previousMask_ = 0;
};

TEST_F(SafeFileTest, NewFileIsPrivateAndNothingIsLeftBeside) {
    const std::string target = folder_ + "licences.csv";
    std::string error;
    // The length of 14 keeps the embedded zero byte, where building from the bare literal would
    // stop at the zero.
    ASSERT_TRUE(WriteFileSafely(target, std::string("code\0with zero", 14), &error)) << error;
    EXPECT_EQ(ReadFile(target), std::string("code\0with zero", 14));
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(Names(), std::vector<std::string>{"licences.csv"});

    // Replacing it: the old contents go whole.
    ASSERT_TRUE(WriteFileSafely(target, "new", &error)) << error;
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"licences.csv"});
}

// A symbolic link at the target points to a file outside the folder. The victim keeps its text and
// the target ends as a regular file of mode 0600, so the write replaced the link instead of
// following it.
TEST_F(SafeFileTest, LinkPlantedAtTheTargetIsReplacedNotWrittenThrough) {
    const std::string victim = Root() + "victim.txt";
    WriteFile(victim, "the user's other file");
    const std::string target = folder_ + "licences.csv";
    fs::create_symlink(victim, target);

    ASSERT_TRUE(WriteFileSafely(target, "codes"));
    EXPECT_EQ(ReadFile(victim), "the user's other file");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadFile(target), "codes");
    EXPECT_EQ(ModeOf(target), 0600u);
}

// Two writers are open on one target at the same time. Each temporary has its own name in the same
// folder, is a regular file of mode 0600, and is removed when its writer leaves scope without
// Commit, even after data was written. The target keeps "old" throughout.
TEST_F(SafeFileTest, TemporaryNamesAreNewEachTimeAndGoneWithoutCommit) {
    const std::string target = folder_ + "licences.csv";
    WriteFile(target, "old");
    std::string first;
    {
        SafeFileWriter a(target);
        SafeFileWriter b(target);
        ASSERT_TRUE(a.Open());
        ASSERT_TRUE(b.Open());
        first = a.TemporaryPath();
        EXPECT_NE(a.TemporaryPath(), b.TemporaryPath());
        for (const SafeFileWriter* writer : {&a, &b}) {
            const std::string temporary = writer->TemporaryPath();
            // rfind with a start position of 0 and a result of 0 is a starts-with check on the
            // temporary's name.
            EXPECT_EQ(temporary.rfind(folder_ + ".licences.csv.", 0), 0u) << temporary;
            // symlink_status is used so that a link at the temporary's name would not count as a
            // regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary))) << temporary;
            EXPECT_EQ(ModeOf(temporary), 0600u);
        }
        ASSERT_TRUE(a.Write("half"));
        // Both are dropped without a commit.
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"licences.csv"});
}

TEST_F(SafeFileTest, NameThatExistsIsNeverOpened) {
    // A writer whose temporary name is taken by a link gets another name: the
    // temporary is always created new, so plant links at every name the last
    // writer used and write again.
    const std::string target = folder_ + "licences.csv";
    const std::string victim = Root() + "victim.txt";
    WriteFile(victim, "untouched");
    // create_symlink fails on an existing name, so each Abandon must have removed its temporary
    // for the link to take that exact name.
    for (int round = 0; round < 20; ++round) {
        SafeFileWriter writer(target);
        ASSERT_TRUE(writer.Open());
        const std::string used = writer.TemporaryPath();
        writer.Abandon();
        fs::create_symlink(victim, used);
    }
    ASSERT_TRUE(WriteFileSafely(target, "codes"));
    EXPECT_EQ(ReadFile(victim), "untouched");
    EXPECT_EQ(ReadFile(target), "codes");
}

// Three targets cannot be written: a folder, a path inside a missing folder, and a path ending in
// "/" with no file name. Each one returns false with a non-empty error. Names then shows that no
// temporary was left and the real target still holds "old".
TEST_F(SafeFileTest, FailedWritesLeaveTheTargetAndNoTemporary) {
    const std::string target = folder_ + "licences.csv";
    WriteFile(target, "old");
    fs::create_directory(folder_ + "a folder");
    const struct {
        const char* what;
        std::string target;
    } cases[] = {
        {"a folder in the way", folder_ + "a folder"},
        {"a missing folder", folder_ + "missing/licences.csv"},
        {"no file name", folder_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(WriteFileSafely(c.target, "new", &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a folder", "licences.csv"}));
}

// The mode of the existing target (0640) is carried over in place of the 0600 default. The &&
// chain stops at the first failing step, and Error() explains that failure.
TEST_F(SafeFileTest, ModeTheUserChoseIsKeptWhenAsked) {
    const std::string target = folder_ + "settings.ini";
    WriteFile(target, "old");
    fs::permissions(target, fs::perms(0640));
    SafeFileWriter writer(target);
    writer.KeepModeOf(target);
    // Error() is printed only when the assertion fails, so it describes whichever of Open, Write
    // or Commit returned false.
    ASSERT_TRUE(writer.Open() && writer.Write("new") && writer.Commit()) << writer.Error();
    EXPECT_EQ(ModeOf(target), 0640u);
}

// The source is 3 MiB plus 17 bytes, and i * 7 cast to char runs through every byte value. The
// source is 0644, yet the copy is 0600, so the source's mode is not carried over.
TEST_F(SafeFileTest, CopyIsWholeAndPrivate) {
    const std::string source = Root() + "install.bin";
    std::string bytes;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    WriteFile(source, bytes);
    fs::permissions(source, fs::perms(0644));
    const std::string target = folder_ + "install.bin";
    std::string error;
    ASSERT_TRUE(CopyFileSafely(source, target, &error)) << error;
    // Comparing with == and then checking for true avoids printing megabytes of bytes if the
    // contents differ.
    EXPECT_EQ(ReadFile(target) == bytes, true);
    EXPECT_EQ(ModeOf(target), 0600u);

    // Neither failing copy may leave anything behind, as the final Names check shows: a missing
    // source, and a folder as the source, which gives "Not a regular file".
    EXPECT_FALSE(CopyFileSafely(Root() + "missing.bin", folder_ + "x", &error));
    EXPECT_FALSE(CopyFileSafely(folder_, folder_ + "y", &error)) << "a folder is not copied";
    EXPECT_EQ(error, "Not a regular file");
    EXPECT_EQ(Names(), std::vector<std::string>{"install.bin"});
}

// A folder is accepted whether or not its path ends in a slash. EnsurePrivateFolders makes each
// missing level at 0700.
TEST_F(SafeFileTest, PrivateFoldersAreMadeOnlyWhereNothingIsPlanted) {
    std::string error;
    ASSERT_TRUE(EnsurePrivateFolder(folder_ + "files/", &error)) << error;
    EXPECT_EQ(ModeOf(folder_ + "files"), 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(folder_ + "files", &error)) << "an existing folder is fine";

    ASSERT_TRUE(EnsurePrivateFolders(folder_ + "a/b/c/", &error)) << error;
    for (const char* made : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(ModeOf(folder_ + made), 0700u) << made;
    }

    const std::string elsewhere = Root() + "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_symlink(elsewhere, folder_ + "planted");
    WriteFile(folder_ + "plain", "x");
    // Both a link to a folder (with or without a trailing slash) and a plain file are refused.
    // Path lookup follows a link when the path ends in "/". elsewhere staying empty shows nothing
    // was made through the link.
    for (const std::string name : {"planted", "planted/", "plain"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(EnsurePrivateFolder(folder_ + name, &error));
        EXPECT_FALSE(CreateNewPrivateFolder(folder_ + name, &error));
    }
    // CreateNewPrivateFolder refuses the existing "files" folder that EnsurePrivateFolder accepted
    // above, and succeeds only on a name not yet taken.
    EXPECT_FALSE(CreateNewPrivateFolder(folder_ + "files", &error)) << "only a new folder";
    EXPECT_TRUE(CreateNewPrivateFolder(folder_ + "dated", &error)) << error;
    EXPECT_EQ(ModeOf(folder_ + "dated"), 0700u);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
