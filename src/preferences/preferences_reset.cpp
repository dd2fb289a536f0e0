/*
 * Resets the Preferences to their defaults once the user confirms. Four settings of the system row
 * are written, then the default rows of the key-code, payment and category tables are restored,
 * each table in a transaction of its own. A restore adds a missing default, or merges duplicate
 * spellings into one row, moves their licences to it and writes the default spelling. The status
 * bar names each step; afterwards the window closes and the main window's lists are refilled.
 */
#include "preferences/preferences_reset.h"

#include "base/app_context.h"
#include "base/sql_error_log.h"
#include "catalogue/detail_lists.h"
#include "catalogue/licence_list.h"
#include "db/engine/sl.h"
#include "preferences/preferences_window.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kCrLf = "\r\n";

// Ids of the rows spelt as `description` (any letter case): the one licences
// use first, then the oldest.
std::vector<std::string> RowsOf(const DefaultCodeRows& rows, const std::string& description) {
    std::string uses = "0";
    for (const char* column : rows.licenceColumns) {
        uses += std::string(" + (SELECT count(*) FROM licenses WHERE ") + column + " = t." +
                rows.idColumn + ")";
    }
    // The sort key adds up licence references over every column: for KeyCodeTypes, 0 plus three
    // counts. Rows with any reference come first, then by id, so rows 3 (unused) and 7 (used) come
    // back as 7, 3.
    const std::string sql = std::string("SELECT t.") + rows.idColumn + " AS id FROM " + rows.table +
                            " t WHERE t." + rows.descriptionColumn + " = ? ORDER BY (" + uses +
                            ") > 0 DESC, t." + rows.idColumn;
    std::vector<std::string> ids;
    const int set = slGetUnusedSetNumber();
    if (slSelBind(sql, set, {slBuildBindDat(description)}, "E") == 0) {
        while (slGetRow(set)) {
            ids.push_back(slFN("id", set));
        }
    }
    slCloseSet(set);
    return ids;
}

// A second row of the same default goes; the licences that used it move to
// the row that stays, so none loses its code.
bool MergeInto(const DefaultCodeRows& rows, const std::string& kept, const std::string& other) {
    // Every licence column is moved before the row is deleted; the first failure returns false,
    // and the caller rolls the whole table back.
    for (const char* column : rows.licenceColumns) {
        const std::string move =
            std::string("UPDATE licenses SET ") + column + " = ? WHERE " + column + " = ?";
        if (slExeBind(move, {slBuildBindDat(kept), slBuildBindDat(other)}, "E") != 0) {
            return false;
        }
    }
    const std::string drop =
        std::string("DELETE FROM ") + rows.table + " WHERE " + rows.idColumn + " = ?";
    return slExeBind(drop, {slBuildBindDat(other)}, "E") == 0;
}

bool RestoreOne(const DefaultCodeRows& rows, const std::string& description) {
    const std::vector<std::string> ids = RowsOf(rows, description);
    // No row is spelt like the default, so one is inserted, with NULL letting the table give the
    // id.
    if (ids.empty()) {
        const std::string add = std::string("INSERT INTO ") + rows.table + " VALUES (NULL, ?)";
        return slExeBind(add, {slBuildBindDat(description)}, "E") == 0;
    }
    // ids[0] is kept, so a used row survives and its duplicates go; each duplicate is merged in
    // turn.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if (!MergeInto(rows, ids[0], ids[i])) {
            return false;
        }
    }
    // The kept row is then rewritten with the default's exact spelling.
    const std::string spell = std::string("UPDATE ") + rows.table + " SET " +
                              rows.descriptionColumn + " = ? WHERE " + rows.idColumn + " = ?";
    return slExeBind(spell, {slBuildBindDat(description), slBuildBindDat(ids[0])}, "E") == 0;
}

void WriteDefaultSettings() {
    const std::string sql =
        "UPDATE system SET StartMin = '0', AutoSave = '1', BingOnCopy = '1', AutoNote = '1' "
        "WHERE ID = '1'";
    // Runs outside the table transactions, so these settings stay even if a table later fails.
    if (slExe(sql, "E") != 0) {
        ReportSqlError(sql);  // the code lists are still restored
    }
}

