// The Preferences help window: its texts, headings and warning, the picture
// compiled into the program behind them, and its life beside the Preferences.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_help.h"
#include "preferences/preferences_window.h"
#include "ui/ez_qt_access.h"

namespace {

constexpr int kPreferencesMenu = 9105;
constexpr const char* kHelp = kPreferencesHelpForm;

struct HelpText {
    int id;
    const char* text;
};

// The id of each help label and the text it must show exactly.
const HelpText kTexts[] = {
    {100, "Add 'Created On' Comments:"},
    {105,
     "When using the Quick Entry method, the current date will automatically be added as a "
     "comment."},
    {110, "Saving Files:"},
    {115,
     "Installation Files and other Registration Files are saved in a separate folder below the "
     "Database folder."},
    {120, "Default Email:"},
    {130, "Default Name:"},
    {135, "This method was selected for optimal performance."},
    {145,
     "When selecting 'Registered EMail' as a Registration Type, the value entered here will "
     "automatically be inserted into the corresponding form field"},
    {155,
     "Like the Default Email, this option will auto-fill your name when the 'Registered To' Name "
     "is selected as the Registration Type"},
    {175, "Encryption:"},
    {180,
     "When 'Use Encryption' is selected, all registration codes will be saved to the database "
     "with encryption. This prevents someone from viewing your codes directly from the "
     "database.  The encryption is based on the password you supply."},
    {185, "Use passwords with letters, numbers, and symbols for better encryption."},
    {190,
     "You may change the password as often as you like, the existing records will be "
     "re-encrypted with the new password."},
    {195,
     "You can remove the encryption by Checking the 'Use Encryption' checkbox, but leaving the "
     "Password and Confirm Password fields blank."},
    {200, "WARNING:"},
    {205,
     "Your Password is also encrypted using a different encryption algorithm to increase "
     "security.  If you forget your password there will be no way to retrieve your registration "
     "codes."},
};
// Ids of the labels that must be bold and larger than the body text.
constexpr int kHeadings[] = {100, 110, 120, 130, 175, 200};

// qobject_cast yields null when the control is missing or is not a QLabel; the test asserts on
// that first.
QLabel* Label(int id) {
    return qobject_cast<QLabel*>(ezControlWidget(kHelp, id));
}

// A colour of the picture: warm and light (red well above blue), where a plain
// window is grey.
bool Warm(QRgb pixel) {
    // For example, pixel (230, 210, 190) passes, since 230 > 200 and 230 - 190 = 40 > 15. Grey
    // (240, 240, 240) fails, since the difference is 0.
    return qRed(pixel) > 200 && qRed(pixel) - qBlue(pixel) > 15;
}

class HelpWindowTest : public CatalogueTest {
  protected:
    void OpenHelp() {
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kHelp));
        ASSERT_TRUE(EZ_ISFORM(kHelp));
    }
    // grab() renders the window into a pixmap; with no window an empty image is returned, which
    // the callers assert against.
    static QImage Painted() {
        QWidget* window = ezFormWindow(kHelp);
        return window ? window->grab().toImage() : QImage();
    }
};

TEST_F(HelpWindowTest, ShowsItsTextsWithHeadingsAndTheWarningSetApart) {
    Start();
    OpenHelp();
    EXPECT_EQ(ezFormWindow(kHelp)->windowTitle().toStdString(),
              "Additional Information About Preferences");
    for (const HelpText& t : kTexts) {
        SCOPED_TRACE(t.id);
        ASSERT_NE(Label(t.id), nullptr);
        EXPECT_EQ(Label(t.id)->text().toStdString(), t.text);
        EXPECT_TRUE(Label(t.id)->isVisible());
    }
    // Label 105 serves as body text: headings must be bold and larger than it, and it must not be
    // bold.
    const QFont body = Label(105)->font();
    for (int id : kHeadings) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Label(id)->font().bold());
        EXPECT_GT(Label(id)->font().pointSizeF(), body.pointSizeF());
    }
    EXPECT_FALSE(body.bold());
    // Both warning labels must differ from the body text colour, with red above green by more than
    // 80.
    const QColor plain = Label(105)->palette().color(QPalette::WindowText);
    for (int id : {200, 205}) {
        const QColor warning = Label(id)->palette().color(QPalette::WindowText);
        EXPECT_NE(warning, plain) << id;
        EXPECT_GT(warning.red(), warning.green() + 80) << id;
    }
    // These ids need only exist as controls; their look is not checked.
    for (int shape : {140, 150, 160, 165, 170}) {
        EXPECT_NE(ezControlWidget(kHelp, shape), nullptr) << shape;
    }
}

TEST_F(HelpWindowTest, ItsOwnPictureCoversTheWindowAlsoAfterAResize) {
    Start();
    // The picture is loaded from the program's resources; a null image means it is not there.
    EXPECT_FALSE(QImage(":/pictures/light_poplar.svg").isNull()) << "compiled into the program";
    OpenHelp();
    QImage painted = Painted();
    ASSERT_FALSE(painted.isNull());
    // Corners carry no control: the picture shows there.
    EXPECT_TRUE(Warm(painted.pixel(2, 2)));
    EXPECT_TRUE(Warm(painted.pixel(painted.width() - 3, painted.height() - 3)));
    // After the resize, processEvents lets the window lay out and repaint before it is grabbed
    // again. Its bottom-right corner must still show the picture.
    EZ_RESIZEFORM(kHelp, 100, 34);
    QApplication::processEvents();
    painted = Painted();
    EXPECT_GT(painted.width(), ezUnitsToPixels(90, true));
    EXPECT_TRUE(Warm(painted.pixel(painted.width() - 3, painted.height() - 3)));
}

// The help window is a window of its own: one at a time, it outlives the
// Preferences, and it opens again with its picture after being closed.
TEST_F(HelpWindowTest, StandsBesideThePreferencesAndOpensAgain) {
    Start();
    OpenHelp();
    QWidget* first = ezFormWindow(kHelp);
    // A second Help press reuses the open window.
    ASSERT_TRUE(user.click(kPreferencesForm, prefid::kHelp));
    EXPECT_EQ(ezFormWindow(kHelp), first) << "no second window";
    // Closing the Preferences leaves the help window open. After it too is closed and opened
    // again, its picture is painted anew, and no message was raised.
    ASSERT_TRUE(user.closeWindow(kPreferencesForm));
    EXPECT_TRUE(EZ_ISFORM(kHelp));
    ASSERT_TRUE(user.closeWindow(kHelp));
    EXPECT_FALSE(EZ_ISFORM(kHelp));
    OpenHelp();
    const QImage painted = Painted();
    ASSERT_FALSE(painted.isNull());
    EXPECT_TRUE(Warm(painted.pixel(2, 2)));
    EXPECT_TRUE(Dialogs().raised().empty());
}

}  // namespace
