// A started program on a catalogue the test prepares: optionally with a
// password in its settings row, licences put straight into the file, and
// helpers to read the stored row back and to find a title in the list.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "protection/password_store.h"
#include "support/driver.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

using Columns = std::map<std::string, std::string>;

class CatalogueTest : public ProgramTest {
  protected:
    // The catalogue the program opens at start: the default one beside kv.ini.
    std::string DatabasePath() const { return DataFolder() + "Korvane.db3"; }
    std::string DataFolder() const { return DefaultDataFolder(); }
    std::string FilesFolder() const { return DataFolder() + "files/"; }

    // Makes the catalogue (with the stored form of `password` when one is
    // given) and starts the program on it.
    void Start(const std::string& password = "") {
        std::filesystem::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        if (!password.empty()) {
            ASSERT_EQ(slOpen(DatabasePath()), 0);
            ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                                {slBuildBindDat(EncodePassword(password))}, "E"),
                      0)
                << slGetError();
            slClose();
            // The login at start: the right password, as the user types it.
            user.whenFormLoaded("LOGIN", [this, password] {
                user.type("LOGIN", 100, password);
                user.click("LOGIN", 105);
            });
        }
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        ASSERT_EQ(App().currentDatabase, DatabasePath());
    }

    // A row of `licenses` with these columns (values bound as they are); the
    // list is refreshed. Returns its SWID.
    long long AddLicence(const Columns& columns) {
        std::string names;
        std::string marks;
        std::vector<SlBound> values;
        for (const auto& [name, value] : columns) {
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(slBuildBindDat(value));
        }
        EXPECT_EQ(
            slExeBind("INSERT INTO licenses (" + names + ") VALUES (" + marks + ")", values, "E"),
            0)
            << slGetError();
        const long long swid = slGetInsertID();
        FillLicenceList();
        return swid;
    }
    long long AddTitle(const std::string& title, const std::string& categoryId = "1") {
        return AddLicence({{"title", title}, {"CategoryID", categoryId}, {"copy", "1"}});
    }

    // A stored column of one licence, byte for byte ("" for NULL).
    static std::string Stored(long long swid, const std::string& column) {
        const int set = slGetUnusedSetNumber();
        std::string value;
        if (slSel("SELECT * FROM licenses WHERE SWID = " + std::to_string(swid), set, "E") == 0 &&
            slGetRow(set)) {
            value = slFN(column, set);
        }
        slCloseSet(set);
        return value;
    }
    static long long Number(const std::string& countSql) {
        return std::stoll("0" + slSelStr(countSql));
    }
    static long long LicenceCount() { return Number("SELECT count(*) FROM licenses"); }
    static long long RowsIn(const std::string& table, const std::string& column,
                            const std::string& value) {
        return Number("SELECT count(*) FROM " + table + " WHERE " + column + " = '" + value + "'");
    }
    static std::string IdOf(const std::string& table, const std::string& idColumn,
                            const std::string& column, const std::string& value) {
        return slSelStr("SELECT " + idColumn + " FROM " + table + " WHERE " + column + " = '" +
                        value + "'");
    }

    // The list row showing this title, -1 when none does.
    static int RowOf(const std::string& title) {
        for (int row = 0; row < EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList); ++row) {
            if (EZ_LVGETCELL(kMainForm, mainid::kLicenceList, row, 0) == title) {
                return row;
            }
        }
        return -1;
    }
    // Clicks the list row of this title (opens it in the detail page).
    void OpenTitle(const std::string& title) {
        ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 0));
        const int row = RowOf(title);
        ASSERT_GE(row, 0) << title << " is not listed";
        ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, row));
    }
    std::vector<std::string> ListColumn(int column) const {
        std::vector<std::string> cells;
        for (const auto& row : user.listRows(kMainForm, mainid::kLicenceList)) {
            cells.push_back(row[column]);
        }
        return cells;
    }

    static long long Slot(int slot) { return EZ_GETUSERDATA(kMainForm, slot); }
    static int Tab() { return EZ_GETTAB(kMainForm, mainid::kTabs); }
    std::string Status(int part) const {
        return user.statusText(kMainForm, mainid::kStatusBar, part);
    }
    std::string Text(int id) const { return user.text(kMainForm, id); }

    // Toolbar buttons of "MAIN".
    void PressAdd() { ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 2)); }
    void PressSave() { ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 3)); }
    void PressDelete() { ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 4)); }

    Driver user;
};