void ShowStep(const std::string& text) {
    EZ_SETSBTEXT(kPreferencesForm, prefid::kStatusBar, 1, text);
    // Lets the toolkit handle pending events, so the status bar repaints between steps.
    EZ_DOEVENTS(1);
}
}  // namespace

const std::vector<DefaultCodeRows>& ResetDefaultCodeRows() {
    // Built once; the order of the three tables matches the step labels of
    // ResetPreferencesToDefaults, which reads both by position.
    static const std::vector<DefaultCodeRows> rows = {
        {"KeyCodeTypes",
         "KeyType_ID",
         "KeyType_Description",
         {"KeyType1_ID", "KeyType2_ID", "KeyType3_ID"},
         {"Serial Number", "Previous Key", "Activation Code", "Registered Name",
          "Registered Email"}},
        {"PayCodeTypes",
         "PayType_ID",
         "PayType_Description",
         {"PaymentType_ID"},
         {"Cash", "Credit Card", "PayPal", "Bitcoin", "Purchase Order"}},
        {"Categories",
         "Category_ID",
         "Description",
         {"CategoryID"},
         {"Games", "Operating Systems", "Utilities", "Development Tools", "Application"}},
    };
    return rows;
}

int RestoreDefaultRows(const DefaultCodeRows& rows) {
    // Returns -1 when the transaction cannot start, a default cannot be restored or the commit
    // fails; returns 0 when all defaults are in place.
    if (slBegin() != 0) {
        return -1;
    }
    for (const char* description : rows.descriptions) {
        if (!RestoreOne(rows, description)) {
            slRollback();
            return -1;
        }
    }
    if (slCommit() != 0) {
        slRollback();
        return -1;
    }
    return 0;
}

std::string ResetQuestion() {
    const std::string crlf = kCrLf;
    // The toolkit reads the icon marker at the end of the text only: the
    // question mark that stands after "deleted" goes there.
    return "The following settings will be set:" + crlf + crlf + "Start Minimized:\t= No" + crlf +
           "AutoSave:\t= Yes (No Prompt to Save Changes)" + crlf + "Beep On Copy:\t= Yes" + crlf +
           "Auto Comments:\t= Yes" + crlf + "Password:\t= NO CHANGES" + crlf +
           "DB Location:\t= NO CHANGES" + crlf + "Default EMail:\t= NO CHANGES" + crlf +
           "Default Name:\t= NO CHANGES" + crlf + crlf +
           "Your CUSTOM Key Code types, Payment Types" + crlf +
           "and categories will NOT be deleted but default " + crlf + "values will be restored{?}";
}

void ResetPreferencesToDefaults() {
    // Only an answer of 1, Yes, goes on; anything else leaves every setting as it was.
    if (EZ_MSGBOX(kPreferencesForm, ResetQuestion(), "Reset to Defaults?", "YN") != 1) {
        return;
    }
    // The window is not modal: another catalogue may have been opened since.
    if (PreferencesCatalogue() != App().currentDatabase) {
        EZ_MSGBOX(kPreferencesForm,
                  "Another database was opened while the Preferences were open.|Nothing was "
                  "reset: please open the Preferences again.{!}",
                  "Preferences Not Reset", "Ok");
        EZ_UNLOADFORM(kPreferencesForm);
        return;
    }
    WriteDefaultSettings();
    EZ_DISABLE(kPreferencesForm, 0);
    ShowStep("Setting config values");
    // One label per table, in the same order; steps is read with the table's index, so a table
    // added to ResetDefaultCodeRows needs a label here too.
    const char* steps[] = {"Setting Key Code Type values", "Payment Code Type values",
                           "Setting Category values"};
    const std::vector<DefaultCodeRows>& tables = ResetDefaultCodeRows();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        ShowStep(steps[i]);
        RestoreDefaultRows(tables[i]);  // a failed table is left as it was
    }
    EZ_UNLOADFORM(kPreferencesForm);
    // The drop-down lists and the category filter offer the restored rows.
    FillDetailLists();
    FillLicenceList();
}
