// "Save & Add New" of the Quick Entry window: the typed product checked and
// inserted as one new row of `licenses`, together with the category it may
// create; then the boxes are emptied for the next one.
#pragma once

// 0 when the row was stored, -1 when the save stopped (a message told why and
// every typed value stays).
int SaveQuickEntry();
