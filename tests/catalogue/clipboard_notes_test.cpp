// Copying codes to the clipboard from the detail page and the list, and the
// notes page's box and strip of editing commands, as the user meets them.
#include <string>

#include "base/clock.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/clipboard_notes.h"
#include "protection/code_cipher.h"
#include "ui/ez_automation.h"

namespace {

using namespace mainid;

// The password PasswordClipboardTest starts its catalogue with; StoredCode enciphers codes under
// it before they are put into the file.
constexpr const char* kPassword = "s3cret";

class ClipboardTest : public CatalogueTest {
  protected:
    // Each test starts on a fresh catalogue, with a password only when a subclass's Password()
    // returns one. The clipboard is seeded with "before", so a test can tell that nothing was
    // copied.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start(Password());
        EZ_SETCLIPBOARD("before");
    }
    virtual std::string Password() const { return ""; }

    // A stored code: enciphered while the catalogue has a password.
    std::string StoredCode(const std::string& code) const {
        // An empty code stays empty even when there is a password, so a row "without a code"
        // stores "" and not an enciphered empty string. A non-empty code such as "PE-1234" is
        // stored as EncipherText("PE-1234", Password()).
        return Password().empty() || code.empty() ? code : EncipherText(code, Password());
    }
    // value1 and value3 default to "", so those columns are stored empty unless a test gives them.
    long long AddCoded(const std::string& title, const std::string& regKey,
                       const std::string& value1 = "", const std::string& value3 = "") {
        return AddLicence({{"title", title},
                           {"CategoryID", "1"},
                           {"RegKey", StoredCode(regKey)},
                           {"KeyType1_Value", StoredCode(value1)},
                           {"KeyType3_Value", StoredCode(value3)}});
    }
    void RightClick(const std::string& title) {
        // The list tab is picked first because RowOf reads the list's cells, and a title that is
        // not listed fails the test here.
        ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
        const int row = RowOf(title);
        ASSERT_GE(row, 0) << title;
        ASSERT_TRUE(user.rowRightClick(kMainForm, kLicenceList, row));
    }
};

TEST_F(ClipboardTest, EachCopyButtonCopiesTheFieldBesideIt) {
    AddCoded("Photo Editor", "PE-1234", "SN-77", "");
    OpenTitle("Photo Editor");
    ASSERT_TRUE(user.type(kMainForm, kKeyValue2, "typed, not saved"));
    const struct {
        int button;
        const char* copied;
    } cases[] = {{180, "PE-1234"}, {195, "SN-77"}, {210, "typed, not saved"}, {225, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The clipboard and status are reset on each pass, so a case cannot pass on what the
        // previous case left behind.
        EZ_SETCLIPBOARD("before");
        EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "");
        ASSERT_TRUE(user.click(kMainForm, c.button));
        EXPECT_EQ(EZ_GETCLIPBOARD(), c.copied) << "an empty value is copied too";
        // Without a catalogue password, a copy is not marked as a secret.
        EXPECT_FALSE(EZ_CLIPBOARDSECRET());
        EXPECT_EQ(Status(2), "Copied!");
    }
    // The typed text set the unsaved flag before the loop; the copies must not have cleared it.
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << "copying leaves the pending edit as it was";
}

TEST_F(ClipboardTest, ACopyBeepsOnlyWhenBingOnCopyIsSet) {
    AddCoded("Photo Editor", "PE-1234");
    OpenTitle("Photo Editor");
    for (long bing : {1L, 0L}) {
        SCOPED_TRACE(bing);
        App().settings.BingOnCopy = bing;
        // Beeps are counted from the start of each pass. With bing set, the button adds one and
        // the right-click adds a second, so the count reaches 2; with it clear, both stay 0.
        const int before = Dialogs().beeps();
        EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "");
        ASSERT_TRUE(user.click(kMainForm, 180));
        EXPECT_EQ(Dialogs().beeps() - before, bing ? 1 : 0);
        EXPECT_EQ(Status(2), "Copied!") << "the status text is shown either way";

        EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "");
        RightClick("Photo Editor");
        EXPECT_EQ(Dialogs().beeps() - before, bing ? 2 : 0);
        EXPECT_EQ(Status(2), "RegCode Copied");
        // RightClick left the list tab in front, so the title is opened again for the next pass's
        // button click.
        OpenTitle("Photo Editor");
    }
}

