/*
 * Fills the Quick Entry category box from LoadCategoryNames and remembers which catalogue the list
 * came from. That lets RefillCategoriesForOpenCatalogue reload only after another catalogue is
 * opened. SelectUndefinedCategory selects "Undefined" and adds it first when needed.
 */
#include "entry/quick_entry_categories.h"

#include <string>
#include <vector>

#include "base/app_context.h"
#include "db/code_lists.h"
#include "entry/quick_entry_form.h"
#include "ui/ez.h"

namespace {
// The catalogue whose categories the box lists.
std::string& ListedCatalogue() {
    // Set after each fill to App().currentDatabase; it is empty until the first fill.
    static std::string path;
    return path;
}
}  // namespace

void FillQuickEntryCategories() {
    // Read before the clear, so that text typed in the box survives the refill.
    const std::string typed = EZ_GETTEXT(kQuickEntryForm, qeid::kCategory);
    EZ_CLEAR(kQuickEntryForm, qeid::kCategory);
    std::vector<std::string> names;
    const int count = LoadCategoryNames(names);
    // Adds names from index 1 up to the returned count, never past the vector's end; index 0 is
    // not added.
    for (int i = 1; i <= count && i < static_cast<int>(names.size()); ++i) {
        EZ_ADDITEM(kQuickEntryForm, qeid::kCategory, names[i]);
    }
    EZ_SETTEXT(kQuickEntryForm, qeid::kCategory, typed);
    ListedCatalogue() = App().currentDatabase;
}

void RefillCategoriesForOpenCatalogue() {
    if (ListedCatalogue() != App().currentDatabase) {
        FillQuickEntryCategories();
    }
}

void SelectUndefinedCategory() {
    constexpr const char* kUndefined = "Undefined";
    int index = EZ_FINDITEM(kQuickEntryForm, qeid::kCategory, kUndefined);
    if (index < 0) {
        EZ_ADDITEM(kQuickEntryForm, qeid::kCategory, kUndefined);
        // Searched again after the add, to get the index of the entry just added.
        index = EZ_FINDITEM(kQuickEntryForm, qeid::kCategory, kUndefined);
    }
    EZ_SELECTITEM(kQuickEntryForm, qeid::kCategory, index);
}
