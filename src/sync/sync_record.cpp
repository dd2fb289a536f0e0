/*
 * Defines the fixed column list that a synced licence record follows. It turns a Record into a
 * versioned byte string and back. Encode writes a format byte, a field count, and each field's
 * kind, length and bytes. Decode accepts only that exact shape with one field per column. The
 * fingerprint functions produce the current tagged form through ShortFingerprint, or the earlier
 * untagged two-FNV form. SameAsSynced and FieldAsSynced accept either form, so fingerprints stored
 * in the earlier form still compare.
 */
#include "sync/sync_record.h"

#include "db/sync_identity.h"
#include "protection/content_digest.h"

namespace syncrec {

const std::vector<Column>& Columns() {
    // Built once on first use. The order here is the index order of every Record and fingerprint
    // list. Decode refuses any bytes whose count differs from this list's size.
    static const std::vector<Column> columns = {
        {"title", nullptr},
        {"copy", nullptr},
        {"InstOnDevice", nullptr},
        {"version", nullptr},
        {"CategoryID", "Categories"},
        {"RegKey", nullptr},
        {"KeyType1_ID", "KeyCodeTypes"},
        {"KeyType1_Value", nullptr},
        {"KeyType2_ID", "KeyCodeTypes"},
        {"KeyType2_Value", nullptr},
        {"KeyType3_ID", "KeyCodeTypes"},
        {"KeyType3_Value", nullptr},
        {"Purchase_Date", nullptr},
        {"OrderNumber", nullptr},
        {"PurchaseAmt", nullptr},
        {"PaymentType_ID", "PayCodeTypes"},
        {"Seller_Info", nullptr},
        {"Seller_Website", nullptr},
        {"ExpireDate", nullptr},
        {"download_url", nullptr},
        {"LicenseFile", nullptr},
        {"LicenseFileName", nullptr},
        {"InstallFile", nullptr},
        {"InstallFileName", nullptr},
        {"CreateDate", nullptr},
        {"ModifyDate", nullptr},
        {"Comments", nullptr},
    };
    return columns;
}

std::size_t TitleIndex() {
    // The title is the first entry of Columns().
    return 0;
}

// The match is exact and case-sensitive. An unknown name returns Columns().size(), one past the
// last index.
std::size_t ColumnIndex(std::string_view name) {
    const auto& columns = Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (name == columns[i].name) {
            return i;
        }
    }
    return columns.size();
}