TEST_F(ClipboardTest, RightClickCopiesTheRowsCodeWithoutOpeningIt) {
    const long long chess = AddCoded("Chess", "CHESS-KEY-1");
    AddCoded("Zipper", "ZIP-9");
    OpenTitle("Chess");
    ASSERT_TRUE(user.type(kMainForm, kVersion, "2.0"));
    ASSERT_EQ(Slot(mainslot::kUnsaved), 1);
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
    // The last-row slot is read after going to the list, so the right-click can be checked not to
    // move it.
    const long long lastRow = Slot(mainslot::kLastRow);

    RightClick("Zipper");
    EXPECT_EQ(EZ_GETCLIPBOARD(), "ZIP-9");
    EXPECT_EQ(Status(2), "RegCode Copied");
    EXPECT_EQ(Tab(), 1) << "the record is not opened";
    EXPECT_EQ(Slot(mainslot::kShownRecord), chess);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << "the unsaved flag is untouched";
    EXPECT_EQ(Slot(mainslot::kLastRow), lastRow);
    EXPECT_EQ(Text(kVersion), "2.0");
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(ClipboardTest, RightClickOnARowWithoutACodeDoesNothing) {
    AddCoded("No Code", "");
    // A status text is planted, so the test can show the right-click did not overwrite it.
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "as it was");
    const int beeps = Dialogs().beeps();
    RightClick("No Code");
    EXPECT_EQ(EZ_GETCLIPBOARD(), "before");
    EXPECT_EQ(Status(2), "as it was");
    EXPECT_EQ(Dialogs().beeps(), beeps);
}

TEST_F(ClipboardTest, RightClickOnARowDeletedMeanwhileDoesNothing) {
    const long long gone = AddCoded("Gone", "GONE-1");
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
    const int row = RowOf("Gone");  // the row is drawn, then another copy deletes it
    ASSERT_GE(row, 0);
    // The row is deleted behind the program's back; the list is not refreshed, so the drawn row
    // still points at a SWID that is gone.
    ASSERT_EQ(slExe("DELETE FROM licenses WHERE SWID = " + std::to_string(gone), "E"), 0);
    ASSERT_TRUE(user.rowRightClick(kMainForm, kLicenceList, row));  // the list still shows it
    EXPECT_EQ(EZ_GETCLIPBOARD(), "before");
    EXPECT_TRUE(Dialogs().raised().empty());
}

class PasswordClipboardTest : public ClipboardTest {
  protected:
    // Overriding Password() makes SetUp start on a catalogue with kPassword. Start's login handler
    // then types it at the LOGIN window.
    std::string Password() const override { return kPassword; }
};

TEST_F(PasswordClipboardTest, BothWaysCopyTheReadableCodeAsASecretForAMinute) {
    ASSERT_EQ(CurrentPassword(), kPassword);
    AddCoded("Photo Editor", "PE-1234", "SN-77");
    OpenTitle("Photo Editor");

    ASSERT_TRUE(user.click(kMainForm, 195));
    EXPECT_EQ(EZ_GETCLIPBOARD(), "SN-77");
    EXPECT_TRUE(EZ_CLIPBOARDSECRET());
    EXPECT_EQ(Status(2), "Copied! (clears in 60 s)");
    // 59000 ms then 1000 ms makes the full 60 s. The code is still there one second before the
    // time runs out and gone when it does.
    EZ_SIMELAPSE(59000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "SN-77");
    EZ_SIMELAPSE(1000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "");

    RightClick("Photo Editor");
    EXPECT_EQ(EZ_GETCLIPBOARD(), "PE-1234");
    EXPECT_TRUE(EZ_CLIPBOARDSECRET());
    EXPECT_EQ(Status(2), "RegCode Copied (clears in 60 s)");
    // The user copies something of their own meanwhile: it stays.
    EZ_SETCLIPBOARD("own text");
    EZ_SIMELAPSE(60000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "own text");
}

TEST_F(PasswordClipboardTest, AnEmptyValueIsCopiedPlainly) {
    AddCoded("Photo Editor", "PE-1234");
    OpenTitle("Photo Editor");
    // The value behind 210 was never set, so the copy is empty. It is then neither a secret nor
    // given the "clears in 60 s" text.
    ASSERT_TRUE(user.click(kMainForm, 210));
    EXPECT_EQ(EZ_GETCLIPBOARD(), "");
    EXPECT_FALSE(EZ_CLIPBOARDSECRET());
    EXPECT_EQ(Status(2), "Copied!");
}

// The notes page.
class NotesTest : public ClipboardTest {
  protected:
    void SetUp() override {
        ClipboardTest::SetUp();
        // A fixed clock makes every date/time stamp in these tests the same string.
        SetClock(ClockTime{2014, 8, 31, 14, 5, 9});
        AddLicence({{"title", "Photo Editor"}, {"CategoryID", "1"}, {"Comments", "Call back"}});
        OpenTitle("Photo Editor");
        ASSERT_TRUE(user.pick(kMainForm, kTabs, 2));
        // The status part is emptied after the record is loaded, so the tests see only what the
        // strip itself writes.
        EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "");
    }
    // Strip buttons count from kNotesStrip + 1: 1 Date/Time, 2 Select All, 3 Cut, 4 Copy, 5 Paste.
    void Strip(int button) { ASSERT_TRUE(user.toolbar(kMainForm, kNotesStrip + button)); }
    // Start and end are character offsets into the notes text; equal offsets leave only a caret.
    static void Select(int start, int end) { EZ_RTSELECT(kMainForm, kNotes, start, end); }
    static std::string Selected() { return EZ_RTGETSELTEXT(kMainForm, kNotes); }
};

