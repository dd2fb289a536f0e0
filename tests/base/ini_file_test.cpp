// The settings file: reading with defaults, writing in place, and refusing writes
// that cannot be made safely.
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test works in its own folder under the temp directory; its random name keeps tests running
// at the same time apart.
class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() /
                  ("korvane-ini-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder_);
        // The folder is created but kv.ini is not, so each test decides whether the file exists.
        file_ = (folder_ / "kv.ini").string();
    }

    void TearDown() override {
        std::error_code ignored;
        // Owner permissions are given back before removal; the error_code overloads keep TearDown
        // from throwing when a path is already gone.
        fs::permissions(file_, fs::perms::owner_all, ignored);
        fs::remove_all(folder_, ignored);
    }

    // Binary mode keeps "\r\n" and "\n" exactly as written in the cases.
    void WriteRaw(const std::string& content) const {
        std::ofstream(file_, std::ios::binary) << content;
    }

    std::string ReadRaw() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Used to prove a write leaves no temporary file beside kv.ini.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path folder_;
    std::string file_;
};

struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    std::string expected;  // with default "dflt"
};

// Cases are shown by their names in test output.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadsValueOrDefault) {
    const ReadCase& c = GetParam();
    WriteRaw(c.content);
    EXPECT_EQ(IniRead(file_, c.section, c.key, "dflt"), c.expected);
}

