// The Quick Entry window "QE": a small form for typing in one licence after
// another. Each "Save & Add New" inserts a row of `licenses` and empties the
// boxes for the next product; closing the window rebuilds the main list.
#pragma once

#include <string>

inline constexpr const char* kQuickEntryForm = "QE";
inline constexpr double kQuickEntryWidth = 59;
inline constexpr double kQuickEntryHeight = 21;

namespace qeid {
inline constexpr int kTitle = 100;
inline constexpr int kCategory = 105;
inline constexpr int kVersion = 110;
inline constexpr int kCode = 115;
inline constexpr int kPurchaseDate = 120;
inline constexpr int kOrderNumber = 125;
inline constexpr int kAmount = 130;
inline constexpr int kSeller = 135;
inline constexpr int kWebsite = 140;
inline constexpr int kDownloadUrl = 145;
inline constexpr int kComments = 150;
inline constexpr int kSave = 155;
inline constexpr int kExit = 160;
inline constexpr int kTitleLabel = 165;
inline constexpr int kCategoryLabel = 170;
inline constexpr int kCodeLabel = 175;
inline constexpr int kDownloadLabel = 180;
inline constexpr int kVersionLabel = 185;
inline constexpr int kCommentsLabel = 190;
inline constexpr int kAmountLabel = 195;
inline constexpr int kDateLabel = 200;
inline constexpr int kWebsiteLabel = 205;
inline constexpr int kSaveLabel = 210;
inline constexpr int kExitLabel = 215;
inline constexpr int kSellerLabel = 220;
inline constexpr int kOrderLabel = 225;
inline constexpr int kStatusBar = 235;
}  // namespace qeid

// The main window's Quick Entry button (a catalogue is open). A second call
// brings the open window to the front.
void CreateQuickEntryForm(const std::string& parent);
void DesignQuickEntryForm();
void QuickEntryFormEvents(int id, int msg, int& value, int& cancel);
