#include "catalogue/licence_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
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
#include "db/engine/sl_serial.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "ui/ez_later.h"
#include "ui/ez_list_source.h"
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
// Refreshes are held (start-up), and one was asked for meanwhile.
bool refreshesHeld = false;
bool refreshDue = false;
// The result set a refresh reads the list from.
constexpr int kFillSet = 4;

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

// The list holds only the numbers of the licences it lists, in the order
// shown; a row's cells are read when it is drawn. The list reads at most this
// many characters of a text column: a value of hundreds of megabytes is not
// copied whole only to show its first line.
constexpr const char* kRowStatement =
    "SELECT substr(title, 1, 2000) AS title, substr(version, 1, 2000) AS version, CategoryID, "
    "RegKey, substr(Comments, 1, 2000) AS Comments, ExpireDate FROM licenses WHERE SWID = ?";
constexpr std::string_view kEveryColumn = "SELECT * FROM licenses";

// The columns of the list, left to right, as read to sort by them.
constexpr const char* kSortedColumns[] = {"substr(title, 1, 2000)", "substr(version, 1, 2000)",
                                          "CategoryID", "RegKey", "substr(Comments, 1, 2000)"};
constexpr int kCategoryColumn = 2;
constexpr int kCodeColumn = 3;

int ListColumn(long long column) {
    return column >= 0 && column < static_cast<long long>(std::size(kSortedColumns))
               ? static_cast<int>(column)
               : 0;
}

// The statement reading, of each licence it selects, the number, the text of
// the sorted column and (for a filter) the expiry date. The table itself is
// read, never an index that holds those columns too: a damaged page of the
// table is found by every refresh, not only when its row is drawn.
std::string FillStatement(const std::string& statement, int column, bool withExpiry) {
    const std::string rest =
        statement.rfind(kEveryColumn, 0) == 0 ? statement.substr(kEveryColumn.size()) : "";
    return "SELECT SWID, " + std::string(kSortedColumns[column]) + " AS sorted" +
           (withExpiry ? ", ExpireDate" : "") + " FROM licenses NOT INDEXED" + rest;
}

bool StartsUtf8Character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

using CategoryMap = std::map<std::string, std::string, std::less<>>;

