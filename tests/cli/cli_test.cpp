// The command line, run as a child program the way a script runs it: its exit
// statuses, what it tells on standard error, the catalogue it creates, the
// files it exports (a workbook read back by openpyxl) and an export that comes
// back whole through an import, with and without a password.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/protection_row.h"
#include "db/settings_row.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_session.h"
#include "protection/password_store.h"
#include "protection/sodium/sodium_seam.h"

#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {
using Outcome = ProgramOutcome;

// Binary mode writes "\r\n" line ends unchanged; an existing file of that name is truncated.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep concurrent runs and separate tests out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("korvane_cli_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left there by an earlier run that stopped before TearDown.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Every file a test writes or checks lives under the per-test folder.
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // The program with these arguments, no display of any kind, the given text
    // on standard input, in the test's folder.
    Outcome Korvane(const std::vector<std::string>& arguments,
                    const std::string& input = "") const {
        // Relative paths in the arguments, such as "a.db3" or "good.csv", resolve against the
        // test's folder, where Path puts the files.
        return RunProgram(KORVANE_PROGRAM, folder.string(), arguments, input);
    }

    Outcome Import(const std::string& catalogue, const std::string& csv,
                   const std::string& password = "") const {
        std::vector<std::string> arguments = {"--catalogue", catalogue, "--import", csv};
        // An empty password means an unprotected run, so nothing is written to standard input.
        // Otherwise the password follows --password-stdin as one line ending in "\n".
        if (!password.empty()) {
            arguments.push_back("--password-stdin");
        }
        return Korvane(arguments, password.empty() ? "" : password + "\n");
    }
    Outcome Export(const std::string& catalogue, const std::string& out,
                   const std::string& password = "") const {
        std::vector<std::string> arguments = {"--catalogue", catalogue, "--export", out};
        if (!password.empty()) {
            arguments.push_back("--password-stdin");
        }
        return Korvane(arguments, password.empty() ? "" : password + "\n");
    }

    // A new catalogue made by the program itself and protected by `password`:
    // under a key derived from it (the cheapest cost, which the catalogue
    // records), or under the older protection's stored password.
    std::string ProtectedCatalogue(const std::string& name, const std::string& password,
                                   bool derivedKey = false) {
        const std::string path = Path(name);
        // A header-only CSV imports no licences, so the program creates the catalogue with nothing
        // else in it.
        WriteAll(Path("empty.csv"), "Title\r\n");
        // Its status is not checked here; the next line checks that the file exists.
        Import(path, Path("empty.csv"));
        EXPECT_TRUE(fs::exists(path));
        // The file is reopened directly to write the protection the program itself would otherwise
        // ask for.
        EXPECT_EQ(slOpen(path, "E"), 0);
        if (derivedKey) {
            // The key is made at the least cost so that each derivation in these tests stays
            // quick.
            SetNewKeyCost(sodium::LeastKeyCost());
            ProtectionRow row;
            std::string failed;
            EXPECT_TRUE(MakeDerivedKey(KeySlot::kCurrent, password, row));
            EXPECT_EQ(WriteProtectionKey(row, failed), 0) << failed;
            // Nothing derived here stays in this process once the catalogue is closed.
            WipeDerivedKeys();
        } else {
            // The older protection keeps EncodePassword's form in the pw column of the one
            // settings row, ID 1.
            EXPECT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                                {slBuildBindDat(EncodePassword(password))}, "E"),
                      0);
        }
        slClose();
        return path;
    }

    // Opens the catalogue and unlocks its codes as the login does.
    static void OpenUnlocked(const std::string& path, const std::string& password) {
        ASSERT_EQ(slOpen(path, "E"), 0);
        // The settings row is selected before LoadSettingsRow and LoadCatalogueProtection read it.
        ASSERT_EQ(slSel("SELECT * FROM system WHERE id=1", 5, "CE"), 0);
        LoadSettingsRow(false);
        LoadCatalogueProtection();
        // An unprotected catalogue has nothing to unlock.
        if (!password.empty()) {
            ASSERT_TRUE(UnlockCatalogue(password));
        }
    }

    fs::path folder;
};

