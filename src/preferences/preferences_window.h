// The Preferences window "PREFERENCES": the settings row of the open catalogue
// on three tabs (code lists, preferences and password, database server), its
// load from SystemSettings and the rules of its password boxes.
#pragma once

#include <string>

inline constexpr const char* kPreferencesForm = "PREFERENCES";

namespace prefid {
// Common to every tab.
inline constexpr int kSave = 360;
inline constexpr int kReset = 365;
inline constexpr int kTitle = 370;
inline constexpr int kTabs = 400;
inline constexpr int kStatusBar = 495;
// "Misc. Codes": the four code lists.
inline constexpr int kKeyCodeList = 100;
inline constexpr int kKeyCodeText = 105;
inline constexpr int kKeyCodeAdd = 110;
inline constexpr int kKeyCodeDelete = 115;
inline constexpr int kPayTypeList = 120;
inline constexpr int kPayTypeText = 125;
inline constexpr int kPayTypeAdd = 130;
inline constexpr int kPayTypeDelete = 135;
inline constexpr int kCategoryList = 140;
inline constexpr int kCategoryText = 145;
inline constexpr int kCategoryAdd = 150;
inline constexpr int kCategoryDelete = 155;
inline constexpr int kCategoryLabel = 170;
inline constexpr int kDeviceList = 375;
inline constexpr int kDeviceText = 380;
inline constexpr int kDeviceAdd = 385;
inline constexpr int kDeviceDelete = 390;
inline constexpr int kDeviceLabel = 395;
// "Preferences".
inline constexpr int kStartMin = 175;
inline constexpr int kAutoSave = 180;
inline constexpr int kBeepOnCopy = 185;
inline constexpr int kAutoNote = 190;
inline constexpr int kFilesInFolder = 195;
inline constexpr int kShowTips = 200;
inline constexpr int kDbFolder = 205;
inline constexpr int kBrowseFolder = 210;
inline constexpr int kDefaultEmail = 215;
inline constexpr int kDefaultName = 220;
inline constexpr int kEncrypt = 225;
inline constexpr int kPassword = 230;
inline constexpr int kConfirm = 235;
inline constexpr int kHelp = 240;
inline constexpr int kEmailLabel = 245;
inline constexpr int kNameLabel = 250;
inline constexpr int kPasswordLabel = 255;
inline constexpr int kConfirmLabel = 260;
inline constexpr int kCipherNote = 265;
inline constexpr int kForgetNote = 270;
inline constexpr int kFolderFrame = 275;
// The protection of the catalogue's codes, the move to the new one, the choice
// to keep the old one, and the idle time before the catalogue locks.
inline constexpr int kProtectionState = 410;
inline constexpr int kMoveProtection = 415;
inline constexpr int kKeepOldProtection = 420;
inline constexpr int kKeepOldNote = 425;
inline constexpr int kLockLabel = 430;
inline constexpr int kLockMinutes = 435;
// "Database Server Settings".
inline constexpr int kServerName = 280;
inline constexpr int kLoginId = 285;
inline constexpr int kServerPassword = 290;
inline constexpr int kPort = 295;
inline constexpr int kTestConnection = 300;
inline constexpr int kUseAssets = 305;
inline constexpr int kServerIdLabel = 310;
inline constexpr int kPortLabel = 315;
inline constexpr int kTestLabel = 320;
inline constexpr int kLoginIdLabel = 325;
inline constexpr int kServerIdNote = 330;
inline constexpr int kLoginIdNote = 335;
inline constexpr int kServerOptions = 340;
inline constexpr int kServerPasswordLabel = 345;
// The daily automatic backup (kept in the settings file, not the catalogue).
inline constexpr int kDailyBackup = 350;
inline constexpr int kServerFrame = 355;
}  // namespace prefid

// Stands in box 230 for the password the catalogue has; never the password.
inline constexpr const char* kPasswordPlaceholder = "{Encrypted}";

// Options menu, "Preferences" (the caller has checked that a catalogue is open).
void CreatePreferencesWindow(const std::string& parent);
void DesignPreferencesWindow();
void PreferencesWindowEvents(int id, int msg, int& value, int& cancel);

// SystemSettings into the controls, when the window has been loaded.
void LoadPreferencesWindow();

// The catalogue that was open when the window was opened: its settings are
// the ones shown.
const std::string& PreferencesCatalogue();

// The text that says which protection the open catalogue has.
std::string ProtectionStateText();
// The protection controls from the catalogue as it is now.
void LoadProtectionControls();

// The lock of the catalogue: while it is locked the window holds no password.
// The server password as stored and the placeholder of the catalogue's
// password come back after the password was given; a password typed and not
// saved (a new one, its confirmation, a new server password) does not: the
// boxes show what is stored, and the status bar asks for it again.
void HidePreferencesPasswords();
void ShowPreferencesPasswords();

// The tooltip of a control of the window, empty when it has none.
std::string PreferencesTooltip(int id);
