// The names every window that works on the main window "MAIN" shares: the
// form's name, the ids of its controls and its numbered user-data slots, and
// the marking of unsaved edits of the shown record.
#pragma once

inline constexpr const char* kMainForm = "MAIN";

// Control ids of "MAIN" that more than one file uses.
namespace mainid {
inline constexpr int kToolbar = 50;
inline constexpr int kCategoryFilter = 100;
inline constexpr int kSearchText = 105;
inline constexpr int kSearchButton = 110;
inline constexpr int kClearSearch = 112;
inline constexpr int kLicenceList = 115;
inline constexpr int kTipBox = 132;
inline constexpr int kDevice = 137;
inline constexpr int kVersion = 145;
inline constexpr int kCategory = 150;
inline constexpr int kLicenceFileName = 155;
inline constexpr int kRegKey = 175;
inline constexpr int kKeyType1 = 185;
inline constexpr int kKeyValue1 = 190;
inline constexpr int kKeyType2 = 200;
inline constexpr int kKeyValue2 = 205;
inline constexpr int kKeyType3 = 215;
inline constexpr int kKeyValue3 = 220;
inline constexpr int kPurchaseDate = 230;
inline constexpr int kOrderNumber = 235;
inline constexpr int kAmount = 240;
inline constexpr int kPaymentType = 245;
inline constexpr int kSellerInfo = 250;
inline constexpr int kSellerWebsite = 255;
inline constexpr int kExpires = 260;
inline constexpr int kExpireDate = 265;
inline constexpr int kDownloadUrl = 270;
inline constexpr int kInstallFileName = 280;
inline constexpr int kTitle = 300;
inline constexpr int kNotes = 410;
inline constexpr int kNotesTitle = 416;
inline constexpr int kAssetTitle = 480;
inline constexpr int kTabs = 505;
inline constexpr int kStatusBar = 515;
}  // namespace mainid

// User-data slots of "MAIN".
namespace mainslot {
inline constexpr int kUnsaved = 1;      // 0 clean, 1 changed, 101 saving, -8 filling
inline constexpr int kShownRecord = 2;  // SWID, 0 none, -99 new
inline constexpr int kCreated = 4;      // 99 once created
inline constexpr int kSortColumn = 8;
inline constexpr int kSortDirection = 9;
inline constexpr int kLastRow = 10;
inline constexpr int kFilterIndex = 11;  // also user string 11: the filter text
}  // namespace mainslot

// A detail field was edited by the user: slot 1 to 1 and "Not-Saved" shown,
// unless the pages are being filled by the program (slot 1 = -8).
void MarkUnsaved();
