#include "entry/import_store.h"

#include <map>
#include <optional>

#include "base/app_context.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "db/page_cache.h"
#include "db/seat_tables.h"
#include "protection/code_cipher.h"
#include "protection/protection_stamp.h"

namespace {
constexpr const char* kInsertSql =
    "INSERT INTO licenses (title, version, CategoryID, InstOnDevice, RegKey, KeyType1_ID, "
    "KeyType1_Value, KeyType2_ID, KeyType2_Value, KeyType3_ID, KeyType3_Value, Purchase_Date, "
    "OrderNumber, PurchaseAmt, PaymentType_ID, Seller_Info, Seller_Website, download_url, "
    "ExpireDate, LicenseFileName, InstallFileName, Comments, CreateDate) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// A code table whose entries are found by description, case aside.
struct CodeTable {
    const char* table;
    const char* id;
    const char* description;
    std::map<std::string, std::string> known;  // lower-case description -> id
};

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The id of the entry, created when new; nullopt when the table cannot be
// read or written.
std::optional<std::string> CodeId(CodeTable& table, std::string_view name) {
    const std::string description(name);
    const std::string key = Lower(description);
    if (const auto it = table.known.find(key); it != table.known.end()) {
        return it->second;
    }
    const std::string select = std::string("SELECT ") + table.id + " AS id FROM " + table.table +
                               " WHERE " + table.description + " = ? LIMIT 1";
    const int set = slGetUnusedSetNumber();
    std::optional<std::string> id;
    if (slSelBind(select, set, {slBuildBindDat(description)}, "E") == 0 && slGetRow(set)) {
        id = slFN("id", set);
    }
    slCloseSet(set);
    if (!id) {
        const std::string insert =
            std::string("INSERT INTO ") + table.table + " (" + table.description + ") VALUES (?)";
        if (slExeBind(insert, {slBuildBindDat(description)}, "E") != 0) {
            return std::nullopt;
        }
        id = std::to_string(slGetInsertID());
    }
    table.known[key] = *id;
    return id;
}

class LicenceWriter {
  public:
    explicit LicenceWriter(bool plainFile) : plainFile_(plainFile) {}

    bool write(const ImportRecord& record) {
        // The bound values are kept from licence to licence, so their texts
        // keep their room.
        values_.resize(kBoundCount);
        std::size_t next = 0;
        bool known = true;
        const auto bind = [&](std::string_view value, bool null = false) {
            SlBound& bound = values_[next++];
            bound.value.assign(value);
            bound.isText = true;
            bound.isNull = null;
        };
        const auto text = [&](ImportColumn column) { bind(record[column]); };
        const auto optional = [&](ImportColumn column) {
            bind(record[column], record[column].empty());
        };
        const auto code = [&](ImportColumn column) {
            const std::string_view plain = record[column];
            if (CurrentPassword().empty() || plain.empty()) {
                bind(plain);
            } else {
                bind(EncryptCode(std::string(plain), CurrentPassword()));
            }
        };
        const auto entry = [&](CodeTable& table, ImportColumn column) {
            if (record[column].empty()) {
                bind("", true);
                return;
            }
            const auto id = CodeId(table, record[column]);
            known = known && id.has_value();
            bind(id.value_or(""));
        };
        text(ImportColumn::Title);
        text(ImportColumn::Version);
        if (plainFile_ || record[ImportColumn::Category].empty()) {
            bind("1");
        } else {
            entry(categories_, ImportColumn::Category);
        }
        optional(ImportColumn::Device);
        code(ImportColumn::Code);
        entry(keyTypes_, ImportColumn::KeyType1);
        code(ImportColumn::KeyValue1);
        entry(keyTypes_, ImportColumn::KeyType2);
        code(ImportColumn::KeyValue2);
        entry(keyTypes_, ImportColumn::KeyType3);
        code(ImportColumn::KeyValue3);
        text(ImportColumn::PurchaseDate);
        text(ImportColumn::OrderNumber);
        text(ImportColumn::Amount);
        entry(payTypes_, ImportColumn::PaymentType);
        text(ImportColumn::Seller);
        text(ImportColumn::Website);
        text(ImportColumn::Download);
        optional(ImportColumn::Expires);
        optional(ImportColumn::LicenceFile);
        optional(ImportColumn::Installer);
        text(ImportColumn::Notes);
        bind(App().startDate);
        if (!known) {
            return false;
        }
        return slExeBind(kInsertSql, values_, "E") == 0;
    }