// Section and key names match in any case and with surrounding blanks; lines before any section,
// lines starting with ';' and lines without '=' are not keys; only the first '=' splits.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniReadTest,
    ::testing::Values(
        ReadCase{"CrLf", "[LASTDB]\r\nDB=/data/Korvane.db3\r\n", "LASTDB", "DB",
                 "/data/Korvane.db3"},
        ReadCase{"LfOnly", "[LASTDB]\nDB=/data/a.db3\n[LASTDATE]\nDB=20140831\n", "LASTDATE", "DB",
                 "20140831"},
        ReadCase{"SectionAndKeyInAnyCase", "[PrevState]\r\nw=140\r\n", "PREVSTATE", "W", "140"},
        ReadCase{"BlanksAroundNamesAndValue", "  [ PREVSTATE ]  \r\n\t H =  40 \t\r\n", "PREVSTATE",
                 "H", "40"},
        ReadCase{"NoTrailingLineEnd", "[A]\r\nk=last", "A", "k", "last"},
        ReadCase{"ValueWithEquals", "[A]\r\nurl=http://x/?a=1&b=2\r\n", "A", "url",
                 "http://x/?a=1&b=2"},
        ReadCase{"EmptyValueIsNotMissing", "[A]\r\nk=\r\n", "A", "k", ""},
        ReadCase{"MissingSection", "[A]\r\nk=1\r\n", "B", "k", "dflt"},
        ReadCase{"MissingKey", "[A]\r\nk=1\r\n", "A", "j", "dflt"},
        ReadCase{"KeyOnlyInAnotherSection", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", "A", "j", "dflt"},
        ReadCase{"KeyBeforeAnySection", "k=1\r\n[A]\r\n", "A", "k", "dflt"},
        ReadCase{"CommentIsNoKey", "[A]\r\n;k=1\r\n", "A", "k", "dflt"},
        ReadCase{"LineWithoutEqualsIsNoKey", "[A]\r\nk\r\n", "A", "k", "dflt"},
        ReadCase{"FirstOfTwoKeys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        ReadCase{"EmptyFile", "", "A", "k", "dflt"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST_F(IniFileTest, MissingFileGivesDefault) {
    EXPECT_EQ(IniRead(file_, "LASTDB", "DB", ""), "");
    EXPECT_EQ(IniRead(file_, "PREVSTATE", "W", "110"), "110");
    // A read that falls back to the default must not create the file.
    EXPECT_FALSE(fs::exists(file_)) << "reading never creates the file";
}

TEST_F(IniFileTest, LongValueIsCutTo511Characters) {
    const std::string value(511, 'a');
    // 511 + 89 = 600 characters are written; the read keeps the first 511.
    WriteRaw("[LASTDB]\r\nDB=" + value + std::string(89, 'b') + "\r\n");
    EXPECT_EQ(IniRead(file_, "LASTDB", "DB", ""), value);
}

TEST_F(IniFileTest, NumbersAreReadAsTheirLeadingNumber) {
    // " 5 " gives 5, "140px" gives 140, "abc" gives 0 and "-7" gives -7; a missing key falls back
    // to the default text, so "33" gives 33.
    WriteRaw("[PREVSTATE]\r\nC=10\r\nR= 5 \r\nW=140px\r\nH=abc\r\nX=-7\r\n");
    const std::vector<std::pair<const char*, long>> cases = {
        {"C", 10}, {"R", 5}, {"W", 140}, {"H", 0}, {"X", -7},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(IniReadNumber(file_, "PREVSTATE", key, "33"), expected) << key;
    }
    EXPECT_EQ(IniReadNumber(file_, "PREVSTATE", "missing", "33"), 33);
}

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, WritesKeyAndKeepsEverythingElse) {
    const WriteCase& c = GetParam();
    // nullopt means no file exists before the write.
    if (c.before) {
        WriteRaw(*c.before);
    }
    ASSERT_TRUE(IniWrite(file_, c.section, c.key, c.value));
    EXPECT_EQ(ReadRaw(), c.after);
    EXPECT_EQ(IniRead(file_, c.section, c.key, "dflt"), c.value);
    // The write must not leave a temporary file behind, under any name.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kv.ini"}) << "no temporary file left";
}

// Every write leaves the whole file with "\r\n" line ends; the existing section line keeps its
// case while the key is written as given.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniWriteTest,
    ::testing::Values(
        WriteCase{"CreatesFile", std::nullopt, "LASTDB", "DB", "/data/a.db3",
                  "[LASTDB]\r\nDB=/data/a.db3\r\n"},
        WriteCase{"ReplacesInPlaceKeepingCommentsAndOrder",
                  "; machine settings\r\n[LASTDB]\r\nDB=old\r\nX=1\r\n\r\n[OTHER]\r\nDB=keep\r\n",
                  "LASTDB", "DB", "new",
                  "; machine settings\r\n[LASTDB]\r\nDB=new\r\nX=1\r\n\r\n[OTHER]\r\nDB=keep\r\n"},
        WriteCase{"MatchesSectionAndKeyInAnyCase", "[lastdb]\ndb=old\n", "LASTDB", "DB", "new",
                  "[lastdb]\r\nDB=new\r\n"},
        WriteCase{"OnlyTheFirstMatchingSection", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "3",
                  "[A]\r\nk=3\r\n[a]\r\nk=2\r\n"},
        WriteCase{"AppendsKeyAtEndOfItsSection", "[A]\nk=1\n; note\n\n[B]\nz=2\n", "A", "new", "3",
                  "[A]\r\nk=1\r\n; note\r\nnew=3\r\n\r\n[B]\r\nz=2\r\n"},
        WriteCase{"AppendsKeyToLastSection", "[A]\r\nk=1\r\n", "a", "j", "2",
                  "[A]\r\nk=1\r\nj=2\r\n"},
        WriteCase{"AppendsMissingSection", "[A]\nk=1", "LASTFOLDER", "INSTALL", "/home/u/dl",
                  "[A]\r\nk=1\r\n[LASTFOLDER]\r\nINSTALL=/home/u/dl\r\n"},
        WriteCase{"ValueWithEquals", "[A]\r\n", "A", "url", "http://x/?a=1&b=2",
                  "[A]\r\nurl=http://x/?a=1&b=2\r\n"},
        WriteCase{"EmptyValue", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(IniFileTest, WriteThatCannotBeKeptOnOneLineIsRefused) {
    const std::string before = "[A]\r\nk=1\r\n";
    WriteRaw(before);
    // Each of these would break the line structure: line breaks in the value, '=' in the key, ']'
    // in the section, an empty section, a blank key, or a key starting with '[' or ';'.
    const std::vector<std::vector<std::string>> cases = {
        {"A", "k", "two\r\n[B]"}, {"A", "k", "line\nbreak"}, {"A", "k=x", "1"}, {"A]", "k", "1"},
        {"", "k", "1"},           {"A", " ", "1"},           {"A", "[k", "1"},  {"A", ";k", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IniWrite(file_, c[0], c[1], c[2])) << c[0] << "/" << c[1] << "/" << c[2];
    }
    // The refused writes leave the file byte for byte as it was.
    EXPECT_EQ(ReadRaw(), before);
}

TEST_F(IniFileTest, UnwritableTargetGivesFalse) {
    const std::string inMissingFolder = (folder_ / "absent" / "kv.ini").string();
    // A missing folder is not created for the file.
    EXPECT_FALSE(IniWrite(inMissingFolder, "A", "k", "1"));
    EXPECT_FALSE(fs::exists(folder_ / "absent"));

    const std::string aFolder = (folder_ / "dir.ini").string();
    fs::create_directory(aFolder);
    // A folder standing at the target path gives false and stays a folder.
    EXPECT_FALSE(IniWrite(aFolder, "A", "k", "1"));
    EXPECT_TRUE(fs::is_directory(aFolder));
}

TEST_F(IniFileTest, ReadOnlyFileIsLeftUnchanged) {
    const std::string before = "[A]\r\nk=1\r\n";
    WriteRaw(before);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // If appending still works, this user ignores file permissions, so the check below could not
    // fail as intended.
    if (std::ofstream(file_, std::ios::app)) {
        GTEST_SKIP() << "this user may write read-only files (root)";
    }
    EXPECT_FALSE(IniWrite(file_, "A", "k", "2"));
    EXPECT_EQ(ReadRaw(), before);
    // A refused write leaves no temporary file behind.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kv.ini"});
}

TEST_F(IniFileTest, WriteThroughALinkKeepsTheLink) {
    const fs::path real = folder_ / "real.ini";
    std::ofstream(real, std::ios::binary) << "[A]\r\nk=1\r\n";
    fs::create_symlink(real, file_);
    // Writing through the symlink must keep the link and change the file it points to.
    ASSERT_TRUE(IniWrite(file_, "A", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(IniRead(real.string(), "A", "k", ""), "2");
}

}  // namespace
