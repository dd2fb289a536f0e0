#include "catalogue/licence_list.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "base/app_context.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/damaged_catalogue.h"
#include "catalogue/detail_view.h"
#include "catalogue/main_window.h"
#include "catalogue/save_record.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {
// While the program runs: the last sorted column and direction, the last tip.
int lastSortColumn = 0;
int lastSortDirection = 0;
int lastTip = 0;
// The user has been told that the list cannot be read, and no list was read
// whole since.
bool damageReported = false;

constexpr const char* kUnknownCategory = "Undefinded";
// More words than this are refused: each is one bound value of the statement.
constexpr size_t kMostSearchWords = 5000;
const char* const kSearchColumns[] = {"title",       "RegKey",         "OrderNumber",
                                      "Seller_Info", "Seller_Website", "Comments"};

// Category descriptions by id, read once per refresh instead of once per row;
// nothing when the table cannot be read to its end.
std::optional<std::map<std::string, std::string>> CategoryNames() {
    std::map<std::string, std::string> names;
    slCloseSet(3);
    bool read = slSel("SELECT * FROM categories", 3, "CE") == 0;
    if (read) {
        while (slGetRow(3)) {
            names[slFN("Category_ID", 3)] = slFN("Description", 3);
        }
        read = slSetFailure(3) == 0;
    }
    slCloseSet(3);
    if (!read) {
        return std::nullopt;
    }
    return names;
}

std::string CategoryText(const std::map<std::string, std::string>& names, const std::string& id) {
    const auto found = names.find(id);
    return found == names.end() || found->second.empty() ? kUnknownCategory : found->second;
}

std::string ShownCode(const std::string& stored) {
    if (CurrentPassword().empty() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

// Appends the rows of an open result set to the list; returns how many, or -1
// when the rows or the categories could not be read to their end.
int AppendRows(int set) {
    const auto found = CategoryNames();
    if (!found) {
        return -1;
    }
    const auto& categories = *found;
    int count = 0;
    while (slGetRow(set)) {
        const long long swid = TextToLong(slFN("SWID", set));
        EZ_LVADDROW(kMainForm, mainid::kLicenceList,
                    {slFN("title", set), slFN("version", set),
                     CategoryText(categories, slFN("CategoryID", set)),
                     ShownCode(slFN("RegKey", set)), slFN("Comments", set)},
                    swid);
        ++count;
    }
    return slSetFailure(set) == 0 ? count : -1;
}

// A list that could not be read whole is not shown as if it were all there is.
// The user is told once until a list is read whole again; the status bar keeps
// saying it on every refresh.
void ShowUnreadableList() {
    const std::string reason = slGetError();
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, "Catalogue Damaged");
    if (!damageReported) {
        damageReported = true;
        ReportDamagedCatalogue(reason);
    }
}

// The category id the filter stands for, or "" for all; nothing when the
// categories cannot be read.
std::optional<std::string> FilterCategoryId() {
    std::string text = TrimBlanks(EZ_GETTEXT(kMainForm, mainid::kCategoryFilter));
    if (text == "{All}") {
        text.clear();
    }
    EZ_SETUSERSTRING(kMainForm, mainslot::kFilterIndex, text);
    if (text.empty()) {
        return "";
    }
    std::string id;
    slCloseSet(3);
    const int selected = slSelBind("SELECT * FROM categories WHERE Description = ?", 3,
                                   {slBuildBindDat(text)}, "CE");
    if (selected == 0 && slGetRow(3)) {
        id = slFN("Category_ID", 3);
    }
    slCloseSet(3);
    if (selected != 0) {
        return std::nullopt;
    }
    return id;
}

std::vector<std::string> SplitAtBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::string::size_type start = 0;
    for (;;) {
        const auto blank = text.find(' ', start);
        words.push_back(text.substr(start, blank - start));
        if (blank == std::string::npos) {
            return words;
        }
        start = blank + 1;
    }
}

std::mt19937& Random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void FillLicenceList(int /*mode*/) {
    const int selected = EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, -1);
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    if (!slIsOpen()) {
        return;
    }
    const int column = static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn));
    const int direction = static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortDirection));
    const auto filter = FilterCategoryId();
    if (!filter) {
        ShowUnreadableList();
        return;
    }
    const std::string& categoryId = *filter;

    int count = -1;
    slCloseSet(4);
    const int result = categoryId.empty() ? slSel("SELECT * FROM licenses", 4, "CE")
                                          : slSelBind("SELECT * FROM licenses WHERE CategoryID = ?",
                                                      4, {slBuildBindDat(categoryId)}, "CE");
    if (result == 0) {
        count = AppendRows(4);
    }
    slCloseSet(4);
    if (count < 0) {
        ShowUnreadableList();
        return;
    }
    damageReported = false;

    EZ_LVSORT(kMainForm, mainid::kLicenceList, column, direction);
    if (selected >= 0 && selected < count) {
        EZ_LVENSUREVISIBLE(kMainForm, mainid::kLicenceList, selected);
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1,
                 std::to_string(count) + " Title" + (count > 1 ? "s" : "") + " Found");
    ShowRandomTip();
}

