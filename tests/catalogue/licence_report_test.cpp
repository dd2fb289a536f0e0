// File > Licence Report: each title's seats bought, assigned and available
// and its expiry, in the order that puts what needs attention first; the
// window, its print (read back from the PDF with pdftotext), its PDF and its
// CSV export.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/asset_store.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/licence_report.h"

namespace {

constexpr int kReportMenu = 9037;
constexpr int kSummary = 100;
constexpr int kList = 105;
constexpr int kPrint = 110;
constexpr int kSavePdf = 115;
constexpr int kExportCsv = 120;
constexpr int kClose = 125;
constexpr const char* kToday = "20140831";  // the tests' clock

class LicenceReportTest : public CatalogueTest {
  protected:
    void Seats(long long swid, int count) {
        for (int k = 0; k < count; ++k) {
            SeatAssignment seat;
            seat.swid = swid;
            seat.copy = k + 1;
            seat.holder = "PC-" + std::to_string(swid) + "-" + std::to_string(k);
            ASSERT_TRUE(InsertAssignment(seat));
        }
    }
    long long Title(const std::string& title, const std::string& expires = "") {
        return AddLicence({{"title", title}, {"ExpireDate", expires}});
    }

    // A catalogue with one title of every kind the report tells apart.
    void MakeMixedCatalogue() {
        Start();
        ASSERT_TRUE(EnsureSeatTables());
        const long long zeta = Title("Zeta Over");  // two bought, three assigned
        ASSERT_TRUE(SetPurchased(zeta, 2));
        Seats(zeta, 3);
        Seats(Title("alpha over"), 2);  // one bought (no number kept), two assigned
        const long long suite = Title("Expired Suite", "20131231");
        ASSERT_TRUE(SetPurchased(suite, 5));
        Seats(suite, 1);
        Title("Beta Lapsed", "20140101");  // expired, nothing assigned
        Seats(Title("Copies", "20150101"), 1);
        Title("copies", "20160301");  // the same title in other case: one more copy
        Title("Copies", "20140901");
        ASSERT_TRUE(SetPurchased(Title("None Bought"), 0));
        Seats(Title("Perpetual Mix", "20120101"), 1);  // a row without a date: never expires
        Title("Perpetual Mix");
        Title("Expires Today", kToday);  // not yet expired on its last day
    }

    static std::vector<std::vector<std::string>> Cells() {
        std::vector<TitleSeats> lines;
        std::string reason;
        EXPECT_TRUE(ReadLicenceReport(kToday, lines, reason)) << reason;
        std::vector<std::vector<std::string>> cells;
        for (const TitleSeats& line : lines) {
            cells.push_back(ReportCells(line));
        }
        return cells;
    }

