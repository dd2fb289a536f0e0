// The import window: opening it, browsing, the format check and its messages,
// the help text.
#include <cerrno>
#include <string>
#include <vector>

#include "entry/import_check.h"
#include "entry/import_columns.h"
#include "entry/import_fixture.h"

namespace {

TEST_F(ImportTest, OpensFromTheFileMenuWithItsControls) {
    OpenImportWindow();
    // Control 0 holds the window's caption.
    EXPECT_EQ(user.text(kImportForm, 0), "CSV Input");
    EXPECT_EQ(user.text(kImportForm, importid::kFile), "Select File");
    EXPECT_EQ(user.text(kImportForm, importid::kBrowse), "...");
    EXPECT_EQ(user.text(kImportForm, importid::kVerify), "Verify Format");
    EXPECT_EQ(user.statusText(kImportForm, importid::kStatusBar, 1),
              "Select a Comma-separated File to Import");
}

TEST_F(ImportTest, NeedsAnOpenCatalogue) {
    Start();
    // With no current database the menu command only warns and never opens the window.
    App().currentDatabase.clear();
    Dialogs().expectMessage("No Database Open", "There is no database open!", 1);
    ASSERT_TRUE(user.menu(kMainForm, 9025));
    EXPECT_FALSE(EZ_ISFORM(kImportForm));
}

TEST_F(ImportTest, BrowsePutsTheChosenPathInTheBoxAndCancelKeepsIt) {
    OpenImportWindow();
    // The first browse returns a path; the second returns empty, as Cancel does.
    Dialogs().expectOpenFile("/data/licences.csv").expectOpenFile("");
    ASSERT_TRUE(user.click(kImportForm, importid::kBrowse));
    EXPECT_EQ(user.text(kImportForm, importid::kFile), "/data/licences.csv");
    ASSERT_TRUE(user.click(kImportForm, importid::kBrowse));
    // A cancelled browse leaves the earlier path in the box.
    EXPECT_EQ(user.text(kImportForm, importid::kFile), "/data/licences.csv");
    const auto dialogs = Dialogs().raisedOf(DialogKind::OpenFile);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "Select the Registration File");
    // The dialog opens with no starting folder and offers .csv and .txt files.
    EXPECT_EQ(dialogs[0].folder, "");
    EXPECT_EQ(dialogs[0].filter, "CSV Text Files|*.csv;*.txt");
}

TEST_F(ImportTest, VerifyOnSelectFileDoesNothing) {
    OpenImportWindow();
    // The box still holds its "Select File" placeholder, so Verify raises nothing.
    PressVerify();
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(ImportTest, VerifyTellsWhatTheCheckFound) {
    OpenImportWindow();
    // Line gives ten fields. Two such lines joined by a lone LF in a CR file read as 10 + 10 - 1 =
    // 19 fields, since the last field of one and the first of the next merge.
    const std::string ten = Line("A");
    struct Case {
        const char* what;
        std::string content;
        const char* message;
        bool passes;
        const char* detail;  // also in the text, naming the line at fault
    };
    const std::vector<Case> cases = {
        {"empty", "", "File is empty or does not contain Quoted-comma-separated columns", false,
         ""},
        {"CR LF", ten + "\r\n" + ten + "\r\n", "File Appears to be Correct", true, ""},
        {"CR", ten + "\r" + ten, "File Appears to be Correct", true, ""},
        {"LF only", ten + "\n" + ten + "\n", "File Appears to be Correct", true, ""},
        {"one line without an end", ten, "File Appears to be Correct", true, ""},
        {"only Ctrl-Z", "\x1a", "File has no data", false, ""},
        {"a blank line between records", ten + "\r\n\r\n" + ten + "\r\n", "Columns are not Correct",
         false, "Line 2 has 0 fields"},
        {"a blank line in an LF file", ten + "\n\n" + ten + "\n", "Columns are not Correct", false,
         "Line 2 has 0 fields"},
        {"nine fields and a comma get an empty tenth", "a,b,c,d,e,f,g,h,i,\r\n",
         "File Appears to be Correct", true, ""},
        {"nine fields without a comma", ten + "\r\na,b,c,d,e,f,g,h,i\r\n",
         "Columns are not Correct", false, "Line 2 has 9 fields"},
        {"LF alone stays in a CR file's line", ten + "\n" + ten + "\r\n", "Columns are not Correct",
         false, "Line 1 has 19 fields"},
        {"text past Ctrl-Z is not read", ten + "\r\n\x1agarbage\r\n", "File Appears to be Correct",
         true, ""},
    };
    for (const Case& c : cases) {
        Choose(ImportFile(c.content));
        // Passing and failing checks raise boxes with different titles, each answered with 1.
        Dialogs().expectMessage(c.passes ? "Verify Format" : "File Check Failed", c.message, 1);
        PressVerify();
        ASSERT_EQ(Dialogs().pending(), 0u) << c.what;
        const std::string text = Dialogs().raised().back().text;
        // The message must open the text, and the detail, if any, may follow anywhere in it. An
        // empty detail is always found.
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find(c.detail), std::string::npos) << c.what << ": " << text;
        // The box belongs to no form.
        EXPECT_EQ(Dialogs().raised().back().form, "") << c.what;
    }
}

