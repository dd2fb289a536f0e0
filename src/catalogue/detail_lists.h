// The drop-down lists of the main window that come from the code tables.
#pragma once

// Refills the category filter, the category box, the three key-type boxes and
// the payment box; nothing when no catalogue is open.
void FillDetailLists();
// The category filter, the category box and the payment box only.
void FillCategoryAndPaymentLists();
// The three key-type boxes only.
void FillKeyCodeTypeCombos();
