// The asset page of "MAIN" (its fourth tab, offered while "Include the Asset
// Tracking Module" is on): the seats of the licence on the detail page, their
// devices or people, codes, notes and dates, and the seat totals.
#pragma once

#include <string>

// Offers the fourth tab or takes it away, as the setting says now.
void ShowAssetTabAsSet();

// Fills the page for the licence the detail page shows.
void LoadAssetPage();

// While the catalogue is locked the page holds no code: the seats' list and the
// code box's choices are emptied, and so is the box when it shows the selected
// seat's code as read (a code being typed stays). Shown again after the login.
void HideAssetCodes();
void ShowAssetCodes();

// The events of controls 420 to 480.
void AssetPageEvent(int id, int msg, int value);

// Shows on the list page the licences on a device (its "Installed On Device"
// or a seat assigned to it), the search box reading "device:NAME"; returns
// the number listed, -1 when unreadable.
int ShowDeviceLicences(const std::string& device);

// The device a search text "device:NAME" names; "" for any other text.
std::string DeviceOfSearch(const std::string& text);
