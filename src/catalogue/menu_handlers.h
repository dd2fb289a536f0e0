// Menu commands of the main window carried out by windows above the catalogue
// (the version check, About, ...): the shell installs them, the main window's
// menu runs them.
#pragma once

using MainMenuHandler = void (*)();

// nullptr removes the handler of that menu id.
void SetMainMenuHandler(int menuId, MainMenuHandler handler);
// Runs the handler installed for the menu id; false when there is none.
bool RunMainMenuHandler(int menuId);
