// The list page: the catalogue as a five-column list under the category filter,
// the word search, sorting by column, opening a row, and the tip box.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/expiry_watch.h"
#include "db/engine/sl.h"

// Rebuilds the list from `licenses` under the category filter. The mode some
// callers pass does not change what is shown.
void FillLicenceList(int mode = 0);

// While held, a refresh only notes that the list is due; the release refreshes
// it once when it is. Start-up holds the refreshes while the window is built, so
// the window is shown before a long list is read.
void HoldListRefreshes(bool hold);

// Ends the hold as HoldListRefreshes(false) does, but a due refresh of a long
// catalogue reads its list in slices from the event loop, so that the window
// is drawn and takes input while it is read; the list appears, sorted, once
// read whole. Returns true when it reads in slices: then `whenListed` runs
// once the list is shown, with the expiry counts of every licence when the
// list read them all, or when a refresh, search, lock or another catalogue
// took its place; false when the list was refreshed at once (or was not due),
// and `whenListed` is not run.
using ListedStep = std::function<void(const std::optional<ExpiryCounts>& expiries)>;
bool ReleaseListRefreshesInSlices(ListedStep whenListed);

// From how many licences (by the highest licence number) a released refresh is
// read in slices, and how many rows each slice reads (about 10 ms of reading).
inline constexpr long long kSlicedListFrom = 100000;
inline constexpr std::size_t kRowsPerListSlice = 16384;
void SetListSlices(long long fromLicences, std::size_t rowsPerSlice);

// A list being read in slices is given up, its rows not shown (the lock).
void StopReadingListInSlices();

// The search button: lists the rows containing every word of the search text.
void RunSearch();

// The search statement for a text: every blank-separated word (empty words
// kept) must occur in one of the searched columns (title, version, device,
// order number, seller, web site, notes, registration code and the three key
// values). The words are not part of the text: "?n" takes the n-th pattern of
// SearchPatterns(), one per distinct word. With `codesEnciphered` the code and
// key values are compared in their readable form (under CurrentPassword), read
// through a function the search defines on the connection before it runs.
std::string BuildSearchSql(const std::string& text, bool codesEnciphered = false);
std::vector<std::string> SearchPatterns(const std::string& text);

// Decides from a licence's stored expiry date whether its row is listed.
using ExpiryFilter = std::function<bool(const std::string& expireYmd)>;

// Fills the list with the licences a statement selects (its "?" bound to
// `values`), those `keep` accepts when given, as the search does; returns how
// many, or -1 when they could not be read (the list then says so).
int ListLicences(const std::string& statement, const std::vector<SlBound>& values,
                 const ExpiryFilter& keep = {});

// What a list cell shows of a stored text: its first line, cut to at most
// kListCellCharacters characters (whole UTF-8 sequences) with "..." after a
// cut. The whole text stays on the detail and notes pages; a cell of megabytes
// would make every layout of the list take seconds.
inline constexpr std::size_t kListCellCharacters = 300;
std::string ListCellText(std::string_view stored);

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

// The readable codes (and the key text) the search keeps of the last row it
// compared, wiped: nothing of them stays in memory while the catalogue locks.
void ForgetSearchedCodes();
