/*
 * Turns the bytes of an imported text file into UTF-8. DecodeTextFile checks for a UTF-16 byte
 * order mark (little- then big-endian) and converts, drops a UTF-8 mark, keeps valid UTF-8 as it
 * is, and reads anything else as Windows-1252. Bad UTF-16 units become U+FFFD. The view-returning
 * form points either into the input or into the caller's storage, so both must outlive it.
 */
#include "csv/text_encoding.h"

#include <cstdint>

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// The code points of bytes 0x80..0x9F in Windows-1252; the unassigned ones map
// to the C1 control of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one code point in 1 to 4 bytes, by the thresholds 0x80, 0x800 and 0x10000.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at `at`, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 (overlong two-byte forms), 0xF5 and above, and bare continuation bytes
    // all reach the final else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not valid.
    if (at + length > bytes.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&bytes, bigEndian](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t i = 0;
    // The loop stops before a lone last byte, which is handled after it.
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t code = unit(i);
        // A pair needs all four bytes. Example: D83D then DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t next = unit(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A high surrogate without a following low one, or a low one on its own, becomes U+FFFD;
        // the unit after it is read again on the next pass.
        const bool lone = code >= 0xD800 && code <= 0xDFFF;
        AppendUtf8(out, lone ? kReplacement : code);
    }
    if (i < bytes.size()) {
        AppendUtf8(out, kReplacement);  // an odd last byte
    }
    return out;
}
}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else if (byte < 0xA0) {
            // byte - 0x80 is 0..31, one entry per byte of that range.
            AppendUtf8(out, kHighControls[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);  // 0xA0..0xFF are Latin-1
        }
    }
    return out;
}

// The UTF-16 marks are checked before the UTF-8 mark; only the UTF-16 and Windows-1252 paths fill
// storage.
std::string_view DecodeTextFile(std::string_view bytes, std::string& storage) {
    if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) {
        storage = Utf16ToUtf8(bytes.substr(kUtf16LeMark.size()), false);
        return storage;
    }
    if (bytes.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) {
        storage = Utf16ToUtf8(bytes.substr(kUtf16BeMark.size()), true);
        return storage;
    }
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        bytes.remove_prefix(kUtf8Mark.size());
    }
    // Valid UTF-8 is returned as a view into the input, without conversion.
    if (IsValidUtf8(bytes)) {
        return bytes;
    }
    storage = Windows1252ToUtf8(bytes);
    return storage;
}

std::string DecodeTextFile(std::string_view bytes) {
    std::string storage;
    const std::string_view text = DecodeTextFile(bytes, storage);
    // The data pointers tell whether the view points into storage or into the input.
    return text.data() == storage.data() ? storage : std::string(text);
}