namespace {
// The distinct words of a search; the order does not change what matches.
std::vector<std::string> SearchWords(const std::string& text) {
    std::vector<std::string> words = SplitAtBlanks(text);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Word n (from 1) occurs in one of the columns: its pattern is bound once as ?n.
std::string WordCondition(size_t n) {
    std::string condition = "(";
    for (size_t c = 0; c < std::size(kSearchColumns); ++c) {
        condition += std::string(c == 0 ? "" : " OR ") + kSearchColumns[c] + " LIKE ?" +
                     std::to_string(n) + " ESCAPE '\\'";
    }
    return condition + ")";
}

// The conditions of words [first, last) joined by AND as a balanced tree, so a
// search of thousands of words stays far below the engine's expression depth.
std::string AllWords(size_t first, size_t last) {
    if (last - first == 1) {
        return WordCondition(first + 1);
    }
    const size_t middle = first + (last - first) / 2;
    return "(" + AllWords(first, middle) + " AND " + AllWords(middle, last) + ")";
}
}  // namespace

std::string BuildSearchSql(const std::string& text) {
    return "SELECT * FROM licenses WHERE " + AllWords(0, SearchWords(text).size());
}

// "%" and "_" are searched as the characters they are, not as wildcards.
std::vector<std::string> SearchPatterns(const std::string& text) {
    std::vector<std::string> patterns;
    for (const auto& word : SearchWords(text)) {
        std::string pattern = "%";
        for (char c : word) {
            if (c == '\\' || c == '%' || c == '_') {
                pattern += '\\';
            }
            pattern += c;
        }
        patterns.push_back(pattern + "%");
    }
    return patterns;
}

void RunSearch() {
    const std::string text = EZ_GETTEXT(kMainForm, mainid::kSearchText);
    if (TrimBlanks(text).empty()) {
        FillLicenceList();
        return;
    }
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    const std::vector<std::string> patterns = SearchPatterns(text);
    if (patterns.size() > kMostSearchWords) {
        EZ_MSGBOX(kMainForm,
                  "The search has too many different words.|At most " +
                      std::to_string(kMostSearchWords) + " can be searched at once.{!}",
                  "Search Too Long", "Okay");
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, "");
        return;
    }
    slCloseSet(3);
    const int set = slGetUnusedSetNumber();
    std::vector<SlBound> values;
    for (const auto& pattern : patterns) {
        values.push_back(slBuildBindDat(pattern));
    }
    int count = -1;
    if (slSelBind(BuildSearchSql(text), set, values, "CE") == 0) {
        count = AppendRows(set);
    }
    slCloseSet(set);
    if (count < 0) {
        ShowUnreadableList();
        return;
    }
    damageReported = false;
    std::string status = "No Matches Found";
    if (count > 0) {
        status =
            std::to_string(count) + (count > 1 ? " matches" : " match") + " for '" + text + "'";
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, status);
}

void SortLicenceList(int column) {
    if (column == lastSortColumn) {
        lastSortDirection = lastSortDirection + 1 > 1 ? 0 : lastSortDirection + 1;
    } else {
        lastSortDirection = 0;
    }
    EZ_LVSORT(kMainForm, mainid::kLicenceList, column, lastSortDirection);
    lastSortColumn = column;
    EZ_SETUSERDATA(kMainForm, mainslot::kSortColumn, column);
    EZ_SETUSERDATA(kMainForm, mainslot::kSortDirection, lastSortDirection);
}

void OpenListRow(int row) {
    const int lastRow = static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kLastRow));
    EZ_LVSELECT(kMainForm, mainid::kLicenceList, lastRow, false);
    EZ_LVSELECT(kMainForm, mainid::kLicenceList, row, true);
    EZ_SETUSERDATA(kMainForm, mainslot::kLastRow, row);
    const long long swid = EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, row);
    if (swid <= 0) {
        return;
    }
    if (GuardUnsavedChanges() != 0) {
        return;
    }
    EZ_SELTAB(kMainForm, mainid::kTabs, 2);
    LoadLicenceRecord(swid);
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, swid);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "");
}

void ShowRandomTip() {
    // A catalogue need not have tips; without the table there is nothing to show.
    if (!slIsOpen() || !slIsTableNameValid("tips")) {
        return;
    }
    std::vector<std::string> rows;
    if (slSelAry("SELECT * FROM tips", rows, "Q13") != 0) {
        ReportSqlError("");
        return;
    }
    const int last = static_cast<int>(rows.size()) - 1;
    if (last < 1) {
        return;
    }
    // Drawn among the other tips, so the same tip never shows twice in a row.
    int tip = 1;
    if (last > 1 && lastTip >= 1 && lastTip <= last) {
        tip = std::uniform_int_distribution<int>(1, last - 1)(Random());
        if (tip >= lastTip) {
            ++tip;
        }
    } else if (last > 1) {
        tip = std::uniform_int_distribution<int>(1, last)(Random());
    }
    lastTip = tip;
    // The row is "id\rtip": the tip starts on a line of its own in the box.
    const auto cr = rows[tip].find('\r');
    const std::string text = cr == std::string::npos ? "" : rows[tip].substr(cr + 1);
    if (App().settings.ShowTips != 0) {
        EZ_SETTEXT(kMainForm, mainid::kTipBox, "Quick Tip: \n" + text);
    }
}

void ForgetReportedDamage() {
    damageReported = false;
}

void ResetListState() {
    lastSortColumn = 0;
    lastSortDirection = 0;
    lastTip = 0;
    damageReported = false;
}

void OnTipBoxFocused() {
    if (App().settings.ShowTips != 0) {
        ShowRandomTip();
    }
    EZ_FOCUS(kMainForm, mainid::kLicenceList);
}
