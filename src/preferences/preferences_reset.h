// The reset button of the Preferences window: four settings of the settings
// row back to their defaults and the default rows of the key-code, payment and
// category lists restored, the user's own rows left alone.
#pragma once

#include <string>
#include <vector>

// Button 365: asks first; the window is unloaded after a reset. SystemSettings
// keep their values until the settings row is loaded again.
void ResetPreferencesToDefaults();

// The question asked before the reset, as the message box receives it.
std::string ResetQuestion();

// One code table whose default rows the reset restores.
struct DefaultCodeRows {
    const char* table;
    const char* idColumn;
    const char* descriptionColumn;
    std::vector<const char*> licenceColumns;  // columns of `licenses` holding its ids
    std::vector<const char*> descriptions;
};
const std::vector<DefaultCodeRows>& ResetDefaultCodeRows();

// Leaves exactly one row per default description (compared without regard to
// letter case, spelt as the default), keeping the id licences use; the other
// rows of the table stay. One transaction: 0, or -1 and nothing changed.
int RestoreDefaultRows(const DefaultCodeRows& rows);
