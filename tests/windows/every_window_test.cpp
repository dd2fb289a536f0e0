// Every window of the program, opened as the program opens it on top of the
// main window: it lies wholly on its screen (whatever the screen's size and
// scale factor this run was started with), its controls lie within it, every
// control has a name for assistive tools, and every enabled control is
// reached with Tab.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mainform/main_form.h"
#include "shell/form_registry.h"
#include "support/program_fixture.h"
#include "ui/ez.h"
#include "ui/ez_qt_access.h"

namespace {

std::string Describe(const QRect& r) {
    std::ostringstream out;
    out << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return out.str();
}

std::vector<int> ControlIds(const std::string& form) {
    std::vector<int> ids;
    EZ_STARTCLIST(form);
    for (int i = 1; i <= EZ_GETCLISTCOUNT(); ++i) {
        ids.push_back(EZ_GETCLISTID(i));
    }
    EZ_ENDCLIST();
    return ids;
}

class EveryWindowTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }

    // Calls `check` for the main window, then for every other form opened on
    // top of it in turn and closed again.
    void ForEachForm(const std::function<void(const std::string&)>& check) {
        const std::vector<std::string> forms = FormNames();
        ASSERT_GE(forms.size(), 10u);
        for (const std::string& form : forms) {
            SCOPED_TRACE("form " + form);
            if (form != kMainForm) {
                ASSERT_TRUE(CreateForm(form, kMainForm));
            }
            ASSERT_TRUE(EZ_ISFORM(form)) << "did not open";
            QApplication::processEvents();
            check(form);
            if (form != kMainForm) {
                EZ_UNLOADFORM(form);
                QApplication::processEvents();
            }
        }
    }
};

// With KORVANE_WINDOW_PICTURES naming a folder, each window is also saved
// there as a picture (FORM.png) to be looked at.
void SavePicture(QWidget* window, const std::string& form) {
    const char* folder = std::getenv("KORVANE_WINDOW_PICTURES");
    if (folder != nullptr && folder[0] != '\0') {
        window->grab().save(QString::fromStdString(std::string(folder) + "/" + form + ".png"));
    }
}

// Calls `check` on each page of the form's tabs, the page shown (once for a
// form without tabs).
void ForEachPage(const std::string& form, const std::function<void()>& check) {
    std::vector<std::pair<int, int>> pages = {{0, 0}};
    for (int id : ControlIds(form)) {
        if (auto* tabs = qobject_cast<QTabWidget*>(ezControlWidget(form, id))) {
            pages.clear();
            for (int page = 1; page <= tabs->count(); ++page) {
                pages.emplace_back(id, page);
            }
        }
    }
    for (const auto& [tabsId, page] : pages) {
        SCOPED_TRACE("page " + std::to_string(page));
        if (tabsId != 0) {
            EZ_SELTAB(form, tabsId, page);
            QApplication::processEvents();
        }
        check();
    }
}

TEST_F(EveryWindowTest, OpensWhollyOnItsScreen) {
    ForEachForm([](const std::string& form) {
        QWidget* window = ezFormWindow(form);
        ASSERT_NE(window, nullptr);
        SavePicture(window, form);
        ASSERT_NE(window->screen(), nullptr);
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << "the window, " << Describe(frame) << ", on a work area of " << Describe(area);
        // The layout is drawn at the window's size: no control is cut off at
        // its right or bottom edge. (Pixels are whole: one of them is allowed.)
        for (int id : ControlIds(form)) {
            QWidget* control = ezControlWidget(form, id);
            if (control == nullptr || control->parentWidget() == nullptr) {
                continue;
            }
            const QRect client = control->parentWidget()->rect().adjusted(-1, -1, 1, 1);
            EXPECT_TRUE(client.contains(control->geometry()))
                << "control " << id << ", " << Describe(control->geometry())
                << ", outside the window's " << Describe(client);
        }
    });
}

// ------------------------------------------------------------ assistive tools

bool IsDecoration(QAccessibleInterface* item) {
    // A line or an empty box drawn around controls says nothing to read.
    const QAccessible::Role role = item->role();
    return role == QAccessible::Border ||
           (role == QAccessible::Grouping && item->text(QAccessible::Name).isEmpty() &&
            item->object() != nullptr && item->object()->inherits("QGroupBox"));
}