TEST_F(CommandLineTest, ExitStatusesTellScriptsWhatHappened) {
    WriteAll(Path("good.csv"), "Title,Amount\r\nA,1\r\nB,$2.50\r\n");
    WriteAll(Path("partly.csv"), "Title,Amount\r\nA,1\r\nB,-2\r\n,3\r\nC,\r\n");
    WriteAll(Path("none.csv"), "Title,Amount\r\nA,x\r\n");
    WriteAll(Path("refused.csv"), "Version,Notes\r\n1,x\r\n");
    WriteAll(Path("text.txt"), "not a catalogue");
    // Status 0 means every line was imported and 3 means some lines were skipped. Status 1 means
    // nothing was imported or the file or catalogue was refused, and status 2 means the command
    // line itself was wrong.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string told;  // in standard error (or, for 0, standard output)
    } cases[] = {
        {"every line imported",
         {"--catalogue", "a.db3", "--import", "good.csv"},
         0,
         "2 Record(s) Imported"},
        {"unreadable lines skipped",
         {"--catalogue", "b.db3", "--import", "partly.csv"},
         3,
         "Line 3, Amount: \"-2\" is a negative amount\nLine 4, Title: a title is required\n"},
        {"no line readable", {"--catalogue", "c.db3", "--import", "none.csv"}, 1, "Line 2, Amount"},
        {"a refused file",
         {"--catalogue", "c.db3", "--import", "refused.csv"},
         1,
         "no Title column"},
        {"a missing file",
         {"--catalogue", "c.db3", "--import", "missing.csv"},
         1,
         "Unable to Open missing.csv"},
        {"not a catalogue",
         {"--catalogue", "text.txt", "--import", "good.csv"},
         1,
         "text.txt cannot be opened: file is not a database"},
        {"no catalogue named", {"--import", "good.csv"}, 2, "needs --catalogue"},
        {"no value", {"--catalogue", "a.db3", "--import"}, 2, "Missing value"},
        {"two verbs",
         {"--catalogue", "a.db3", "--import", "good.csv", "--export", "o.csv"},
         2,
         "cannot be given together"},
        {"an unknown option",
         {"--catalogue", "a.db3", "--import", "good.csv", "--frob"},
         2,
         "Unknown option 'frob'"},
        {"a stray argument",
         {"--catalogue", "a.db3", "--export", "o.csv", "extra"},
         2,
         "unexpected argument extra"},
        {"only the shared options", {"--catalogue", "a.db3"}, 2, "no action given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = Korvane(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Only a successful run reports on standard output; every other status is checked on
        // standard error.
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.told), std::string::npos)
            << run.out << run.err;
    }
    // None of the usage errors wrote the export. The file that is not a database is left byte for
    // byte as it was.
    EXPECT_FALSE(fs::exists(Path("o.csv")));
    EXPECT_EQ(ReadWholeFile(Path("text.txt")), "not a catalogue");
}

TEST_F(CommandLineTest, AMissingCatalogueIsCreatedWithItsTablesAndSettingsRow) {
    WriteAll(Path("good.csv"), "Title\r\nOnly\r\n");
    // new.db3 does not exist beforehand, so this import has to create it.
    ASSERT_EQ(Import(Path("new.db3"), Path("good.csv")).status, 0);
    ASSERT_EQ(slOpen(Path("new.db3"), "E"), 0);
    std::vector<std::string> rows;
    EXPECT_EQ(slSelAry("SELECT title FROM licenses", rows), 0);
    // slSelAry puts the column name first, then one value per row.
    EXPECT_EQ(rows, (std::vector<std::string>{"title", "Only"}));
    EXPECT_EQ(slSelStr("SELECT count(*) FROM system"), "1");
    // A fresh catalogue already has at least one category.
    EXPECT_NE(slSelStr("SELECT count(*) FROM Categories"), "0");
    slClose();
}

