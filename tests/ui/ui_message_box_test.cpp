// The real message box of the Qt seam.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "test_form.h"
#include "ui/ez_dialogs.h"

namespace {

TEST_F(UiTest, TheQtMessageBoxShowsItsTextAsPlainLines) {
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
    EXPECT_EQ(shown, "The Current Version is <b>1.9</b>\n\nYour Version");
    EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
