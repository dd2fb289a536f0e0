#include "db/schema.h"

#include <cstdlib>

#include "base/app_context.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "db/protection_row.h"
#include "db/seat_tables.h"

const std::vector<std::string>& SchemaStatements() {
    static const std::vector<std::string> statements = {
        "CREATE TABLE licenses (SWID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
        "title text NOT NULL COLLATE NOCASE, copy integer, "
        "InstOnDevice varchar(36) COLLATE NOCASE, version text COLLATE NOCASE, "
        "CategoryID integer, RegKey text COLLATE NOCASE, KeyType1_ID integer, "
        "KeyType1_Value text COLLATE NOCASE, KeyType2_ID integer, "
        "KeyType2_Value text COLLATE NOCASE, KeyType3_ID integer, "
        "KeyType3_Value text COLLATE NOCASE, Purchase_Date date, "
        "OrderNumber text COLLATE NOCASE, PurchaseAmt float(12,2), PaymentType_ID integer, "
        "Seller_Info text COLLATE NOCASE, Seller_Website text COLLATE NOCASE, "
        "ExpireDate date, download_url text COLLATE NOCASE, LicenseFile blob, "
        "LicenseFileName text COLLATE NOCASE, InstallFile blob, "
        "InstallFileName text COLLATE NOCASE, CreateDate varchar(8), ModifyDate varchar(8), "
        "Comments blob COLLATE NOCASE)",
        "CREATE TABLE KeyCodeTypes (KeyType_ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "KeyType_Description text COLLATE NOCASE)",
        "CREATE TABLE PayCodeTypes (PayType_ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "PayType_Description text COLLATE NOCASE)",
        "CREATE TABLE Categories (Category_ID integer PRIMARY KEY AUTOINCREMENT NOT NULL "
        "UNIQUE, Description text COLLATE NOCASE)",
        "CREATE TABLE system (ID integer NOT NULL PRIMARY KEY, pw text, LastDB text, "
        "StartMin integer DEFAULT 0, AutoSave integer DEFAULT 1, "
        "BingOnCopy integer DEFAULT 1, AutoNote integer DEFAULT 1, "
        "ShowTips integer DEFAULT 1, dbFolder text, Dflt_Email text, Dflt_Name text, "
        "useassets integer DEFAULT 0, ServerName text, LoginID text, ServerPW text, "
        "PORT text)",
        "CREATE TABLE Devices (DeviceID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
        "Description varchar(64))",
        "CREATE TABLE tips (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
        "tip TEXT NOT NULL COLLATE NOCASE)",
        kProtectionTableSql,  // the program's own, beside the catalogue's tables
        kSeatTableSql,
        kSeatIndexSql,
        kTitleIndexSql,
        kSeatCountTableSql,
        kSeatCleanupSql,
    };
    return statements;
}

namespace {
// One multi-statement text of "INSERT INTO <table> (<column>) VALUES ('<value>')".
std::string InsertEach(const std::string& table, const std::string& column,
                       const std::vector<std::string>& values) {
    std::string text;
    for (const auto& value : values) {
        if (!text.empty()) {
            text += ";";
        }
        text += "INSERT INTO " + table + " (" + column + ") VALUES ('" + value + "')";
    }
    return text;
}

// The two paths go in as bound values, so a quote in a path cannot break the row.
void InsertSettingsRow() {
    const std::string statement =
        "INSERT INTO system VALUES ('1','',?,'0','0','1','1','1',?,'','','0','','','','')";
    const int result = slExeBind(
        statement, {slBuildBindDat(App().currentDatabase), slBuildBindDat(App().dataFolder)}, "E");
    if (result != 0) {
        ReportSqlError(statement);
    }
}
}  // namespace

namespace {
// A failed step of the creation: reported, and everything created so far undone.
int AbandonSchema(const std::string& statement) {
    ReportSqlError(statement);
    slRollback();
    return -1;
}

const std::vector<std::string>& DefaultRows() {
    static const std::vector<std::string> rows = {
        InsertEach("KeyCodeTypes", "KeyType_Description",
                   {"Serial Number", "Previous Key", "Activation Code", "Registered Name",
                    "Registered Email"}),
        InsertEach("PayCodeTypes", "PayType_Description",
                   {"Cash", "Credit Card", "PayPal", "Bitcoin", "Purchase Order"}),
        InsertEach("Categories", "Description",
                   {"Undefined", "Games", "Utilities", "Applications", "Multi-Media"}),
        InsertEach("tips", "tip",
                   {"Right-click a row to copy Serial Number to clipboard",
                    "Double-Click Statusbar for the Full Database Location",
                    "Use Quick-Entry when you want to Add Multiple Records",
                    "Add new Categories & Keycodes by Simply Entering the Description in the "
                    "Appropriate Box",
                    "Turn These Tips On and Off from the Preferences Form",
                    "Click the \"Quick Tip\" to Display a New Random Tip"}),
    };
    return rows;
}
}  // namespace

// The tables and their default rows are one transaction: a creation that fails
// or is cut off part way leaves a file without tables, never half a catalogue.
int CreateSchema() {
    // A deferred start: the first table's statement is the one that fails on a
    // file that cannot be written, and is reported as such.
    if (slExe("BEGIN", "E") != 0) {
        ReportSqlError("BEGIN");
        return -1;
    }
    for (const auto& statement : SchemaStatements()) {
        if (slExe(statement, "E") != 0) {
            return AbandonSchema(statement);
        }
    }
    InsertSettingsRow();
    for (const auto& rows : DefaultRows()) {
        if (slExe(rows, "E") != 0) {
            return AbandonSchema(rows);
        }
    }
    // Only succeeds when the full settings row could not be written.
    slExe("INSERT INTO system (ID,useassets) VALUES (1,0)", "E");
    if (slCommit() != 0) {
        return AbandonSchema("COMMIT");
    }
    return 0;
}

int GetUndefinedCategoryId() {
    const int set = slGetUnusedSetNumber();
    int result = -1;
    // A select that failed, or stopped on a read error, says nothing about the
    // category: adding another "Undefined" then would only add a duplicate.
    if (slSel("SELECT * FROM categories WHERE Description = 'Undefined'", set, "CE") != 0) {
        // result stays -1
    } else if (slGetRow(set)) {
        result = std::atoi(slFN("Category_ID", set).c_str());
    } else if (slSetFailure(set) != 0) {
        // result stays -1
    } else if (slExe("INSERT INTO Categories (Description) VALUES ('Undefined')", "E") == 0) {
        result = static_cast<int>(slGetInsertID());
    }
    slCloseSet(set);
    return result;
}