    // A code-table entry made in a batch that was rolled back is gone again.
    void forgetEntries() {
        categories_.known.clear();
        keyTypes_.known.clear();
        payTypes_.known.clear();
    }

  private:
    static constexpr std::size_t kBoundCount = 23;

    bool plainFile_;
    std::vector<SlBound> values_;
    CodeTable categories_{"Categories", "Category_ID", "Description", {}};
    CodeTable keyTypes_{"KeyCodeTypes", "KeyType_ID", "KeyType_Description", {}};
    CodeTable payTypes_{"PayCodeTypes", "PayType_ID", "PayType_Description", {}};
};

constexpr const char* kProtectionChanged =
    "the catalogue's password was changed by another copy of the program; nothing was written "
    "under the old one";

// A transaction is begun; false (and nothing begun) when it cannot be, or
// when the codes would be enciphered under a key the catalogue no longer has.
bool BeginUnderTheSameKey(ImportStoreResult& result) {
    if (slBegin() != 0) {
        result.failure = slGetError();
        ReportSqlError("BEGIN");
        return false;
    }
    if (!ProtectionUnchanged()) {
        slRollback();
        result.failure = kProtectionChanged;
        result.protectionChanged = true;
        return false;
    }
    return true;
}

// The index of the licences by title, while many licences are imported: one
// insertion into it per licence reads and rewrites pages all over it, where
// building it again once sorts every title in one pass. It is dropped inside
// the import's transaction and made again before that transaction commits, so
// no other reader ever sees the catalogue without it.
class TitleIndexDuringImport {
  public:
    // Worth it when the file brings at least as many licences as the
    // catalogue holds (and more than a few).
    explicit TitleIndexDuringImport(std::size_t importing) {
        constexpr std::size_t kFewLicences = 1000;
        if (importing < kFewLicences ||
            slSelStr("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
                     "'LicencesByTitle'") != "1") {
            return;
        }
        const std::string held = slSelStr("SELECT count(*) FROM licenses");
        wanted_ = !held.empty() && std::stoull(held) <= importing;
    }
    // In the first transaction: the index goes.
    void drop() {
        if (wanted_ && !dropped_) {
            dropped_ = slExe("DROP INDEX LicencesByTitle", "E") == 0;
        }
    }
    // Before a commit: the index is made again; false when it could not be
    // (reported).
    bool restore() {
        if (!dropped_) {
            return true;
        }
        if (slExe(kTitleIndexSql, "E") != 0) {
            ReportSqlError(kTitleIndexSql);
            return false;
        }
        dropped_ = false;
        wanted_ = false;  // once: a later transaction keeps it
        return true;
    }
    // A rollback brought the index back with everything else.
    void rolledBack() { dropped_ = false; }

  private:
    bool wanted_ = false;
    bool dropped_ = false;
};

bool Commit(TitleIndexDuringImport& titleIndex) {
    if (!titleIndex.restore()) {
        slRollback();
        titleIndex.rolledBack();
        return false;
    }
    if (slCommit() != 0) {
        ReportSqlError("COMMIT");
        slRollback();
        return false;
    }
    return true;
}
}  // namespace

ImportStoreResult StoreImportRecords(const std::vector<ImportRecord>& records, bool plainFile,
                                     const ImportStoreHooks& hooks) {
    ImportStoreResult result;
    LicenceWriter writer(plainFile);
    const LargePageCache cache;
    TitleIndexDuringImport titleIndex(records.size());
    if (!BeginUnderTheSameKey(result)) {
        return result;
    }
    titleIndex.drop();
    std::size_t done = 0;
    std::size_t storedInBatch = 0;
    for (const ImportRecord& record : records) {
        ++done;
        if (writer.write(record)) {
            ++storedInBatch;
        } else {
            result.failure = slGetError();
            ++result.failed;
            if (!Commit(titleIndex)) {
                return result;
            }
            result.stored += storedInBatch;
            storedInBatch = 0;
            if (!hooks.goOnAfterFailure || !hooks.goOnAfterFailure(record, done) ||
                !BeginUnderTheSameKey(result)) {
                return result;
            }
        }
        if (hooks.progress) {
            hooks.progress(done);
        }
    }
    if (!Commit(titleIndex)) {
        writer.forgetEntries();
        return result;
    }
    result.stored += storedInBatch;
    result.complete = true;
    return result;
}
