// Background pictures of forms: painted over the whole client area at its
// size, a missing picture leaving the form's own colour, and right-aligned
// labels.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "test_form.h"
#include "ui/ez_qt_access.h"

namespace {

constexpr int kBack = 23;

// The form's client area as painted, without the window frame.
QImage PaintedClient(const std::string& form) {
    QWidget* window = ezFormWindow(form);
    EXPECT_NE(window, nullptr);
    return window ? window->grab().toImage() : QImage();
}

class UiPictureTest : public UiTest {
  protected:
    void OpenWithPicture(const std::string& form, const std::string& picture) {
        Recorder::get().design = [picture](const std::string& name) {
            if (!picture.empty()) {
                EZ_SETFORMPICTURE(name, picture);
            }
        };
        EZ_COLOR(-1, kBack);
        EZ_FORM(form, "", form, 0, 0, 40, 20, "C");
        EZ_COLOR(-1, -1);
    }
};

TEST_F(UiPictureTest, ACompiledPictureCoversTheClientArea) {
    OpenWithPicture("P", "$bluebk3");
    OpenWithPicture("Q", "");
    const QImage pictured = PaintedClient("P");
    const QImage plain = PaintedClient("Q");
    ASSERT_FALSE(pictured.isNull());
    ASSERT_EQ(pictured.size(), plain.size());
    const QColor own(200, 215, 235);  // colour 23
    EXPECT_EQ(plain.pixelColor(plain.width() / 2, plain.height() / 2), own);
    // The picture's light top and darker bottom, in every corner of the area.
    const QColor top = pictured.pixelColor(pictured.width() - 2, 1);
    const QColor bottom = pictured.pixelColor(pictured.width() - 2, pictured.height() - 2);
    EXPECT_NE(top, own);
    EXPECT_NE(bottom, own);
    EXPECT_GT(top.lightness(), bottom.lightness());
    EXPECT_GT(bottom.blue(), bottom.red());
}

TEST_F(UiPictureTest, APictureThatCannotBeLoadedLeavesTheFormsColour) {
    OpenWithPicture("P", "$no-such-picture");
    const QImage painted = PaintedClient("P");
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.pixelColor(painted.width() / 2, painted.height() / 2), QColor(200, 215, 235));
}

TEST_F(UiPictureTest, LabelsCanEndAtTheirBox) {
    Recorder::get().design = [](const std::string&) {
        EZ_LABEL(1, 1, 1, 15, 1.375, "Right:", ">");
        EZ_LABEL(2, 1, 3, 15, 1.375, "Left:", "");
    };
    EZ_FORM("L", "", "L", 0, 0, 20, 6, "C");
    auto* right = qobject_cast<QLabel*>(ezControlWidget("L", 1));
    auto* left = qobject_cast<QLabel*>(ezControlWidget("L", 2));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(right->alignment() & Qt::AlignRight);
    EXPECT_TRUE(left->alignment() & Qt::AlignLeft);
}

}  // namespace
