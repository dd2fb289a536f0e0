/*
 * Fills name vectors from the three code tables through the engine's numbered result sets. Each
 * loader picks a set number, and LoadNames runs the select, copies each row's description from
 * index 1 onward, closes the set and reports a failure.
 */
#include "db/code_lists.h"

#include "base/sql_error_log.h"
#include "db/engine/sl.h"

namespace {
constexpr const char* kKeyTypesSql = "SELECT * FROM KeyCodeTypes ORDER BY KeyType_Description";
constexpr const char* kPayTypesSql = "SELECT * FROM PayCodeTypes ORDER BY PayType_Description";
constexpr const char* kCategoriesSql = "SELECT * FROM Categories ORDER BY Description";

int LoadNames(const std::string& statement, int set, const std::string& flags,
              const std::string& descriptionColumn, std::vector<std::string>& names) {
    if (slSel(statement, set, flags) != 0) {
        ReportSqlError(statement);
    }
    int count = 0;
    while (slGetRow(set)) {
        ++count;
        // The vector only grows, to count + 1 so that index count exists: three rows into an empty
        // vector give size 4, and a shorter reload leaves the higher entries in place.
        if (static_cast<int>(names.size()) < count + 1) {
            names.resize(count + 1);
        }
        names[count] = slFN(descriptionColumn, set);
    }
    // Rows that ended on a read error are not the whole list.
    const bool failed = slSetFailure(set) != 0;
    slCloseSet(set);
    if (failed) {
        ReportSqlError(statement);
        return 0;
    }
    return count;
}
}  // namespace

int LoadKeyCodeTypeNames(std::vector<std::string>& names) {
    // Set 1 is closed before reuse; categories do the same with set 3.
    slCloseSet(1);
    return LoadNames(kKeyTypesSql, 1, "CE", "KeyType_Description", names);
}

int LoadPaymentTypeNames(std::vector<std::string>& names) {
    // A fresh set number is taken here, and the slCloseSet in LoadNames frees it again.
    return LoadNames(kPayTypesSql, slGetUnusedSetNumber(), "CE", "PayType_Description", names);
}

int LoadCategoryNames(std::vector<std::string>& names) {
    slCloseSet(3);
    return LoadNames(kCategoriesSql, 3, "E", "Description", names);
}