bool IsControl(QAccessibleInterface* item) {
    if (item->object() && item->object()->property("ezId").isValid()) {
        return true;
    }
    switch (item->role()) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::List:
        case QAccessible::Tree:
        case QAccessible::Table:
        case QAccessible::PageTab:
        case QAccessible::PageTabList:
        case QAccessible::MenuItem:
        case QAccessible::MenuBar:
        case QAccessible::ToolBar:
        case QAccessible::ProgressBar:
            return true;
        default:
            return false;
    }
}

std::string Path(QAccessibleInterface* item) {
    std::string path;
    for (QAccessibleInterface* at = item; at != nullptr; at = at->parent()) {
        const QObject* object = at->object();
        const QVariant id = object ? object->property("ezId") : QVariant();
        std::string step = object ? object->metaObject()->className() : "?";
        if (id.isValid()) {
            step += "#" + std::to_string(id.toInt());
        }
        path = path.empty() ? step : step + " / " + path;
        if (object && object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow()) {
            break;
        }
    }
    return path;
}

// The unnamed controls shown under `item`, each by its path.
void FindUnnamed(QAccessibleInterface* item, std::vector<std::string>& unnamed, int depth = 0) {
    if (item == nullptr || depth > 30) {
        return;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        QAccessibleInterface* child = item->child(i);
        if (child == nullptr) {
            continue;
        }
        if (child->state().invisible) {
            continue;
        }
        if (IsControl(child) && !IsDecoration(child) &&
            child->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed.push_back(Path(child));
        }
        FindUnnamed(child, unnamed, depth + 1);
    }
}

TEST_F(EveryWindowTest, EveryControlHasANameForAssistiveTools) {
    ForEachForm([](const std::string& form) {
        QWidget* window = ezFormWindow(form);
        ASSERT_NE(window, nullptr);
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(root->text(QAccessible::Name).isEmpty()) << "the window has no caption";
        ForEachPage(form, [root] {
            std::vector<std::string> unnamed;
            FindUnnamed(root, unnamed);
            for (const std::string& path : unnamed) {
                ADD_FAILURE() << "no name: " << path;
            }
        });
    });
}

// ------------------------------------------------------------------ keyboard

bool TakesInput(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QTextEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
           qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
           qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QTabWidget*>(widget);
}

// The form's enabled, shown controls that take input: its boxes, lists,
// buttons, tabs and toolbar buttons. A box that only shows a text and takes
// the focus from a click alone (the tips) is passed by.
std::vector<QWidget*> InputControls(const std::string& form) {
    std::vector<QWidget*> controls;
    QWidget* window = ezFormWindow(form);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->property("ezId").isValid() && widget->isVisible() && widget->isEnabled() &&
            widget->focusPolicy() != Qt::ClickFocus && TakesInput(widget)) {
            controls.push_back(widget);
        }
    }
    return controls;
}

// Presses Tab until the focus has come round, and returns every widget it
// reached. Where Tab is typed as text (a notes box), Ctrl+Tab leaves.
std::set<QWidget*> ReachedByTab(QWidget* window, size_t presses) {
    std::set<QWidget*> reached;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    for (size_t i = 0; i < presses; ++i) {
        QWidget* before = window->focusWidget();
        const bool typesTab = qobject_cast<QTextEdit*>(before) != nullptr;
        QTest::keyClick(before != nullptr ? before : window, Qt::Key_Tab,
                        typesTab ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::processEvents();
        if (QWidget* now = window->focusWidget()) {
            reached.insert(now);
        }
    }
    return reached;
}

bool Reached(const std::set<QWidget*>& reached, QWidget* control) {
    for (QWidget* widget : reached) {
        if (widget == control || control->isAncestorOf(widget)) {
            return true;
        }
    }
    return false;
}

TEST_F(EveryWindowTest, EveryEnabledControlIsReachedWithTab) {
    ForEachForm([](const std::string& form) {
        QWidget* window = ezFormWindow(form);
        ASSERT_NE(window, nullptr);
        ForEachPage(form, [&form, window] {
            const std::vector<QWidget*> controls = InputControls(form);
            const std::set<QWidget*> reached = ReachedByTab(window, 2 * controls.size() + 4);
            for (QWidget* control : controls) {
                EXPECT_TRUE(Reached(reached, control))
                    << "Tab never reaches control " << control->property("ezId").toInt() << " ("
                    << control->metaObject()->className() << ", \""
                    << control->accessibleName().toStdString() << "\")";
            }
        });
    });
}

}  // namespace