// Every kind of value the export writes, in its own header, the notes with a
// guarded formula as the export writes one.
std::string RichFile() {
    // "1.10", "00042", "1E5" and the 20-digit order number must survive as text. "1,234.50" has a
    // grouping comma inside quotes, and one note is quoted and spans two lines. The Minus row
    // mixes an unguarded "-1" with "'+1" and "'@sum", which already carry a leading quote, and has
    // a compact date, 20200229.
    return "Title,Version,Category,Device,Registration Code,Key Type 1,Key Value 1,Key Type 2,"
           "Key Value 2,Key Type 3,Key Value 3,Purchase Date,Order Number,Amount,Payment Type,"
           "Seller,Web Site,Download Address,Expiry Date,Licence File,Installer,Notes\r\n"
           "\"Tom's \"\"Best\"\" Editor\",1.10,Brand New,\"Desk, 2\",007-ABC,Serial,K1,Other "
           "type,00042,,,2014-01-15,1E5,\"1,234.50\",Cash,Shop \xE2\x82\xAC,http://w.example,"
           "http://d.example,2030-12-31,key.lic,setup.exe,\"'=cmd|' /C calc'!A0\r\nsecond\"\r\n"
           "Plain,,,,,,,,,,,,12345678901234567890,,,,,,,,,\r\n"
           "Minus,-1,Undefined,,'+1,,,,,,,20200229,'@sum,0,,,,,,,,\"\tlead tab\"\r\n";
}

