// The clipboard: plain texts, secret texts with their marking and their clear,
// and the selected text of a rich-text box.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include "test_form.h"
#include "ui/ez_automation.h"

namespace {

class ClipboardTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Each test starts with a known plain text on the clipboard.
        EZ_SETCLIPBOARD("before");
    }
};

TEST_F(ClipboardTest, PlainTextIsNotMarkedSecretAndStays) {
    EZ_SETCLIPBOARD("PE-1234");
    EXPECT_EQ(EZ_GETCLIPBOARD(), "PE-1234");
    EXPECT_FALSE(EZ_CLIPBOARDSECRET());
    // A simulated hour passes: plain text has no pending clear.
    EZ_SIMELAPSE(3600 * 1000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "PE-1234");
}

TEST_F(ClipboardTest, SecretTextIsMarkedAndClearedWhenItsTimeIsUp) {
    EZ_SETCLIPBOARDSECRET("AB-12-CD", 60000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "AB-12-CD");
    EXPECT_TRUE(EZ_CLIPBOARDSECRET());
    // Secret copies carry the password-manager hint with the value "secret" in their MIME data.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"),
              "secret");
    // The clear comes exactly at its time: 59000 ms leaves the text, and 1000 ms more reaches
    // 60000 and empties it.
    EZ_SIMELAPSE(59000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "AB-12-CD") << "not before its time";
    EZ_SIMELAPSE(1000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "");
    EXPECT_FALSE(EZ_CLIPBOARDSECRET());
}

TEST_F(ClipboardTest, WhatWasCopiedAfterASecretIsLeftAlone) {
    EZ_SETCLIPBOARDSECRET("AB-12-CD", 60000);
    // A plain copy takes over and cancels the pending clear.
    EZ_SETCLIPBOARD("my own note");
    EXPECT_FALSE(EZ_CLIPBOARDSECRET());
    EZ_SIMELAPSE(60000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "my own note");

    // The same text copied again as plain text is the user's own copy now.
    EZ_SETCLIPBOARDSECRET("AB-12-CD", 60000);
    // Even the same text copied plainly cancels the clear, so the secret's timer never empties the
    // user's own copy.
    EZ_SETCLIPBOARD("AB-12-CD");
    EZ_SIMELAPSE(60000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "AB-12-CD");
}

TEST_F(ClipboardTest, ASecondSecretStartsItsOwnMinute) {
    EZ_SETCLIPBOARDSECRET("first", 60000);
    EZ_SIMELAPSE(50000);
    // At 50 s the second secret replaces the first timer. At 100 s, 50 s into the new one, it
    // still stands; at 110 s, 60 s into it, it is cleared.
    EZ_SETCLIPBOARDSECRET("second", 60000);
    EZ_SIMELAPSE(50000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "second") << "the first copy's clear is gone";
    EZ_SIMELAPSE(10000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "");
}

TEST_F(ClipboardTest, TheClearComesByItselfWhileEventsAreProcessed) {
    // A real 100 ms timer, with the loop bounded at 5 s. The lower bound of 90 ms leaves room for
    // timer slack.
    EZ_SETCLIPBOARDSECRET("AB-12-CD", 100);
    QElapsedTimer waited;
    waited.start();
    while (EZ_GETCLIPBOARD() == "AB-12-CD" && waited.elapsed() < 5000)
        EZ_DOEVENTS(1);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "");
    EXPECT_GE(waited.elapsed(), 90);
}

TEST_F(ClipboardTest, AResetForgetsThePendingClear) {
    EZ_SETCLIPBOARDSECRET("AB-12-CD", 60000);
    // A reset drops the pending clear but leaves the clipboard text.
    EZ_RESET();
    EZ_SIMELAPSE(60000);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "AB-12-CD");
}

TEST_F(ClipboardTest, SelectedTextOfARichTextBoxComesWithLineBreaks) {
    openTestForm();
    EZ_SETTEXT("T", kRich, "first line\nsecond line\nthird");
    EXPECT_EQ(EZ_RTGETSELTEXT("T", kRich), "");
    // Offsets run from 6 up to, but not including, 17. In "first line\nsecond line" that is "line"
    // (6-9), the break (10) and "second" (11-16).
    EZ_RTSELECT("T", kRich, 6, 17);
    EXPECT_EQ(EZ_RTGETSELTEXT("T", kRich), "line\nsecond");
    // An end of -1 selects to the end of the text.
    EZ_RTSELECT("T", kRich, 0, -1);
    EXPECT_EQ(EZ_RTGETSELTEXT("T", kRich), "first line\nsecond line\nthird");
    EXPECT_EQ(EZ_RTGETSELTEXT("T", 999), "") << "no such control";
}

}  // namespace
