// A started program on a fresh catalogue with the import window open, and
// helpers to write import files and read back the imported rows.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "entry/import_window.h"

class ImportTest : public CatalogueTest {
  protected:
    // Starts the program (with a password when given) and opens the window
    // through the File menu.
    void OpenImportWindow(const std::string& password = "") {
        Start(password);
        ASSERT_TRUE(user.menu(kMainForm, 9025));
        ASSERT_TRUE(EZ_ISFORM(kImportForm));
    }

    // A file in the work folder with this content; returns its path.
    std::string ImportFile(const std::string& content, const std::string& name = "in.csv") {
        const std::string path = WorkFolder() + name;
        WriteFile(path, content);
        return path;
    }
    void Choose(const std::string& path) {
        ASSERT_TRUE(user.type(kImportForm, importid::kFile, path));
    }
    void PressImport() { ASSERT_TRUE(user.toolbar(kImportForm, importid::kImportButton)); }
    void PressVerify() { ASSERT_TRUE(user.click(kImportForm, importid::kVerify)); }

    // A line of ten quoted fields: title, code and comments as given.
    static std::string Line(const std::string& title, const std::string& code = "",
                            const std::string& comments = "") {
        return "\"" + title + "\",\"1.0\",\"" + code +
               "\",\"20140101\",\"ORD-1\",\"9.99\",\"Shop\",\"http://shop.example\","
               "\"http://dl.example\",\"" +
               comments + "\"";
    }

    static std::vector<long long> ImportedIds() {
        std::vector<long long> ids;
        const int set = slGetUnusedSetNumber();
        if (slSel("SELECT SWID FROM licenses ORDER BY SWID", set, "E") == 0) {
            while (slGetRow(set)) {
                ids.push_back(std::stoll(slFN("SWID", set)));
            }
        }
        slCloseSet(set);
        return ids;
    }
    static std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (long long id : ImportedIds()) {
            titles.push_back(Stored(id, "title"));
        }
        return titles;
    }
};