TEST_F(CommandLineTest, AnExportComesBackWholeWithAndWithoutAPassword) {
    const struct {
        const char* what;
        std::string password;
        bool derivedKey;
    } protections[] = {
        {"no password", "", false},
        {"a key derived from the password", "s3cret", true},
        {"the older protection", "s3cret", false},
    };
    for (const auto& protection : protections) {
        SCOPED_TRACE(protection.what);
        const std::string& password = protection.password;
        // The protection's index, 0 to 2, prefixes the catalogue names, so each protection works
        // on catalogues of its own.
        const std::string prefix = std::to_string(&protection - protections);
        const auto made = [&](const std::string& name) {
            // Without a password the name alone is returned, and the first import creates the
            // catalogue.
            return password.empty()
                       ? Path(prefix + name)
                       : ProtectedCatalogue(prefix + name, password, protection.derivedKey);
        };
        const std::string first = made("first.db3");
        // The second catalogue is filled only from the first one's export. Exporting it again must
        // give the same bytes, which shows nothing was lost on the way round.
        const std::string second = made("second.db3");
        fs::create_directories(folder / "files");
        // key.lic is the licence file the first row names, so of that row's attachments only the
        // installer draws a warning.
        WriteAll(Path("files/key.lic"), "licence");
        WriteAll(Path("rich.csv"), RichFile());
        const Outcome imported = Import(first, Path("rich.csv"), password);
        // Every line is imported; the installer's copy is not beside the catalogue.
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_NE(imported.err.find("Line 2, Installer: \"setup.exe\" is not in"),
                  std::string::npos)
            << imported.err;
        ASSERT_EQ(Export(first, Path("first.csv"), password).status, 0);
        ASSERT_EQ(Import(second, Path("first.csv"), password).status, 0);
        ASSERT_EQ(Export(second, Path("second.csv"), password).status, 0);
        const std::string exported = ReadWholeFile(Path("first.csv"));
        EXPECT_EQ(ReadWholeFile(Path("second.csv")), exported);
        // The export writes the notes' formula with its guarding quote and keeps the two-line
        // field quoted.
        EXPECT_NE(exported.find("\"'=cmd|' /C calc'!A0\r\nsecond\""), std::string::npos);
        // "-1" came in without a quote but goes out guarded, as do "+1" and the note that starts
        // with a tab. The tab-led note is written without surrounding quotes.
        EXPECT_NE(exported.find(",'-1,"), std::string::npos) << exported;
        EXPECT_NE(exported.find(",'+1,"), std::string::npos) << exported;
        EXPECT_NE(exported.find(",'\tlead tab\r\n"), std::string::npos) << exported;

        // Column by column, the codes deciphered and the code tables by name.
        const std::string columns =
            "SELECT l.title AS c0, l.version AS c1, c.Description AS c2, l.InstOnDevice AS c3, "
            "l.RegKey AS c4, k1.KeyType_Description AS c5, l.KeyType1_Value AS c6, "
            "k2.KeyType_Description AS c7, l.KeyType2_Value AS c8, l.KeyType3_ID AS c9, "
            "l.KeyType3_Value AS c10, l.Purchase_Date AS c11, l.OrderNumber AS c12, "
            "l.PurchaseAmt AS c13, p.PayType_Description AS c14, l.Seller_Info AS c15, "
            "l.Seller_Website AS c16, l.download_url AS c17, l.ExpireDate AS c18, "
            "l.LicenseFileName AS c19, l.InstallFileName AS c20, l.Comments AS c21 "
            "FROM licenses l LEFT JOIN Categories c ON c.Category_ID = l.CategoryID "
            "LEFT JOIN KeyCodeTypes k1 ON k1.KeyType_ID = l.KeyType1_ID "
            "LEFT JOIN KeyCodeTypes k2 ON k2.KeyType_ID = l.KeyType2_ID "
            "LEFT JOIN PayCodeTypes p ON p.PayType_ID = l.PaymentType_ID ORDER BY l.SWID";
        std::vector<std::vector<std::string>> tables;
        for (const std::string& catalogue : {first, second}) {
            OpenUnlocked(catalogue, password);
            // The raw bytes of the file are read to check the stored form of the codes, not what a
            // query returns.
            const std::string file = ReadWholeFile(catalogue);
            if (!password.empty()) {
                // Under a password, the registration code and the key values must appear only in
                // ciphered form.
                EXPECT_EQ(file.find("007-ABC"), std::string::npos) << "a code stored plain";
                EXPECT_EQ(file.find("00042"), std::string::npos) << "a key value stored plain";
            }
            std::vector<std::string> rows;
            // A set number not in use is taken, because OpenUnlocked's select used set 5.
            const int set = slGetUnusedSetNumber();
            ASSERT_EQ(slSel(columns, set, "E"), 0);
            while (slGetRow(set)) {
                std::string row;
                for (int i = 0; i < 22; ++i) {
                    std::string value = slFN("c" + std::to_string(i), set);
                    // Columns 4, 6, 8 and 10 are the registration code and the three key values,
                    // which are the ones stored ciphered. Empty values are left alone because
                    // nothing was ciphered for them.
                    const bool code = i == 4 || i == 6 || i == 8 || i == 10;
                    if (code && !password.empty() && !value.empty()) {
                        value = DecipherText(value, CurrentPassword());
                    }
                    // Each licence becomes one string with its 22 fields joined by "\r", so whole
                    // rows from the two catalogues can be compared.
                    row += (i == 0 ? "" : "\r") + value;
                }
                rows.push_back(row);
            }
            slCloseSet(set);
            slClose();
            // The password is wiped before the next catalogue so that its unlock starts from
            // nothing.
            WipeCurrentPassword();
            tables.push_back(rows);
        }
        // One licence per data line of RichFile, in SWID order in both catalogues.
        ASSERT_EQ(tables[0].size(), 3u);
        EXPECT_EQ(tables[0], tables[1]);
        EXPECT_NE(tables[0][0].find("Tom's \"Best\" Editor\r1.10\rBrand New\rDesk, 2\r"),
                  std::string::npos)
            << tables[0][0];
        EXPECT_NE(tables[0][0].find("Desk, 2\r007-ABC\rSerial\rK1\rOther type\r00042\r"),
                  std::string::npos)
            << tables[0][0];
        // The purchase date is stored as 20140115 and "1E5" stays text, while "1,234.50" is stored
        // as the number 1234.5.
        EXPECT_NE(tables[0][0].find("\r20140115\r1E5\r1234.5\rCash\r"), std::string::npos)
            << tables[0][0];
        // The installer column is empty because setup.exe was not found, and the notes are stored
        // without the guarding quote the export puts back.
        EXPECT_NE(tables[0][0].find("\rkey.lic\r\r=cmd|' /C calc'!A0\r\nsecond"), std::string::npos)
            << tables[0][0];
        // The exports are removed so the next protection starts without them; rich.csv is
        // rewritten on each pass.
        fs::remove(Path("first.csv"));
        fs::remove(Path("second.csv"));
    }
}

