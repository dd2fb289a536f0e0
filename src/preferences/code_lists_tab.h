// The first tab of the Preferences window: the four code lists (key-code types,
// payment types, categories, devices), each written to the catalogue at once.
#pragma once

// Fills the list view just created with `listId` from its table.
void FillCodeList(int listId);

// An event of a control of the tab; false when the control is none of its.
bool CodeListsTabEvent(int id, int msg, int value);
