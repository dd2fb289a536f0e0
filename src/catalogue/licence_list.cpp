#include "catalogue/licence_list.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string_view>

#include "base/app_context.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/asset_page.h"
#include "catalogue/backup_command.h"
#include "catalogue/damaged_catalogue.h"
#include "catalogue/detail_view.h"
#include "catalogue/expiry_watch.h"
#include "catalogue/main_window.h"
#include "catalogue/save_record.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "ui/ez_text.h"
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
// A word is looked for in these columns, and in the registration code and the
// three key values, read through kPlainCodes when they are enciphered. The
// columns that cost least come first: the engine stops at the first that holds
// the word.
const char* const kSearchColumns[] = {
    "title", "version", "InstOnDevice", "OrderNumber", "Seller_Info", "Seller_Website", "Comments"};
const char* const kCodeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value", "KeyType3_Value"};
constexpr const char* kPlainCodes = "kv_plain_codes";
// The searched columns of a row without case and accents, joined by kCodeJoint.
constexpr const char* kFoldedText = "kv_folded_text";
// Joins the readable codes of a row: a character no one types.
constexpr char kCodeJoint = '\x1f';

// The list reads at most this many characters of a text column: a value of
// hundreds of megabytes is not copied whole only to show its first line.
constexpr const char* kListColumns =
    "SWID, substr(title, 1, 2000) AS title, substr(version, 1, 2000) AS version, CategoryID, "
    "RegKey, substr(Comments, 1, 2000) AS Comments, ExpireDate";
constexpr std::string_view kEveryColumn = "SELECT * FROM licenses";

// The statement with only the columns the list shows, text cut short.
std::string ListStatement(const std::string& statement) {
    if (statement.rfind(kEveryColumn, 0) != 0) {
        return statement;
    }
    return "SELECT " + std::string(kListColumns) + " FROM licenses" +
           statement.substr(kEveryColumn.size());
}

bool StartsUtf8Character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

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

// Appends the rows of an open result set to the list, those whose expiry date
// `keep` accepts when it is given, each marked when it expires soon; returns
// how many, or -1 when the rows or the categories could not be read to their end.
int AppendRows(int set, const ExpiryFilter& keep = {}) {
    const auto found = CategoryNames();
    if (!found) {
        return -1;
    }
    const auto& categories = *found;
    const long today = TodayDayNumber();
    int count = 0;
    while (slGetRow(set)) {
        const std::string expires = slFN("ExpireDate", set);
        if (keep && !keep(expires)) {
            continue;
        }
        const long long swid = TextToLong(slFN("SWID", set));
        // Built in place: a list of braces would copy every cell once more.
        std::vector<std::string> cells;
        cells.reserve(5);
        cells.push_back(ListCellText(slFN("title", set)));
        cells.push_back(ListCellText(slFN("version", set)));
        cells.push_back(ListCellText(CategoryText(categories, slFN("CategoryID", set))));
        cells.push_back(ListCellText(ShownCode(slFN("RegKey", set))));
        cells.push_back(ListCellText(slFN("Comments", set)));
        const int row = EZ_LVADDROW(kMainForm, mainid::kLicenceList, cells, swid);
        MarkExpiryOfRow(row, expires, today);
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
    const int result = categoryId.empty()
                           ? slSel(ListStatement("SELECT * FROM licenses"), 4, "CE")
                           : slSelBind(ListStatement("SELECT * FROM licenses WHERE CategoryID = ?"),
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
    // The list is refreshed after every save, new licence, deletion and import.
    DailyBackupIfDue();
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
// Enciphered codes are compared in their readable form, all four joined in one
// text (one call per row and word) unless a word holds the character that joins
// them: then one by one.
std::string WordCondition(size_t n, bool codesEnciphered, bool codesApart) {
    const std::string like = " LIKE ?" + std::to_string(n) + " ESCAPE '\\'";
    std::string condition = "(";
    if (codesApart) {
        for (const char* column : kSearchColumns) {
            condition += std::string(kFoldedText) + "(" + column + ")" + like + " OR ";
        }
    } else {
        condition += std::string(kFoldedText) + "(";
        for (const char* column : kSearchColumns) {
            condition += std::string(column) + ", ";
        }
        condition.resize(condition.size() - 2);
        condition += ")" + like + " OR ";
    }
    if (codesEnciphered && !codesApart) {
        condition += std::string(kPlainCodes) + "(";
        for (const char* column : kCodeColumns) {
            condition += std::string(column) + ", ";
        }
        condition.resize(condition.size() - 2);
        return condition + ")" + like + ")";
    }
    for (const char* column : kCodeColumns) {
        condition += codesEnciphered ? std::string(kPlainCodes) + "(" + column + ")" : column;
        condition += like + " OR ";
    }
    condition.resize(condition.size() - 4);  // the last " OR "
    return condition + ")";
}

// The conditions of words [first, last) joined by AND as a balanced tree, so a
// search of thousands of words stays far below the engine's expression depth.
std::string AllWords(size_t first, size_t last, bool codesEnciphered, bool codesApart) {
    if (last - first == 1) {
        return WordCondition(first + 1, codesEnciphered, codesApart);
    }
    const size_t middle = first + (last - first) / 2;
    return "(" + AllWords(first, middle, codesEnciphered, codesApart) + " AND " +
           AllWords(middle, last, codesEnciphered, codesApart) + ")";
}

// The readable forms of stored codes under the password in force, joined by
// kCodeJoint. Each word's condition asks for the same codes of a row again, so
// the last answer is kept: a row's codes are deciphered once however many
// words are searched.
struct LastRowCodes {
    std::vector<std::string> stored;
    std::string plain;
    std::string password;
};
LastRowCodes& SearchedCodes() {
    static LastRowCodes codes;
    return codes;
}

const std::string& PlainCodes(std::span<const std::string_view> stored) {
    std::vector<std::string>& lastStored = SearchedCodes().stored;
    std::string& lastPlain = SearchedCodes().plain;
    std::string& password = SearchedCodes().password;
    const std::string& key = CurrentPassword();
    const bool same = password == key && lastStored.size() == stored.size() &&
                      std::equal(stored.begin(), stored.end(), lastStored.begin());
    if (same) {
        return lastPlain;
    }
    password = key;
    lastStored.resize(stored.size());
    lastPlain.clear();
    for (size_t i = 0; i < stored.size(); ++i) {
        lastStored[i].assign(stored[i]);
        if (i > 0) {
            lastPlain += kCodeJoint;
        }
        if (!stored[i].empty()) {
            AppendDecipheredText(stored[i], key, lastPlain);
        }
    }
    return lastPlain;
}

// The row's searched columns folded (EZ_FOLDTEXT) and joined; as with the
// codes, the last answer is kept for the next word's condition on that row.
const std::string& FoldedText(std::span<const std::string_view> values) {
    static std::vector<std::string> lastValues;
    static std::string lastFolded;
    static std::string piece;
    const bool same = lastValues.size() == values.size() &&
                      std::equal(values.begin(), values.end(), lastValues.begin());
    if (same) {
        return lastFolded;
    }
    lastValues.assign(values.begin(), values.end());
    lastFolded.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            lastFolded += kCodeJoint;
        }
        EZ_FOLDTEXT(values[i], piece);
        lastFolded += piece;
    }
    return lastFolded;
}

bool AnyWordHolds(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}
}  // namespace

