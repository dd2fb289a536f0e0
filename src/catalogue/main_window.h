// The main window "MAIN": its creation, its controls and the routing of its
// events to the operations that own them.
#pragma once

#include <string>

#include "mainform/main_form.h"

void CreateMainWindow(const std::string& parent);
void DesignMainWindow();
void MainWindowEvents(int id, int msg, int& value, int& cancel);
void MainMenuCommand(int menuId, int msg);
void ToolbarCommand(int index);
// The tooltip text of a control of "MAIN", empty when it has none.
std::string MainWindowTooltip(int id);
