// A tiny form designed by the tests, and a recorder of every event the
// toolkit delivers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/ez.h"

// One event as the toolkit delivered it: form name, control id, message and value. Equality over
// all four fields lets EXPECT_EQ compare whole event lists, and operator<< prints them in failure
// messages.
struct Event {
    std::string form;
    int id = 0;
    int msg = 0;
    int value = 0;
    bool operator==(const Event& o) const {
        return form == o.form && id == o.id && msg == o.msg && value == o.value;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.form << ", id " << e.id << ", msg " << e.msg << ", value " << e.value
               << "}";
}

// Ids of the test form "T".
enum TestIds {
    kText = 100,
    kMemo = 105,
    kCombo = 110,
    kCheck = 115,
    kTab = 120,
    kDate = 125,
    kList = 130,
    kRich = 135,
    kButton = 140,
    kLabel = 145,
    kStatus = 150,
    kToolbar = 160,
    kPlainCombo = 170,
    kLayer1Text = 200,
    kLayer2Text = 205,
    kMenuFile = 9000,
    kMenuOpen = 9005,
    kMenuSeparator = 9010,
    kMenuExit = 9015,
};

// Single shared recording reached through get(), so the free functions handed to the toolkit and
// the tests see the same events and hooks.
struct Recorder {
    std::vector<Event> events;
    // Optional reaction of the test to an event (may set value or cancel).
    std::function<void(const Event&, int& value, int& cancel)> react;
    // When set, this replaces the built-in design of every form.
    std::function<void(const std::string& form)> design;

    static Recorder& get() {
        static Recorder r;
        return r;
    }
    // Hands over the events so far and leaves the recording empty, so each take() returns only
    // what came since the last one.
    std::vector<Event> take() {
        std::vector<Event> out;
        out.swap(events);
        return out;
    }
    // Filters by control id without consuming the recording.
    std::vector<Event> of(int id) const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.id == id)
                out.push_back(e);
        }
        return out;
    }
};

inline void recordEvent(const std::string& form, int id, int msg, int& value, int& cancel) {
    Recorder& r = Recorder::get();
    // The event is stored before react runs. The recording therefore keeps the value as delivered,
    // while react may change value or set cancel for the toolkit through the references.
    r.events.push_back({form, id, msg, value});
    if (r.react)
        r.react(r.events.back(), value, cancel);
}

inline void designTestForm() {
    EZ_MENUITEM(0, kMenuFile, "&File");
    EZ_MENUITEM(kMenuFile, kMenuOpen, "&Open");
    EZ_MENUITEM(kMenuFile, kMenuSeparator, "-");
    EZ_MENUITEM(kMenuFile, kMenuExit, "E&xit");
    EZ_TEXT(kText, 2, 4, 20, 1.5, "", "EST");
    EZ_TEXT(kMemo, 2, 6, 20, 3, "", "EMSTV");
    EZ_COMBOBOX(kCombo, 24, 4, 15, 6, "Alpha|Beta|Gamma", "AETV");
    EZ_CHECKBOX(kCheck, 24, 6, 15, 1.25, "Check", "T");
    EZ_DATETIME(kDate, 24, 8, 12, 1.5, "DT{MM/DD/YY}", "");
    EZ_LISTVIEW(kList, 2, 10, 40, 8, "Name{10}|Size{6}{R}|Kind{8}{C}", "-#MSTV");
    EZ_RICHTEXT(kRich, 44, 4, 20, 8, "", "AESTV");
    EZ_BUTTON(kButton, 44, 13, 10, 1.5, "&Go", "T");
    EZ_LABEL(kLabel, 44, 15, 20, 1, "Setup && Support", "");
    EZ_COMBOBOX(kPlainCombo, 44, 17, 15, 6, "One|Two", "");
    // Layers 1 and 2 place a text box at the same spot; EZ_SETLAYER(0) then puts the remaining
    // controls back on the base layer.
    EZ_SETLAYER(1);
    EZ_TEXT(kLayer1Text, 2, 19, 10, 1.5, "", "EST");
    EZ_SETLAYER(2);
    EZ_TEXT(kLayer2Text, 2, 19, 10, 1.5, "", "EST");
    EZ_SETLAYER(0);
    EZ_TAB(kTab, 1, 3, 66, 20, "One|Two && Three|Four", "");
    EZ_TOOLBAR(kToolbar, 0, 0, 0, 0, "$toolbar{S}{T}", "B BB|012{Sync|Add|Save|}", "-FNOT24X24");
    EZ_STATUSBAR(kStatus, "Ready", "");
}

inline void routeDesign(const std::string& form) {
    Recorder& r = Recorder::get();
    // A test's design hook wins; otherwise only forms named "T" or "MAIN" get the test form, and
    // any other name gets no design calls.
    if (r.design)
        r.design(form);
    else if (form == "T" || form == "MAIN")
        designTestForm();
}

// Every test starts from no forms and an empty recording.
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reset comes first so no form from an earlier test remains. The entry points are then
        // installed and the recording replaced with a fresh one, dropping any react or design
        // hook.
        EZ_RESET();
        EZ_SETENTRYPOINTS(routeDesign, recordEvent);
        Recorder::get() = Recorder();
    }
    void TearDown() override {
        EZ_RESET();
        Recorder::get() = Recorder();
    }
    void openTestForm(const std::string& name = "T") {
        EZ_FORM(name, "", "Test", 0, 0, 70, 26, "CZ");
        // Events raised while the form opens are dropped, so a test sees only what its own actions
        // cause.
        Recorder::get().events.clear();
    }
    std::vector<Event> take() { return Recorder::get().take(); }
};
