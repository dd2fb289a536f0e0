/*
 * Saves the open catalogue and the start date to the settings file.
 */
#include "base/last_database.h"

#include "base/app_context.h"
#include "base/ini_file.h"

void RememberCurrentDatabase() {
    IniWrite(App().settingsFile, "LASTDB", "DB", App().currentDatabase);
    IniWrite(App().settingsFile, "LASTDATE", "DB", App().startDate);
}
