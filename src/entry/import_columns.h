// The columns a file to import can hold: the 22 the export writes, which the
// ten fields of a file without a header are a part of, and the names people
// give them in a header row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/export_csv_columns.h"

enum class ImportColumn : std::size_t {
    Title,
    Version,
    Category,
    Device,
    Code,
    KeyType1,
    KeyValue1,
    KeyType2,
    KeyValue2,
    KeyType3,
    KeyValue3,
    PurchaseDate,
    OrderNumber,
    Amount,
    PaymentType,
    Seller,
    Website,
    Download,
    Expires,
    LicenceFile,
    Installer,
    Notes,
};
inline constexpr std::size_t kImportColumnCount = kExportColumnCount;

// The column a header cell names, matched without regard to case or blanks at
// either end; none for a name not known.
std::optional<ImportColumn> ColumnNamed(std::string_view name);

// The ten columns of a file without a header, in their order.
const std::array<ImportColumn, 10>& PlainFileColumns();

// How Verify names a column in its messages ("Purchase Date").
const std::string& ColumnCaption(ImportColumn column);
