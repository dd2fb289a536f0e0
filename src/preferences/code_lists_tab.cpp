/*
 * Runs the four code lists of the Preferences tab from one table, kLists, which ties each list's
 * four controls to its catalogue table and columns. ListOf routes each event to its entry.
 * Clicking a row copies it into the text box, and the "+" and "-" buttons act on that box's text.
 * Adding inserts a row and refills the list. Deleting first checks whether licences refer to the
 * code: key codes and payment types in use are refused, a category's licences may be moved to
 * "Undefined", and a device asks first.
 */
#include "preferences/code_lists_tab.h"

#include <string>

#include "base/sql_error_log.h"
#include "catalogue/asset_page.h"
#include "catalogue/detail_lists.h"
#include "catalogue/licence_list.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "preferences/preferences_window.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {

// Chooses the deletion rule in Delete; the other steps differ only by the table and columns of the
// entry.
enum class ListKind { KeyCodes, PayTypes, Categories, Devices };

// One row of the tab: four control ids of the Preferences window, plus the table, key column and
// description column the SQL is built from. Table and column names are spliced into the SQL text,
// and they come only from kLists.
struct CodeList {
    ListKind kind;
    int list;
    int text;
    int add;
    int remove;
    const char* table;
    const char* idColumn;
    const char* descriptionColumn;
};

constexpr CodeList kLists[] = {
    {ListKind::KeyCodes, prefid::kKeyCodeList, prefid::kKeyCodeText, prefid::kKeyCodeAdd,
     prefid::kKeyCodeDelete, "KeyCodeTypes", "KeyType_ID", "KeyType_Description"},
    {ListKind::PayTypes, prefid::kPayTypeList, prefid::kPayTypeText, prefid::kPayTypeAdd,
     prefid::kPayTypeDelete, "PayCodeTypes", "PayType_ID", "PayType_Description"},
    {ListKind::Categories, prefid::kCategoryList, prefid::kCategoryText, prefid::kCategoryAdd,
     prefid::kCategoryDelete, "Categories", "Category_ID", "Description"},
    {ListKind::Devices, prefid::kDeviceList, prefid::kDeviceText, prefid::kDeviceAdd,
     prefid::kDeviceDelete, "Devices", "DeviceID", "Description"},
};

// Finds the entry that owns a control id, whichever of its four controls it is; for example, the
// pay-type "+" button gives the PayTypes entry. Null means the control is not on this tab.
const CodeList* ListOf(int id) {
    for (const CodeList& list : kLists) {
        if (id == list.list || id == list.text || id == list.add || id == list.remove) {
            return &list;
        }
    }
    return nullptr;
}

// The first value of a select with one bound value; empty when there is none.
std::string FirstValue(const std::string& sql, const std::string& value) {
    const int set = slGetUnusedSetNumber();
    std::string first;
    // Only the first row is read, and a failed select also leaves the result empty, so callers see
    // an error and no match alike.
    if (slSelBind(sql, set, {slBuildBindDat(value)}, "E") == 0 && slGetRow(set)) {
        first = slFN("value", set);
    }
    slCloseSet(set);
    return first;
}

// The id, as text, of the row whose description equals the given text; empty when there is none,
// which Add takes as free to insert.
std::string IdOf(const CodeList& list, const std::string& description) {
    return FirstValue(std::string("SELECT ") + list.idColumn + " AS value FROM " + list.table +
                          " WHERE " + list.descriptionColumn + " = ?",
                      description);
}

bool Used(const std::string& sql, const std::string& value) {
    return !FirstValue(sql, value).empty();
}

// Rebuilds the list view from the table sorted by description; on a failed select the view stays
// empty, and only the key-code list reports the error.
void Fill(const CodeList& list) {
    EZ_CLEAR(kPreferencesForm, list.list);
    const std::string sql = std::string("SELECT ") + list.descriptionColumn + " AS value FROM " +
                            list.table + " ORDER BY " + list.descriptionColumn;
    const int set = slGetUnusedSetNumber();
    if (slSel(sql, set, "E") != 0) {
        slCloseSet(set);
        if (list.kind == ListKind::KeyCodes) {
            ReportSqlError(sql);
        }
        return;
    }
    while (slGetRow(set)) {
        EZ_LVADDROW(kPreferencesForm, list.list, {slFN("value", set)}, 0);
    }
    slCloseSet(set);
}

// "+": the box's text joins the table unless it is there already (the three
// code tables compare without regard to letter case, devices exactly).
void Add(const CodeList& list) {
    // Blanks are trimmed before the duplicate check and the insert, and the box is emptied even
    // when nothing is added.
    const std::string text = TrimBlanks(EZ_GETTEXT(kPreferencesForm, list.text));
    EZ_SETTEXT(kPreferencesForm, list.text, "");
    if (text.empty() || !IdOf(list, text).empty()) {
        return;
    }
    // NULL lets the table give the id; the two values fill a table of exactly two columns.
    const std::string sql = std::string("INSERT INTO ") + list.table + " VALUES (NULL, ?)";
    if (slExeBind(sql, {slBuildBindDat(text)}, "E") != 0) {
        ReportSqlError(sql);
        return;
    }
    Fill(list);
}

void Refuse(const std::string& what) {
    EZ_MSGBOX(kPreferencesForm,
              "There are licenses that use this " + what +
                  "|You can not delete this code until you change those records{S}",
              "Unable to Delete", "OK");
}

