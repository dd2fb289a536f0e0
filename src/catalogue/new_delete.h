// Starting a new licence record and deleting licences.
#pragma once

// Toolbar Add: a new record that exists only in the detail page until saved.
void NewLicenceRecord();

// Toolbar Delete: removes the selected licences (list page) or the shown one
// (detail page), each after a question. Returns how many were removed.
int DeleteSelectedLicences();

// The toolbar command around DeleteSelectedLicences: count in the status bar,
// detail page cleared when a shown record may have gone.
void DeleteCommand();