// Category descriptions by id, read once per refresh instead of once per row;
// nothing when the table cannot be read to its end.
std::optional<CategoryMap> CategoryNames() {
    CategoryMap names;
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

std::string CategoryText(const CategoryMap& names, std::string_view id) {
    const auto found = names.find(id);
    return found == names.end() || found->second.empty() ? kUnknownCategory : found->second;
}

std::string ShownCode(const std::string& stored) {
    if (CurrentPassword().empty() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

// A licence's number as the engine gives it (an integer's decimal text).
long long ListedNumber(std::string_view text) {
    long long number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// What a cell shows of a stored text, without the "..." a cut adds.
std::string_view CellPart(std::string_view stored, bool& cut) {
    const std::string_view line = stored.substr(0, stored.find_first_of("\r\n"));
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (StartsUtf8Character(line[i]) && ++characters > kListCellCharacters) {
            cut = true;
            return line.substr(0, i);
        }
    }
    cut = false;
    return line;
}

// The text a row is sorted by in a column: what its cell shows.
std::string_view SortText(int column, std::string_view stored, const CategoryMap& categories,
                          std::string& buffer) {
    if (column == kCategoryColumn) {
        buffer = CategoryText(categories, stored);
        stored = buffer;
    } else if (column == kCodeColumn && !stored.empty() && !CurrentPassword().empty()) {
        buffer = ShownCode(std::string(stored));
        stored = buffer;
    }
    bool cut = false;
    return CellPart(stored, cut);
}

// Reads one listed licence's cells and expiry mark when the list draws it.
bool ReadListRow(const CategoryMap& categories, long long swid, EzListRow& row) {
    if (!slIsOpen()) {
        return false;
    }
    const int set = slGetUnusedSetNumber();
    const bool read =
        slSelBind(kRowStatement, set, {slBuildBindDat(std::to_string(swid))}, "CE") == 0 &&
        slGetRow(set);
    if (read) {
        row.cells = {ListCellText(slFNView("title", set)), ListCellText(slFNView("version", set)),
                     ListCellText(CategoryText(categories, slFNView("CategoryID", set))),
                     ListCellText(ShownCode(slFN("RegKey", set))),
                     ListCellText(slFNView("Comments", set))};
        ExpiryLook look = ExpiryLookOf(slFN("ExpireDate", set), TodayDayNumber());
        row.rgb = look.rgb;
        row.tip = std::move(look.tip);
    }
    slCloseSet(set);
    return read;
}

// Every licence's text of a column for a sort, matched to the listed rows by
// number: the whole table is read, which costs less than the search that
// chose the rows.
bool ReadSortColumn(const CategoryMap& categories, int column, const std::vector<long long>& listed,
                    const EzPutText& put) {
    if (!slIsOpen() || column < 0 || column >= static_cast<int>(std::size(kSortedColumns))) {
        return false;
    }
    std::vector<std::pair<long long, std::size_t>> places(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        places[i] = {listed[i], i};
    }
    std::sort(places.begin(), places.end());
    const int set = slGetUnusedSetNumber();
    bool read = slSel(FillStatement(std::string(kEveryColumn), column, false), set, "CE") == 0;
    std::string buffer;
    while (read && slGetRow(set)) {
        const long long swid = ListedNumber(slFNView("SWID", set));
        auto at =
            std::lower_bound(places.begin(), places.end(), std::make_pair(swid, std::size_t{0}));
        for (; at != places.end() && at->first == swid; ++at) {
            put(at->second, SortText(column, slFNView("sorted", set), categories, buffer));
        }
    }
    read = read && slSetFailure(set) == 0;
    slCloseSet(set);
    return read;
}

// A fill of the list from the catalogue: rows are read from it when drawn, and
// every row's text of a column when sorted by it.
std::unique_ptr<EzListFill> NewListFill(const std::shared_ptr<const CategoryMap>& categories,
                                        int column) {
    EzListSource source;
    source.row = [categories](long long swid, EzListRow& row) {
        return ReadListRow(*categories, swid, row);
    };
    source.column = [categories](int sorted, const std::vector<long long>& listed,
                                 const EzPutText& put) {
        return ReadSortColumn(*categories, sorted, listed, put);
    };
    return std::make_unique<EzListFill>(
        kMainForm, mainid::kLicenceList, std::move(source), column,
        static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortDirection)));
}

// Adds the rows of an open result set (from FillStatement for `column`) to the
// fill, those whose expiry date `keep` accepts when it is given, at most `most`
// of them (0: all); true when rows are left. With `expiries`, the set holds the
// expiry date and each row's expiry is counted there.
bool AddListRows(int set, EzListFill& fill, const CategoryMap& categories, int column,
                 const ExpiryFilter& keep, std::size_t most = 0, ExpiryCounts* expiries = nullptr) {
    std::string buffer;
    const long today = expiries ? TodayDayNumber() : 0;
    for (std::size_t read = 0; most == 0 || read < most; ++read) {
        if (!slGetRow(set)) {
            return false;
        }
        if (keep && !keep(slFN("ExpireDate", set))) {
            continue;
        }
        if (expiries && !slFNView("ExpireDate", set).empty()) {
            expiries->add(ExpiryOf(slFN("ExpireDate", set), today));
        }
        fill.add(ListedNumber(slFNView("SWID", set)),
                 SortText(column, slFNView("sorted", set), categories, buffer));
    }
    return true;
}

// Lists the rows of an open result set (from FillStatement for `column`),
// those whose expiry date `keep` accepts when it is given, sorted as the header
// shows; returns how many, or -1 when the rows or the categories could not be
// read to their end.
int ListRows(int set, int column, const ExpiryFilter& keep = {}) {
    auto found = CategoryNames();
    if (!found) {
        return -1;
    }
    const auto categories = std::make_shared<const CategoryMap>(std::move(*found));
    const std::unique_ptr<EzListFill> fill = NewListFill(categories, column);
    AddListRows(set, *fill, *categories, column, keep);
    if (slSetFailure(set) != 0) {
        return -1;
    }
    return fill->finish();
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

namespace {
// A long list read in slices from the event loop: the window is drawn and
// takes input between them. A refresh or search started meanwhile takes its
// place, as does a lock or another catalogue.
struct SlicedFill {
    int generation = 0;
    long long connection = 0;  // slConnectionSerial() when it began
    int column = 0;
    std::shared_ptr<const CategoryMap> categories;
    std::unique_ptr<EzListFill> fill;
    std::optional<ExpiryCounts> expiries;  // counted when every licence is read
    ListedStep whenListed;
};
long long slicedFrom = kSlicedListFrom;  // licences (by the highest number given)
std::size_t rowsPerSlice = kRowsPerListSlice;
int listGeneration = 0;
std::optional<SlicedFill> sliced;

// Opens the fill statement on kFillSet for the filter; false when the filter or
// the rows cannot be read. `everyLicence` tells whether it reads them all, and
// with `withExpiry` it then reads their expiry dates too.
bool OpenFillSet(int column, bool withExpiry = false, bool* everyLicence = nullptr) {
    slCloseSet(kFillSet);
    const auto filter = FilterCategoryId();
    if (!filter) {
        return false;
    }
    if (everyLicence) {
        *everyLicence = filter->empty();
    }
    const int sorted = ListColumn(column);
    const int result =
        filter->empty()
            ? slSel(FillStatement("SELECT * FROM licenses", sorted, withExpiry), kFillSet, "CE")
            : slSelBind(
                  FillStatement("SELECT * FROM licenses WHERE CategoryID = ?", sorted, withExpiry),
                  kFillSet, {slBuildBindDat(*filter)}, "CE");
    return result == 0;
}

// What a refresh shows once its rows are listed (`count` of them, -1 when they
// could not be read), with the row selected before brought into view.
void ShowListedRows(int count, int selected) {
    if (count < 0) {
        ShowUnreadableList();
        return;
    }
    damageReported = false;
    const int column = static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn));
    const int direction = static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortDirection));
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

