/*
 * Maps the header names of an import file to columns, gives the fixed column order of a file
 * without a header, and gives each column's caption. ColumnNamed trims spaces and tabs, then
 * compares the name without regard to case against a table. In that table several names lead to
 * one column, so the export's captions, the help's spellings and common spreadsheet names are all
 * recognised.
 */
#include "entry/import_columns.h"

#include <utility>

#include "util/text.h"

namespace {
// One accepted header spelling and the column it selects; several entries may select the same
// column.
struct ColumnName {
    const char* name;
    ImportColumn column;
};

// Lower case, as compared. The export's names, the import help's names and the
// plain names spreadsheets are given.
constexpr ColumnName kNames[] = {
    {"title", ImportColumn::Title},
    {"software title", ImportColumn::Title},
    {"software title: manditory", ImportColumn::Title},
    {"software title: mandatory", ImportColumn::Title},
    {"software", ImportColumn::Title},
    {"version", ImportColumn::Version},
    {"category", ImportColumn::Category},
    {"device", ImportColumn::Device},
    {"installed on", ImportColumn::Device},
    {"registration code", ImportColumn::Code},
    {"code", ImportColumn::Code},
    {"licence key", ImportColumn::Code},
    {"license key", ImportColumn::Code},
    {"serial number", ImportColumn::Code},
    {"key type 1", ImportColumn::KeyType1},
    {"key value 1", ImportColumn::KeyValue1},
    {"key type 2", ImportColumn::KeyType2},
    {"key value 2", ImportColumn::KeyValue2},
    {"key type 3", ImportColumn::KeyType3},
    {"key value 3", ImportColumn::KeyValue3},
    {"purchase date", ImportColumn::PurchaseDate},
    {"purchase date (yyyymmdd)", ImportColumn::PurchaseDate},
    {"date purchased", ImportColumn::PurchaseDate},
    {"order number", ImportColumn::OrderNumber},
    {"amount", ImportColumn::Amount},
    {"purchase amount", ImportColumn::Amount},
    {"price", ImportColumn::Amount},
    {"payment type", ImportColumn::PaymentType},
    {"payment", ImportColumn::PaymentType},
    {"seller", ImportColumn::Seller},
    {"seller name", ImportColumn::Seller},
    {"vendor", ImportColumn::Seller},
    {"web site", ImportColumn::Website},
    {"website", ImportColumn::Website},
    {"product website", ImportColumn::Website},
    {"download address", ImportColumn::Download},
    {"download url", ImportColumn::Download},
    {"download", ImportColumn::Download},
    {"expiry date", ImportColumn::Expires},
    {"expires", ImportColumn::Expires},
    {"expiration date", ImportColumn::Expires},
    {"licence file", ImportColumn::LicenceFile},
    {"license file", ImportColumn::LicenceFile},
    {"installer", ImportColumn::Installer},
    {"notes", ImportColumn::Notes},
    {"comments", ImportColumn::Notes},
    {"comment", ImportColumn::Notes},
};
}  // namespace

// A linear search in table order, where the first match wins. For "  Serial Number\t", the trim
// gives "Serial Number", which matches "serial number" and yields Code. An unknown or empty name
// gives nullopt.
std::optional<ImportColumn> ColumnNamed(std::string_view name) {
    const std::string_view trimmed = TrimView(name, " \t");
    for (const ColumnName& known : kNames) {
        if (EqualsIgnoreCase(trimmed, known.name)) {
            return known.column;
        }
    }
    return std::nullopt;
}

// The ten columns of a headerless file, one per field in field order: the fourth field is the
// purchase date and the tenth the notes.
const std::array<ImportColumn, 10>& PlainFileColumns() {
    static const std::array<ImportColumn, 10> columns = {
        ImportColumn::Title,        ImportColumn::Version,     ImportColumn::Code,
        ImportColumn::PurchaseDate, ImportColumn::OrderNumber, ImportColumn::Amount,
        ImportColumn::Seller,       ImportColumn::Website,     ImportColumn::Download,
        ImportColumn::Notes};
    return columns;
}

// Indexes ExportColumnNames by the enum's numeric value, so the enum's order must match that
// list's order.
const std::string& ColumnCaption(ImportColumn column) {
    return ExportColumnNames()[static_cast<std::size_t>(column)];
}
