// The category box of the Quick Entry window: filled from table `Categories`
// when the window opens, and the fallback entry "Undefined".
#pragma once

// Fills the box with the category descriptions in order; the typed text stays.
void FillQuickEntryCategories();
// Refills the box when another catalogue was opened since it was filled.
void RefillCategoriesForOpenCatalogue();
// Selects "Undefined" in the box, adding the entry when the list lacks it.
void SelectUndefinedCategory();