// A sliced fill under way is given up; its follow-up runs, as the list it
// would have shown is now another's to show.
void EndSlicedFill() {
    ++listGeneration;
    if (!sliced) {
        return;
    }
    if (sliced->connection == slConnectionSerial()) {
        slCloseSet(kFillSet);
    }
    ListedStep whenListed = std::move(sliced->whenListed);
    sliced.reset();
    if (whenListed) {
        whenListed(std::nullopt);
    }
}

void ReadNextSlice(int generation) {
    if (!sliced || sliced->generation != generation) {
        return;  // another refresh took its place
    }
    if (sliced->connection != slConnectionSerial() || !EZ_ISFORM(kMainForm)) {
        EndSlicedFill();  // its rows are of a catalogue no longer open
        return;
    }
    ExpiryCounts* counting = sliced->expiries ? &*sliced->expiries : nullptr;
    if (AddListRows(kFillSet, *sliced->fill, *sliced->categories, sliced->column, {}, rowsPerSlice,
                    counting)) {
        EZ_LATER([generation] { ReadNextSlice(generation); });
        return;
    }
    const int count = slSetFailure(kFillSet) == 0 ? sliced->fill->finish() : -1;
    slCloseSet(kFillSet);
    ListedStep whenListed = std::move(sliced->whenListed);
    const std::optional<ExpiryCounts> expiries = count >= 0 ? sliced->expiries : std::nullopt;
    sliced.reset();
    ShowListedRows(count, -1);
    if (whenListed) {
        whenListed(expiries);
    }
}

// The catalogue's highest licence number: at least its number of licences,
// read without counting them.
long long HighestLicenceNumber() {
    return std::atoll(slSelStr("SELECT max(SWID) FROM licenses").c_str());
}

void StartSlicedFill(ListedStep whenListed) {
    EndSlicedFill();
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    const int column = ListColumn(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn));
    bool everyLicence = false;
    auto found = OpenFillSet(column, true, &everyLicence) ? CategoryNames() : std::nullopt;
    if (!found) {
        slCloseSet(kFillSet);
        ShowListedRows(-1, -1);
        whenListed(std::nullopt);
        return;
    }
    auto categories = std::make_shared<const CategoryMap>(std::move(*found));
    sliced = SlicedFill{++listGeneration,
                        slConnectionSerial(),
                        column,
                        categories,
                        NewListFill(categories, column),
                        everyLicence ? std::optional<ExpiryCounts>(ExpiryCounts{}) : std::nullopt,
                        std::move(whenListed)};
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, "Reading the list...");
    const int generation = sliced->generation;
    EZ_LATER([generation] { ReadNextSlice(generation); });
}
}  // namespace

void HoldListRefreshes(bool hold) {
    refreshesHeld = hold;
    if (!hold && refreshDue) {
        refreshDue = false;
        FillLicenceList();
    }
}

bool ReleaseListRefreshesInSlices(ListedStep whenListed) {
    refreshesHeld = false;
    const bool due = refreshDue;
    refreshDue = false;
    if (due && slIsOpen() && EZ_ISFORM(kMainForm) && HighestLicenceNumber() >= slicedFrom) {
        StartSlicedFill(std::move(whenListed));
        return true;
    }
    if (due) {
        FillLicenceList();
    }
    return false;
}

void SetListSlices(long long fromLicences, std::size_t rows) {
    slicedFrom = fromLicences;
    rowsPerSlice = std::max<std::size_t>(1, rows);
}

void StopReadingListInSlices() {
    EndSlicedFill();
}

void FillLicenceList(int /*mode*/) {
    if (refreshesHeld) {
        refreshDue = true;
        return;
    }
    EndSlicedFill();
    const int selected = EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, -1);
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    if (!slIsOpen()) {
        return;
    }
    const int column = ListColumn(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn));
    const int count = OpenFillSet(column) ? ListRows(kFillSet, column) : -1;
    slCloseSet(kFillSet);
    ShowListedRows(count, selected);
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
    EndSlicedFill();
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    if (!slIsOpen()) {
        return -1;
    }
    slCloseSet(3);
    const int set = slGetUnusedSetNumber();
    int count = -1;
    const int column = ListColumn(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn));
    if (slSelBind(FillStatement(statement, column, static_cast<bool>(keep)), set, values, "CE") ==
        0) {
        count = ListRows(set, column, keep);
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
    bool cut = false;
    const std::string_view part = CellPart(stored, cut);
    return cut ? std::string(part) + "..." : std::string(part);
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
    ++listGeneration;
    sliced.reset();  // its follow-up belonged to the start being forgotten
    refreshesHeld = false;
    refreshDue = false;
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
