// The record the detail and notes pages hold, as it was loaded or last saved:
// the stored bytes of its columns and what each control showed of them. A
// save writes a column the user did not touch back as the stored bytes, so
// opening and saving a record never alters what the page cannot show exactly
// (a date the date control cannot hold, cents beyond two places, line ends of
// the notes, codes under a password).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

using StoredRow = std::map<std::string, std::string>;  // column -> stored bytes

struct PageRecord {
    bool loaded = false;                       // false: the pages hold no stored record
    long copy = 1;                             // the copy number, at least 1
    StoredRow stored;                          // every column of the row
    std::map<int, std::string> shown;          // control id -> page value after loading
    std::string protection;                    // the catalogue's protection of `stored`
    std::map<std::string, std::string> plain;  // code column -> its text as shown
};

// Every column of `licenses`, in the table's order.
const std::vector<std::string>& LicenceColumns();
// The columns that hold codes (enciphered under a password).
const std::vector<std::string>& CodeColumns();

// The row with this SWID as stored now; an empty row when there is none, and
// nothing when it cannot be read.
std::optional<StoredRow> ReadStoredRow(long long swid);

// The record of the pages of "MAIN"; emptied with the pages.
PageRecord& ShownPageRecord();
void ForgetPageRecord();

// After the codes moved to another key (a password changed, set or removed),
// the page's stored codes follow them: each one that still holds the text the
// page showed is taken as stored now, so a save never writes a code back under
// a key the catalogue no longer has. A code changed meanwhile keeps the bytes
// the page was loaded with, so the save sees it changed underneath.
void FollowProtection(long long swid);

// The value of a detail control as a save reads it: the text of a box, "1"/"0"
// for the expiry check box and the YYYYMMDD of the expiry date control.
std::string PageValue(int id);

// Remembers what the controls show now as the loaded state of the record.
void RememberShownValues();

// True when the pages hold a stored record and none of these controls changed
// since it was loaded or saved.
bool PageUnchanged(const std::vector<int>& ids);
