// File menu "Export...": what the licences of the list become in the CSV
// file, read back by a reference CSV reader, and what a password changes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/export_csv.h"
#include "protection/code_cipher.h"

namespace {

using namespace mainid;
using Rows = std::vector<std::vector<std::string>>;

constexpr int kExportMenu = 9035;

TEST(CsvRow, QuotesOnlyTheFieldsThatNeedIt) {
    const struct {
        std::vector<std::string> fields;
        const char* line;
    } cases[] = {
        {{"plain", "two words", ""}, "plain,two words,\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"line\r\nbreak", "lf\nonly"}, "\"line\r\nbreak\",\"lf\nonly\"\r\n"},
        {{"'single'", "tab\there"}, "'single',tab\there\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvRow(c.fields), c.line);
    }
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Turns each pair of hex digits into one byte; a trailing odd digit is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

class ExportTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start(Password());
        // The search for Editor leaves only the first licence listed, so the Hidden one shows
        // whether export writes just the listed rows.
        target = Root() + "out/licences.csv";
        std::filesystem::create_directories(Root() + "out");
        // The apostrophe, comma and quotes exercise both CSV quoting and the cipher round trip.
        const std::string code = "AB'C,\"D\"";
        AddLicence({{"title", "Tom's \"Best\" Editor"},
                    {"version", "2.0"},
                    {"CategoryID", "2"},
                    {"InstOnDevice", "Desk, 2"},
                    {"RegKey", Stored(code)},
                    {"KeyType1_ID", "1"},
                    {"KeyType1_Value", Stored("K1")},
                    {"Purchase_Date", "20140115"},
                    {"OrderNumber", "ORD-1"},
                    {"PurchaseAmt", "1234.50"},  // kept as the number 1234.5
                    {"PaymentType_ID", "1"},
                    {"Seller_Info", "Shop \xE2\x82\xAC"},
                    {"ExpireDate", "20151231"},
                    {"LicenseFileName", "key.lic"},
                    {"Comments", "first line\r\nsecond, \"quoted\" line"},
                    {"copy", "1"}});
        AddLicence({{"title", "Hidden"}, {"CategoryID", "1"}, {"copy", "1"}});
        ASSERT_TRUE(user.type(kMainForm, kSearchText, "Editor"));
        ASSERT_TRUE(user.click(kMainForm, kSearchButton));
        ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 1);
    }
    virtual std::string Password() const { return ""; }
    std::string Stored(const std::string& code) const {
        // With a password, codes are stored in the form EncryptCode gives; without one they are
        // stored as typed.
        return Password().empty() ? code : EncryptCode(code, Password());
    }
    // The file as Python's csv module reads it: every field byte for byte.
    Rows ReadWithPython(const std::string& path, const std::string& scratch) {
        // The script prints each record as tab-joined hex of its UTF-8 fields, so CR, LF, tabs and
        // quotes inside fields survive the line-by-line read below. utf-8-sig drops the byte-order
        // mark, and python3 must be on the path.
        const std::string script = scratch + "read.py";
        const std::string out = scratch + "read.out";
        WriteFile(script,
                  "import csv, sys\n"
                  "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                  "    for row in csv.reader(f):\n"
                  "        print('\\t'.join(x.encode('utf-8').hex() for x in row))\n");
        const std::string command = "python3 '" + script + "' '" + path + "' > '" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Rows rows;
        std::istringstream lines(ReadFile(out));
        std::string line;
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t')) {
                fields.push_back(FromHex(cell));
            }
            // getline drops an empty last field after the final tab, so it is added back here.
            if (!line.empty() && line.back() == '\t') {
                fields.push_back("");
            }
            rows.push_back(fields);
        }
        return rows;
    }
    std::string target;
};