    // The PDF's text, its layout kept, as pdftotext reads it.
    std::string PdfText(const std::string& pdf) {
        const std::string text = Root() + "pdf.txt";
        const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf + "' '" + text + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(text);
    }
};

// The title (as its rows spell it), bought, assigned, available, expiry and status
// of each title, in the report's order.
TEST_F(LicenceReportTest, OrderAndTotals) {
    MakeMixedCatalogue();
    const std::vector<std::vector<std::string>> expected = {
        // Over-assigned first, by title without regard to case.
        {"alpha over", "1", "2", "-1", "", "Over-assigned by 1 seat"},
        {"Zeta Over", "2", "3", "-1", "", "Over-assigned by 1 seat"},
        // Then expired titles that still have seats given out.
        {"Expired Suite", "5", "1", "4", "2013-12-31", "Expired, 1 seat still assigned"},
        // Then the rest.
        {"Beta Lapsed", "1", "0", "1", "2014-01-01", "Expired"},
        {"Copies", "3", "1", "2", "2016-03-01", ""},
        {"Expires Today", "1", "0", "1", "2014-08-31", ""},
        {"None Bought", "0", "0", "0", "", ""},
        {"Perpetual Mix", "2", "1", "1", "", ""},
    };
    EXPECT_EQ(Cells(), expected);
}

// A catalogue that has never had the seat tables is reported on as it is:
// one copy per row, nothing assigned, and no table is made by reading.
TEST_F(LicenceReportTest, CatalogueWithoutSeatTables) {
    Start();
    ASSERT_EQ(slExe("DROP TRIGGER SeatsGoWithLicence; DROP TABLE SeatAssignments; "
                    "DROP TABLE SeatCounts"),
              0);
    Title("Old", "20100101");
    Title("old");
    Title("Newer", "20200101");
    const std::vector<std::vector<std::string>> expected = {
        {"Newer", "1", "0", "1", "2020-01-01", ""},
        {"Old", "2", "0", "2", "", ""},
    };
    EXPECT_EQ(Cells(), expected);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Seat%'"), "0");
}

TEST_F(LicenceReportTest, CsvHasTheExportsForm) {
    Start();
    ASSERT_TRUE(EnsureSeatTables());
    Seats(Title("=HYPERLINK(\"http://x\")", "20100101"), 2);
    Title("Caf\xC3\xA9, \"Pro\"");
    std::vector<TitleSeats> lines;
    std::string reason;
    ASSERT_TRUE(ReadLicenceReport(kToday, lines, reason));
    EXPECT_EQ(LicenceReportCsv(lines),
              "\xEF\xBB\xBF"
              "Title,Bought,Assigned,Available,Expires,Status\r\n"
              "\"'=HYPERLINK(\"\"http://x\"\")\",1,2,-1,2010-01-01,\"Over-assigned by 1 seat, "
              "expired\"\r\n"
              "\"Caf\xC3\xA9, \"\"Pro\"\"\",1,0,1,,\r\n");
}

TEST_F(LicenceReportTest, FileFormatFollowsTheName) {
    const struct {
        const char* path;
        ReportFormat format;
    } cases[] = {
        {"r.pdf", ReportFormat::Pdf},     {"R.PDF", ReportFormat::Pdf},
        {"a/b.csv", ReportFormat::Csv},   {"r.Csv", ReportFormat::Csv},
        {"r.txt", ReportFormat::Unknown}, {"pdf", ReportFormat::Unknown},
        {".pdf", ReportFormat::Unknown},  {"r.pdf.bak", ReportFormat::Unknown},
        {"", ReportFormat::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportFormatOf(c.path), c.format) << c.path;
    }
}

// The window lists the report with what needs attention marked; print, PDF
// and CSV hold what it shows.
TEST_F(LicenceReportTest, WindowPrintsAndWritesWhatItShows) {
    MakeMixedCatalogue();
    ASSERT_TRUE(user.menu(kMainForm, kReportMenu));
    ASSERT_TRUE(EZ_ISFORM(kReportForm));
    const auto rows = user.listRows(kReportForm, kList);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0][0], "alpha over");
    EXPECT_EQ(rows[2][0], "Expired Suite");
    EXPECT_EQ(EZ_LVGETROWCOLOR(kReportForm, kList, 0), 0xC00000);
    EXPECT_EQ(EZ_LVGETROWCOLOR(kReportForm, kList, 2), 0xA05000);
    EXPECT_EQ(EZ_LVGETROWCOLOR(kReportForm, kList, 3), -1);
    EXPECT_NE(EZ_LVGETCELLTIP(kReportForm, kList, 1, 0).find("Over-assigned by 1 seat"),
              std::string::npos);
    EXPECT_NE(user.text(kReportForm, kSummary)
                  .find("8 titles: 2 over-assigned, 1 expired with seats still assigned"),
              std::string::npos)
        << user.text(kReportForm, kSummary);

    // A licence added now is not in the shown report's files: they hold what
    // the window shows until it is opened again.
    Title("Added Later");
    const std::string pdf = Root() + "printed.pdf";
    EzPrintChoice choice;
    choice.pdfFile = pdf;
    Dialogs().expectPrint(choice);
    ASSERT_TRUE(user.click(kReportForm, kPrint));
    const std::string printed = PdfText(pdf);
    std::istringstream lines(printed);
    std::vector<std::string> titleLines;
    for (std::string line; std::getline(lines, line);) {
        for (const auto& row : rows) {
            if (line.find(row[0]) != std::string::npos &&
                line.find(" " + row[1] + " ") != std::string::npos) {
                titleLines.push_back(line);
            }
        }
    }
    EXPECT_EQ(titleLines.size(), rows.size()) << printed;
    EXPECT_EQ(printed.find("Added Later"), std::string::npos);
    EXPECT_NE(printed.find("Licence Report"), std::string::npos);
    EXPECT_NE(printed.find("Page 1 of 1"), std::string::npos);

    Dialogs().expectPrintCancel();
    ASSERT_TRUE(user.click(kReportForm, kPrint));

    const std::string saved = Root() + "saved.pdf";
    Dialogs().expectSaveFile(saved);
    Dialogs().expectMessage("Licence Report", "written to", 1);
    ASSERT_TRUE(user.click(kReportForm, kSavePdf));
    EXPECT_EQ(PdfText(saved).find("Added Later"), std::string::npos);
    EXPECT_NE(PdfText(saved).find("Zeta Over"), std::string::npos);

    const std::string csv = Root() + "report.csv";
    Dialogs().expectSaveFile(csv);
    Dialogs().expectMessage("Licence Report", "written to", 1);
    ASSERT_TRUE(user.click(kReportForm, kExportCsv));
    const std::string written = ReadFile(csv);
    EXPECT_EQ(written.rfind("\xEF\xBB\xBFTitle,Bought,Assigned,Available,Expires,Status\r\n"
                            "alpha over,1,2,-1,,Over-assigned by 1 seat\r\n",
                            0),
              0u)
        << written;

    // A file that cannot be written is told; the window stays.
    Dialogs().expectSaveFile(Root() + "no/such/folder/report.csv");
    Dialogs().expectMessage("Licence Report", "could not be written", 1);
    ASSERT_TRUE(user.click(kReportForm, kExportCsv));

    // Opened again, it reads the catalogue anew.
    ASSERT_TRUE(user.menu(kMainForm, kReportMenu));
    EXPECT_EQ(user.listRows(kReportForm, kList).size(), 9u);
    ASSERT_TRUE(user.click(kReportForm, kClose));
    EXPECT_FALSE(EZ_ISFORM(kReportForm));
}

