// Storing the licences of a read file: one row of `licenses` each, codes
// enciphered under the catalogue's password before they are written, category,
// key types and payment type found by name and created when new.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "entry/import_plan.h"

struct ImportStoreHooks {
    // After each licence (stored or not), with how many were gone through.
    std::function<void(std::size_t done)> progress;
    // A licence could not be stored; true goes on with the next one. What was
    // stored before has been committed. Without it the import stops.
    std::function<bool(const ImportRecord& record, std::size_t number)> goOnAfterFailure;
};

struct ImportStoreResult {
    bool complete = false;   // every licence was gone through
    std::size_t stored = 0;  // rows written
    std::size_t failed = 0;  // licences whose row could not be written
    std::string failure;     // the engine's reason for the last failure
    // Another copy of the program changed the catalogue's password since this
    // one logged in: nothing of the batch was written under the old key.
    bool protectionChanged = false;
};

// Stores the licences in one transaction (committed before each question).
// Each transaction first checks that the catalogue's protection is still the
// one this copy logged in with, as every write of a code does.
// `plainFile`: a file without a header, whose licences go to category 1 and
// keep every value of its ten fields as text.
ImportStoreResult StoreImportRecords(const std::vector<ImportRecord>& records, bool plainFile,
                                     const ImportStoreHooks& hooks);
