/*
 * Drives the program's forms from tests. Each action calls one of the toolkit's simulation calls
 * and passes its result through expect, which adds a test failure naming the control when the call
 * could not act and returns the same result. The readers return control text, status-bar parts and
 * list cells without checking anything. Key presses go through Qt directly. whenFormLoaded keeps
 * one action per form name behind a single loaded hook, and the destructor clears that hook only
 * when it was installed.
 */
#include "driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

#include "ui/ez.h"
#include "ui/ez_automation.h"
#include "ui/ez_qt_access.h"

Driver::Driver() = default;

// The installed hook captures this, so it is cleared here before the driver's map goes away.
Driver::~Driver() {
    if (hooked_)
        EZ_ONFORMLOADED(nullptr);
}

// A false result is still returned to the caller after the failure is added, so the caller can
// stop with ASSERT_TRUE or carry on after EXPECT_TRUE.
bool Driver::expect(bool done, const char* what, const std::string& form, int id) {
    if (!done)
        ADD_FAILURE() << what << ": control " << id << " on form \"" << form
                      << "\" is missing, hidden, disabled or read-only";
    return done;
}

// An id of 0 sends the key to the form window itself. A missing form or control, or a key text
// that parses to an empty sequence, counts as a failure.
bool Driver::key(const std::string& form, int id, const std::string& keys) {
    QWidget* window = ezFormWindow(form);
    QWidget* target = id == 0 ? window : ezControlWidget(form, id);
    const QKeySequence sequence(QString::fromStdString(keys), QKeySequence::PortableText);
    if (!window || !target || sequence.isEmpty())
        return expect(false, "key", form, id);
    // The window is activated and pending events are processed first, so the key reaches an active
    // window.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    // Only the first combination of the sequence is sent: "Ctrl+S, X" sends Ctrl+S alone.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    QApplication::processEvents();
    return true;
}

bool Driver::click(const std::string& form, int id) {
    return expect(EZ_SIMCLICK(form, id), "click", form, id);
}

bool Driver::doubleClick(const std::string& form, int id) {
    return expect(EZ_SIMDCLICK(form, id), "double-click", form, id);
}

bool Driver::doubleClickPart(const std::string& form, int id, int part) {
    return expect(EZ_SIMDCLICKPART(form, id, part), "double-click a part of", form, id);
}

bool Driver::type(const std::string& form, int id, const std::string& text) {
    return expect(EZ_SIMFOCUS(form, id) && EZ_SIMTYPE(form, id, text), "type", form, id);
}

bool Driver::focus(const std::string& form, int id) {
    return expect(EZ_SIMFOCUS(form, id), "focus", form, id);
}

bool Driver::leave(const std::string& form, int id) {
    return expect(EZ_SIMLEAVE(form, id), "leave", form, id);
}

bool Driver::pick(const std::string& form, int id, int index) {
    return expect(EZ_SIMPICK(form, id, index), "pick", form, id);
}

bool Driver::check(const std::string& form, int id, bool checked) {
    return expect(EZ_SIMCHECK(form, id, checked), "check", form, id);
}

bool Driver::setDate(const std::string& form, int id, const std::string& ymd) {
    return expect(EZ_SIMSETDATE(form, id, ymd), "set date", form, id);
}

bool Driver::rowClick(const std::string& form, int id, int row) {
    return expect(EZ_SIMROWCLICK(form, id, row), "row click", form, id);
}

bool Driver::rowSelect(const std::string& form, int id, int row, bool selected) {
    return expect(EZ_SIMROWSELECT(form, id, row, selected), "row select", form, id);
}

bool Driver::rowRightClick(const std::string& form, int id, int row) {
    return expect(EZ_SIMROWRIGHTCLICK(form, id, row), "row right-click", form, id);
}

bool Driver::headerClick(const std::string& form, int id, int col) {
    return expect(EZ_SIMHEADERCLICK(form, id, col), "header click", form, id);
}

bool Driver::menu(const std::string& form, int menuId) {
    return expect(EZ_SIMMENU(form, menuId), "menu", form, menuId);
}

bool Driver::toolbar(const std::string& form, int buttonId) {
    // Tries base buttonId - k with offset k for k from 1 up to 64, stopping at the first call that
    // acts. For example, buttonId 4 tries (3,1), (2,2) and (1,3). A single failure is reported
    // only after every try fails.
    for (int k = 1; k <= 64 && k < buttonId; ++k) {
        if (EZ_SIMTOOLBAR(form, buttonId - k, k))
            return true;
    }
    return expect(false, "toolbar", form, buttonId);
}

bool Driver::closeWindow(const std::string& form) {
    return expect(EZ_SIMCLOSE(form), "close", form, 0);
}

std::string Driver::tooltip(const std::string& form, int id) {
    return EZ_SIMTOOLTIP(form, id);
}

std::string Driver::text(const std::string& form, int id) const {
    return EZ_GETTEXT(form, id);
}

std::string Driver::statusText(const std::string& form, int id, int part) const {
    return EZ_GETSBTEXT(form, id, part);
}

// The column count is read once, while the row count is read again on every pass. Each row holds
// one text cell per column.
std::vector<std::vector<std::string>> Driver::listRows(const std::string& form, int id) const {
    std::vector<std::vector<std::string>> rows;
    const int columns = EZ_LVCOLCOUNT(form, id);
    for (int r = 0; r < EZ_LVROWCOUNT(form, id); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back(EZ_LVGETCELL(form, id, r, c));
        rows.push_back(cells);
    }
    return rows;
}

void Driver::whenFormLoaded(const std::string& form, std::function<void()> action) {
    // A later call for the same form replaces its earlier action. Forms with no entry are ignored
    // by the hook.
    onLoaded_[form] = std::move(action);
    // Installed when asked for, so a toolkit reset after the driver was made
    // (a test fixture's set-up) cannot have removed it.
    EZ_ONFORMLOADED([this](const std::string& loaded) {
        auto it = onLoaded_.find(loaded);
        if (it != onLoaded_.end())
            it->second();
    });
    hooked_ = true;
}
