// Files whose first line names their columns, as spreadsheets and CSV
// libraries write them, imported through the window and read back field by
// field; the values read as the detail page reads them; the lines that cannot
// be read, through Verify and Import.
#include <map>
#include <string>
#include <vector>

#include "entry/import_fixture.h"
#include "entry/import_values.h"
#include "util/text.h"

namespace {
using Values = std::map<std::string, std::string>;  // column -> stored value

// An accepted text gives eight digits in ymd, and an empty text is accepted as an empty date.
// Padded dashes and month-first slashes with one or two digits are accepted, and surrounding
// blanks are trimmed. February 29 passes only in a leap year; month 13, day 32, day-first order,
// dots, extra parts and all zeros are refused.
TEST(ImportValues, DatesBecomeEightDigits) {
    const struct {
        const char* text;
        const char* ymd;  // nullptr: unreadable
    } cases[] = {
        {"20210315", "20210315"},   {"2021-03-15", "20210315"},  {"3/15/2021", "20210315"},
        {"03/05/2021", "20210305"}, {" 2/29/2024 ", "20240229"}, {"", ""},
        {"2/29/2023", nullptr},     {"2021-13-01", nullptr},     {"20210132", nullptr},
        {"15/3/2021", nullptr},     {"2021-3-15", nullptr},      {"15.03.2021", nullptr},
        {"2021/03/15", nullptr},    {"1/2/3/2021", nullptr},     {"next week", nullptr},
        {"00000000", nullptr},
    };
    for (const auto& c : cases) {
        std::string ymd;
        std::string reason;
        EXPECT_EQ(ReadImportDate(c.text, ymd, reason), c.ymd != nullptr) << c.text;
        if (c.ymd != nullptr) {
            EXPECT_EQ(ymd, c.ymd) << c.text;
        } else {
            // On failure the reason must quote the input, compared after trimming its blanks.
            EXPECT_NE(reason.find(TrimBlanks(c.text)), std::string::npos) << reason;
        }
    }
}

// A currency sign before or after the number is dropped, and commas in groups of three are
// thousands separators. A single comma followed by two digits is a decimal point, a bare leading
// point gains a 0, and trailing zeros stay as written. Negatives in any spelling, bad grouping,
// two points, words and a lone sign are refused.
TEST(ImportValues, AmountsBecomePlainNumbers) {
    const struct {
        const char* text;
        const char* number;  // nullptr: unreadable
    } cases[] = {
        {"9.99", "9.99"},
        {"$1,234.50", "1234.50"},
        {"1,234,567", "1234567"},
        {"\xE2\x82\xAC 12", "12"},
        {"12 \xE2\x82\xAC", "12"},
        {"\xC2\xA3"
         "0.5",
         "0.5"},
        {"9,99", "9.99"},
        {".5", "0.5"},
        {"", ""},
        {"-5", nullptr},
        {"$-5.00", nullptr},
        {"(5.00)", nullptr},
        {"12,34,5", nullptr},
        {"1.2.3", nullptr},
        {"ten", nullptr},
        {"1,2345", nullptr},
        {"$", nullptr},
    };
    for (const auto& c : cases) {
        std::string number;
        std::string reason;
        EXPECT_EQ(ReadImportAmount(c.text, number, reason), c.number != nullptr) << c.text;
        if (c.number != nullptr) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

class HeaderImportTest : public ImportTest {
  protected:
    // The stored values of a licence, with the category, key type and payment
    // type by description.
    static Values Read(long long swid) {
        // Plain columns are read by name. The category, key type and payment type are stored as
        // ids, so each id is turned back into its description through its code table.
        Values values;
        for (const char* column : {"title", "version", "InstOnDevice", "RegKey", "KeyType1_Value",
                                   "Purchase_Date", "OrderNumber", "PurchaseAmt", "Seller_Info",
                                   "Seller_Website", "download_url", "ExpireDate", "Comments"}) {
            values[column] = Stored(swid, column);
        }
        values["category"] =
            IdOf("Categories", "Description", "Category_ID", Stored(swid, "CategoryID"));
        values["keytype1"] =
            IdOf("KeyCodeTypes", "KeyType_Description", "KeyType_ID", Stored(swid, "KeyType1_ID"));
        values["payment"] = IdOf("PayCodeTypes", "PayType_Description", "PayType_ID",
                                 Stored(swid, "PaymentType_ID"));
        return values;
    }

    void ImportWhole(const std::string& content) {
        Choose(ImportFile(content));
        PressImport();
        // gtest builds the streamed message only on failure, so front() is read only when a dialog
        // was raised.
        ASSERT_TRUE(Dialogs().raised().empty())
            << Dialogs().raised().front().title << ": " << Dialogs().raised().front().text;
        ASSERT_FALSE(EZ_ISFORM(kImportForm)) << "the window closes after the import";
    }
};

std::string Utf16Le(const std::string& ascii) {
    // The byte-order mark is followed by each character and then a zero byte, which fits ASCII
    // input only.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST_F(HeaderImportTest, FilesThatSpreadsheetsWriteArriveFieldForField) {
    // Doubled quotes become one quote and the quoted line break stays inside Comments. The date is
    // normalised, and PurchaseAmt reads back as 1234.5, not the parser's 1234.50. Seller_Info is
    // empty both when its field is empty and when the column is absent.
    const Values editor = {{"title", "Editor, Pro"},           {"version", "1.10"},
                           {"Comments", "one \"two\"\nthree"}, {"Purchase_Date", "20210315"},
                           {"PurchaseAmt", "1234.5"},          {"Seller_Info", ""}};
    const struct {
        const char* what;
        std::string content;
        Values expected;  // the columns checked of the one licence
    } cases[] = {
        {"Calc, comma, CR LF, quotes, line break, empty last field",
         "Title,Version,Notes,Purchase Date,Amount,Seller\r\n"
         "\"Editor, Pro\",1.10,\"one \"\"two\"\"\nthree\",2021-03-15,\"$1,234.50\",\r\n",
         editor},
        {"semicolons, UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFtitle ; VERSION;Comments;purchase date (yyyymmdd);Purchase Amount\n"
         "Editor, Pro;1.10;\"one \"\"two\"\"\nthree\";3/15/2021;1234.50\n",
         editor},
        {"tabs, Windows-1252",
         "Title\tSeller Name\tNotes\r\nCaf\xE9\t\x80 Shop\t\"a\tb\"\r\n",
         {{"title", "Caf\xC3\xA9"}, {"Seller_Info", "\xE2\x82\xAC Shop"}, {"Comments", "a\tb"}}},
        {"UTF-16 with a byte-order mark, as Python writes it",
         Utf16Le("Version,Title\r\n2.0,Sixteen\r\n"),
         {{"title", "Sixteen"}, {"version", "2.0"}}},
        {"Python csv, unix dialect: everything quoted, LF",
         "\"Title\",\"Registration Code\",\"Order Number\",\"Download URL\"\n"
         "\"Unix\",\"00123\",\"1E5\",\"http://x.example/a,b\"\n",
         {{"title", "Unix"},
          {"RegKey", "00123"},
          {"OrderNumber", "1E5"},
          {"download_url", "http://x.example/a,b"}}},
        {"pandas: an unnamed index column, another order, missing columns",
         ",Expires,Title,Product Website\n0,20301231,Pandas,http://p.example\n",
         {{"title", "Pandas"},
          {"ExpireDate", "20301231"},
          {"Seller_Website", "http://p.example"},
          {"version", ""},
          {"category", "Undefined"}}},
        {"codes, a new category, key type and payment type by name",
         "Title,Category,Device,Key Type 1,Key Value 1,Payment Type\r\n"
         "Coded,Brand New,Laptop,Serial Number,K-1,Cash\r\n",
         {{"category", "Brand New"},
          {"InstOnDevice", "Laptop"},
          {"keytype1", "Serial Number"},
          {"KeyType1_Value", "K-1"},
          {"payment", "Cash"}}},
        {"an unknown column is left out",
         "Title,Colour,Notes\r\nKnown,red,kept\r\n",
         {{"title", "Known"}, {"Comments", "kept"}}},
        {"a formula-like value of another program is kept",
         "Title,Notes\r\nF,=1+1\r\n",
         {{"title", "F"}, {"Comments", "=1+1"}}},
    };
    OpenImportWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ImportWhole asserts that the window closed, so from the second case on it is reopened
        // through the menu.
        if (!EZ_ISFORM(kImportForm)) {
            ASSERT_TRUE(user.menu(kMainForm, 9025));
        }
        const auto before = ImportedIds();
        ImportWhole(c.content);
        const auto after = ImportedIds();
        ASSERT_EQ(after.size(), before.size() + 1) << "one licence; the header is none";
        // SWIDs are read in ascending order, so the new licence is taken as the last, highest one.
        const Values stored = Read(after.back());
        for (const auto& [column, value] : c.expected) {
            EXPECT_EQ(stored.at(column), value) << column;
        }
        EXPECT_EQ(Stored(after.back(), "CreateDate"), "20140831");
    }
    // The category named in one case is created once, even though other cases import more
    // licences.
    EXPECT_EQ(RowsIn("Categories", "Description", "Brand New"), 1);
}

TEST_F(HeaderImportTest, VerifyNamesTheColumnsItLeavesOut) {
    OpenImportWindow();
    Choose(ImportFile("Title,Colour,Notes,Size\r\nA,red,x,1\r\n"));
    // Verify names each unknown header column in a single message. Its text must not report the
    // file check as failed.
    Dialogs().expectMessage("Verify Format", "Columns not known, left out: Colour, Size", 1);
    PressVerify();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Dialogs().raised().back().text.find("File Check Failed"), std::string::npos);
}

TEST_F(HeaderImportTest, UnreadableLinesAreListedAndAskedAboutOnce) {
    const std::string file =
        "Title,Purchase Date,Amount,Expiry Date\r\n"
        "Good,2021-03-15,9.99,\r\n"
        ",2021-03-15,1,\r\n"
        "Bad date,2021-02-30,1,\r\n"
        "Bad amount,,-4,\r\n"
        "Bad expiry,,,soon\r\n"
        "Too many,,,,extra\r\n"
        "Also good,,\"1,000\",12/31/2030\r\n";
    const std::vector<std::string> listed = {
        "Line 3, Title: a title is required",
        "Line 4, Purchase Date: \"2021-02-30\" is not a date",
        "Line 5, Amount: \"-4\" is a negative amount",
        "Line 6, Expiry Date: \"soon\" is not a date",
        "Line 7: it has 5 fields; the first line names 4",
    };
    OpenImportWindow();
    Choose(ImportFile(file));
    Dialogs().expectMessage("Verify Format", "5 lines cannot be read", 1);
    PressVerify();
    ASSERT_EQ(Dialogs().pending(), 0u);
    for (const std::string& line : listed) {
        EXPECT_NE(Dialogs().raised().back().text.find(line), std::string::npos) << line;
    }

    // No: nothing is imported and the window stays.
    Dialogs().expectMessage("Lines That Cannot Be Read", "Skip them and import the other 2", 0);
    PressImport();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(LicenceCount(), 0);
    EXPECT_TRUE(EZ_ISFORM(kImportForm));
    for (const std::string& line : listed) {
        EXPECT_NE(Dialogs().raised().back().text.find(line), std::string::npos) << line;
    }

    // Yes: the readable lines, and only they.
    Dialogs().expectMessage("Lines That Cannot Be Read", "5 lines", 1);
    PressImport();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Good", "Also good"}));
    // The last licence is "Also good": "1,000" reads back as 1000.0 and 12/31/2030 as eight
    // digits.
    EXPECT_EQ(Stored(ImportedIds().back(), "PurchaseAmt"), "1000.0");
    EXPECT_EQ(Stored(ImportedIds().back(), "ExpireDate"), "20301231");
    EXPECT_EQ(Status(2), "2 Record(s) Imported");
}

TEST_F(HeaderImportTest, TheFirstTwentyUnreadableLinesAreListedThenACount) {
    std::string file = "Title,Amount\r\n";
    // Every line has the amount "x", so none can be read. The import fails outright instead of
    // offering to skip lines.
    for (int i = 0; i < 25; ++i) {
        file += "T" + std::to_string(i) + ",x\r\n";
    }
    OpenImportWindow();
    Choose(ImportFile(file));
    Dialogs().expectMessage("Import Failed", "No line of the file can be read", 1);
    PressImport();
    const std::string text = Dialogs().raised().back().text;
    EXPECT_NE(text.find("Line 21, Amount"), std::string::npos);
    EXPECT_EQ(text.find("Line 22,"), std::string::npos);
    EXPECT_NE(text.find("... and 5 more lines that cannot be read"), std::string::npos);
}

TEST_F(HeaderImportTest, AFileWithoutAHeaderIsReadAsBeforeWithItsValuesChecked) {
    OpenImportWindow();
    // Without a header, each line is read as ten fields in fixed order. The unquoted second line
    // still splits into ten fields, ending in an empty comment, and the third line's empty title
    // is still rejected.
    Choose(ImportFile(Line("Plain") + "\r\n" + "Nine,1,K,20140101,O,5,S,W,D,\r\n" +
                      "\"\",1,K,20140101,O,5,S,W,D,\"\"\r\n"));
    Dialogs().expectMessage("Lines That Cannot Be Read", "Line 3, Title: a title is required", 1);
    PressImport();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Plain", "Nine"}));
    EXPECT_EQ(Stored(ImportedIds().back(), "Comments"), "");
    EXPECT_EQ(Stored(ImportedIds().back(), "CategoryID"), "1");
}
}  // namespace
