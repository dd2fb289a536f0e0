// Acts in the program's windows as a user would and reads back what they
// show. Actions fail the test when the form or control is missing.
//
// type() first moves the focus into the box, as clicking into it would: the
// box that had the focus loses it and reports that first.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class Driver {
  public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool click(const std::string& form, int id);
    bool doubleClick(const std::string& form, int id);
    // A part (from 1) of a status bar.
    bool doubleClickPart(const std::string& form, int id, int part);
    bool type(const std::string& form, int id, const std::string& text);
    bool focus(const std::string& form, int id);
    bool leave(const std::string& form, int id);
    bool pick(const std::string& form, int id, int index);  // combo entry or tab, from 0
    bool check(const std::string& form, int id, bool checked);
    bool setDate(const std::string& form, int id, const std::string& ymd);
    bool rowClick(const std::string& form, int id, int row);
    bool rowSelect(const std::string& form, int id, int row, bool selected = true);
    bool rowRightClick(const std::string& form, int id, int row);
    bool headerClick(const std::string& form, int id, int col);
    bool menu(const std::string& form, int menuId);
    // A toolbar button by the id it reports (toolbar id + button number).
    bool toolbar(const std::string& form, int buttonId);
    bool closeWindow(const std::string& form);
    // A real key press and release ("Ctrl+N", "Delete", "Return") sent to the
    // control (id 0: the form's window) of the active form, through Qt's input
    // path, so shortcuts and key handling run as for a person at the keyboard.
    bool key(const std::string& form, int id, const std::string& keys);
    std::string tooltip(const std::string& form, int id);

    std::string text(const std::string& form, int id) const;
    std::string statusText(const std::string& form, int id, int part) const;
    std::vector<std::vector<std::string>> listRows(const std::string& form, int id) const;

    // Runs `action` each time the form has been loaded (also inside the
    // program's own waiting loops).
    void whenFormLoaded(const std::string& form, std::function<void()> action);

  private:
    bool expect(bool done, const char* what, const std::string& form, int id);
    std::map<std::string, std::function<void()>> onLoaded_;
    bool hooked_ = false;
};