namespace {
// Written first by Encode; Decode refuses bytes that begin with any other value.
constexpr char kFormat = 1;

// Writes four bytes, least significant first. For example, 300 is written as 2C 01 00 00.
void PutLength(std::string& out, std::size_t length) {
    const char bytes[4] = {
        static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
        static_cast<char>((length >> 16) & 0xFF), static_cast<char>((length >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// Advances `at` only on success, and fails when fewer than four bytes remain.
bool GetLength(const std::string& in, std::size_t& at, std::size_t& length) {
    if (in.size() - at < 4) {
        return false;
    }
    length = 0;
    for (int i = 0; i < 4; ++i) {
        length |= static_cast<std::size_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    }
    at += 4;
    return true;
}

// Accepts only the five letters of Kind, so Decode never casts an unknown byte into a Kind.
bool KnownKind(char kind) {
    return kind == 'n' || kind == 'i' || kind == 'r' || kind == 't' || kind == 'b';
}

// FNV-1a over the kind and the bytes, twice with different starting values:
// enough to tell a changed value from an unchanged one.
std::uint64_t Fnv(const Field& field, std::uint64_t hash) {
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        // The 64-bit FNV prime.
        hash *= 1099511628211ULL;
    };
    // The kind is mixed in first, so a null and an empty text hash differently even though both
    // have no bytes.
    mix(static_cast<unsigned char>(field.kind));
    for (const char c : field.bytes) {
        mix(static_cast<unsigned char>(c));
    }
    return hash;
}
}  // namespace

std::string Encode(const Record& record) {
    // Five bytes for the format byte and count, plus five per field for its kind and length. For
    // example, fields "ab" and "" need 5 + 7 + 5 = 17 bytes.
    std::size_t size = 5;
    for (const Field& field : record) {
        size += 5 + field.bytes.size();
    }
    std::string out;
    out.reserve(size);
    out += kFormat;
    PutLength(out, record.size());
    for (const Field& field : record) {
        out += static_cast<char>(field.kind);
        PutLength(out, field.bytes.size());
        out += field.bytes;
    }
    return out;
}

bool Decode(const std::string& bytes, Record& record) {
    // When Decode returns false, the record may still hold the fields read before the failure.
    record.clear();
    // Reading starts after the format byte, which the condition below checks.
    std::size_t at = 1;
    std::size_t count = 0;
    if (bytes.empty() || bytes[0] != kFormat || !GetLength(bytes, at, count) ||
        count != Columns().size()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (at >= bytes.size() || !KnownKind(bytes[at])) {
            return false;
        }
        Field field;
        field.kind = static_cast<Kind>(bytes[at++]);
        std::size_t length = 0;
        // The subtraction form checks that the field fits in the remaining bytes without adding to
        // `at`.
        if (!GetLength(bytes, at, length) || bytes.size() - at < length) {
            return false;
        }
        field.bytes = bytes.substr(at, length);
        at += length;
        record.push_back(std::move(field));
    }
    // Trailing bytes after the last field make the whole input invalid.
    return at == bytes.size();
}

// Two 64-bit hashes from different starting values, each appended least significant byte first,
// make 16 bytes per field.
std::string EarlierFieldHash(const Field& field) {
    std::string out;
    for (const std::uint64_t start : {14695981039346656037ULL, 0x9E3779B97F4A7C15ULL}) {
        const std::uint64_t hash = Fnv(field, start);
        for (int i = 0; i < 8; ++i) {
            out += static_cast<char>((hash >> (8 * i)) & 0xFF);
        }
    }
    return out;
}

std::string EarlierRecordHashes(const Record& record) {
    std::string out;
    for (const Field& field : record) {
        out += EarlierFieldHash(field);
    }
    return out;
}

std::string FieldHash(const Field& field) {
    std::string out;
    ShortFingerprint(static_cast<char>(field.kind), field.bytes, out);
    return out;
}

std::string RecordHashes(const Record& record) {
    std::string out;
    // One tag byte, then kSyncedFingerprintBytes for each field.
    out.reserve(1 + record.size() * kSyncedFingerprintBytes);
    out += kSyncedFingerprintsTag;
    for (const Field& field : record) {
        ShortFingerprint(static_cast<char>(field.kind), field.bytes, out);
    }
    return out;
}

// The current form is recognised by its tag and its exact length for this record's field count.
// Anything else, including a tagged text of the wrong length, is compared as the earlier form.
bool SameAsSynced(const Record& record, const std::string& synced) {
    if (synced.empty()) {
        return false;
    }
    if (synced[0] == kSyncedFingerprintsTag &&
        synced.size() == 1 + record.size() * kSyncedFingerprintBytes) {
        return RecordHashes(record) == synced;
    }
    return EarlierRecordHashes(record) == synced;
}

// SyncedFingerprintPlace finds where the column's fingerprint sits and how long it is. The length
// decides which form to hash the field in: kSyncedFingerprintBytes means the current form,
// anything else the earlier one.
bool FieldAsSynced(const std::string& synced, std::size_t column, const Field& field) {
    std::size_t at = 0;
    std::size_t length = 0;
    if (!SyncedFingerprintPlace(synced, column, at, length)) {
        return false;
    }
    const std::string hash =
        length == kSyncedFingerprintBytes ? FieldHash(field) : EarlierFieldHash(field);
    return synced.compare(at, length, hash) == 0;
}

}  // namespace syncrec