std::string BuildSearchSql(const std::string& text, bool codesEnciphered) {
    return "SELECT * FROM licenses WHERE " +
           AllWords(0, SearchWords(text).size(), codesEnciphered, AnyWordHolds(text, kCodeJoint));
}

// "%" and "_" are searched as the characters they are, not as wildcards.
std::vector<std::string> SearchPatterns(const std::string& text) {
    std::vector<std::string> patterns;
    std::string folded;
    for (const auto& word : SearchWords(text)) {
        std::string pattern = "%";
        EZ_FOLDTEXT(word, folded);
        for (char c : folded) {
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
    if (const std::string device = DeviceOfSearch(text); !device.empty()) {
        ShowDeviceLicences(device);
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
    std::vector<SlBound> values;
    for (const auto& pattern : patterns) {
        values.push_back(slBuildBindDat(pattern));
    }
    if (slSetFunction(kFoldedText, FoldedText) != 0) {
        ReportSqlError(kFoldedText);
        return;
    }
    const bool enciphered = !CurrentPassword().empty();
    if (enciphered && slSetFunction(kPlainCodes, PlainCodes) != 0) {
        ReportSqlError(kPlainCodes);
        return;
    }
    const int count = ListLicences(BuildSearchSql(text, enciphered), values);
    if (count < 0) {
        return;
    }
    // The matches in the order the column header shows.
    EZ_LVSORT(kMainForm, mainid::kLicenceList,
              static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn)),
              static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortDirection)));
    std::string status = "No Matches Found";
    if (count > 0) {
        status =
            std::to_string(count) + (count > 1 ? " matches" : " match") + " for '" + text + "'";
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, status);
}

int ListLicences(const std::string& statement, const std::vector<SlBound>& values,
                 const ExpiryFilter& keep) {
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    if (!slIsOpen()) {
        return -1;
    }
    slCloseSet(3);
    const int set = slGetUnusedSetNumber();
    int count = -1;
    if (slSelBind(ListStatement(statement), set, values, "CE") == 0) {
        count = AppendRows(set, keep);
    }
    slCloseSet(set);
    if (count < 0) {
        ShowUnreadableList();
        return -1;
    }
    damageReported = false;
    return count;
}

std::string ListCellText(std::string_view stored) {
    std::string_view line = stored.substr(0, stored.find_first_of("\r\n"));
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (StartsUtf8Character(line[i]) && ++characters > kListCellCharacters) {
            return std::string(line.substr(0, i)) + "...";
        }
    }
    return std::string(line);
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
    // Cleared first: the loaded record may leave a word there (a large note).
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "");
    LoadLicenceRecord(swid);
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, swid);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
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

void ForgetSearchedCodes() {
    LastRowCodes& codes = SearchedCodes();
    for (std::string* text : {&codes.plain, &codes.password}) {
        WipeText(*text);
        text->shrink_to_fit();  // the room it had goes back to the heap, which wipes it
    }
    codes.stored = {};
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
