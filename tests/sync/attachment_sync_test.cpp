// The copies of attached files travel with their licences: both ways, never
// over a different file of the same name, and a copy above the size limit
// stays on its machine and is named in the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/engine/sl.h"
#include "support/pg_cluster.h"
#include "sync/sync_fixture.h"

namespace {

class AttachmentSyncTest : public SyncTest {
  protected:
    static std::string FilesOf(const std::string& file) {
        return std::filesystem::path(file).parent_path().string() + "/files/";
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The bytes of a copy, or "<none>" when there is no such file.
    static std::string Copy(const std::string& file, const std::string& name) {
        std::ifstream in(FilesOf(file) + name, std::ios::binary);
        if (!in) {
            return "<none>";
        }
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A licence naming copies of its own, written into the file's folder.
    void AttachedLicence(const std::string& file, const std::string& title,
                         const std::string& licenceName, const std::string& licenceBytes,
                         const std::string& installerName, const std::string& installerBytes) {
        if (!licenceName.empty()) {
            WriteFile(FilesOf(file) + licenceName, licenceBytes);
        }
        if (!installerName.empty()) {
            WriteFile(FilesOf(file) + installerName, installerBytes);
        }
        ASSERT_EQ(slOpen(file), 0) << slGetError();
        EXPECT_EQ(slExeBind("INSERT INTO licenses (title, LicenseFileName, InstallFileName) "
                            "VALUES (?, ?, ?)",
                            {slBuildBindDat(title), slBuildBindDat(licenceName),
                             slBuildBindDat(installerName)},
                            "E"),
                  0)
            << slGetError();
        slClose();
    }

    // "licence file|installer" as the licence of that title names them.
    std::string NamesOf(const std::string& file, const std::string& title) {
        EXPECT_EQ(slOpen(file), 0) << slGetError();
        std::vector<std::string> rows;
        slSelAry("SELECT LicenseFileName || '|' || InstallFileName FROM licenses WHERE title = '" +
                     title + "'",
                 rows, "E");
        slClose();
        return rows.size() > 1 ? rows[1] : "<no licence>";
    }

    int ServerCopies() {
        pg::Connection server;
        EXPECT_TRUE(server.Open(AdminSettings(database_))) << server.detail();
        std::vector<pg::Row> rows;
        EXPECT_TRUE(server.Exec("SELECT count(*)::text FROM korvane.attachments", {}, &rows))
            << server.detail();
        return rows.empty() || !rows[0][0] ? -1 : std::stoi(*rows[0][0]);
    }
};

std::string Bytes(const std::string& seed, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        bytes += seed;
        bytes += static_cast<char>(i & 0xFF);  // zero bytes among them
    }
    bytes.resize(size);
    return bytes;
}

TEST_F(AttachmentSyncTest, CopiesTravelBothWaysAndALargeOneStaysLocal) {
    attachmentLimit_ = 4096;
    const std::string licence = Bytes("LIC", 300);
    const std::string installer = Bytes("SETUP", 4096);  // exactly the limit: travels
    const std::string large = Bytes("ISO", 4097);
    AttachedLicence(Desktop(), "Alpha", "alpha.lic", licence, "alpha-setup.exe", installer);
    AttachedLicence(Desktop(), "Big", "", "", "big.iso", large);

    const SyncResult desktop = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(desktop.ok) << desktop.failure;
    EXPECT_NE(desktop.Summary().find(
                  "\"big.iso\" is larger than 4096 bytes: it stays local, on this machine only."),
              std::string::npos)
        << desktop.Summary();
    EXPECT_EQ(ServerCopies(), 2);

    const SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    EXPECT_EQ(Copy(Laptop(), "alpha.lic"), licence);
    EXPECT_EQ(Copy(Laptop(), "alpha-setup.exe"), installer);
    EXPECT_EQ(Copy(Laptop(), "big.iso"), "<none>");
    EXPECT_EQ(NamesOf(Laptop(), "Big"), "|big.iso");  // the licence itself travels
    EXPECT_NE(laptop.Summary().find("\"big.iso\", attached to \"Big\", is not on the server: "
                                    "it stayed on the machine it was attached on."),
              std::string::npos)
        << laptop.Summary();
    EXPECT_EQ(laptop.notes.size(), 1u) << laptop.Summary();

    // The other way: a file attached on the laptop reaches the desktop.
    const std::string renewed = Bytes("RENEWED", 1000);
    WriteFile(FilesOf(Laptop()) + "alpha-2015.lic", renewed);
    OnFile(Laptop(), {"UPDATE licenses SET LicenseFileName = 'alpha-2015.lic' WHERE title = "
                      "'Alpha'"});
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    const SyncResult back = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(back.ok) << back.failure;
    EXPECT_EQ(back.cameIn, 1);
    EXPECT_EQ(Copy(Desktop(), "alpha-2015.lic"), renewed);
    EXPECT_EQ(NamesOf(Desktop(), "Alpha"), "alpha-2015.lic|alpha-setup.exe");
    EXPECT_EQ(Copy(Desktop(), "big.iso"), large);  // still here, untouched

    // Nothing changed: nothing moves, no copy is sent again.
    const SyncResult idle = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(idle.ok);
    EXPECT_EQ(idle.wentOut, 0);
    EXPECT_TRUE(idle.notes.empty()) << idle.Summary();
    EXPECT_EQ(ServerCopies(), 3);
}

TEST_F(AttachmentSyncTest, TwoDifferentFilesOfOneNameAreBothKept) {
    // Each machine attaches its own "readme.txt" to a licence of its own.
    AttachedLicence(Laptop(), "Gamma", "readme.txt", "laptop's readme", "", "");
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    AttachedLicence(Desktop(), "Delta", "readme.txt", "desktop's readme", "", "");

    const SyncResult desktop = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(desktop.ok) << desktop.failure;
    EXPECT_NE(desktop.Summary().find("\"readme.txt\" differs from the file of that name on the "
                                     "server: it travels as \"readme (2).txt\"."),
              std::string::npos)
        << desktop.Summary();
    // The desktop's licence names its own file under the free name; the one
    // that came in names the laptop's file, stored beside it (the name was
    // still taken when it came in), and the old name is gone.
    EXPECT_EQ(NamesOf(Desktop(), "Delta"), "readme (2).txt|");
    EXPECT_EQ(Copy(Desktop(), "readme (2).txt"), "desktop's readme");
    EXPECT_EQ(NamesOf(Desktop(), "Gamma"), "readme (3).txt|");
    EXPECT_EQ(Copy(Desktop(), "readme (3).txt"), "laptop's readme");
    EXPECT_EQ(Copy(Desktop(), "readme.txt"), "<none>");

    // Both sides end with every licence naming the bytes it was given.
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    for (const std::string& file : {Desktop(), Laptop()}) {
        const std::string gamma = NamesOf(file, "Gamma");
        const std::string delta = NamesOf(file, "Delta");
        EXPECT_EQ(Copy(file, gamma.substr(0, gamma.size() - 1)), "laptop's readme") << file;
        EXPECT_EQ(Copy(file, delta.substr(0, delta.size() - 1)), "desktop's readme") << file;
    }
    EXPECT_EQ(Licences(Desktop()), Licences(Laptop()));
}

TEST_F(AttachmentSyncTest, ACopyThatComesInNeverOverwritesAFileHere) {
    AttachedLicence(Laptop(), "Gamma", "key.lic", "the laptop's key", "", "");
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    // A file of the same name lies in the desktop's folder, named by no licence.
    WriteFile(FilesOf(Desktop()) + "key.lic", "a file of the desktop");

    const SyncResult desktop = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(desktop.ok) << desktop.failure;
    EXPECT_EQ(Copy(Desktop(), "key.lic"), "a file of the desktop");
    EXPECT_EQ(NamesOf(Desktop(), "Gamma"), "key (2).lic|");
    EXPECT_EQ(Copy(Desktop(), "key (2).lic"), "the laptop's key");
    EXPECT_NE(desktop.Summary().find("it was stored as \"key (2).lic\""), std::string::npos)
        << desktop.Summary();
}

TEST_F(AttachmentSyncTest, ADamagedCopyOnTheServerIsNotTaken) {
    AttachedLicence(Desktop(), "Alpha", "alpha.lic", "the licence file", "", "");
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    ASSERT_TRUE(AdminExec(database_, "UPDATE korvane.attachments SET content = 'changed'"));

    const SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    EXPECT_EQ(NamesOf(Laptop(), "Alpha"), "alpha.lic|");
    EXPECT_EQ(Copy(Laptop(), "alpha.lic"), "<none>");
    EXPECT_NE(laptop.Summary().find("The server's copy of \"alpha.lic\" is damaged"),
              std::string::npos)
        << laptop.Summary();
}

}  // namespace
