// The real message box of the Qt seam.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "test_form.h"
#include "ui/ez_dialogs.h"

namespace {

TEST_F(UiTest, TheQtMessageBoxShowsItsTextAsPlainLines) {
    // A null seam selects the real Qt dialogs. The zero-delay timer fires inside the modal box's
    // own event loop, reads what is shown, then accepts.
    EZ_SETDIALOGSEAM(nullptr);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->text();
                format = box->textFormat();
                box->accept();
            }
        }
    });
    EXPECT_EQ(EZ_MSGBOX("", "The Current Version is <b>1.9</b>||Your Version{i}", "Check", "Ok"),
              1);
    // "||" becomes a blank line and "{i}" is dropped from the shown text. Because the format is
    // plain text, the <b> tags appear literally.
    EXPECT_EQ(shown, "The Current Version is <b>1.9</b>\n\nYour Version");
    EXPECT_EQ(format, Qt::PlainText);
}

// What a dialog of the Qt seam showed, read while it is up; then it is
// dismissed as by Escape.
struct Shown {
    QString title;
    int width = 0;
    QStringList buttons;
};

void dismissNextDialog(Shown& shown) {
    // Runs on the next turn of the event loop, which is inside the dialog's modal loop. shown is
    // captured by reference, so it must outlive the dialog call. Only visible buttons are listed,
    // and reject() acts as Escape does.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown.title = dialog->windowTitle();
        shown.width = dialog->width();
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                shown.buttons << button->text();
        }
        dialog->reject();
    });
}

// The width a title needs in a bold face, without the bar's buttons.
int titleWidth(const QString& title) {
    // A bold face of the application font stands in for the title bar's. The tests add 100 pixels
    // for the bar's buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

TEST_F(UiTest, MessageAndInputBoxesAreWideEnoughForTheirCaptions) {
    EZ_SETDIALOGSEAM(nullptr);
    Shown input;
    dismissNextDialog(input);
    bool cancelled = false;
    EZ_INPUTBOX("", "Enter The Software Title", "Creating a New License Record", "", cancelled);
    // Rejecting an input box sets cancelled, and rejecting a message box makes EZ_MSGBOXEX return
    // -1.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(input.title, "Creating a New License Record");
    EXPECT_GE(input.width, titleWidth(input.title) + 100);

    Shown message;
    dismissNextDialog(message);
    EXPECT_EQ(EZ_MSGBOXEX("", "Are you sure?", "Confirm License Removal", {"Yes", "No"}, 0, "C1ER"),
              -1);
    EXPECT_EQ(message.title, "Confirm License Removal");
    EXPECT_GE(message.width, titleWidth(message.title) + 100);
}

TEST_F(UiTest, AnEmptyCaptionGetsNoButton) {
    EZ_SETDIALOGSEAM(nullptr);
    Shown shown;
    dismissNextDialog(shown);
    EXPECT_EQ(EZ_MSGBOXEX("", "Delete?", "Confirm", {"Yes", "No", "Yes for All", ""}, 0, "C1ER"),
              -1);
    // The empty fourth caption yields no visible button.
    EXPECT_EQ(shown.buttons, (QStringList{"Yes", "No", "Yes for All"}));
}

TEST_F(UiTest, EscapeClosesTheHelpWindow) {
    EZ_SETDIALOGSEAM(nullptr);
    EZ_HELP("", "qrc:/help/index.html");
    QTextBrowser* help = nullptr;
    // The help window is found as a visible top-level QTextBrowser.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* browser = qobject_cast<QTextBrowser*>(widget); browser && browser->isVisible())
            help = browser;
    }
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->toPlainText().contains("Keyboard"));
    help->activateWindow();
    QApplication::setActiveWindow(help);
    // Held in a QPointer so that, if Escape deletes the window, the check sees null instead of a
    // dangling pointer.
    const QPointer<QTextBrowser> shown = help;
    QTest::keyClick(help, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

}  // namespace
