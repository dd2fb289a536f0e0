// The record the detail and notes pages hold, as it was loaded or last saved:
// the stored bytes of its columns and what each control showed of them. A
// save writes a column the user did not touch back as the stored bytes, so
// opening and saving a record never alters what the page cannot show exactly
// (a date the date control cannot hold, cents beyond two places, line ends of
// the notes, codes under a password).
#pragma once

#include <map>
#include <string>
#include <vector>

struct PageRecord {
    bool loaded = false;                        // false: the pages hold no stored record
    long copy = 1;                              // the copy number, at least 1
    std::map<std::string, std::string> stored;  // column -> stored bytes
    std::map<int, std::string> shown;           // control id -> page value after loading
};

// The record of the pages of "MAIN"; emptied with the pages.
PageRecord& ShownPageRecord();
void ForgetPageRecord();

// The value of a detail control as a save reads it: the text of a box, "1"/"0"
// for the expiry check box and the YYYYMMDD of the expiry date control.
std::string PageValue(int id);

// Remembers what the controls show now as the loaded state of the record.
void RememberShownValues();

// True when the pages hold a stored record and none of these controls changed
// since it was loaded or saved.
bool PageUnchanged(const std::vector<int>& ids);