// A report of more titles than a page holds runs on over pages, each line
// once, the captions on every page; a page range prints only its pages.
TEST_F(LicenceReportTest, LongReportRunsOverPages) {
    Start();
    for (int k = 0; k < 130; ++k) {
        Title("Title " + std::to_string(1000 + k));
    }
    std::vector<TitleSeats> lines;
    std::string reason;
    ASSERT_TRUE(ReadLicenceReport(kToday, lines, reason));
    const std::string pdf = Root() + "long.pdf";
    ASSERT_TRUE(WriteLicenceReport(pdf, ReportFormat::Pdf, "Korvane.db3", lines, kToday, reason))
        << reason;
    const std::string text = PdfText(pdf);
    for (int k = 0; k < 130; ++k) {
        const std::string title = "Title " + std::to_string(1000 + k);
        const auto at = text.find(title);
        ASSERT_NE(at, std::string::npos) << title;
        EXPECT_EQ(text.find(title, at + 1), std::string::npos) << title << " twice";
    }
    const auto pages = text.find("Page 1 of ");
    ASSERT_NE(pages, std::string::npos);
    const int count = std::atoi(text.c_str() + pages + 10);
    EXPECT_GE(count, 2);
    EXPECT_NE(text.find("Page " + std::to_string(count) + " of " + std::to_string(count)),
              std::string::npos);
    std::size_t captions = 0;
    for (auto at = text.find("Available"); at != std::string::npos;
         at = text.find("Available", at + 1)) {
        ++captions;
    }
    EXPECT_EQ(captions, static_cast<std::size_t>(count));

    // The print dialog's page range: only those pages are printed.
    ASSERT_TRUE(user.menu(kMainForm, kReportMenu));
    EzPrintChoice choice;
    choice.pdfFile = Root() + "page2.pdf";
    choice.fromPage = 2;
    choice.toPage = 2;
    Dialogs().expectPrint(choice);
    ASSERT_TRUE(user.click(kReportForm, kPrint));
    const std::string second = PdfText(choice.pdfFile);
    EXPECT_NE(second.find("Page 2 of " + std::to_string(count)), std::string::npos) << second;
    EXPECT_EQ(second.find("Page 1 of"), std::string::npos);
    EXPECT_EQ(second.find("Title 1000"), std::string::npos) << "a row of the first page";
    EXPECT_NE(second.find("Available"), std::string::npos) << "the captions on page 2";
}

}  // namespace