TEST_F(CommandLineTest, AProtectedCatalogueNeedsItsPasswordOnStandardInput) {
    for (const bool derivedKey : {true, false}) {
        SCOPED_TRACE(derivedKey ? "a key derived from the password" : "the older protection");
        const std::string catalogue =
            ProtectedCatalogue(derivedKey ? "derived.db3" : "older.db3", "s3cret", derivedKey);
        const struct {
            const char* what;
            std::vector<std::string> arguments;
            std::string input;
            int status;
            const char* told;
        } cases[] = {
            {"no --password-stdin",
             {"--catalogue", catalogue, "--export", "out.csv"},
             "",
             1,
             "protected by a password"},
            {"a wrong password",
             {"--catalogue", catalogue, "--export", "out.csv", "--password-stdin"},
             "S3CRET\n",
             1,
             "not correct"},
            {"no password at all",
             {"--catalogue", catalogue, "--export", "out.csv", "--password-stdin"},
             "",
             1,
             "not correct"},
            {"an import without it",
             {"--catalogue", catalogue, "--import", "in.csv"},
             "",
             1,
             "protected by a password"},
        };
        WriteAll(Path("in.csv"), "Title\r\nX\r\n");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Outcome run = Korvane(c.arguments, c.input);
            EXPECT_EQ(run.status, c.status);
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
            // No refused run leaves an export behind.
            EXPECT_FALSE(fs::exists(Path("out.csv")));
        }
        const Outcome right = Korvane(
            {"--catalogue", catalogue, "--export", "out.csv", "--password-stdin"}, "s3cret\r\n");
        EXPECT_EQ(right.status, 0) << right.err;
        EXPECT_TRUE(fs::exists(Path("out.csv")));
        fs::remove(Path("out.csv"));
    }
}

TEST_F(CommandLineTest, TheWorkbookHoldsTextDatesAndNumbersAsTheyAre) {
    WriteAll(Path("rich.csv"), RichFile());
    ASSERT_EQ(Import(Path("w.db3"), Path("rich.csv")).status, 0);
    const Outcome exported = Export(Path("w.db3"), Path("out.xlsx"));
    ASSERT_EQ(exported.status, 0) << exported.err;
    // Each cell as type:value, read by a library that is not the writer.
    WriteAll(Path("read.py"),
             "import sys, openpyxl\n"
             "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
             "for row in sheet.iter_rows():\n"
             "    print('|'.join('' if c.value is None else c.data_type + ':' + "
             "(c.value.strftime('%Y-%m-%d') if c.is_date else repr(c.value)) for c in row))\n");
    // The paths are shell-quoted because the command goes through std::system. The script's output
    // is sent to a file so it can be read back.
    const std::string command = "/usr/bin/python3 " + ShellQuoted(Path("read.py")) + " " +
                                ShellQuoted(Path("out.xlsx")) + " > " + ShellQuoted(Path("cells"));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream lines(ReadWholeFile(Path("cells")));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '|');) {
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    // A header row and the three licences.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "s:'Title'");
    const std::vector<std::string>& first = rows[1];
    EXPECT_EQ(first[1], "s:'1.10'");
    EXPECT_EQ(first[4], "s:'007-ABC'");
    EXPECT_EQ(first[8], "s:'00042'");
    EXPECT_EQ(first[11], "d:2014-01-15");
    // Values that look like numbers but must stay text remain strings, while the amount becomes
    // the number 1234.5.
    EXPECT_EQ(first[12], "s:'1E5'");
    EXPECT_EQ(first[13], "n:1234.5");
    EXPECT_EQ(first[18], "d:2030-12-31");
    EXPECT_EQ(rows[2][12], "s:'12345678901234567890'");
    // The guarding quote added in the CSV export does not appear in the workbook; "-1" is simply a
    // string there.
    EXPECT_EQ(rows[3][1], "s:'-1'");
    EXPECT_EQ(rows[3][4], "s:'+1'");
    // The compact date 20200229 is written as a real date cell.
    EXPECT_EQ(rows[3][11], "d:2020-02-29");
    EXPECT_EQ(rows[3][12], "s:'@sum'");
    EXPECT_EQ(rows[3][13], "n:0");
}
}  // namespace
