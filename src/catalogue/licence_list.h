// The list page: the catalogue as a five-column list under the category filter,
// the word search, sorting by column, opening a row, and the tip box.
#pragma once

#include <string>
#include <vector>

// Rebuilds the list from `licenses` under the category filter. The mode some
// callers pass does not change what is shown.
void FillLicenceList(int mode = 0);

// The search button: lists the rows containing every word of the search text.
void RunSearch();

// The search statement for a text: every blank-separated word (empty words
// kept) must occur in one of six columns. The words are not part of the text:
// "?n" takes the n-th pattern of SearchPatterns(), one per distinct word.
std::string BuildSearchSql(const std::string& text);
std::vector<std::string> SearchPatterns(const std::string& text);

// A click on a column header.
void SortLicenceList(int column);

// A click on a row.
void OpenListRow(int row);

// A random tip from table `tips` into the tip box, never the same twice in a row.
void ShowRandomTip();

// The tip box got the focus (a click into it).
void OnTipBoxFocused();

// Another catalogue was opened: a list it cannot read is told to the user again.
void ForgetReportedDamage();

// Back to the state at program start: no sorted column, no tip shown.
void ResetListState();