TEST_F(ImportTest, TheCheckCountsLineEnds) {
    const std::string ten = Line("A");
    // The result counts lines, and a last line without an end still counts, so both files give 2.
    EXPECT_EQ(CheckImportPath(ImportFile(ten + "\r\n" + ten + "\r\n")).result, 2);
    EXPECT_EQ(CheckImportPath(ImportFile(ten + "\n" + ten)).result, 2);
    // A blank line makes the check fail, giving -1 instead of a count.
    EXPECT_EQ(CheckImportPath(ImportFile(ten + "\r\n\r\n")).result, -1);
    // A missing file yields no message from the path check itself.
    EXPECT_EQ(CheckImportPath(WorkFolder() + "missing.csv").message, "");
}

TEST_F(ImportTest, HelpListsTheTenFieldsAndDescribesHeaderRowFiles) {
    OpenImportWindow();
    Dialogs().expectMessage("CSV Field Definition", "in the exact order", 1);
    ASSERT_TRUE(user.toolbar(kImportForm, importid::kHelpButton));
    const DialogRecord& help = Dialogs().raised().back();
    EXPECT_EQ(help.form, kImportForm);
    EXPECT_EQ(help.buttons, "Ok");
    const std::string tenFields =
        "The Import File must include the following fields in the exact order:\r\n\r\n"
        "Software Title: MANDITORY\r\nVersion\r\nRegistration Code\r\n"
        "Purchase Date (YYYYMMDD)\r\nOrder Number\r\nPurchase Amount\r\nSeller Name\r\n"
        "Product Website\r\nDownload URL\r\nComments\r\n";
    // The help must open with exactly this ten-field list, line ends included.
    EXPECT_EQ(help.text.substr(0, tenFields.size()), tenFields);
    for (const char* words :
         {"first line names its columns", "any order", "without regard to case",
          "Separator: comma, semicolon or tab", "double quotes", "line breaks", "\"\" is one \"",
          "empty last field", "UTF-16", "Windows-1252", "YYYY-MM-DD", "Verify Format"}) {
        EXPECT_NE(help.text.find(words), std::string::npos) << words;
    }
}

// Every column name the help gives for a header row is one the import reads.
TEST_F(ImportTest, TheHelpsColumnNamesAreRead) {
    const std::string help = ImportHelpText();
    for (const char* name :
         {"Title", "Version", "Category", "Device", "Registration Code", "Key Type 1",
          "Key Value 1", "Purchase Date", "Order Number", "Purchase Amount", "Payment Type",
          "Seller Name", "Product Website", "Download URL", "Expires", "Licence File", "Installer",
          "Notes", "Comments"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
        // Each name listed in the help must map to a column the import reads.
        EXPECT_TRUE(ColumnNamed(name).has_value()) << name;
    }
    // Lookup also takes key pairs past those listed, surrounding spaces with any case, and the
    // help's date label with its format suffix.
    for (const char* name : {"Key Type 3", "Key Value 3", " tItLe ", "Purchase Date (YYYYMMDD)"}) {
        EXPECT_TRUE(ColumnNamed(name).has_value()) << name;
    }
}

// The file is read whole and byte for byte, from nothing to sizes past the
// point where its buffer comes from the system's large pages.
TEST_F(ImportTest, TheFileIsReadWholeByteForByte) {
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{65537}, (std::size_t{5} << 20) + 3}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // A pattern that changes from byte to byte, so a dropped, doubled or shifted chunk
            // changes the content.
            bytes[i] = static_cast<char>((i * 7919) % 256);
        }
        ImportFileContent content;
        // Preset to -1, so a successful read is seen to set it to 0.
        int error = -1;
        ASSERT_TRUE(ReadImportFile(ImportFile(bytes), content, error));
        EXPECT_EQ(error, 0);
        ASSERT_EQ(content.View().size(), size);
        EXPECT_TRUE(content.View() == bytes);
    }
    ImportFileContent missing;
    // Preset to 0, so ENOENT proves the failing read set it.
    int error = 0;
    EXPECT_FALSE(ReadImportFile(WorkFolder() + "missing.csv", missing, error));
    EXPECT_EQ(error, ENOENT);
    // A failed read leaves the content empty.
    EXPECT_TRUE(missing.View().empty());
}

}  // namespace
