// Acting as the user, for tests: each call drives the real widget (a click is a
// button's click, typing sets the text as typing would), so the wiring from
// widget to event is exercised. Returns false when the form or control is missing,
// or when a person could not reach it: hidden (its page too), disabled, read-only.
#pragma once

#include <functional>
#include <string>

bool EZ_SIMCLICK(const std::string& form, int id);
bool EZ_SIMDCLICK(const std::string& form, int id);
// A double-click in the middle of a part (from 1) of a status bar.
bool EZ_SIMDCLICKPART(const std::string& form, int id, int part);
bool EZ_SIMTYPE(const std::string& form, int id, const std::string& text);  // replaces the text
bool EZ_SIMFOCUS(const std::string& form, int id);                          // gains focus
bool EZ_SIMLEAVE(const std::string& form, int id);                          // loses focus
bool EZ_SIMPICK(const std::string& form, int id, int index);  // combo entry or tab (from 0)
bool EZ_SIMCHECK(const std::string& form, int id, bool checked);
bool EZ_SIMSETDATE(const std::string& form, int id, const std::string& ymd);
// List views: click a row (selects it alone, then the item-click event), extend the
// selection, right-click a row, click a column header.
bool EZ_SIMROWCLICK(const std::string& form, int id, int row);
bool EZ_SIMROWSELECT(const std::string& form, int id, int row, bool selected);
bool EZ_SIMROWRIGHTCLICK(const std::string& form, int id, int row);
bool EZ_SIMHEADERCLICK(const std::string& form, int id, int col);
bool EZ_SIMMENU(const std::string& form, int menuId);
bool EZ_SIMTOOLBAR(const std::string& form, int toolbarId, int button);  // button from 1
// Closes the form as the close box would.
bool EZ_SIMCLOSE(const std::string& form);
// Asks the control for its tooltip as hovering would; returns the text supplied.
std::string EZ_SIMTOOLTIP(const std::string& form, int id);

// The clipboard carries the secret marking of EZ_SETCLIPBOARDSECRET.
bool EZ_CLIPBOARDSECRET();
// Lets this much time pass for the toolkit's own pending work (the clear of a
// secret clipboard text) without waiting for it: what falls due runs now.
void EZ_SIMELAPSE(int ms);
// The idle time of EZ_SETIDLEHANDLER passes now (its handler runs when set).
void EZ_SIMIDLE();

// Nested waits: called with the form's name right after each form's loaded
// message (87), so a test can act in a window the program waits on (type the
// password into "LOGIN"). One hook at a time; an empty function removes it.
void EZ_ONFORMLOADED(std::function<void(const std::string& form)> hook);
