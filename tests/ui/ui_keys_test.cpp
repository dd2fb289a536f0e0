// Keys through Qt's own input path: shortcuts of menu items and toolbar
// buttons, keys that click another control, keys that raise EZ_Hotkey, and
// Escape on secondary forms.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "test_form.h"
#include "ui/ez_qt_access.h"

namespace {

class KeysTest : public UiTest {
  protected:
    // Opens the named test form, then makes its window active both on the widget and through
    // QApplication so that window-wide shortcuts reach it, and runs pending events. The closing
    // take() empties what opening recorded, so a test's first take() holds only what its own keys
    // caused.
    void open(const std::string& name) {
        openTestForm(name);
        QWidget* window = ezFormWindow(name);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        take();
    }
    // Parses key text such as "Ctrl+O" and keeps only the first combination of the sequence, split
    // into key and modifiers for QTest::keyClick. Processing events afterwards lets queued
    // reactions run before the test checks the recorder.
    static void press(QWidget* widget, const char* keys) {
        const QKeyCombination key = QKeySequence(keys)[0];
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }
    // Compares the exact text, mnemonic marker included (hence "&Open"), against every QAction
    // found under the menu bar. findChildren searches recursively, so items inside menus are found
    // too. Returns nullptr when nothing matches, which the tests ASSERT on.
    static QAction* menuAction(const std::string& form, const QString& text) {
        auto* window = qobject_cast<QMainWindow*>(ezFormWindow(form));
        for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

TEST_F(KeysTest, AMenuShortcutShowsInTheMenuAndClicksTheItem) {
    open("T");
    EZ_SETSHORTCUT("T", kMenuOpen, "Ctrl+O");
    QAction* action = menuAction("T", "&Open");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+O"));
    // The key is pressed with focus in the text box, not the menu, so the shortcut must act for
    // the whole window.
    press(ezControlWidget("T", kText), "Ctrl+O");
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kMenuOpen, EZ_Click, 0}}));
}

TEST_F(KeysTest, AToolbarShortcutPressesTheButtonAndNamesItsKeyInTheTip) {
    open("T");
    // kToolbar + 2 addresses the third button of the bar, and the Click event carries that
    // button's index, 2.
    EZ_SETSHORTCUT("T", kToolbar + 2, "Ctrl+N");  // "Add"
    auto* bar = qobject_cast<QToolBar*>(ezControlWidget("T", kToolbar));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions()[2]->toolTip().contains("Add"));
    EXPECT_TRUE(bar->actions()[2]->toolTip().contains("Ctrl+N"));
    press(ezControlWidget("T", kMemo), "Ctrl+N");
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kToolbar + 2, EZ_Click, 2}}));
}

TEST_F(KeysTest, AKeyInOneControlClicksAnotherOnlyThere) {
    open("T");
    EZ_SETKEYCLICK("T", kText, "Return", kButton);
    press(ezControlWidget("T", kText), "Return");
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kButton, EZ_Click, 0}}));
    // The same key in another box must not click kButton, because the routing holds only for the
    // control it was set on.
    press(ezControlWidget("T", kLayer1Text), "Return");
    EXPECT_TRUE(Recorder::get().of(kButton).empty()) << "another box: no click";
    take();
    // A disabled target is not pressed.
    EZ_DISABLE("T", kButton);
    // The key is pressed again in the box where it was set, so only the disabled state keeps
    // kButton from being pressed.
    press(ezControlWidget("T", kText), "Return");
    EXPECT_TRUE(Recorder::get().of(kButton).empty());
}

TEST_F(KeysTest, AShortcutOfAPlainControlRaisesHotkey) {
    open("T");
    EZ_SETSHORTCUT("T", kText, "Ctrl+F");
    // The key is pressed in kMemo, yet the event goes to kText, the control that owns the
    // shortcut.
    press(ezControlWidget("T", kMemo), "Ctrl+F");
    EXPECT_EQ(Recorder::get().of(kText), (std::vector<Event>{Event{"T", kText, EZ_Hotkey, 0}}));
}

TEST_F(KeysTest, EscapeClosesASecondaryFormAsItsCloseBoxButNotMain) {
    open("MAIN");
    open("T");
    press(ezControlWidget("T", kText), "Escape");
    EXPECT_FALSE(EZ_ISFORM("T"));
    // The close message came first: a form may refuse, as with the close box.
    open("T");
    // Refuses only the form-level close (id 0), so the second Escape must leave T open.
    Recorder::get().react = [](const Event& e, int&, int& cancel) {
        if (e.id == 0 && e.msg == EZ_Close)
            cancel = 1;
    };
    press(ezControlWidget("T", kText), "Escape");
    EXPECT_TRUE(EZ_ISFORM("T"));
    // Clears the reaction so that later closes in this test are not refused.
    Recorder::get().react = nullptr;
    // MAIN is made active again before its own Escape, so the key reaches the main form's window
    // rather than T's.
    QWidget* main = ezFormWindow("MAIN");
    main->activateWindow();
    QApplication::setActiveWindow(main);
    press(ezControlWidget("MAIN", kText), "Escape");
    EXPECT_TRUE(EZ_ISFORM("MAIN"));
}

}  // namespace