TEST_F(ExportTest, TheListedLicencesAreWrittenFieldForField) {
    Dialogs().expectSaveFile(target);
    ASSERT_TRUE(user.menu(kMainForm, kExportMenu));
    ASSERT_TRUE(std::filesystem::exists(target));
    // The temporary part file must be gone once the export has finished.
    EXPECT_FALSE(std::filesystem::exists(Root() + "out/.licences.csv.part"));
    const std::string bytes = ReadFile(target);
    // The three mark bytes are followed by the header row, which starts with the Title column.
    EXPECT_EQ(bytes.substr(0, 10), "\xEF\xBB\xBFTitle,V") << "UTF-8 with a byte-order mark";
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);

    const Rows rows = ReadWithPython(target, Root());
    ASSERT_EQ(rows.size(), 2u) << "the header and the one listed licence";
    EXPECT_EQ(rows[0].size(), 22u);
    // Lookup ids are written as their descriptions: IdOf with swapped columns maps an id back to
    // its description. Dates become YYYY-MM-DD, 1234.50 is written as 1234.5, and the CRLF in the
    // comments stays inside one field.
    const std::vector<std::string> expected = {
        "Tom's \"Best\" Editor",
        "2.0",
        IdOf("Categories", "Description", "Category_ID", "2"),
        "Desk, 2",
        "AB'C,\"D\"",
        IdOf("KeyCodeTypes", "KeyType_Description", "KeyType_ID", "1"),
        "K1",
        "",
        "",
        "",
        "",
        "2014-01-15",
        "ORD-1",
        "1234.5",
        IdOf("PayCodeTypes", "PayType_Description", "PayType_ID", "1"),
        "Shop \xE2\x82\xAC",
        "",
        "",
        "2015-12-31",
        "key.lic",
        "",
        "first line\r\nsecond, \"quoted\" line"};
    EXPECT_EQ(rows[1], expected);
    EXPECT_EQ(Status(1), "1 Licences Exported");
}

TEST_F(ExportTest, AWorkbookIsOfferedAndWrittenForItsUserAlone) {
    const std::string workbook = Root() + "out/licences.xlsx";
    // The first save dialog is answered with an .xlsx path and the second with the CSV path. Both
    // files must be readable and writable by their owner only, and nothing else may be left in the
    // folder.
    Dialogs().expectSaveFile(workbook).expectSaveFile(target);
    ASSERT_TRUE(user.menu(kMainForm, kExportMenu));
    ASSERT_TRUE(user.menu(kMainForm, kExportMenu));
    const auto dialogs = Dialogs().raisedOf(DialogKind::SaveFile);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_NE(dialogs[0].filter.find("*.xlsx"), std::string::npos) << dialogs[0].filter;
    EXPECT_EQ(ReadFile(workbook).substr(0, 2), "PK") << "a workbook is a zip archive";
    for (const std::string& file : {workbook, target}) {
        const auto permissions = std::filesystem::status(file).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file << ": the codes are in plain text";
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Root() + "out")) {
        ++files;
    }
    EXPECT_EQ(files, 2u) << "no temporary is left";
}

TEST_F(ExportTest, ACancelledFileDialogWritesNothing) {
    // An empty save path stands for a cancelled dialog, so no file may appear.
    Dialogs().expectSaveFile("");
    ASSERT_TRUE(user.menu(kMainForm, kExportMenu));
    EXPECT_FALSE(std::filesystem::exists(target));
}

class PasswordExportTest : public ExportTest {
  protected:
    std::string Password() const override { return "s3cret"; }
};

TEST_F(PasswordExportTest, TheCodesAreWrittenPlainOnlyAfterThePasswordIsGivenAgain) {
    const struct {
        const char* name;
        int goOn;
        const char* typed;  // nullptr: the password box is cancelled
        bool exported;
    } cases[] = {
        {"No at the warning", 0, nullptr, false},
        {"password box cancelled", 1, nullptr, false},
        {"wrong password", 1, "S3CRET", false},
        {"right password", 1, "s3cret", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().expectMessage("Export Licences", "plain text", c.goOn);
        if (c.goOn == 1) {
            if (c.typed == nullptr) {
                Dialogs().expectInputCancel();
            } else {
                Dialogs().expectInput(c.typed);
            }
        }
        if (c.typed != nullptr && !c.exported) {
            // A wrong password also raises a "not correct" message, which has to be queued.
            Dialogs().expectMessage("Export Licences", "not correct", 1);
        }
        if (c.exported) {
            Dialogs().expectSaveFile(target);
        }
        ASSERT_TRUE(user.menu(kMainForm, kExportMenu));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(std::filesystem::exists(target), c.exported);
    }
    const Rows rows = ReadWithPython(target, Root());
    ASSERT_EQ(rows.size(), 2u);
    // Only the last case wrote the file, and its code columns hold the deciphered plain text.
    EXPECT_EQ(rows[1][4], "AB'C,\"D\"");
    EXPECT_EQ(rows[1][6], "K1");
}

}  // namespace
