// "PREF_HELP": a window that explains the Preferences, over a picture of its
// own. Independent of the Preferences window; it may stay open beside it.
#pragma once

#include <string>

inline constexpr const char* kPreferencesHelpForm = "PREF_HELP";

// The help button (240) of the Preferences window; one help window at a time.
void CreatePreferencesHelpWindow(const std::string& parent);
void DesignPreferencesHelpWindow();
void PreferencesHelpWindowEvents(int id, int msg, int& value, int& cancel);

// The background picture, compiled into the program.
inline constexpr const char* kPreferencesHelpPicture = "$light_poplar";