bool DeleteRow(const CodeList& list, const std::string& text) {
    const std::string sql =
        std::string("DELETE FROM ") + list.table + " WHERE " + list.descriptionColumn + " = ?";
    if (slExeBind(sql, {slBuildBindDat(text)}, "E") != 0) {
        ReportSqlError(sql);
        return false;
    }
    return true;
}

void DeleteKeyCode(const CodeList& list, const std::string& text) {
    // All three key-type columns of a licence are checked; ?1 binds the one id to each of them.
    const std::string id = IdOf(list, text);
    if (Used("SELECT SWID AS value FROM Licenses WHERE KeyType1_ID = ?1 OR KeyType2_ID = ?1 "
             "OR KeyType3_ID = ?1",
             id)) {
        Refuse("keycode");
        return;
    }
    DeleteRow(list, text);
    Fill(list);
    FillDetailLists();
}

void DeletePayType(const CodeList& list, const std::string& text) {
    if (Used("SELECT SWID AS value FROM licenses WHERE PaymentType_ID = ?", IdOf(list, text))) {
        Refuse("Payment Code");
        return;
    }
    DeleteRow(list, text);
    Fill(list);
}

// The licences of the category move to "Undefined" and the category goes, as
// one change: either both happened or neither did.
void DeleteCategory(const CodeList& list, const std::string& text) {
    const std::string id = IdOf(list, text);
    const bool used = Used("SELECT SWID AS value FROM licenses WHERE CategoryID = ?", id);
    if (used && EZ_MSGBOXEX(kPreferencesForm,
                            "There are existing records using this category.|If you delete this "
                            "code, the remaining records will be converted to 'Undefined' "
                            "Categories",
                            "Convert Existing Records?", {"Convert", "Cancel"}, 0, "") != 1) {
        return;
    }
    // Nothing below is kept unless every step succeeds: done turns false on the first failure, and
    // DeleteRow then does not run.
    slBegin();
    bool done = true;
    if (used) {
        // A negative result stops the delete and rolls it back without a message of its own.
        const int undefined = GetUndefinedCategoryId();
        const std::string move = "UPDATE Licenses SET CategoryID = ? WHERE CategoryID = ?";
        // "Undefined" itself cannot take its own records away.
        if (undefined < 0) {
            done = false;
        } else if (std::to_string(undefined) == id) {
            EZ_MSGBOX(kPreferencesForm,
                      "'Undefined' takes the records of deleted categories:|it cannot be "
                      "deleted while records use it{!}",
                      "Unable to Delete", "OK");
            done = false;
        } else if (slExeBind(move, {slBuildBindDat(std::to_string(undefined)), slBuildBindDat(id)},
                             "E") != 0) {
            ReportSqlError(move);
            done = false;
        }
    }
    done = done && DeleteRow(list, text);
    if (done) {
        slCommit();
    } else {
        slRollback();
    }
    // Both lists are refilled whatever the outcome, so the main window's licence list shows any
    // moved categories.
    Fill(list);
    FillLicenceList();
}

void DeleteDevice(const CodeList& list, const std::string& text) {
    if (Used("SELECT SWID AS value FROM licenses WHERE InstOnDevice = ?", text) &&
        EZ_MSGBOX(kPreferencesForm,
                  "There are licenses that are assigned to this Device|Are you sure you want to "
                  "delete this Device from the database?",
                  "Confirm Delete", "YN") != 1) {
        return;
    }
    DeleteRow(list, text);  // licences keep the name in InstOnDevice
    Fill(list);
}

// "-": acts on the box's text, not on the selected row.
void Delete(const CodeList& list) {
    const std::string text = EZ_GETTEXT(kPreferencesForm, list.text);
    if (TrimBlanks(text).empty()) {
        return;
    }
    switch (list.kind) {
        case ListKind::KeyCodes:
            DeleteKeyCode(list, text);
            break;
        case ListKind::PayTypes:
            DeletePayType(list, text);
            break;
        case ListKind::Categories:
            DeleteCategory(list, text);
            break;
        case ListKind::Devices:
            DeleteDevice(list, text);
            break;
    }
}
}  // namespace

void FillCodeList(int listId) {
    if (const CodeList* list = ListOf(listId)) {
        Fill(*list);
    }
}

// Returns true for every control of the tab, including messages it leaves unhandled; false only
// when ListOf finds no entry.
bool CodeListsTabEvent(int id, int msg, int value) {
    const CodeList* list = ListOf(id);
    if (list == nullptr) {
        return false;
    }
    // A click with a negative row value is ignored; otherwise the row's first cell fills the text
    // box, ready for "+" or "-".
    if (id == list->list && msg == EZ_ItemClick && value >= 0) {
        EZ_SETTEXT(kPreferencesForm, list->text,
                   EZ_LVGETCELL(kPreferencesForm, list->list, value, 0));
    } else if (id == prefid::kDeviceList && msg == EZ_DClick && value >= 0) {
        // The main window lists the licences on the device.
        ShowDeviceLicences(EZ_LVGETCELL(kPreferencesForm, id, value, 0));
    } else if (id == list->add && msg == EZ_Click) {
        Add(*list);
    } else if (id == list->remove && msg == EZ_Click) {
        Delete(*list);
    }
    return true;
}
