// The detail page (one licence) and the notes page: loading a record into the
// controls, clearing them, and the checks and helpers that run while editing.
#pragma once

#include <string>

// Fills both pages from the row with this SWID; the record ends up clean and
// slot 2 holds its SWID (0 when the row cannot be read).
void LoadLicenceRecord(long long swid);
// Empties both pages and shows the detail page; the pages then hold no stored
// record (slot 2 is 0).
void ClearDetailView();

void CheckPurchaseDate();
void CheckPurchaseAmount();
// slot 1, 2 or 3: fills "Registered Email" / "Registered Name" values.
void AutoFillKeyValue(int slot);
// Opens the address typed in a field with the user's default program.
void OpenWebAddress(int fieldId);

// A typed date completed and checked: "YYYYMMDD", or "" when it is no valid date.
std::string CompleteDate(const std::string& text);
// "20140831" -> "08/31/2014"; "" -> today as "MM-DD-YYYY".
std::string YmdToMdy(const std::string& ymd);
// An amount as "$##,##0.00" ("" -> "$0.00", "1234.5" -> "$1,234.50").
std::string FormatAmount(const std::string& number);
// "$1,234.50" -> "1234.50": the text without "$" and ",".
std::string CleanAmount(const std::string& text);