TEST_F(NotesTest, LoadingARecordLeavesItCleanAStripEditMarksIt) {
    EXPECT_EQ(Text(kNotes), "Call back");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    EXPECT_EQ(Status(2), "");
    Select(0, 0);
    // Pasting "before" at the start is an edit, which sets the unsaved flag and the "Not-Saved"
    // status.
    Strip(5);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(Status(2), "Not-Saved");
}

TEST_F(NotesTest, DateTimeWithoutSelectionInsertsTheStampAtTheCaret) {
    Select(4, 4);
    Strip(1);
    // The stamp carries its own leading space, so at offset 4 "Call back" becomes "Call
    // (08-31-2014 14:05:09) back".
    EXPECT_EQ(Text(kNotes), "Call (08-31-2014 14:05:09) back");
    EXPECT_EQ(EZ_GETCLIPBOARD(), "before") << "nothing selected, nothing copied";
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
}

TEST_F(NotesTest, DateTimeStampsTheSelectionAndCopiesIt) {
    ASSERT_TRUE(user.type(kMainForm, kNotes, "Call back, then write"));
    Select(0, 9);
    Strip(1);
    // With offsets 0 to 9 selected ("Call back"), the stamp goes after the selection, and the
    // selected text is copied.
    EXPECT_EQ(Text(kNotes), "Call back (08-31-2014 14:05:09), then write");
    EXPECT_EQ(EZ_GETCLIPBOARD(), "Call back");
}

TEST_F(NotesTest, SelectAllCutCopyAndPaste) {
    Strip(2);
    EXPECT_EQ(Selected(), "Call back");

    Select(0, 4);
    Strip(4);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "Call");
    EXPECT_EQ(Text(kNotes), "Call back");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << "a copy is no edit";

    Select(2, 2);
    Strip(4);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "Call") << "Copy with nothing selected keeps the clipboard";

    Select(4, 9);
    // Cutting offsets 4 to 9 takes " back" and leaves "Call". Pasting at 0 then gives " backCall",
    // and "Mr " later replaces the selection " back" (offsets 0 to 5), giving "Mr Call".
    Strip(3);
    EXPECT_EQ(EZ_GETCLIPBOARD(), " back");
    EXPECT_EQ(Text(kNotes), "Call");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);

    Select(0, 0);
    Strip(5);
    EXPECT_EQ(Text(kNotes), " backCall");

    Select(1, 1);
    Strip(3);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "") << "Cut with nothing selected empties the clipboard";
    EXPECT_EQ(Text(kNotes), " backCall");

    EZ_SETCLIPBOARD("Mr ");
    Select(0, 5);
    Strip(5);
    EXPECT_EQ(Text(kNotes), "Mr Call") << "paste replaces the selection";

    EXPECT_EQ(Status(2), "Not-Saved") << "the strip writes no status text of its own";
    EXPECT_EQ(Dialogs().beeps(), 0) << "and does not beep";
}

TEST_F(NotesTest, EveryStripButtonTellsItsCaption) {
    // The strip's registered tooltip id asks the program; the other buttons
    // show their caption themselves.
    EXPECT_EQ(user.tooltip(kMainForm, 414), "Select All");
    const char* captions[] = {"Date/Time", "Select All", "Cut", "Copy", "Paste"};
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(NotesStripTooltip(kNotesStrip + button), captions[button - 1]);
    }
    EXPECT_EQ(NotesStripTooltip(kNotesStrip), "");
    EXPECT_EQ(NotesStripTooltip(kNotesStrip + 6), "");
}

TEST_F(NotesTest, TheStampFollowsTheProgramClock) {
    SetClock(ClockTime{2015, 1, 2, 3, 4, 5});
    // Month, day, year, then zero-padded time, after a leading space.
    EXPECT_EQ(DateTimeStamp(), " (01-02-2015 03:04:05)");
}

TEST_F(NotesTest, TheStampedNotesAreSaved) {
    // Offset 9 is the end of "Call back", so the stamp is appended. The Save stores it and clears
    // the unsaved flag.
    Select(9, 9);
    Strip(1);
    PressSave();
    EXPECT_EQ(Stored(Slot(mainslot::kShownRecord), "Comments"), "Call back (08-31-2014 14:05:09)");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
}

}  // namespace
