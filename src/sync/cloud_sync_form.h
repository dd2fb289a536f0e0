// The form "CLOUDSYNC": the window for keeping chosen catalogues in step with
// the sync server (cloud_sync_window.h does what its controls ask).
#pragma once

#include <string>

inline constexpr const char* kCloudSyncForm = "CLOUDSYNC";

namespace syncid {
inline constexpr int kToolbar = 50;  // buttons 51 Save, 52 Sync, 53 Log In/Out, 54 Exit
inline constexpr int kEmail = 100;
inline constexpr int kPassword = 105;
inline constexpr int kDatabases = 115;
inline constexpr int kEmailLabel = 120;
inline constexpr int kPasswordLabel = 125;
inline constexpr int kDatabasesLabel = 130;
inline constexpr int kAccountFrame = 140;
inline constexpr int kStatusBar = 150;
}  // namespace syncid

// The size the controls were laid out for, in character units.
inline constexpr double kCloudSyncWidth = 46;
inline constexpr double kCloudSyncHeight = 25;

// Opens the form at the size its controls were laid out for.
void CreateCloudSyncForm(const std::string& parent);
void DesignCloudSyncForm();
void CloudSyncFormEvents(int id, int msg, int& value, int& cancel);
