// The columns of the export, in the order it writes them; the import reads a
// file with this header back whole.
#pragma once

#include <array>
#include <cstddef>
#include <string>

inline constexpr std::size_t kExportColumnCount = 22;

inline const std::array<std::string, kExportColumnCount>& ExportColumnNames() {
    static const std::array<std::string, kExportColumnCount> names = {
        "Title",       "Version",       "Category",         "Device",      "Registration Code",
        "Key Type 1",  "Key Value 1",   "Key Type 2",       "Key Value 2", "Key Type 3",
        "Key Value 3", "Purchase Date", "Order Number",     "Amount",      "Payment Type",
        "Seller",      "Web Site",      "Download Address", "Expiry Date", "Licence File",
        "Installer",   "Notes"};
    return names;
}
