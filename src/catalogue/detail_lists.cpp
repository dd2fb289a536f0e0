/*
 * Fills the main window's drop-down lists from the code tables: the three key-type boxes from one
 * select, and the category filter, category box and payment box from the loaded name lists.
 */
#include "catalogue/detail_lists.h"

#include <string>
#include <vector>

#include "base/sql_error_log.h"
#include "catalogue/main_window.h"
#include "db/code_lists.h"
#include "db/engine/sl.h"
#include "ui/ez.h"

namespace {
// Adds names[1] through names[count]; entry 0 is never added, so count must stay below
// names.size().
void AddNames(int box, const std::vector<std::string>& names, int count) {
    for (int i = 1; i <= count; ++i) {
        EZ_ADDITEM(kMainForm, box, names[i]);
    }
}
}  // namespace

void FillDetailLists() {
    if (!slIsOpen()) {
        return;
    }
    FillKeyCodeTypeCombos();
    FillCategoryAndPaymentLists();
}

// A failed select is reported and leaves the boxes as they were.
void FillKeyCodeTypeCombos() {
    constexpr const char* kKeyTypesSql = "SELECT * FROM KeyCodeTypes ORDER BY KeyType_Description";
    // Set 1 is closed first so the select starts on a fresh set.
    slCloseSet(1);
    if (slSel(kKeyTypesSql, 1, "E") != 0) {
        ReportSqlError(kKeyTypesSql);
        return;
    }
    using namespace mainid;
    for (int box : {kKeyType1, kKeyType2, kKeyType3}) {
        EZ_CLEAR(kMainForm, box);
    }
    while (slGetRow(1)) {
        const std::string description = slFN("KeyType_Description", 1);
        for (int box : {kKeyType1, kKeyType2, kKeyType3}) {
            EZ_ADDITEM(kMainForm, box, description);
        }
    }
    // The failure flag is read after the loop, so a read error partway through is still reported,
    // with the boxes holding the rows read so far.
    const bool failed = slSetFailure(1) != 0;
    slCloseSet(1);
    if (failed) {
        ReportSqlError(kKeyTypesSql);
    }
}

void FillCategoryAndPaymentLists() {
    if (!slIsOpen()) {
        return;
    }
    using namespace mainid;
    EZ_CLEAR(kMainForm, kCategoryFilter);
    EZ_CLEAR(kMainForm, kPaymentType);
    std::vector<std::string> names;
    const int paymentTypes = LoadPaymentTypeNames(names);
    AddNames(kPaymentType, names, paymentTypes);
    EZ_CLEAR(kMainForm, kCategory);
    names.clear();
    const int categories = LoadCategoryNames(names);
    // "{All}" goes first so the filter's index 0 means every category and the real categories
    // start at index 1; the category box has no such entry.
    EZ_ADDITEM(kMainForm, kCategoryFilter, "{All}");
    AddNames(kCategoryFilter, names, categories);
    AddNames(kCategory, names, categories);
}
